#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/Error.h"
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
    ASSERT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3", "Odd Name=1", v),
              kRegOk);
    RegValue back;
    ASSERT_EQ(store.getValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\vornex\\lumicue3", "odd name=1", back),
              kRegOk);
    EXPECT_EQ(back.data, v.data);
    EXPECT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Missing", "x", v), kRegNotFound);
    EXPECT_EQ(store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3", "nope"),
              kRegNotFound);
}

TEST(RegistryStore, EditsSeveralValuesInOneChange) {
    RegistryStore store(test::makeTempDir("reg"));
    auto count = [](std::vector<std::pair<std::string, RegValue>>& values) {
        for (auto& [name, v] : values)
            if (name == "N") {
                v.data = std::to_string(std::stoi(v.data) + 1);
                return true;
            }
        values.emplace_back("N", RegValue{REG_SZ, "1"});
        return true;
    };
    ASSERT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "Software\\A\\B", count), kRegOk);
    ASSERT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "software\\a\\b", count), kRegOk);
    RegValue v;
    ASSERT_EQ(store.getValue(HKEY_LOCAL_MACHINE, "Software\\A\\B", "n", v), kRegOk);
    EXPECT_EQ(v.data, "2");
    EXPECT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "Software\\C", [](auto&) { return false; }),
              kRegOk);
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\C"));
}

TEST(RegistryStore, DamagedFileIsKeptAsideAndReported) {
    auto dir = test::makeTempDir("reg");
    {
        RegistryStore store(dir);
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\A"), kRegOk);
        ASSERT_EQ(
            store.setValue(HKEY_LOCAL_MACHINE, "Software\\A", "v", {REG_SZ, std::string("x\0", 2)}),
            kRegOk);
    }
    std::string whole = test::readBytes(dir / "HKLM.reg");
    test::writeBytes(dir / "HKLM.reg", whole.substr(0, whole.size() - 5));
    RegistryStore store(dir);
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\A"));
    EXPECT_NE(store.lastError().find("damaged"), std::string::npos);
    EXPECT_NE(ErrorReport::lastReport().find("HKLM.reg"), std::string::npos);
    std::vector<std::filesystem::path> aside;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find("HKLM.reg.corrupt-") == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readBytes(aside[0]), whole.substr(0, whole.size() - 5));  // kept as it was

    // The store goes on working and leaves the damaged copy alone.
    ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\B"), kRegOk);
    RegistryStore other(dir);
    EXPECT_TRUE(other.keyExists(HKEY_LOCAL_MACHINE, "Software\\B"));
    EXPECT_TRUE(other.lastError().empty());
    EXPECT_EQ(test::readBytes(aside[0]), whole.substr(0, whole.size() - 5));
}

TEST(RegistryStore, EveryCutOfAFileIsDetected) {
    auto dir = test::makeTempDir("reg");
    std::string whole;
    {
        RegistryStore store(dir);
        ASSERT_EQ(store.createKey(HKEY_CURRENT_USER, "Software\\A\\B"), kRegOk);
        ASSERT_EQ(store.setValue(HKEY_CURRENT_USER, "Software\\A", "v",
                                 {REG_DWORD, std::string("\x01\0\0\0", 4)}),
                  kRegOk);
        whole = test::readBytes(dir / "HKCU.reg");
    }
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        auto d = test::makeTempDir("cut");
        test::writeBytes(d / "HKCU.reg", whole.substr(0, cut));
        RegistryStore store(d);
        std::vector<std::string> keys;
        EXPECT_EQ(store.subkeys(HKEY_CURRENT_USER, "", keys), kRegOk);
        EXPECT_TRUE(keys.empty()) << cut;
        EXPECT_FALSE(store.lastError().empty()) << cut;
        EXPECT_FALSE(std::filesystem::exists(d / "HKCU.reg")) << cut;
    }
}

TEST(RegistryStore, SeesChangesOfOtherWriters) {
    auto dir = test::makeTempDir("reg");
    RegistryStore a(dir);
    RegistryStore b(dir);
    ASSERT_EQ(a.createKey(HKEY_LOCAL_MACHINE, "K"), kRegOk);
    ASSERT_EQ(a.setValue(HKEY_LOCAL_MACHINE, "K", "v", {REG_SZ, "1"}), kRegOk);
    RegValue v;
    ASSERT_EQ(b.getValue(HKEY_LOCAL_MACHINE, "K", "v", v), kRegOk);
    EXPECT_EQ(v.data, "1");
    // A change of the same size, within the same clock tick.
    ASSERT_EQ(a.setValue(HKEY_LOCAL_MACHINE, "K", "v", {REG_SZ, "2"}), kRegOk);
    ASSERT_EQ(b.getValue(HKEY_LOCAL_MACHINE, "K", "v", v), kRegOk);
    EXPECT_EQ(v.data, "2");
    ASSERT_EQ(b.deleteValue(HKEY_LOCAL_MACHINE, "K", "v"), kRegOk);
    EXPECT_EQ(a.getValue(HKEY_LOCAL_MACHINE, "K", "v", v), kRegNotFound);

    // A file replaced by hand (no writer of the store) is read again too.
    RegistryStore c(test::makeTempDir("reg"));
    ASSERT_EQ(c.createKey(HKEY_LOCAL_MACHINE, "K"), kRegOk);
    std::filesystem::path cfile = c.folder() / "HKLM.reg";
    std::string text = test::readBytes(dir / "HKLM.reg");
    ASSERT_EQ(a.setValue(HKEY_LOCAL_MACHINE, "K", "hand", {REG_SZ, "x"}), kRegOk);
    test::writeBytes(cfile, test::readBytes(dir / "HKLM.reg"));
    EXPECT_EQ(c.getValue(HKEY_LOCAL_MACHINE, "K", "hand", v), kRegOk);

    // A temporary file left by a save that was cut off changes nothing.
    test::writeBytes(dir / ".HKLM.reg.AbCdEf", text.substr(0, 10));
    EXPECT_EQ(b.getValue(HKEY_LOCAL_MACHINE, "K", "hand", v), kRegOk);
    EXPECT_TRUE(b.lastError().empty());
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

namespace {

// Runs `body` in a child process; the child's exit status is 0 when the body
// returned true.
pid_t spawn(const std::function<bool()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}

bool exitedCleanly(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string valueText(int writer, int i) {
    return "w" + std::to_string(writer) + "-" + std::to_string(i * 7919);
}

}  // namespace

TEST(RegistryStore, ConcurrentProcessesLoseNoWrite) {
    auto dir = test::makeTempDir("reg");
    const char* key = "Software\\Vornex\\Lumicue3\\Shared";
    {
        RegistryStore store(dir);
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, key), kRegOk);
    }
    // A hundred writes each already interleave many times; a lost update shows.
    const int kEach = 100;
    auto writer = [&](int w) {
        return [&, w] {
            RegistryStore store(dir);
            for (int i = 0; i < kEach; ++i) {
                std::string data = valueText(w, i) + std::string(1, '\0');
                if (store.setValue(HKEY_LOCAL_MACHINE, key,
                                   "W" + std::to_string(w) + "_" + std::to_string(i),
                                   {REG_SZ, data}) != kRegOk)
                    return false;
            }
            return true;
        };
    };
    // A reader alongside: every state it sees is whole, never damaged.
    auto reader = [&] {
        RegistryStore store(dir);
        size_t last = 0;
        for (int i = 0; i < 60; ++i) {
            std::vector<std::pair<std::string, RegValue>> values;
            if (store.values(HKEY_LOCAL_MACHINE, key, values) != kRegOk ||
                !store.lastError().empty())
                return false;
            if (values.size() < last) return false;  // values never disappear
            last = values.size();
        }
        return true;
    };
    pid_t a = spawn(writer(1));
    pid_t b = spawn(writer(2));
    pid_t r = spawn(reader);
    EXPECT_TRUE(exitedCleanly(a));
    EXPECT_TRUE(exitedCleanly(b));
    EXPECT_TRUE(exitedCleanly(r));

    RegistryStore store(dir);
    std::vector<std::pair<std::string, RegValue>> values;
    ASSERT_EQ(store.values(HKEY_LOCAL_MACHINE, key, values), kRegOk);
    EXPECT_EQ(values.size(), 2u * kEach);
    for (int w = 1; w <= 2; ++w) {
        for (int i = 0; i < kEach; ++i) {
            RegValue v;
            ASSERT_EQ(store.getValue(HKEY_LOCAL_MACHINE, key,
                                     "w" + std::to_string(w) + "_" + std::to_string(i), v),
                      kRegOk)
                << w << " " << i;
            EXPECT_EQ(v.data, valueText(w, i) + std::string(1, '\0'));
        }
    }
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
}

// The report of a damaged file finds the log folder through the settings in
// the same store; reading them must not wait on the store's own lock.
TEST(RegistryStore, DamageInTheProcessStoreIsReportedWithoutDeadlock) {
    std::filesystem::path file = RegistryStore::instance().folder() / "HKLM.reg";
    std::error_code ec;
    std::string saved = std::filesystem::exists(file, ec) ? test::readBytes(file) : std::string();
    pid_t pid = fork();
    if (pid == 0) {
        alarm(30);  // a hang ends the child instead of the test run
        test::writeBytes(file, "LUMICUE-REGISTRY 1\nK %\nV 1 AppPath 41");
        bool ok = GetRegValue("Lumicue3", "Settings", "AppPath", "dflt") == "dflt" &&
                  ErrorReport::lastReport().find("damaged") != std::string::npos;
        SetRegValue("Lumicue3", "Settings", "X", "1");
        ok = ok && GetRegValue("Lumicue3", "Settings", "X", "") == "1";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
        if (e.path().filename().string().find("HKLM.reg.corrupt-") == 0)
            std::filesystem::remove(e.path());
    if (saved.empty())
        std::filesystem::remove(file, ec);
    else
        test::writeBytes(file, saved);
}
