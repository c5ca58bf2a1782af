/*
 * Checks the file-backed registry through its public calls: plain reads and writes, damaged or
 * unusable files, several stores on one folder, competing processes and the choice of the default
 * folder. Most tests open a RegistryStore on a fresh temporary folder, and many then read or
 * rewrite HKLM.reg or HKCU.reg directly to see how the store reacts. Result codes tell a missing
 * entry (kRegNotFound) from a file that cannot be used (kRegStoreFailure), with lastError() giving
 * the reason. GetRegValue and SetRegValue are tested on the store the process shares. Two tests
 * hand files to another user, which takes root rights.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

TEST(RegistryStore, KeysAndValuesIgnoreCase) {
    RegistryStore store(test::makeTempDir("reg"));
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\Vornex"));
    // Creating the deepest key creates its parents as well, so the check after this finds
    // "Software\Vornex" although no call named it alone.
    ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3"), kRegOk);
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "software\\VORNEX"));
    EXPECT_FALSE(store.keyExists(HKEY_CURRENT_USER, "Software\\Vornex"));
    // The length 9 counts seven bytes up to the percent sign, the written NUL and the literal's
    // own terminator, so the data ends in two NULs. Blank, equals sign, line feed, percent and NUL
    // must come back unchanged.
    RegValue v{REG_SZ, std::string("a b=c\n%\0", 9)};
    ASSERT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3", "Odd Name=1", v),
              kRegOk);
    RegValue back;
    ASSERT_EQ(store.getValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\vornex\\lumicue3", "odd name=1", back),
              kRegOk);
    EXPECT_EQ(back.data, v.data);
    // setValue does not create a missing key; it reports kRegNotFound, so the key has to be made
    // first.
    EXPECT_EQ(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Missing", "x", v), kRegNotFound);
    EXPECT_EQ(store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3", "nope"),
              kRegNotFound);
}

TEST(RegistryStore, EditsSeveralValuesInOneChange) {
    RegistryStore store(test::makeTempDir("reg"));
    // Edits the value list in place: the first run finds no N and appends "1", the second finds it
    // and turns "1" into "2". Appending happens after the loop, because growing the vector would
    // invalidate the loop's references.
    auto count = [](std::vector<std::pair<std::string, RegValue>>& values) {
        for (auto& [name, v] : values)
            if (name == "N") {
                v.data = std::to_string(std::stoi(v.data) + 1);
                return true;
            }
        values.emplace_back("N", RegValue{REG_SZ, "1"});
        return true;
    };
    // No createKey comes first: editValues makes the key itself, unlike setValue. The second call
    // spells the path in lower case and must reach the same key, or N would still be "1".
    ASSERT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "Software\\A\\B", count), kRegOk);
    ASSERT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "software\\a\\b", count), kRegOk);
    RegValue v;
    ASSERT_EQ(store.getValue(HKEY_LOCAL_MACHINE, "Software\\A\\B", "n", v), kRegOk);
    EXPECT_EQ(v.data, "2");
    // A callback that returns false is not an error: the call still gives kRegOk, and the key
    // exists afterwards.
    EXPECT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "Software\\C", [](auto&) { return false; }),
              kRegOk);
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\C"));
}

TEST(RegistryStore, DamagedFileIsKeptInPlaceAndReported) {
    auto dir = test::makeTempDir("reg");
    {
        // The inner scope ends this store before the file is cut, so the damage is first met by a
        // newly opened one.
        RegistryStore store(dir);
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\A"), kRegOk);
        ASSERT_EQ(
            store.setValue(HKEY_LOCAL_MACHINE, "Software\\A", "v", {REG_SZ, std::string("x\0", 2)}),
            kRegOk);
    }
    std::string whole = test::readBytes(dir / "HKLM.reg");
    // Dropping the last five bytes leaves a file that begins correctly, so the damage can be
    // noticed only from how it ends.
    const std::string cut = whole.substr(0, whole.size() - 5);
    test::writeBytes(dir / "HKLM.reg", cut);
    RegistryStore store(dir);
    // keyExists can answer only true or false, so an unreadable file looks like a missing key
    // here; subkeys below returns a code that tells the two apart.
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\A"));
    std::vector<std::string> keys;
    EXPECT_EQ(store.subkeys(HKEY_LOCAL_MACHINE, "", keys), kRegStoreFailure);
    EXPECT_NE(store.lastError().find("damaged"), std::string::npos);
    EXPECT_NE(ErrorReport::lastReport().find("HKLM.reg"), std::string::npos);

    // Nothing replaces it: changes fail and the file keeps its bytes.
    EXPECT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "Software\\B"), kRegStoreFailure);
    EXPECT_EQ(store.editValues(HKEY_LOCAL_MACHINE, "Software\\B", [](auto&) { return true; }),
              kRegStoreFailure);
    // A second store that meets the damage for the first time through a write must refuse as well,
    // even for a value placed directly in the root key.
    RegistryStore other(dir);
    EXPECT_EQ(other.setValue(HKEY_LOCAL_MACHINE, "", "v", {REG_SZ, "1"}), kRegStoreFailure);
    EXPECT_EQ(test::readBytes(dir / "HKLM.reg"), cut);
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();

    // The other roots go on working; a repaired file is read again.
    EXPECT_EQ(store.createKey(HKEY_CURRENT_USER, "Software\\C"), kRegOk);
    // The same store object recovers without being reopened, so a failure must not be remembered
    // once the file has changed.
    test::writeBytes(dir / "HKLM.reg", whole);
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "Software\\A"));
}

// Tries each proper prefix of a valid file, from zero bytes up to one byte short. The empty file
// at cut 0 counts as damaged too, unlike a file that does not exist.
TEST(RegistryStore, EveryCutOfAFileIsDetected) {
    auto dir = test::makeTempDir("reg");
    std::string whole;
    {
        RegistryStore store(dir);
        ASSERT_EQ(store.createKey(HKEY_CURRENT_USER, "Software\\A\\B"), kRegOk);
        // Four raw bytes with the length given, since the three NULs would otherwise end the
        // string after its first byte.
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
        EXPECT_EQ(store.subkeys(HKEY_CURRENT_USER, "", keys), kRegStoreFailure) << cut;
        EXPECT_TRUE(keys.empty()) << cut;
        EXPECT_FALSE(store.lastError().empty()) << cut;
        // A failed read must leave the damaged bytes as they were, so that the file can still be
        // repaired by hand.
        EXPECT_EQ(test::readBytes(d / "HKCU.reg"), whole.substr(0, cut)) << cut;
    }
}

// Store files that are there but must not be used: every call fails, the
// file is left as it is. A missing file is an empty store.
TEST(RegistryStore, UnusableFilesAreNotTakenForAnEmptyStore) {
    {
        auto d = test::makeTempDir("reg");
        // A folder with the file's name: the path exists but cannot be read as a file, and the
        // failed createKey must not replace it.
        std::filesystem::create_directory(d / "HKLM.reg");
        RegistryStore store(d);
        std::vector<std::string> keys;
        EXPECT_EQ(store.subkeys(HKEY_LOCAL_MACHINE, "", keys), kRegStoreFailure);
        EXPECT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "K"), kRegStoreFailure);
        EXPECT_NE(store.lastError().find("HKLM.reg"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_directory(d / "HKLM.reg"));
    }
    {
        auto d = test::makeTempDir("reg");
        {
            RegistryStore store(d);
            ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "K"), kRegOk);
        }
        const std::string bytes = test::readBytes(d / "HKLM.reg");
        // Giving the file away needs root rights; without them the assertion ends the test here.
        // The content stays valid, so the refusal below rests on ownership alone.
        ASSERT_EQ(::chown((d / "HKLM.reg").c_str(), 65534, 65534), 0);  // nobody
        RegistryStore store(d);
        EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "K"));
        EXPECT_EQ(store.createKey(HKEY_LOCAL_MACHINE, "L"), kRegStoreFailure);
        EXPECT_NE(store.lastError().find("another user"), std::string::npos);
        EXPECT_EQ(test::readBytes(d / "HKLM.reg"), bytes);
    }
    {
        RegistryStore store(test::makeTempDir("reg"));
        std::vector<std::string> keys;
        EXPECT_EQ(store.subkeys(HKEY_LOCAL_MACHINE, "", keys), kRegOk);
        EXPECT_TRUE(keys.empty());
    }
}

TEST(RegistryStore, SeesChangesOfOtherWriters) {
    auto dir = test::makeTempDir("reg");
    // Both stores are opened before any file exists, so what each has read must be renewed when
    // the other one writes.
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
    // The change now goes the other way, so neither store may rely on being the sole writer.
    ASSERT_EQ(b.deleteValue(HKEY_LOCAL_MACHINE, "K", "v"), kRegOk);
    EXPECT_EQ(a.getValue(HKEY_LOCAL_MACHINE, "K", "v", v), kRegNotFound);

    // A file replaced by hand (no writer of the store) is read again too.
    RegistryStore c(test::makeTempDir("reg"));
    // This write gives the new store a file of its own, and so something it already knows, before
    // that file is replaced from outside.
    ASSERT_EQ(c.createKey(HKEY_LOCAL_MACHINE, "K"), kRegOk);
    std::filesystem::path cfile = c.folder() / "HKLM.reg";
    // Taken before "hand" is added; its first ten bytes later serve as the content of the
    // unfinished temporary file.
    std::string text = test::readBytes(dir / "HKLM.reg");
    ASSERT_EQ(a.setValue(HKEY_LOCAL_MACHINE, "K", "hand", {REG_SZ, "x"}), kRegOk);
    test::writeBytes(cfile, test::readBytes(dir / "HKLM.reg"));
    EXPECT_EQ(c.getValue(HKEY_LOCAL_MACHINE, "K", "hand", v), kRegOk);

    // A temporary file left by a save that was cut off changes nothing.
    test::writeBytes(dir / ".HKLM.reg.AbCdEf", text.substr(0, 10));
    // The value comes from HKLM.reg itself, and lastError() must stay empty: the stray file beside
    // it is not even reported as damage.
    EXPECT_EQ(b.getValue(HKEY_LOCAL_MACHINE, "K", "hand", v), kRegOk);
    EXPECT_TRUE(b.lastError().empty());
}

TEST(RegAccess, SettingsAndAppPath) {
    EXPECT_EQ(GetRegValue("LumicueLite", "Nowhere", "X", "dflt"), "dflt");
    // Writing to a section that does not exist creates it. The empty value then comes back as it
    // is, because the default stands in for a missing value and not for an empty one.
    SetRegValue("LumicueLite", "NewSection", "X", "");
    EXPECT_EQ(GetRegValue("LumicueLite", "NewSection", "X", "dflt"), "");
    SetRegValue("LumicueLite", "NewSection", "X", "value");
    EXPECT_EQ(GetRegValue("LumicueLite", "NewSection", "X", "dflt"), "value");

    std::string app = GetAppPath();
    EXPECT_EQ(app, (test::testRoot() / "app").string() + "/");
    auto other = test::makeTempDir("app");
    // GetAppPath reads the setting anew and adds the closing slash to the stored path, which is
    // saved here without one.
    SetRegValue("Lumicue3", "Settings", "AppPath", other.string());
    EXPECT_EQ(GetAppPath(), other.string() + "/");
}

namespace {

// Runs `body` in a child process; the child's exit status is 0 when the body
// returned true.
pid_t spawn(const std::function<bool()>& body) {
    // The body reports through its return value because a failed expectation in the child would
    // not reach the parent's test result. _exit skips the exit handlers and stream buffers
    // inherited from the parent, which would otherwise run or be flushed twice.
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}

// Waits for the child to end. Death by a signal counts as failure as well, since WIFEXITED is then
// false.
bool exitedCleanly(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes the text differ by writer and index and vary in length: writer 2 at index 3 gives
// "w2-23757".
std::string valueText(int writer, int i) {
    return "w" + std::to_string(writer) + "-" + std::to_string(i * 7919);
}

}  // namespace

TEST(RegistryStore, ConcurrentProcessesLoseNoWrite) {
    auto dir = test::makeTempDir("reg");
    const char* key = "Software\\Vornex\\Lumicue3\\Shared";
    {
        RegistryStore store(dir);
        // The key must be there before the children start, because their setValue calls would
        // otherwise fail with kRegNotFound.
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, key), kRegOk);
    }
    // A hundred writes each already interleave many times; a lost update shows.
    const int kEach = 100;
    auto writer = [&](int w) {
        // w is copied because it is a parameter of the outer lambda and is gone by the time the
        // returned one runs; the rest lives in the test body and may be held by reference.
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
            // The writers only add names, so a smaller count than before would mean that a save
            // had dropped someone's values.
            if (values.size() < last) return false;  // values never disappear
            last = values.size();
        }
        return true;
    };
    // The three children overlap, and each opens its own store after the fork, so they share
    // nothing but the files in the folder.
    pid_t a = spawn(writer(1));
    pid_t b = spawn(writer(2));
    pid_t r = spawn(reader);
    EXPECT_TRUE(exitedCleanly(a));
    EXPECT_TRUE(exitedCleanly(b));
    EXPECT_TRUE(exitedCleanly(r));

    RegistryStore store(dir);
    std::vector<std::pair<std::string, RegValue>> values;
    ASSERT_EQ(store.values(HKEY_LOCAL_MACHINE, key, values), kRegOk);
    // Two writers with 100 distinct names each give 200 values; had one saved over the other's
    // newer state, some would be missing.
    EXPECT_EQ(values.size(), 2u * kEach);
    for (int w = 1; w <= 2; ++w) {
        for (int i = 0; i < kEach; ++i) {
            RegValue v;
            // Names were written with a capital W and are looked up in lower case.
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
// the same store; reading them must not wait on the store's own lock, nor
// report the damage again.
TEST(RegistryStore, DamageInTheProcessStoreIsReportedWithoutDeadlock) {
    std::filesystem::path file = RegistryStore::instance().folder() / "HKLM.reg";
    std::error_code ec;
    // An empty string stands for a file that was absent; the end of the test then removes the file
    // instead of writing it back.
    std::string saved = std::filesystem::exists(file, ec) ? test::readBytes(file) : std::string();
    // The damage is met in a child, so a hang and the error report it leaves stay out of the test
    // process.
    pid_t pid = fork();
    if (pid == 0) {
        alarm(30);  // a hang ends the child instead of the test run
        const std::string damaged = "LUMICUE-REGISTRY 1\nK %\nV 1 AppPath 41";
        test::writeBytes(file, damaged);
        // The damaged text does mention AppPath, yet the default must come back: nothing is taken
        // from a file that fails as a whole.
        bool ok = GetRegValue("Lumicue3", "Settings", "AppPath", "dflt") == "dflt" &&
                  ErrorReport::lastReport().find("damaged") != std::string::npos;
        SetRegValue("Lumicue3", "Settings", "X", "1");
        ok = ok && GetRegValue("Lumicue3", "Settings", "X", "") == "" &&
             test::readBytes(file) == damaged;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // If the alarm ended the child, WIFEXITED is false and the hang shows up as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (saved.empty())
        std::filesystem::remove(file, ec);
    else
        test::writeBytes(file, saved);
}

// Without a home folder the store lies in a folder of this user's own under
// the temporary folder, and not in one that another user prepared.
TEST(RegistryStore, TheFallbackFolderIsPrivate) {
    test::ScopedUnsetEnvironment env{"LUMI_REGISTRY_DIR", "XDG_CONFIG_HOME", "HOME", "TMPDIR"};
    const auto tmp = test::makeTempDir("tmp");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // The effective user id is part of the name, so user 1000 gets "lumicue-registry-1000" and
    // users sharing one temporary folder do not collide.
    const auto folder = tmp / ("lumicue-registry-" + std::to_string(::geteuid()));

    // Made private when missing, and used.
    {
        auto store = RegistryStore::openDefault();
        EXPECT_EQ(store->folder(), folder);
        EXPECT_EQ(store->createKey(HKEY_LOCAL_MACHINE, "K"), kRegOk);
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        // The mask 077 keeps the group and other bits: mode 0700 gives 0, while 0755 would leave
        // 055 and fail.
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    // Open to others, or another user's: not used.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    {
        auto store = RegistryStore::openDefault();
        RegValue v;
        // The store does not turn to another folder or act as an empty one; reads fail just like
        // writes.
        EXPECT_EQ(store->getValue(HKEY_LOCAL_MACHINE, "K", "x", v), kRegStoreFailure);
        EXPECT_EQ(store->createKey(HKEY_LOCAL_MACHINE, "L"), kRegStoreFailure);
        EXPECT_NE(store->lastError().find("open to other users"), std::string::npos);
    }
    // Puts the mode back to owner-only, so that the wrong owner is the sole reason left for
    // refusing the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    {
        auto store = RegistryStore::openDefault();
        EXPECT_EQ(store->createKey(HKEY_LOCAL_MACHINE, "L"), kRegStoreFailure);
        EXPECT_NE(store->lastError().find("another user"), std::string::npos);
    }
    // A link in its place is not followed.
    std::filesystem::remove_all(folder);
    // The link leads to an ordinary new folder, so a check that followed it could find nothing
    // wrong with the target.
    std::filesystem::create_directory_symlink(test::makeTempDir("elsewhere"), folder);
    EXPECT_EQ(RegistryStore::openDefault()->createKey(HKEY_LOCAL_MACHINE, "L"), kRegStoreFailure);
}
