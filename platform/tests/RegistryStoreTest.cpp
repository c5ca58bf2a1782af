#include <gtest/gtest.h>

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

TEST(RegistryStore, KeysAndValuesIgnoreCase) {
    RegistryStore store(test::makeTempDir("reg"));
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\Vornex"));
    ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3"), kRegOk);
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "software\\VORNEX"));
    EXPECT_FALSE(store.keyExists(HKEY_CURRENT_USER, "Software\\Vornex"));
    RegValue v{REG_SZ, std::string("a b=c\n%\0", 9)};
    ASSERT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3", "Odd Name=1", v), kRegOk);
    RegValue back;
    ASSERT_EQ(store.getValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\vornex\\lumicue3", "odd name=1", back), kRegOk);
    EXPECT_EQ(back.data, v.data);
    EXPECT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Missing", "x", v), kRegNotFound);
    EXPECT_EQ(store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3", "nope"), kRegNotFound);
}

TEST(RegistryStore, DamagedFileIsKeptAsideAndReported) {
    auto dir = test::makeTempDir("reg");
    {
        RegistryStore store(dir);
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\A"), kRegOk);
        ASSERT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\A", "v", {REG_SZ, std::string("x\0", 2)}), kRegOk);
    }
    std::string whole = test::readBytes(dir / "HKLM.reg");
    test::writeBytes(dir / "HKLM.reg", whole.substr(0, whole.size() - 5));
    RegistryStore store(dir);
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\A"));
    EXPECT_NE(store.lastError().find("damaged"), std::string::npos);
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find("HKLM.reg.corrupt-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST(RegAccess, SettingsAndAppPath) {
    EXPECT_EQ(GetRegValue("LumicueLite", "Nowhere", "X", "dflt"), "dflt");
    SetRegValue("LumicueLite", "NewSection", "X", "");
    EXPECT_EQ(GetRegValue("LumicueLite", "NewSection", "X", "dflt"), "");
    SetRegValue("LumicueLite", "NewSection", "X", "value");
    EXPECT_EQ(GetRegValue("LumicueLite", "NewSection", "X", "dflt"), "value");

    std::string app = GetAppPath();
    EXPECT_EQ(app, (test::testRoot() / "app").string() + "/");
    auto other = test::makeTempDir("app");
    SetRegValue("Lumicue3", "Settings", "AppPath", other.string());
    EXPECT_EQ(GetAppPath(), other.string() + "/");
}
