// Saving through symbolic links: the link stays and the file it leads to is
// replaced whole, with its permissions, owner and group.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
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

// A saved copy keeps its owner and group: root gives both back; a member of
// the file's group who may not give the file away keeps the group.
TEST(SaveKeepsOwner, RootKeepsOwnerAndGroupAMemberKeepsTheGroup) {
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
    EXPECT_EQ(st.st_uid, kMember);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(test::readBytes(shared), "by a member");
}
