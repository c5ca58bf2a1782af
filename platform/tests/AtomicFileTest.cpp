// Saving through symbolic links: the link stays and the file it leads to is
// replaced whole, with its permissions, owner and group.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

struct LinkCase {
    const char* name;
    // The link's text, given the shared copy's folder and the folder of the link.
    std::function<fs::path(const fs::path& shared, const fs::path& mine)> linkText;
};

class SaveThroughLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLink, ReplacesTheSharedCopyAndKeepsTheLink) {
    const fs::path root = test::makeTempDir("atomic-link");
    const fs::path shared = root / "shared", mine = root / "mine";
    fs::create_directories(shared);
    fs::create_directories(mine);
    const fs::path copy = shared / "list.ini";
    test::writeBytes(copy, "old");
    ::chmod(copy.c_str(), 0640);
    const fs::path link = mine / "list.ini";
    fs::create_symlink(GetParam().linkText(shared, mine), link);

    std::string error;
    ASSERT_TRUE(saveFileAtomically(link, "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readBytes(copy), "new");
    EXPECT_EQ(modeOf(copy), 0640u);
    // No temporary file is left in either folder, and no file took a link's place.
    for (const fs::path& dir : {mine, shared})
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    for (const auto& e : fs::directory_iterator(mine)) EXPECT_TRUE(e.is_symlink()) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughLink,
    ::testing::Values(LinkCase{"Absolute",
                               [](const fs::path& s, const fs::path&) { return s / "list.ini"; }},
                      LinkCase{"Relative",
                               [](const fs::path&, const fs::path&) {
                                   return fs::path("..") / "shared" / "list.ini";
                               }},
                      // A link to a link: the last file of the chain is replaced.
                      LinkCase{"Chained",
                               [](const fs::path& s, const fs::path& m) {
                                   fs::create_symlink(s / "list.ini", m / "middle.ini");
                                   return fs::path("middle.ini");
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveThroughLinkEdges, DanglingLinkCreatesItsTargetAndLoopIsRefused) {
    const fs::path dir = test::makeTempDir("atomic-edges");
    fs::create_symlink("target.ini", dir / "dangling.ini");
    std::string error;
    ASSERT_TRUE(saveFileAtomically(dir / "dangling.ini", "made", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.ini"));
    EXPECT_EQ(test::readBytes(dir / "target.ini"), "made");

    fs::create_symlink("b.ini", dir / "a.ini");
    fs::create_symlink("a.ini", dir / "b.ini");
    EXPECT_FALSE(saveFileAtomically(dir / "a.ini", "x", &error));
    EXPECT_NE(error.find("cannot follow the link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "a.ini"));

    // A link into a folder that is not there says which file it could not save.
    fs::create_symlink(dir / "gone" / "x.ini", dir / "lost.ini");
    EXPECT_FALSE(saveFileAtomically(dir / "lost.ini", "x", &error));
    EXPECT_NE(error.find((dir / "gone" / "x.ini").string()), std::string::npos) << error;
}

TEST(SaveThroughLinkEdges, IniFileWrittenThroughALinkKeepsItShared) {
    const fs::path dir = test::makeTempDir("atomic-ini");
    test::writeBytes(dir / "shared.ini", "[A]\r\nk=1\r\n");
    fs::create_symlink("shared.ini", dir / "mine.ini");
    IniFile ini(dir / "mine.ini");
    ASSERT_TRUE(ini.load());
    ini.set("A", "k", "2");
    std::string error;
    ASSERT_TRUE(ini.save(&error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "mine.ini"));
    EXPECT_EQ(test::readBytes(dir / "shared.ini"), "[A]\r\nk=2\r\n");
}

}  // namespace

// A saved file keeps its owner and group: root gives both back; a member of
// the file's group, who may not give a new file away, writes it in place.
TEST(SaveKeepsOwner, RootAndAMemberOfTheGroupKeepOwnerAndGroup) {
    ASSERT_EQ(::geteuid(), 0u) << "giving a file another owner needs root";
    constexpr uid_t kOwner = 4242, kMember = 4343;
    constexpr gid_t kGroup = 5252, kMembersOwnGroup = 5353;
    // The member must reach the folder: not under the test root, which is
    // the test's user's alone.
    std::string templ = (fs::temp_directory_path() / "lumi-owner-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    struct Remove {
        fs::path dir;
        ~Remove() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remove{dir};
    ::chmod(dir.c_str(), 0755);
    const fs::path shared = dir / "list.ini";
    test::writeBytes(shared, "old");
    ASSERT_EQ(::chown(shared.c_str(), kOwner, kGroup), 0);
    ::chmod(shared.c_str(), 0640);
    const fs::path link = dir / "mine.ini";
    fs::create_symlink("list.ini", link);

    std::string error;
    ASSERT_TRUE(saveFileAtomically(link, "by root", &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readBytes(shared), "by root");

    // A member of the group, in a process of its own.
    ::chmod(shared.c_str(), 0660);
    ::chmod(dir.c_str(), 0777);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t groups[] = {kGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(kMembersOwnGroup) != 0 ||
            ::setuid(kMember) != 0)
            ::_exit(2);
        ::_exit(saveFileAtomically(link, "by a member") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(test::readBytes(shared), "by a member");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// Saves by real users of a team: each reaches the team's file through a link
// in a folder of their own, and saves in a process of their own.
namespace {

using lumi::test::exitCodeOf;
using lumi::test::kAnna;
using lumi::test::kBert;
using lumi::test::kCarl;
using lumi::test::kTeamGroup;
using lumi::test::startAsUser;
using lumi::test::TeamFolder;
using lumi::test::TeamUser;

struct Saved {
    bool ok;
    std::string error;
};

// Saves `bytes` through `link` as the user; the result and the reason.
Saved saveAs(const TeamUser& u, const fs::path& link, const std::string& bytes) {
    int out[2];
    if (::pipe(out) != 0) return {false, "pipe"};
    const pid_t pid = startAsUser(u, [&] {
        ::close(out[0]);
        std::string error;
        const bool ok = saveFileAtomically(link, bytes, &error);
        const std::string reply = (ok ? "1" : "0") + error;
        return ::write(out[1], reply.data(), reply.size()) == static_cast<ssize_t>(reply.size())
                   ? 0
                   : 1;
    });
    ::close(out[1]);
    std::string reply;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) reply.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    const int code = exitCodeOf(pid);
    if (code != 0 || reply.empty()) return {false, "the saver ended with " + std::to_string(code)};
    return {reply[0] == '1', reply.substr(1)};
}

struct FileOf {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

fs::path makeFile(const fs::path& p, const std::string& bytes, FileOf f) {
    test::writeBytes(p, bytes);
    TeamFolder::give(p, f.uid, f.gid);
    ::chmod(p.c_str(), f.mode);
    return p;
}

struct StatOf {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    ino_t ino = 0;
    nlink_t links = 0;
};

StatOf statOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), st.st_ino, st.st_nlink};
}

struct RefusedCase {
    const char* name;
    TeamUser saver;
    FileOf file;  // the team's file, which the saver may read but not write
};

class TeamSaveRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TeamSaveRefused, AFileItsSaverMayNotWriteIsKept) {
    ASSERT_EQ(::geteuid(), 0u) << "other users' files need root";
    TeamFolder folder;
    const RefusedCase& c = GetParam();
    const fs::path file = makeFile(folder.team() / "Displays.dat", "old", c.file);
    const fs::path link = folder.home(c.saver) / "Displays.dat";
    TeamFolder::link(c.saver, file, link);
    const StatOf before = statOf(file);

    const Saved saved = saveAs(c.saver, link, "new");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("read-only"), std::string::npos) << saved.error;
    EXPECT_EQ(test::readBytes(file), "old");
    const StatOf after = statOf(file);
    EXPECT_EQ(after.ino, before.ino);
    EXPECT_EQ(after.uid, c.file.uid);
    EXPECT_TRUE(fs::is_symlink(link));

    // Root may write any file: its save goes on as before.
    std::string error;
    EXPECT_TRUE(saveFileAtomically(link, "by root", &error)) << error;
    EXPECT_EQ(test::readBytes(file), "by root");
    EXPECT_EQ(statOf(file).uid, c.file.uid);
}

INSTANTIATE_TEST_SUITE_P(
    Users, TeamSaveRefused,
    ::testing::Values(
        RefusedCase{"ItsOwnReadOnlyFile", kAnna, {kAnna.uid, kTeamGroup, 0444}},
        RefusedCase{"ATeammatesFileTheGroupMayRead", kBert, {kAnna.uid, kTeamGroup, 0640}},
        RefusedCase{"ATeammatesFileEveryoneMayRead", kBert, {kAnna.uid, kTeamGroup, 0644}}),
    [](const auto& info) { return std::string(info.param.name); });

// A link another user made in the shared folder is not followed; the links
// a user makes in their own folder, root's and the folder owner's are.
TEST(TeamSave, ALinkAnotherUserPlantedIsNotFollowed) {
    ASSERT_EQ(::geteuid(), 0u) << "other users' links need root";
    TeamFolder folder;
    const fs::path anna = folder.home(kAnna);
    const fs::path secret =
        makeFile(anna / "private.dat", "Anna's own", {kAnna.uid, kAnna.gid, 0600});
    const fs::path list =
        makeFile(folder.team() / "Displays.dat", "list", {kAnna.uid, kTeamGroup, 0660});
    TeamFolder::link(kAnna, list, anna / "Displays.dat");
    ASSERT_TRUE(saveAs(kAnna, anna / "Displays.dat", "list 2").ok);

    // Bert puts a link of his own in the shared file's place.
    fs::remove(list);
    fs::create_symlink(secret, list);
    TeamFolder::give(list, kBert.uid, kBert.gid);
    const Saved saved = saveAs(kAnna, anna / "Displays.dat", "list 3");
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("the link " + list.string() + " belongs to another user"),
              std::string::npos)
        << saved.error;
    EXPECT_EQ(test::readBytes(secret), "Anna's own");
    EXPECT_EQ(statOf(secret).mode, 0600u);
    EXPECT_TRUE(fs::is_symlink(list));

    // The same link made by root, the team folder's owner, is followed.
    TeamFolder::give(list, 0, 0);
    const Saved byRootsLink = saveAs(kAnna, anna / "Displays.dat", "list 4");
    EXPECT_TRUE(byRootsLink.ok) << byRootsLink.error;
    EXPECT_EQ(test::readBytes(secret), "list 4");
    // A link of a folder's owner in that folder is followed too: Bert's in
    // his own, leading to Anna's link in hers.
    TeamFolder::link(kAnna, secret, anna / "again.dat");
    TeamFolder::link(kBert, anna / "again.dat", folder.home(kBert) / "to-anna.dat");
    const Saved ownersLink = saveAs(kAnna, folder.home(kBert) / "to-anna.dat", "list 5");
    EXPECT_TRUE(ownersLink.ok) << ownersLink.error;
    EXPECT_EQ(test::readBytes(secret), "list 5");
}

// The access list of the file: user:<uid>:rw- beside the owner's rw-, the
// group's rw-, the mask rw- and nothing for others.
std::string accessList(uid_t user) {
    std::string a;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) a += static_cast<char>(v >> (8 * i));
    };
    auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        a += static_cast<char>(tag & 0xFF);
        a += static_cast<char>(tag >> 8);
        a += static_cast<char>(perm & 0xFF);
        a += static_cast<char>(perm >> 8);
        u32(id);
    };
    u32(2);
    entry(0x01, 6, 0xFFFFFFFFu);
    entry(0x02, 6, user);
    entry(0x04, 6, 0xFFFFFFFFu);
    entry(0x10, 6, 0xFFFFFFFFu);
    entry(0x20, 0, 0xFFFFFFFFu);
    return a;
}

std::string attribute(const fs::path& p, const char* name) {
    std::string v(256, '\0');
    const ssize_t n = ::getxattr(p.c_str(), name, v.data(), v.size());
    return n < 0 ? std::string("(none)") : v.substr(0, static_cast<size_t>(n));
}

// What a rename cannot keep is kept by a save: the group when the saver is
// not in it, the access list and the attributes, a second name.
TEST(TeamSave, AccessListAttributesGroupAndSecondNameAreKept) {
    ASSERT_EQ(::geteuid(), 0u) << "other users' files need root";
    TeamFolder folder;

    // The access list lets Carl, who is not in the team, write the file.
    const fs::path listed =
        makeFile(folder.team() / "listed.ini", "old", {kAnna.uid, kTeamGroup, 0660});
    const std::string acl = accessList(kCarl.uid);
    if (::setxattr(listed.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(listed.c_str(), "user.lumi.note", "team", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists or attributes: "
                     << std::strerror(errno);
    TeamFolder::link(kBert, listed, folder.home(kBert) / "listed.ini");
    const Saved byBert = saveAs(kBert, folder.home(kBert) / "listed.ini", "by Bert");
    ASSERT_TRUE(byBert.ok) << byBert.error;
    EXPECT_EQ(test::readBytes(listed), "by Bert");
    EXPECT_EQ(attribute(listed, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(listed, "user.lumi.note"), "team");
    EXPECT_EQ(statOf(listed).gid, kTeamGroup);

    // A file of Anna's group 5301 in a folder everyone may write; Carl, in
    // neither group, may write it and saves: the group stays.
    const fs::path open = folder.home(kAnna) / "open";
    fs::create_directory(open);
    ::chmod(open.c_str(), 0777);
    constexpr gid_t kAnnasOtherGroup = 5301;
    const fs::path theirs =
        makeFile(open / "theirs.ini", "old", {kAnna.uid, kAnnasOtherGroup, 0666});
    const StatOf before = statOf(theirs);
    TeamFolder::link(kCarl, theirs, folder.home(kCarl) / "theirs.ini");
    // A save that cannot be written whole puts the old bytes back.
    {
        const pid_t pid = startAsUser(kCarl, [&] {
            if (!test::limitFileSize(4096)) return 2;
            return saveFileAtomically(folder.home(kCarl) / "theirs.ini", std::string(20000, 'x'))
                       ? 1
                       : 0;
        });
        EXPECT_EQ(exitCodeOf(pid), 0) << "a save beyond the file size limit was reported done";
        EXPECT_EQ(test::readBytes(theirs), "old");
    }
    const Saved byCarl = saveAs(kCarl, folder.home(kCarl) / "theirs.ini", "by Carl");
    ASSERT_TRUE(byCarl.ok) << byCarl.error;
    EXPECT_EQ(test::readBytes(theirs), "by Carl");
    const StatOf after = statOf(theirs);
    EXPECT_EQ(after.gid, kAnnasOtherGroup);
    EXPECT_EQ(after.uid, kAnna.uid);
    EXPECT_EQ(after.mode, 0666u);
    EXPECT_EQ(after.ino, before.ino);

    // A file with a second name: both names hold what was saved.
    const fs::path first =
        makeFile(folder.team() / "first.ini", "old", {kAnna.uid, kTeamGroup, 0660});
    fs::create_hard_link(first, folder.team() / "second.ini");
    TeamFolder::link(kBert, first, folder.home(kBert) / "first.ini");
    const Saved linked = saveAs(kBert, folder.home(kBert) / "first.ini", "both names");
    ASSERT_TRUE(linked.ok) << linked.error;
    EXPECT_EQ(test::readBytes(folder.team() / "second.ini"), "both names");
    EXPECT_EQ(statOf(first).links, 2u);
    EXPECT_EQ(statOf(first).uid, kAnna.uid);
    // No copy aside is left behind.
    for (const fs::path& dir : {folder.team(), open})
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

}  // namespace
