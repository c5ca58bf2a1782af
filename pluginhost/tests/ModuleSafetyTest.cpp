// Module files that must not be loaded, and installation from a shared
// temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/com/ClassRegistry.h"
#include "pluginhost/tests/PluginHostTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
using lumi::test::fixture;
namespace fs = std::filesystem;

// Owner id for files that must count as somebody else's. Giving a file away with chown needs a
// privileged process on Linux, so the cases that use it fail at the chown when run as an ordinary
// user.
constexpr uid_t kNobody = 65534;

// True when the process has the file mapped (it was loaded).
bool mapped(const fs::path& file) {
    // The kernel lists the path of each mapped file here. The search is for a substring, so
    // passing a folder finds anything mapped from below it.
    std::ifstream maps("/proc/self/maps");
    std::stringstream all;
    all << maps.rdbuf();
    return all.str().find(file.string()) != std::string::npos;
}

// The permissions given become the whole mode instead of being added to the old one: owner_all
// with group_write gives 0720, so the group can write but not read. The sticky bit must be named
// along with the rest.
void mode(const fs::path& p, fs::perms perms) {
    fs::permissions(p, perms, fs::perm_options::replace);
}

// One way a module file can lie on disk, and what loading it must answer.
struct ModuleCase {
    // Used as the test's name and as the name of its temporary folder, so it must be unique and
    // made of letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Places a module (or what stands for one) below `dir`; the path to load.
    std::function<QString(const fs::path& dir)> make;
    const char* reason;  // part of the message; empty: the module loads
};

// PluginHostTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ModuleFiles : public lumi::test::PluginHostTest,
                    public ::testing::WithParamInterface<ModuleCase> {};

// Copies the echo fixture under its own file name. copy_file throws when the target exists, so a
// folder can take the module just once.
fs::path placeModule(const fs::path& folder) {
    fs::create_directories(folder);
    fs::path file = folder / "nyxEchoPlugin.so";
    fs::copy_file(fixture("nyxEchoPlugin"), file);
    return file;
}

// Builds the case's files, loads the path directly, then tries the same path through a registered
// ProgID. A refusal must come before the library is mapped, since mapping alone would already run
// its static initialisers.
TEST_P(ModuleFiles, RefusedWithAClearMessage) {
    const ModuleCase& c = GetParam();
    const QString cwd = QDir::currentPath();
    // Puts the working folder back on every way out, including the early return and a failed
    // ASSERT. The RelativePath case changes it, and the setting belongs to the whole process.
    struct Back {
        QString cwd;
        ~Back() { QDir::setCurrent(cwd); }
    } back{cwd};
    const fs::path dir = lumi::test::makeTempDir(c.name);
    const QString path = c.make(dir);
    QString error;
    com::ComModule* module = com::loadModule(path, &error);
    // An empty reason marks a case that must load; the refusal checks below do not apply to it.
    if (*c.reason == '\0') {
        EXPECT_NE(module, nullptr) << error.toStdString();
        return;
    }
    EXPECT_EQ(module, nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    // absolute() resolves a relative path while the case's working folder is still set.
    // weakly_canonical() follows links, because the map shows the real file, and it also accepts a
    // path that does not exist.
    EXPECT_FALSE(mapped(fs::weakly_canonical(fs::absolute(path.toStdString()))));
    EXPECT_FALSE(mapped(dir));

    // Created by ProgID: nothing either.
    ASSERT_EQ(com::registerClass("nyxUnsafe.Thing", path, "nyxEcho"), com::kComOk);
    // Registering only records the path and succeeds even for a refused module, so the refusal has
    // to happen again when the object is created.
    EXPECT_EQ(com::CreateObject("nyxUnsafe.Thing", &error), nullptr);
    EXPECT_FALSE(mapped(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleFiles,
    ::testing::Values(ModuleCase{"Missing",
                                 [](const fs::path& d) {
                                     // Nothing is written here; the path points into an empty
                                     // folder.
                                     return QString::fromStdString(d / "nyxGone.so");
                                 },
                                 "no such file"},
                      ModuleCase{"NotAModule",
                                 [](const fs::path& d) {
                                     // Only the file's name is expected in the message, so the
                                     // wording around it may vary.
                                     lumi::test::writeBytes(d / "nyxText.so", "not a library");
                                     return QString::fromStdString(d / "nyxText.so");
                                 },
                                 "nyxText.so"},
                      ModuleCase{"WorldWritableFile",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     // Only the file is opened up; its folder keeps the mode it
                                     // was created with, so the refusal is about the file itself.
                                     mode(f, fs::perms::all);
                                     return QString::fromStdString(f);
                                 },
                                 "other users can write the module:"},
                      ModuleCase{"GroupWritableFile",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     // Write access for the group alone is enough for a refusal;
                                     // others have no rights at all here.
                                     mode(f, fs::perms::owner_all | fs::perms::group_write);
                                     return QString::fromStdString(f);
                                 },
                                 "other users can write the module:"},
                      ModuleCase{"WorldWritableFolder",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     // The file's own mode is untouched, but whoever can write the
                                     // folder can delete the file and put another in its place.
                                     mode(d / "m", fs::perms::all);
                                     return QString::fromStdString(f);
                                 },
                                 "other users can write the module's folder"},
                      ModuleCase{"StickySharedOwnFolder",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     // The sticky bit stops others from replacing the module but
                                     // not from adding files beside it, so the module's own folder
                                     // is refused even with the bit set.
                                     mode(d / "m", fs::perms::all | fs::perms::sticky_bit);
                                     return QString::fromStdString(f);
                                 },
                                 "other users can write the module's folder"},
                      ModuleCase{"WorldWritableFolderAbove",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "shared" / "m");
                                     // The module's own folder is closed, yet a writer one level
                                     // up could rename "m" and put another folder there. The check
                                     // therefore has to climb beyond the direct parent.
                                     mode(d / "shared", fs::perms::all);
                                     return QString::fromStdString(f);
                                 },
                                 "other users can write the module's folder"},
                      ModuleCase{"StickySharedFolderAboveLoads",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "shared" / "m");
                                     // Differs from the case before only by the sticky bit, which
                                     // keeps others from renaming or removing "m". This is how a
                                     // shared temporary folder is set up, and a module in a
                                     // private folder below it loads.
                                     mode(d / "shared", fs::perms::all | fs::perms::sticky_bit);
                                     return QString::fromStdString(f);
                                 },
                                 ""},
                      ModuleCase{"OwnedByAnotherUser",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     // EXPECT and not ASSERT, because a fatal assertion returns
                                     // without a value and this lambda must return a path.
                                     EXPECT_EQ(::chown(f.c_str(), kNobody, kNobody), 0);
                                     return QString::fromStdString(f);
                                 },
                                 "the module belongs to another user"},
                      ModuleCase{"FolderOwnedByAnotherUser",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     // Only the folder changes hands; the file in it still belongs
                                     // to the test's user. An owner can change a folder's mode at
                                     // will, so its present mode proves nothing.
                                     EXPECT_EQ(::chown((d / "m").c_str(), kNobody, kNobody), 0);
                                     return QString::fromStdString(f);
                                 },
                                 "the module's folder belongs to another user"},
                      ModuleCase{"LinkToAWorldWritableFile",
                                 [](const fs::path& d) {
                                     auto f = placeModule(d / "m");
                                     mode(f, fs::perms::all);
                                     fs::create_directories(d / "safe");
                                     // The link lies in a closed folder and only its target is
                                     // writable, so the check must judge the file the link leads
                                     // to.
                                     fs::create_symlink(f, d / "safe" / "nyxEchoPlugin.so");
                                     return QString::fromStdString(d / "safe" / "nyxEchoPlugin.so");
                                 },
                                 "other users can write the module:"},
                      ModuleCase{"RelativePath",
                                 [](const fs::path& d) {
                                     placeModule(d / "m");
                                     // With the working folder set to `d` the relative path names
                                     // a real module, so the refusal comes from the form of the
                                     // path and not from a missing file.
                                     QDir::setCurrent(QString::fromStdString(d));
                                     return QStringLiteral("m/nyxEchoPlugin.so");
                                 },
                                 "not a full path"}),
    [](const auto& i) { return std::string(i.param.name); });

// A module in the shared temporary folder is copied into the program folder
// and registered there; the copy is the user's and closed to other writers.
class Installing : public lumi::test::PluginHostTest {};

// First installs a module the user owns from a shared folder and follows the copy to a created
// object, then tries one that belongs to another user and checks that nothing of it is left
// behind.
TEST_F(Installing, FromASharedTemporaryFolderCopiesTheModule) {
    const fs::path shared = lumi::test::makeTempDir("shared");
    mode(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path downloads = shared / "downloads";
    const fs::path source = placeModule(downloads);
    // Mode 0604: others may read the source but not write it.
    mode(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const fs::path program = lumi::test::makeTempDir("program");
    // Installation copies into the "plugins" folder below this path, so it must be set before the
    // first install.
    SetRegValue("Lumicue3", "Settings", "AppPath", program.string());

    // Makes sure the folders built above really count as shared temporary ones; otherwise the test
    // would not reach the copying at all.
    ASSERT_TRUE(com::inSharedTemporaryFolder(QString::fromStdString(source)));
    ASSERT_TRUE(InstallPluginFile(source.string())) << prompts().size();
    auto entry = com::findClass("nyxEchoPlugin.nyxEcho");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->modulePath.toStdString(), (program / "plugins" / "nyxEchoPlugin.so").string());
    // The registered path must be the copy's, outside the shared folder, and must pass the same
    // check that loading applies. Were the source registered, its place would still be open to
    // others.
    EXPECT_FALSE(com::inSharedTemporaryFolder(entry->modulePath));
    EXPECT_TRUE(com::moduleRefusal(entry->modulePath).isEmpty());
    EXPECT_NE(com::CreateObject("nyxEchoPlugin.nyxEcho"), nullptr);

    // Somebody else's file there is not taken over.
    fs::create_directories(shared / "planted");
    fs::copy_file(fixture("nyxPreTxPlugin"), shared / "planted" / "nyxPreTxPlugin.so");
    // The content is a valid plug-in, so its owner is the only thing that sets it apart from the
    // install that succeeded.
    ASSERT_EQ(::chown((shared / "planted" / "nyxPreTxPlugin.so").c_str(), kNobody, kNobody), 0);
    EXPECT_FALSE(InstallPluginFile((shared / "planted" / "nyxPreTxPlugin.so").string()));
    // A refused install leaves no copy in the program folder and no registered class; the reason
    // goes to the error report.
    EXPECT_FALSE(fs::exists(program / "plugins" / "nyxPreTxPlugin.so"));
    EXPECT_FALSE(com::findClass("nyxPreTxPlugin.nyxPreTx"));
    EXPECT_NE(ErrorReport::lastReport().find("shared temporary folder"), std::string::npos);
}

}  // namespace
