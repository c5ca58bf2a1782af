// Two real users share the settings, the command keys and the registry store
// in a team folder, each through a link in their own program folder, and
// save their own value at the same time in programs of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace {

using namespace lumi;
using lumi::test::exitCodeOf;
using lumi::test::kAnna;
using lumi::test::kBert;
using lumi::test::kTeamGroup;
using lumi::test::TeamFolder;
using lumi::test::TeamUser;
namespace fs = std::filesystem;

constexpr int kSaves = 150;
constexpr const char* kTeamKey = "Software\\Vornex\\Lumicue3\\Team";

fs::path saverProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "lumi_team_saver";
}

// The user's program folders below their own folder.
struct Place {
    fs::path app, registry;
};

Place placeOf(const TeamFolder& folder, const TeamUser& u) {
    const fs::path home = folder.home(u);
    Place p{home / "app", home / "registry"};
    for (const fs::path& dir : {p.app, p.registry, home / "docs", home / "data", home / "config"}) {
        fs::create_directories(dir);
        TeamFolder::give(dir, u.uid, u.gid);
    }
    return p;
}

// The team's shared file, Anna's, of the team's group, read and write for both.
void shareFile(const fs::path& file) {
    TeamFolder::give(file, kAnna.uid, kTeamGroup);
    ::chmod(file.c_str(), 0660);
}

// Starts the saver program as the user; it waits for the gate to close.
pid_t startSaver(const TeamFolder& folder, const TeamUser& u, const std::string& what,
                 const std::string& name, const int gate[2], int saves = kSaves) {
    const fs::path home = folder.home(u);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    auto set = [&](const std::string& key, const fs::path& value) {
        std::erase_if(env, [&](const std::string& e) { return e.rfind(key + "=", 0) == 0; });
        env.push_back(key + "=" + value.string());
    };
    set("LUMI_APP_DIR", home / "app");
    set("LUMI_REGISTRY_DIR", home / "registry");
    set("XDG_DOCUMENTS_DIR", home / "docs");
    set("XDG_DATA_HOME", home / "data");
    set("XDG_CONFIG_HOME", home / "config");
    set("HOME", home);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = saverProgram().string(), count = std::to_string(saves),
                gateText = std::to_string(gate[0]);
    std::string whatText = what, nameText = name;
    char* argv[] = {program.data(), whatText.data(), nameText.data(),
                    count.data(),   gateText.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(gate[1]);
    ::umask(002);  // a team member's: what they make, the group may write
    if (!lumi::test::becomeUser(u)) ::_exit(100);
    ::execve(argv[0], argv, envp.data());
    ::_exit(101);
}

struct SharingCase {
    const char* name;
    const char* what;
    // Makes the team's file and each user's link to it.
    std::function<void(const TeamFolder&, const Place&, const Place&)> share;
    // The value the user saved last, as the file holds it at the end.
    std::function<std::string(const TeamFolder&, const std::string&)> valueOf;
    const char* link;  // each user's link, in their own folder
};

class TeamSharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(TeamSharing, TwoUsersSavingThroughTheirOwnLinksLoseNoValue) {
    ASSERT_EQ(::geteuid(), 0u) << "two users need root";
    TeamFolder folder;
    const Place anna = placeOf(folder, kAnna), bert = placeOf(folder, kBert);
    GetParam().share(folder, anna, bert);
    const char* names[2] = {GetParam().what == std::string("settings") ? "DefaultDelay" : "Anna",
                            GetParam().what == std::string("settings") ? "AVIDelay" : "Bert"};

    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t a = startSaver(folder, kAnna, GetParam().what, names[0], gate);
    const pid_t b = startSaver(folder, kBert, GetParam().what, names[1], gate);
    ::close(gate[0]);
    ::close(gate[1]);
    EXPECT_EQ(exitCodeOf(a), 0) << "Anna found her last value gone (255: a save failed)";
    EXPECT_EQ(exitCodeOf(b), 0) << "Bert found his last value gone (255: a save failed)";
    EXPECT_EQ(GetParam().valueOf(folder, names[0]), std::to_string(kSaves));
    EXPECT_EQ(GetParam().valueOf(folder, names[1]), std::to_string(kSaves));
    // Each user's link is still a link.
    for (const TeamUser& u : {kAnna, kBert})
        EXPECT_TRUE(fs::is_symlink(folder.home(u) / GetParam().link)) << u.uid;
}

SharingCase settingsCase() {
    return {"Settings", "settings",
            [](const TeamFolder& f, const Place& a, const Place& b) {
                const fs::path ini = f.team() / "LumicueLite.ini";
                test::writeBytes(ini, "[LumicueLite]\r\n");
                shareFile(ini);
                TeamFolder::link(kAnna, ini, a.app / "LumicueLite.ini");
                TeamFolder::link(kBert, ini, b.app / "LumicueLite.ini");
            },
            [](const TeamFolder& f, const std::string& key) {
                return GetPrivateProfileString("LumicueLite", key, "",
                                               f.team() / "LumicueLite.ini");
            },
            "app/LumicueLite.ini"};
}

SharingCase keysCase() {
    return {"CommandKeys", "keys",
            [](const TeamFolder& f, const Place& a, const Place& b) {
                const fs::path keys = f.team() / "LumicueLite.dat";
                std::string builtIns;
                for (int i = 0; i < 14; ++i) builtIns += "built in\r\n";
                test::writeBytes(keys, builtIns);
                shareFile(keys);
                TeamFolder::link(kAnna, keys, a.app / "db" / "LumicueLite.dat");
                TeamFolder::link(kBert, keys, b.app / "db" / "LumicueLite.dat");
                for (const auto& [place, user] : {std::pair{a, kAnna}, std::pair{b, kBert}})
                    TeamFolder::give(place.app / "db", user.uid, user.gid);
            },
            [](const TeamFolder& f, const std::string& key) {
                const std::string text = test::readBytes(f.team() / "LumicueLite.dat");
                const std::string head = key + "\xFF";
                const size_t at = text.find("\n" + head);
                if (at == std::string::npos) return std::string("(missing)");
                const size_t from = at + 1 + head.size();
                return text.substr(from, text.find('\xFF', from) - from);
            },
            "app/db/LumicueLite.dat"};
}

SharingCase registryCase() {
    return {"RegistryStore", "registry",
            [](const TeamFolder& f, const Place& a, const Place& b) {
                {
                    RegistryStore store(f.team());
                    ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, kTeamKey), kRegOk);
                }
                // The store made by root is given to the team, as a user's would be.
                fs::remove(f.team() / "HKLM.reg.lock");
                shareFile(f.team() / "HKLM.reg");
                TeamFolder::link(kAnna, f.team() / "HKLM.reg", a.registry / "HKLM.reg");
                TeamFolder::link(kBert, f.team() / "HKLM.reg", b.registry / "HKLM.reg");
            },
            [](const TeamFolder& f, const std::string& name) {
                // Root's own link to the team's store.
                const fs::path mine = test::makeTempDir("root-registry");
                fs::create_symlink(f.team() / "HKLM.reg", mine / "HKLM.reg");
                RegistryStore store(mine);
                RegValue v;
                if (store.getValue(HKEY_LOCAL_MACHINE, kTeamKey, name, v) != kRegOk)
                    return "(missing: " + store.lastError() + ")";
                return std::string(v.data.c_str());
            },
            "registry/HKLM.reg"};
}

// Runs one settings save of the user's; the saver's exit code (0 saved, 255 not).
int savesSettingsOnce(const TeamFolder& folder, const TeamUser& u = kBert) {
    int gate[2];
    if (::pipe(gate) != 0) return -1;
    const pid_t pid = startSaver(folder, u, "settings", "AVIDelay", gate, 1);
    ::close(gate[0]);
    ::close(gate[1]);
    return exitCodeOf(pid);
}

// The lock Anna made and only she may open: Bert's save fails, and the file
// stays as it was. A lock he may only read serves as well as one he may write.
TEST(TeamSettings, ASaveThatCannotTakeTheLockFailsAndTheFileStays) {
    ASSERT_EQ(::geteuid(), 0u) << "two users need root";
    TeamFolder folder;
    placeOf(folder, kAnna);
    const Place bert = placeOf(folder, kBert);
    const fs::path ini = folder.team() / "LumicueLite.ini";
    test::writeBytes(ini, "[LumicueLite]\r\nAVIDelay=7\r\n");
    shareFile(ini);
    TeamFolder::link(kBert, ini, bert.app / "LumicueLite.ini");
    const fs::path lock = folder.team() / "LumicueLite.ini.lock";
    test::writeBytes(lock, "");
    TeamFolder::give(lock, kAnna.uid, kTeamGroup);
    ::chmod(lock.c_str(), 0600);

    EXPECT_EQ(savesSettingsOnce(folder), 255) << "a save without the lock was reported done";
    EXPECT_EQ(test::readBytes(ini), "[LumicueLite]\r\nAVIDelay=7\r\n");

    ::chmod(lock.c_str(), 0640);
    EXPECT_EQ(savesSettingsOnce(folder), 0);
    EXPECT_EQ(GetPrivateProfileString("LumicueLite", "AVIDelay", "", ini), "1");
}

// Runs one settings save of the user's; its exit code and what it wrote
// to the standard error (the reason and the text of each box).
std::pair<int, std::string> savesSettingsSaying(const TeamFolder& folder, const TeamUser& u) {
    int err[2];
    if (::pipe(err) != 0) return {-1, "pipe"};
    const int kept = ::dup(2);
    ::dup2(err[1], 2);
    int gate[2];
    const bool piped = ::pipe(gate) == 0;
    const pid_t pid = piped ? startSaver(folder, u, "settings", "AVIDelay", gate, 1) : -1;
    ::dup2(kept, 2);
    ::close(kept);
    ::close(err[1]);
    if (piped) {
        ::close(gate[0]);
        ::close(gate[1]);
    }
    const int code = exitCodeOf(pid);
    std::string text;
    char buf[1024];
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(err[0]);
    return {code, text};
}

// A lock only Anna may open, as the release before left them: Bert's save
// fails and tells him why in a box; Anna's next save gives the lock the
// file's group and bits, and Bert's save then goes through.
TEST(TeamSettings, ALockOnlyItsMakerMayOpenSaysWhyAndHealsAtHerNextSave) {
    ASSERT_EQ(::geteuid(), 0u) << "two users need root";
    TeamFolder folder;
    const fs::path ini = folder.team() / "LumicueLite.ini";
    test::writeBytes(ini, "[LumicueLite]\r\nAVIDelay=7\r\n");
    shareFile(ini);
    for (const TeamUser& u : {kAnna, kBert})
        TeamFolder::link(u, ini, placeOf(folder, u).app / "LumicueLite.ini");
    const fs::path lock = folder.team() / "LumicueLite.ini.lock";
    test::writeBytes(lock, "");
    TeamFolder::give(lock, kAnna.uid, kAnna.gid);
    ::chmod(lock.c_str(), 0600);

    const auto [refused, said] = savesSettingsSaying(folder, kBert);
    EXPECT_EQ(refused, 255) << said;
    EXPECT_NE(said.find("box: The settings could not be saved"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot lock " + lock.string()), std::string::npos) << said;
    EXPECT_EQ(test::readBytes(ini), "[LumicueLite]\r\nAVIDelay=7\r\n");

    EXPECT_EQ(savesSettingsOnce(folder, kAnna), 0);
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kTeamGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(savesSettingsOnce(folder, kBert), 0);
    EXPECT_EQ(GetPrivateProfileString("LumicueLite", "AVIDelay", "", ini), "1");
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kAnna.uid) << "Bert's save handed Anna's settings to him";
}

// The settings file the first save makes in the team folder: its lock is
// made for the team too, and the next member's save takes it.
TEST(TeamSettings, TheLockOfANewFileIsTheTeamsToo) {
    ASSERT_EQ(::geteuid(), 0u) << "two users need root";
    TeamFolder folder;
    const fs::path ini = folder.team() / "LumicueLite.ini";
    for (const TeamUser& u : {kAnna, kBert})
        TeamFolder::link(u, ini, placeOf(folder, u).app / "LumicueLite.ini");
    ASSERT_EQ(savesSettingsOnce(folder, kAnna), 0);
    ASSERT_TRUE(fs::exists(ini));
    const pid_t locker = lumi::test::startAsUser(kBert, [&] {
        FileLock lock = FileLock::forFile(ini, true);
        return lock.ok() ? 0 : 1;
    });
    EXPECT_EQ(exitCodeOf(locker), 0) << "Bert cannot take the lock Anna's save made";
    EXPECT_EQ(savesSettingsOnce(folder, kBert), 0);
}

// Bert puts a link of his own in place of the team's display list, leading
// to a private file of Anna's: her next save of the display list through her
// own link does not follow it, and says why.
TEST(TeamDisplayList, ALinkATeammatePlantedIsNotFollowed) {
    ASSERT_EQ(::geteuid(), 0u) << "two users need root";
    TeamFolder folder;
    const Place anna = placeOf(folder, kAnna);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    ::close(gate[1]);
    const pid_t first = startSaver(folder, kAnna, "displays", "Lobby", gate, 1);
    ASSERT_EQ(exitCodeOf(first), 0);
    // Her list moves to the team folder, and a link of hers takes its place.
    const fs::path list = folder.team() / "Displays.dat";
    fs::rename(anna.app / "Displays.dat", list);
    shareFile(list);
    TeamFolder::link(kAnna, list, anna.app / "Displays.dat");
    const pid_t shared = startSaver(folder, kAnna, "displays", "Stage", gate, 1);
    ASSERT_EQ(exitCodeOf(shared), 0);

    // A private display list of hers, which the read finds whole.
    const fs::path secret = folder.home(kAnna) / "private.dat";
    const std::string own = test::readBytes(list);
    test::writeBytes(secret, own);
    TeamFolder::give(secret, kAnna.uid, kAnna.gid);
    ::chmod(secret.c_str(), 0600);
    fs::remove(list);
    TeamFolder::link(kBert, secret, list);
    const pid_t second = startSaver(folder, kAnna, "displays", "Hall", gate, 1);
    ::close(gate[0]);
    EXPECT_EQ(exitCodeOf(second), 255) << "the save through the planted link was reported done";
    EXPECT_EQ(test::readBytes(secret), own);
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_TRUE(fs::is_symlink(anna.app / "Displays.dat"));
}

INSTANTIATE_TEST_SUITE_P(Files, TeamSharing,
                         ::testing::Values(settingsCase(), keysCase(), registryCase()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
