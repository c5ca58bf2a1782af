#include <gtest/gtest.h>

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
    ini.set("Main", "key1", "two");
    ini.set("Main", "New", "3");
    ini.set("Fresh", "A", "b");
    EXPECT_EQ(ini.toString(),
              "; comment\r\n[Main]\r\nkey1=two\r\nOther=\"quoted\"\r\nNew=3\r\n\r\n[Extra]\r\nUnknown=x\r\n"
              "[Fresh]\r\nA=b\r\n");
    EXPECT_EQ(ini.keys("main"), (std::vector<std::string>{"key1", "Other", "New"}));
}

TEST(IniFile, ProfileFunctionsOnFiles) {
    auto dir = test::makeTempDir();
    auto file = dir / "x.ini";
    EXPECT_EQ(GetPrivateProfileString("S", "K", "TRUE", file), "TRUE");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", std::string(300, 'v'), file));
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", file).size(), 254u);
    EXPECT_EQ(test::readBytes(file), "[S]\r\nK=" + std::string(300, 'v') + "\r\n");
}
