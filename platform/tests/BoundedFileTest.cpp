/*
 * Checks that readPlainFile hands back the bytes of a plain file within a size limit, and
 * otherwise nothing but a reason. One test runs a table of file kinds, built in a temp folder,
 * through the same call; the other measures the heap peak of a refusal in a child process.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "platform/BoundedFile.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// What a reader may be handed instead of a file: each refused at once, with
// what it is, and nothing read from it.
TEST(BoundedFile, OnlyAPlainFileWithinTheLimitIsRead) {
    const fs::path dir = test::makeTempDir("bounded");
    test::writeBytes(dir / "small.txt", "12345");
    // One byte over the limit of 5 passed below, while small.txt holds exactly 5, so the pair pins
    // the limit as inclusive.
    test::writeBytes(dir / "large.txt", std::string(6, 'x'));
    fs::create_directories(dir / "folder");
    // Nobody opens the writing end, so a plain blocking open for reading would wait here for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "pipe", dir / "to-pipe");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (dir / "sock").string();
    // Strictly less, because the copy below takes size() + 1 bytes to include the closing zero.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const struct {
        const char* name;
        fs::path file;
        const char* got;     // nullptr: refused
        const char* reason;  // part of the reason
    } cases[] = {
        {"plain file at the limit", dir / "small.txt", "12345", ""},
        {"one byte too many", dir / "large.txt", nullptr, "too large: 6 bytes, at most 5"},
        {"folder", dir / "folder", nullptr, "is a folder"},
        {"pipe", dir / "pipe", nullptr, "is a pipe"},
        {"link to a pipe", dir / "to-pipe", nullptr, "is a pipe"},
        {"socket", dir / "sock", nullptr, "is a socket"},
        {"endless device", "/dev/zero", nullptr, "is a device"},
        {"terminal device", "/dev/tty", nullptr, ""},
        {"missing", dir / "none.txt", nullptr, "cannot open"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto bytes = readPlainFile(c.file, 5, &why);
        if (c.got) {
            ASSERT_TRUE(bytes) << c.name << ": " << why;
            EXPECT_EQ(*bytes, c.got) << c.name;
        } else {
            EXPECT_FALSE(bytes) << c.name;
            // An empty reason is found at position 0 of any text, so the terminal row passes here
            // whatever the wording; the next check still demands some reason.
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
    ::close(sock);
}

// A huge file is measured, not read: the refusal takes no memory to speak of.
TEST(BoundedFile, AHugeFileIsRefusedWithoutReadingIt) {
    const fs::path dir = test::makeTempDir("bounded-huge");
    const fs::path huge = dir / "huge.cmd";
    test::writeBytes(huge, "");
    fs::resize_file(huge, 1ull << 30);  // sparse: takes no disk
    const auto peak = test::heapPeakInChild(
        [&] {
            std::string why;
            return !readPlainFile(huge, 32767, &why) && why.find("too large") != std::string::npos;
        },
        60);
    ASSERT_TRUE(peak);
    // 1 MiB against a file of 1 GiB: a buffer sized to the file would overshoot it 1024 times.
    EXPECT_LT(*peak, 1 << 20);
}

}  // namespace
