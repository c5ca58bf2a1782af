// The registration step of scripts/run.sh: lumiplugins over the build's
// plug-in folder, into the user's own store, and the Plug-in Manager after it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPluginLoader>
#include <QProcess>
#include <filesystem>
#include <map>
#include <set>

#include "platform/Text.h"
#include "platform/com/ComModule.h"
#include "platform/com/ModuleRegistration.h"
#include "pluginhost/PluginList.h"
#include "pluginhost/PluginManagerModel.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Every plug-in library the suite builds and the plug-in it lists.
struct BuiltPlugin {
    // The library's file name without its extension, compared without regard to case.
    const char* library;
    // The key under which the Plug-in Manager lists the plug-in, also compared without regard to
    // case.
    const char* progId;
};
// Checked in both directions: the manager must list each progId, and each plug-in library found in
// the build folder must have a row here. A new plug-in therefore needs a row before the test
// passes.
const BuiltPlugin kBuiltPlugins[] = {
    {"KVPCommsTest", "KVPCommsTestPlg.KVPCommsTest"},
    {"kvMMLoader", "kvMMLoader.kvMMInterface"},
    {"nyxBadWordCheckerPLG", "nyxBadWordCheckerPlg.nyxBadWordChecker"},
    {"nyxCounterPlugin", "nyxCounterPlugin.nyxCounterPlg"},
    {"nyxFeatureRestrPLG", "nyxFeatureRestrPLG.nyxFeatureRestr"},
    {"nyxFileManagement", "nyxFileManagement.nyxFileManagerPLG"},
    {"nyxFindReplacePLG", "nyxFindReplacePlg.nyxFindReplace"},
    {"nyxFirmwarePlugin", "nyxFirmwarePlugin.nyxFirmwareUtil"},
    {"nyxGroupCommandPLG", "nyxGroupCommandPLG.nyxGroupCommand"},
    {"nyxOnBoardScheduler", "nyxOnBoardScheduler.nyxOnBoardSched"},
    {"nyxPFGraphicRep", "nyxPFGraphicRep.nyxGraphicRep"},
    {"nyxPackAndGo", "nyxPackAndGo.nyxPackAndGoUtil"},
    {"nyxPagedTextPLG", "nyxPagedTextPlg.nyxPagedText"},
    {"nyxPasswordPLG", "nyxPasswordPLG.nyxPassword"},
    {"nyxRZ4ExportPLG", "nyxRZ4ExportPlg.nyxRZ4Export"},
    {"nyxRavelinFileImporter", "nyxRavelinFileImporter.nyxRavelinImp"},
    {"nyxScheduler", "nyxScheduler.nyxSchedulerPlg"},
    {"nyxSpellCheckerPLG", "nyxSpellCheckerPlg.nyxSpellChecker"},
    {"nyxVariablePlugin", "nyxVariablePlugin.nyxVariables"},
    {"nyxWinFontGraphPlugin", "nyxWinFontGraphPlugin.nyxWinFontGraph"},
    {"nyxXJQVariablePlugin", "nyxXJQVariablePlugin.nyxXJQVariables"},
};

// The code stays -1 unless the program ended normally, so a crash or a timeout cannot pass for
// exit code 0.
struct ProgramRun {
    int code = -1;
    std::string out, err;
};

// Runs the registration program on one folder and waits up to ten minutes (600000 ms) for it. If
// it does not start or finish, the result keeps its -1 and empty texts.
ProgramRun installPlugins(const std::string& folder) {
    QProcess p;
    p.start(QStringLiteral(LUMI_PLUGINS_PROGRAM), {QString::fromStdString(folder)});
    ProgramRun r;
    if (!p.waitForFinished(600000)) return r;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // here.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// Every file of the per-user store, by name.
std::map<std::string, std::string> storeFiles() {
    // Maps full path to content, so comparing two of these maps shows added, removed and changed
    // files alike. The registry folder must exist, since the iterator throws when it cannot open
    // it.
    std::map<std::string, std::string> files;
    const fs::path dir = test::testRoot() / "registry";
    for (const auto& e : fs::recursive_directory_iterator(dir))
        // Lock files stay beside the store once used; they hold no data.
        if (e.is_regular_file() && e.path().extension() != ".lock")
            files[e.path().string()] = test::readBytes(e.path());
    return files;
}

// Registers the build folder, compares the manager's list with the table and the table with the
// folder, then registers again to see that the store keeps its content.
TEST(BuildPlugins, ManagerListsEveryBuiltPluginAfterTheRegistrationStep) {
    const ProgramRun first = installPlugins(LUMI_BUILD_PLUGINS);
    ASSERT_EQ(first.code, 0) << first.out << first.err;

    PluginManagerModel manager;
    manager.open();
    std::set<std::string> listed;
    for (const auto& item : manager.items()) {
        listed.insert(toUpper(item.key));
        EXPECT_EQ(item.status, "Loaded") << item.key;
    }
    std::set<std::string> libraries;
    for (const BuiltPlugin& p : kBuiltPlugins) {
        EXPECT_EQ(listed.count(toUpper(p.progId)), 1u) << p.progId << " is not listed";
        libraries.insert(toUpper(p.library));
    }

    // No plug-in library of the build is left out of the table above.
    for (const auto& e : fs::directory_iterator(LUMI_BUILD_PLUGINS)) {
        const QString path = QString::fromStdString(e.path().string());
        // Other files in the folder, such as data beside the libraries, are passed over; a
        // component module, though, has to load and give a ComModule.
        if (!e.is_regular_file() || !com::isComponentModule(path)) continue;
        QPluginLoader loader(path);
        auto* module = qobject_cast<com::ComModule*>(loader.instance());
        ASSERT_NE(module, nullptr) << e.path();
        // A component module without a PluginData class is not a plug-in and needs no row in the
        // table.
        if (!module->classNames().contains(QStringLiteral("PluginData"), Qt::CaseInsensitive))
            continue;
        EXPECT_EQ(libraries.count(toUpper(e.path().stem().string())), 1u) << e.path();
    }

    // Running it again changes nothing; an unloaded plug-in stays unloaded.
    ASSERT_FALSE(manager.items().empty());
    // Any listed plug-in would do for the unload check; the first is taken, which is why the list
    // must not be empty.
    const std::string someone = manager.items().front().key;
    SetPluginLoaded(someone, false);
    // Taken after the unload, so that the unloaded state is part of what the second run has to
    // leave alone.
    const auto before = storeFiles();
    const ProgramRun second = installPlugins(LUMI_BUILD_PLUGINS);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(storeFiles(), before);
    EXPECT_FALSE(IsPluginLoaded(someone));
    // Undoes the unload, so the store is not left with this plug-in switched off.
    SetPluginLoaded(someone, true);
}

// Copies one good module into a folder open to everyone, so the folder's mode is the only reason
// to refuse it. The run must exit with 1, name the copy in its error text and leave the store's
// files as they were.
TEST(BuildPlugins, ModuleThatBreaksTheRulesIsReportedNotRegistered) {
    // A folder that other users may write to: its modules are never loaded.
    const fs::path open = test::makeTempDir("openfolder");
    const fs::path copy = open / fs::path(LUMI_A_PLUGIN_MODULE).filename();
    fs::copy_file(LUMI_A_PLUGIN_MODULE, copy);
    // Set with chmod because the umask could narrow a mode given at creation; the assertion makes
    // sure the folder really is open before the run.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const auto before = storeFiles();
    const ProgramRun r = installPlugins(open.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(copy.string() + ": not registered"), std::string::npos) << r.err;
    EXPECT_EQ(storeFiles(), before) << "nothing of the module is registered";
    ::chmod(open.c_str(), 0700);
}

}  // namespace
}  // namespace lumi
