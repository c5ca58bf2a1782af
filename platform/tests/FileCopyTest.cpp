#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileCopy.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Each way a destination can be the source itself: the copy leaves the one
// file whole.
TEST(FileCopy, ACopyOntoTheSameFileKeepsIt) {
    const fs::path dir = test::makeTempDir("copy-same");
    const fs::path card = dir / "card" / "CLIP.AVI";
    test::writeBytes(card, "movie");
    fs::create_hard_link(card, dir / "linked.avi");
    fs::create_symlink(card, dir / "pointer.avi");
    const struct {
        const char* name;
        fs::path from;
    } cases[] = {{"same path", card},
                 {"another spelling", dir / "card" / ".." / "card" / "CLIP.AVI"},
                 {"hard link", dir / "linked.avi"},
                 {"symbolic link", dir / "pointer.avi"}};
    for (const auto& c : cases) {
        std::error_code ec;
        EXPECT_TRUE(isSameFile(c.from, card)) << c.name;
        EXPECT_TRUE(copyFileOnto(c.from, card, ec)) << c.name << ": " << ec.message();
        EXPECT_EQ(test::readBytes(card), "movie") << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "pointer.avi"));
}

TEST(FileCopy, AnotherFileIsReplacedAndAFailedCopyLeavesTheDestination) {
    const fs::path dir = test::makeTempDir("copy-other");
    test::writeBytes(dir / "a.bmp", "new picture");
    test::writeBytes(dir / "b.bmp", "old picture");
    // Equal names in other folders and equal bytes are still two files.
    test::writeBytes(dir / "twin" / "a.bmp", "new picture");
    EXPECT_FALSE(isSameFile(dir / "a.bmp", dir / "twin" / "a.bmp"));
    EXPECT_FALSE(isSameFile(dir / "a.bmp", dir / "missing.bmp"));

    std::error_code ec;
    EXPECT_TRUE(copyFileOnto(dir / "a.bmp", dir / "b.bmp", ec)) << ec.message();
    EXPECT_EQ(test::readBytes(dir / "b.bmp"), "new picture");
    EXPECT_TRUE(copyFileOnto(dir / "a.bmp", dir / "c.bmp", ec));
    EXPECT_EQ(test::readBytes(dir / "c.bmp"), "new picture");

    EXPECT_FALSE(copyFileOnto(dir / "missing.bmp", dir / "b.bmp", ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(test::readBytes(dir / "b.bmp"), "new picture");

    // A folder where the file should go is not removed.
    fs::create_directories(dir / "folder.bmp" / "inner");
    EXPECT_FALSE(copyFileOnto(dir / "a.bmp", dir / "folder.bmp", ec));
    EXPECT_TRUE(fs::is_directory(dir / "folder.bmp" / "inner"));
}

}  // namespace
