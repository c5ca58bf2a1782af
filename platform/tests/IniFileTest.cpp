/*
 * Checks that editing an ini file touches only the lines concerned, first on text in memory, then
 * through the profile functions on real files. Section and key lookups ignore case, and comments,
 * blank lines and line ends must survive byte for byte. The last test forks two writers on one
 * file to show that neither undoes the other's changes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/IniFile.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

TEST(IniFile, KeepsUnknownLinesAndChangesOnlyWhatIsSet) {
    const std::string text =
        "; comment\r\n[Main]\r\nKey1 = one \r\nOther=\"quoted\"\r\n\r\n[Extra]\r\nUnknown=x\r\n";
    IniFile ini;
    ini.loadFromString(text);
    EXPECT_EQ(ini.toString(), text);
    EXPECT_EQ(ini.get("main", "KEY1"), "one");
    EXPECT_EQ(ini.get("Main", "Other"), "quoted");
    EXPECT_FALSE(ini.get("Main", "Missing"));
    // Matches Key1 despite the case and rewrites that line whole, with the new spelling and
    // without the spaces around the equals sign. New then goes after the section's last key,
    // before the blank line.
    ini.set("Main", "key1", "two");
    ini.set("Main", "New", "3");
    ini.set("Fresh", "A", "b");
    EXPECT_EQ(
        ini.toString(),
        "; "
        "comment\r\n[Main]\r\nkey1=two\r\nOther=\"quoted\"\r\nNew=3\r\n\r\n[Extra]\r\nUnknown=x\r\n"
        "[Fresh]\r\nA=b\r\n");
    EXPECT_EQ(ini.keys("main"), (std::vector<std::string>{"key1", "Other", "New"}));
}

TEST(IniFile, ProfileFunctionsOnFiles) {
    auto dir = test::makeTempDir();
    auto file = dir / "x.ini";
    EXPECT_EQ(GetPrivateProfileString("S", "K", "TRUE", file), "TRUE");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", std::string(300, 'v'), file));
    // Reading cuts the value to 254 characters, but the file still holds all 300.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", file).size(), 254u);
    EXPECT_EQ(test::readBytes(file), "[S]\r\nK=" + std::string(300, 'v') + "\r\n");
}

TEST(IniFile, EveryLineEndEndsALineAndIsKept) {
    struct Case {
        const char* name;
        std::string text;
        std::string afterSet;
    };
    // In the mixed case the added N=2 ends in CRLF, like the file's first line, not in LF like the
    // K=1 above it.
    const Case cases[] = {
        {"last line ends in a lone CR", "[A]\rK=1\r", "[A]\rK=1\rN=2\r"},
        {"lone CRs throughout", "[A]\rK=1\r[B]\rX=y", "[A]\rK=1\rN=2\r[B]\rX=y"},
        {"mixed ends", "[A]\r\nK=1\n[B]\rX=y\r\n", "[A]\r\nK=1\nN=2\r\n[B]\rX=y\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.loadFromString(c.text);
        EXPECT_EQ(ini.toString(), c.text) << c.name;
        EXPECT_EQ(ini.get("A", "K"), "1") << c.name;
        ini.set("A", "N", "2");
        EXPECT_EQ(ini.toString(), c.afterSet) << c.name;
        EXPECT_EQ(ini.get("A", "N"), "2") << c.name;
    }
    // A new section after a last line that ends in a lone CR is its own line.
    IniFile ini;
    ini.loadFromString("[A]\rK=1\r");
    ini.set("New", "Q", "v");
    EXPECT_EQ(ini.get("New", "Q"), "v");
    EXPECT_EQ(ini.get("A", "K"), "1");
}

TEST(IniFile, TwoProcessesWritingKeysLoseNone) {
    auto dir = test::makeTempDir("ini");
    auto file = dir / "shared.ini";
    const int kEach = 150;
    auto writer = [&](int w) {
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = true;
            // The write stands left of the && so that it still runs after an earlier one has
            // failed.
            for (int i = 0; i < kEach; ++i)
                ok = WritePrivateProfileString("S" + std::to_string(w), "K" + std::to_string(i),
                                               std::to_string(i * w), file) &&
                     ok;
            // Leaves without running the exit handlers or flushing the buffers the child inherited
            // from the test process.
            _exit(ok ? 0 : 1);
        }
        return pid;
    };
    // Both children start before either is waited for, so that their writes can overlap.
    pid_t a = writer(1), b = writer(2);
    for (pid_t p : {a, b}) {
        int status = 0;
        ASSERT_EQ(waitpid(p, &status, 0), p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    IniFile ini(file);
    ASSERT_TRUE(ini.load());
    for (int w = 1; w <= 2; ++w) {
        EXPECT_EQ(ini.keys("S" + std::to_string(w)).size(), static_cast<size_t>(kEach)) << w;
        // Values depend on the writer too: K10 is 10 in S1 but 20 in S2, so a mix-up between
        // sections would show.
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(ini.get("S" + std::to_string(w), "K" + std::to_string(i)),
                      std::to_string(i * w));
    }
}
