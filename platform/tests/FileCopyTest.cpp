#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileCopy.h"
#include "tests/support/TeamFolder.h"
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

// A copy (an export's, onto a card or a folder) in a process whose disk fills
// up half-way: it says so, and the file that was there stays whole.
TEST(FileCopy, ACopyThatCannotBeWrittenWholeLeavesTheOldFile) {
    const fs::path dir = test::makeTempDir("copy-full");
    test::writeBytes(dir / "movie.avi", std::string(20000, 'm'));
    test::writeBytes(dir / "card.avi", "the old movie");
    const pid_t pid = test::startWithFileSizeLimit(4096, [&] {
        std::error_code ec;
        return !copyFileOnto(dir / "movie.avi", dir / "card.avi", ec) && ec ? 0 : 1;
    });
    EXPECT_EQ(test::exitCodeOf(pid), 0) << "a copy that could not be written was reported done";
    EXPECT_EQ(test::readBytes(dir / "card.avi"), "the old movie");
}

// A new copy keeps the source's permission bits (a private movie stays
// private) and every byte of a source longer than a block; a copy onto an
// existing file keeps that file's own mode.
TEST(FileCopy, ANewCopyKeepsTheSourcesModeAndEveryBlock) {
    const fs::path dir = test::makeTempDir("copy-mode");
    std::string movie;
    for (size_t i = 0; i < (3u << 20) + 17; ++i) movie += static_cast<char>((i * 7919) >> 5);
    const mode_t mask = ::umask(022);
    for (mode_t mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        const fs::path from = dir / ("movie" + std::to_string(mode) + ".avi");
        test::writeBytes(from, movie);
        ::chmod(from.c_str(), mode);
        const fs::path to = dir / "card" / from.filename();
        fs::create_directories(to.parent_path());
        std::error_code ec;
        ASSERT_TRUE(copyFileOnto(from, to, ec)) << ec.message();
        struct stat st {};
        ASSERT_EQ(::stat(to.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_TRUE(test::readBytes(to) == movie);
    }
    const fs::path kept = dir / "card" / "kept.avi";
    test::writeBytes(kept, "old");
    ::chmod(kept.c_str(), 0664);
    std::error_code ec;
    ASSERT_TRUE(copyFileOnto(dir / "movie384.avi", kept, ec)) << ec.message();
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_TRUE(test::readBytes(kept) == movie);
    ::umask(mask);
}

// A pipe as the source is no file to copy: refused at once, not waited on.
TEST(FileCopy, APipeIsRefusedWithoutWaiting) {
    const fs::path dir = test::makeTempDir("copy-pipe");
    ASSERT_EQ(::mkfifo((dir / "pipe.avi").c_str(), 0600), 0);
    test::writeBytes(dir / "card.avi", "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::error_code ec;
        ::_exit(!copyFileOnto(dir / "pipe.avi", dir / "card.avi", ec) && ec ? 0 : 1);
    }
    EXPECT_EQ(test::exitCodeWithin(pid, 20), 0);
    EXPECT_EQ(test::readBytes(dir / "card.avi"), "old");
}

}  // namespace
