#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/MessageBox.h"
#include "platform/PrivateIni.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

// Run alone in a process of its own (see below), where nothing was registered.
TEST(PrivateIniFreshProcess, DISABLED_UnregisteredRead) {
    // The DISABLED_ prefix keeps this test out of ordinary runs, where an earlier registration
    // would break this precondition.
    ASSERT_FALSE(privIniRegistration());
    ScopedScriptedMessageBoxes boxes;
    // Without a registration the result is empty even though a default of "TRUE" was passed.
    EXPECT_EQ(PrivGetString("CHECKER", "TRUE"), "");
    EXPECT_EQ(PrivGetString("DROP", ""), "");
    // Each read shows its own box. An ASSERT, because the lines below index into the list.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].prompt, "[Section] and FileName Not Registered in Private.Ini!");
    EXPECT_EQ(boxes->shown()[0].title, "IniFile Logic Error");
    EXPECT_EQ(boxes->shown()[0].style, vbCritical);
    EXPECT_FALSE(privIniRegistration());
}

TEST(PrivateIni, UnregisteredReadShowsTheErrorBox) {
    // A new run of this program, whose registration is surely empty (a forked
    // child would inherit what earlier tests registered).
    pid_t pid = fork();
    if (pid == 0) {
        // The filter must match the suite and test name above, since by default gtest ends with 0
        // when no test is selected.
        const char* args[] = {"platform_tests",
                              "--gtest_filter=PrivateIniFreshProcess.DISABLED_UnregisteredRead",
                              "--gtest_also_run_disabled_tests", nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        // Reached only if execv fails. _exit leaves without running the exit handlers copied from
        // the parent, and 127 makes the check below fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only if the child ended normally, so WIFEXITED comes first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(PrivateIni, ReadsTheRegisteredSection) {
    std::string longValue(300, 'v');
    // CHECKER also stands in [Other] with another value, so a read that ignored the section would
    // give "FALSE".
    test::writeBytes(
        GetAppPath() + "NewEffects.ini",
        "[Other]\r\nCHECKER=FALSE\r\n[Effects]\r\nCHECKER=TRUE\r\nDROP=\r\nPULSE=false\r\nLONG=" +
            longValue + "\r\n");
    ScopedScriptedMessageBoxes boxes;
    // Spaces around both names are dropped.
    PrivIniRegister("  Effects ", "   NewEffects.ini  ");  // no folder: the program folder
    EXPECT_EQ(PrivGetString("CHECKER", "x"), "TRUE");
    EXPECT_EQ(PrivGetString("checker", "x"), "TRUE");
    EXPECT_EQ(PrivGetString("PULSE", "TRUE"), "false");
    EXPECT_EQ(PrivGetString("DROP", "TRUE"), "");       // present and empty
    EXPECT_EQ(PrivGetString("SHOOT", "TRUE"), "TRUE");  // missing key
    EXPECT_EQ(PrivGetString("SHOOT", ""), "");
    // Results are cut to 254 characters, and the next line shows the same limit for a default.
    EXPECT_EQ(PrivGetString("LONG", ""), longValue.substr(0, 254));
    EXPECT_EQ(PrivGetString("SHOOT", longValue), longValue.substr(0, 254));
    EXPECT_TRUE(boxes->shown().empty());

    PrivIniRegister("Effects", "neweffects.INI");  // letter case of the file ignored
    EXPECT_EQ(PrivGetString("CHECKER", "x"), "TRUE");

    // A missing section gives the default, just as a missing key does.
    PrivIniRegister("Missing", "NewEffects.ini");
    EXPECT_EQ(PrivGetString("CHECKER", "TRUE"), "TRUE");

    auto dir = test::makeTempDir("ini");
    test::writeBytes(dir / "dm.ini", "[Settings]\nPort=4\n");
    PrivIniRegister("Settings", (dir / "dm.ini").string());
    EXPECT_EQ(PrivGetString("Port", "1"), "4");
    ASSERT_TRUE(privIniRegistration());
    EXPECT_EQ(privIniRegistration()->file, (dir / "dm.ini").string());

    // Registering a file that does not exist is no error; reads then give the default without a
    // box.
    PrivIniRegister("Settings", (dir / "nofile.ini").string());
    EXPECT_EQ(PrivGetString("Port", "1"), "1");
    EXPECT_TRUE(boxes->shown().empty());
}

}  // namespace
