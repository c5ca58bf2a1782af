// Saving through symbolic links: the link stays and the file it leads to is
// replaced whole, with its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
