/*
 * Exercises the installed plug-in list, which lives in the registry as numbered values (Plugin0,
 * PluginLoaded0 and so on) with a TotalPlugins count. Most tests write a list with preset or
 * install a fixture library, call the host's functions, and read the raw values back with
 * listValue. Functions that return plug-in information create the listed objects, while finding an
 * entry or reading its flag needs the registry alone. The slow-registration tests share one loaded
 * module whose state outlives a single test.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPluginLoader>

#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "pluginhost/tests/PluginHostTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
using lumi::test::fixture;

class PluginList : public lumi::test::PluginHostTest {
  protected:
    // Writes straight to the registry, past the host's own functions, so a test can set up lists
    // that installation would not produce. Values not named stay as they are.
    static void preset(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto [n, v] : values) SetRegValue("LumicueLite", "Plugins", n, v);
    }
};

TEST_F(PluginList, AFreshRegistryHasNoPlugins) {
    EXPECT_EQ(ReadPluginsInfo()->iTotalPlugins(), 0);
    EXPECT_EQ(ReadLoadedPluginsInfo()->iTotalPlugins(), 0);
    EXPECT_FALSE(IsPluginLoaded("nyxEchoPlugin.nyxEcho"));
    EXPECT_EQ(FindPlugin("nyxEchoPlugin.nyxEcho"), -1);
    // An empty name must not match an empty or absent slot.
    EXPECT_EQ(FindPlugin(""), -1);
}

// Follows one plug-in through its whole life: installed but not loaded, marked as loaded, then
// unmarked.
TEST_F(PluginList, InstallsListsLoadsAndUnloads) {
    ASSERT_TRUE(InstallPluginFile(fixture("nyxEchoPlugin")));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(listValue("Plugin0"), "nyxEchoPlugin.nyxEcho");
    EXPECT_EQ(listValue("TotalPlugins"), "1");
    // Installing writes no loaded flag; a missing flag reads as not loaded.
    EXPECT_EQ(listValue("PluginLoaded0"), "<missing>");
    // A library already listed is turned down and the count stays at 1.
    EXPECT_FALSE(InstallPluginFile(fixture("nyxEchoPlugin")));
    EXPECT_EQ(listValue("TotalPlugins"), "1");

    auto info = ReadPluginsInfo();
    ASSERT_EQ(info->iTotalPlugins(), 1);
    EXPECT_EQ(info->sPluginNames(0), "nyxEchoPlugin.nyxEcho");
    EXPECT_EQ(info->sDescriptiveName(0), "Variable");
    EXPECT_EQ(info->sPluginDescriptions(0), "Echoes named requests");
    EXPECT_EQ(info->sPluginPicture(0).pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_FALSE(info->bIsLoaded(0));
    EXPECT_TRUE(info->bDoesFrameEdit(0));
    EXPECT_FALSE(info->bDoesPreTransmit(0));
    EXPECT_EQ(ReadLoadedPluginsInfo()->iTotalPlugins(), 0);

    // The name differs from the stored one only in case and must still reach entry 0. The flag is
    // stored as the word "True".
    SetPluginLoaded("NYXECHOPLUGIN.NYXECHO", true);
    EXPECT_EQ(listValue("PluginLoaded0"), "True");
    EXPECT_TRUE(IsPluginLoaded("nyxechoplugin.nyxecho"));
    EXPECT_EQ(ReadLoadedPluginsInfo()->iTotalPlugins(), 1);
    SetPluginLoaded("nyxEchoPlugin.nyxEcho", false);
    EXPECT_FALSE(IsPluginLoaded("nyxEchoPlugin.nyxEcho"));
}

TEST_F(PluginList, InstallingAppendsAfterTheListedEntries) {
    preset({{"TotalPlugins", "3"}, {"Plugin0", "a.A"}, {"Plugin1", "b.B"}, {"Plugin2", "c.C"}});
    ASSERT_TRUE(InstallPluginFile(fixture("nyxPreTxPlugin")));
    EXPECT_EQ(listValue("Plugin3"), "nyxPreTxPlugin.nyxPreTx");
    EXPECT_EQ(listValue("TotalPlugins"), "4");
    EXPECT_FALSE(IsPluginLoaded("nyxPreTxPlugin.nyxPreTx"));
    // Positions here count only the plug-ins that could be created, so registry entry 3 appears as
    // number 0. FindPlugin below gives the registry position instead.
    auto info = ReadPluginsInfo();  // the three others cannot be created
    ASSERT_EQ(info->iTotalPlugins(), 1);
    EXPECT_TRUE(info->bDoesPreTransmit(0));
    EXPECT_EQ(FindPlugin("c.c"), 2);
}

// With the count unreadable, the end of the list has to come from the entries themselves: Plugin0
// and Plugin1 are taken, so the new one becomes Plugin2 and the count is repaired to 3.
TEST_F(PluginList, ATotalThatIsNoNumberOverwritesNothing) {
    preset({{"TotalPlugins", "many"}, {"Plugin0", "a.A"}, {"Plugin1", "b.B"}});
    ASSERT_TRUE(InstallPluginFile(fixture("nyxEchoPlugin")));
    EXPECT_EQ(listValue("Plugin0"), "a.A");
    EXPECT_EQ(listValue("Plugin1"), "b.B");
    EXPECT_EQ(listValue("Plugin2"), "nyxEchoPlugin.nyxEcho");
    EXPECT_EQ(listValue("TotalPlugins"), "3");
}

// Entry 1 goes, so c.C moves from 2 to 1 with its "True" and d.D from 3 to 2 with its "False".
// Flags are tied to names only by number, so both must move together.
TEST_F(PluginList, RemovingMovesTheEntriesAboveDownWithTheirFlags) {
    preset({{"TotalPlugins", "4"},
            {"Plugin0", "a.A"},
            {"Plugin1", "b.B"},
            {"Plugin2", "c.C"},
            {"Plugin3", "d.D"},
            {"PluginLoaded0", "True"},
            {"PluginLoaded2", "True"},
            {"PluginLoaded3", "False"}});
    RemovePluginEntries("B.b");
    EXPECT_EQ(listValue("Plugin0"), "a.A");
    EXPECT_EQ(listValue("Plugin1"), "c.C");
    EXPECT_EQ(listValue("Plugin2"), "d.D");
    EXPECT_EQ(listValue("PluginLoaded0"), "True");
    EXPECT_EQ(listValue("PluginLoaded1"), "True");
    EXPECT_EQ(listValue("PluginLoaded2"), "False");
    // Places past the new end are present with empty text; "<missing>" would fail here.
    for (const char* n : {"Plugin3", "PluginLoaded3", "Plugin4", "PluginLoaded4"})
        EXPECT_EQ(listValue(n), "") << n;
    EXPECT_EQ(listValue("TotalPlugins"), "3");
}

// Reading the flag goes by the first match: entry 0 has none, so the "TRUE" at entry 2 does not
// count. Setting it writes both entries, and removing drops both, which moves y.Y from 1 to 0.
TEST_F(PluginList, AProgIdListedTwice) {
    preset({{"TotalPlugins", "3"},
            {"Plugin0", "x.X"},
            {"Plugin1", "y.Y"},
            {"Plugin2", "X.x"},
            {"PluginLoaded2", "TRUE"}});
    EXPECT_FALSE(IsPluginLoaded("x.x"));
    SetPluginLoaded("x.x", true);
    EXPECT_EQ(listValue("PluginLoaded0"), "True");
    EXPECT_EQ(listValue("PluginLoaded2"), "True");
    RemovePluginEntries("x.x");
    EXPECT_EQ(listValue("TotalPlugins"), "1");
    EXPECT_EQ(listValue("Plugin0"), "y.Y");
}

// The flag is the word "true" in any case, so "1" does not count as loaded. IsPluginLoaded and
// FindPlugin answer even for a library that is gone, while the two lists hold only the one plug-in
// that can be created.
TEST_F(PluginList, LoadedFlagsAndListedLibrariesThatAreGone) {
    ASSERT_TRUE(InstallPluginFile(fixture("nyxEchoPlugin")));
    preset({{"TotalPlugins", "3"},
            {"Plugin1", "nyxGone.Thing"},
            {"Plugin2", "nyxOther.One"},
            {"PluginLoaded0", "true"},
            {"PluginLoaded1", "TRUE"},
            {"PluginLoaded2", "1"}});
    EXPECT_TRUE(IsPluginLoaded("nyxEchoPlugin.nyxEcho"));
    EXPECT_TRUE(IsPluginLoaded("nyxGone.Thing"));
    EXPECT_FALSE(IsPluginLoaded("nyxOther.One"));
    EXPECT_EQ(ReadPluginsInfo()->iTotalPlugins(), 1);
    EXPECT_EQ(ReadLoadedPluginsInfo()->iTotalPlugins(), 1);
    EXPECT_EQ(FindPlugin("nyxGone.Thing"), 1);
}

// The ProgID keeps the spelling the module gives, not that of the file name; the two are matched
// without regard to case.
TEST_F(PluginList, ALibraryNamedInCapitalsInstalls) {
    auto dir = lumi::test::makeTempDir("caps");
    std::filesystem::copy_file(fixture("nyxPreTxPlugin"), dir / "NYXPRETXPLUGIN.SO");
    ASSERT_TRUE(InstallPluginFile((dir / "NYXPRETXPLUGIN.SO").string()));
    EXPECT_EQ(listValue("Plugin0"), "nyxPreTxPlugin.nyxPreTx");
}

// The refusal is silent: no message box, and not even a count is written.
TEST_F(PluginList, ALibraryNotNamedAfterItsProjectIsNotInstalled) {
    auto dir = lumi::test::makeTempDir("renamed");
    std::filesystem::copy_file(fixture("nyxPreTxPlugin"), dir / "renamed.so");
    EXPECT_FALSE(InstallPluginFile((dir / "renamed.so").string()));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(listValue("TotalPlugins"), "<missing>");
}

// Each failing file shows exactly one message, in the order of the calls: the text file cannot be
// loaded as a library, and the other fails at a later step.
TEST_F(PluginList, FilesThatAreNoPluginLibraries) {
    auto dir = lumi::test::makeTempDir("bad");
    lumi::test::writeBytes(dir / "nyxText.so", "not a library");
    EXPECT_FALSE(InstallPluginFile((dir / "nyxText.so").string()));
    EXPECT_FALSE(InstallPluginFile(fixture("nyxNotComModule")));
    EXPECT_EQ(prompts(), (std::vector<std::string>{
                             "Failure loading control DLL",
                             "Process failed in obtaining entry point or creating thread."}));
    EXPECT_EQ(boxes->shown()[0].style, vbOKOnly);
}

// The slow module as the host installs it: a copy in the test's private
// folder, so that installation takes the file where it lies (a module below a
// shared temporary folder, as a build there is, is installed from a copy) and
// the test speaks to the instance the host loaded.
const std::string& slowModulePath() {
    // Copied once per process, so both slow tests and the host use the same path. A second copy
    // would be a different library with its own state.
    static const std::string path = [] {
        const auto file = lumi::test::makeTempDir("slowreg") / "nyxSlowRegPlugin.so";
        std::filesystem::copy_file(fixture("nyxSlowRegPlugin"), file);
        return file.string();
    }();
    return path;
}

QObject* slowModule() {
    // Static, so the object stays valid across tests. The fixture's SetUp does not reset what a
    // test switched on in it.
    static QPluginLoader loader(QString::fromStdString(slowModulePath()));
    return loader.instance();
}

// The module holds its registration until told to release it, so the short wait is sure to run
// out. The late registration keeps running in the background and counts as pending.
TEST_F(PluginList, ARegistrationThatOutlastsTheWaitInstallsNothing) {
    ASSERT_NE(slowModule(), nullptr);
    setRegistrationWait(std::chrono::milliseconds(100));
    EXPECT_FALSE(InstallPluginFile(slowModulePath()));
    EXPECT_EQ(prompts(), std::vector<std::string>{"Process failed in signaled state or time-out."});
    EXPECT_EQ(listValue("TotalPlugins"), "<missing>");
    EXPECT_EQ(com::pendingRegistrations(), 1);
    ASSERT_TRUE(com::CallByName(slowModule(), u"release").ok());
    // The first registration must have finished before the second install starts, or the two would
    // overlap.
    EXPECT_TRUE(com::waitForPendingRegistrations(std::chrono::seconds(30)));
    // Back to the fixture's wait, so the second install is not cut off by the 100 ms set above.
    setRegistrationWait(std::chrono::seconds(20));
    EXPECT_TRUE(InstallPluginFile(slowModulePath()));
}

TEST_F(PluginList, ARegistrationThatReportsFailureIsAFailure) {
    QVariantList on{true};
    ASSERT_TRUE(com::CallByName(slowModule(), u"failRegistration", on).ok());
    // The checks from here on are EXPECT, so a failure still reaches the last line, which switches
    // the failing mode off for later tests.
    EXPECT_FALSE(InstallPluginFile(slowModulePath()));
    EXPECT_EQ(prompts(), std::vector<std::string>{"Process failed in signaled state or time-out."});
    EXPECT_EQ(listValue("TotalPlugins"), "<missing>");
    QVariantList off{false};
    (void)com::CallByName(slowModule(), u"failRegistration", off);
}

// Two child processes append 40 entries each to the same list. If reading the count and writing
// the new entry were not one locked step, both could take the same number and one entry would be
// lost.
TEST_F(PluginList, TwoProcessesAppendingAtOnceLoseNothing) {
    constexpr int kEach = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            for (int i = 0; i < kEach; ++i)
                (void)AppendPluginEntries({"p" + std::to_string(c) + ".C" + std::to_string(i)});
            // Leaves without running the parent's exit handlers or the rest of the test in the
            // child.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // Zero means a normal exit with code 0; a child killed by a signal gives another value.
        EXPECT_EQ(status, 0);
    }
    // 2 * 40 = 80. The count alone could be right with an entry overwritten, so each name is
    // looked up too, in lower case against the stored ".C".
    EXPECT_EQ(listValue("TotalPlugins"), std::to_string(2 * kEach));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kEach; ++i)
            EXPECT_GE(FindPlugin("p" + std::to_string(c) + ".c" + std::to_string(i)), 0);
}

struct Project {
    const char* name;
    const char* path;
    const char* project;
};
class ProjectNames : public ::testing::TestWithParam<Project> {};
// The result is in capitals, without folder or extension, and both kinds of path separator work.
// In "a.dll.b.DLL" the inner ".dll" goes as well as the last, which leaves "A.B".
TEST_P(ProjectNames, FromTheFileName) {
    EXPECT_EQ(ProjectNameOfFile(GetParam().path), GetParam().project);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectNames,
    ::testing::Values(
        Project{"WindowsPath", "C:\\Plugins\\nyxCounterPlugin.dll", "NYXCOUNTERPLUGIN"},
        Project{"LocalPath", "/opt/lumicue/plugins/nyxPasswordPLG.so", "NYXPASSWORDPLG"},
        Project{"NoFolder", "kvMMLoader.DLL", "KVMMLOADER"},
        Project{"DllInside", "a.dll.b.DLL", "A.B"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
