// The suite's own protocol core as the host, against the running ZQX program.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "platform/RegAccess.h"
#include "player/draw/LeBytes.h"
#include "player/tests/HostSend.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {
namespace {

// Runs the host's transaction engine against a live ZQX process over loopback TCP and checks the
// reply bytes, the files left in the player's folder and the presented frames. The base fixture
// starts the player, opens the link and sends requests through hostSend. Derived fixtures change
// that setup through its virtual hooks: a file-size limit makes the player's writes fail, a relay
// drops a chosen reply, and a frame dump shows what is played. The order of requests matters,
// because directory and play order reads step through a position held by the player. The last test
// goes around the engine and writes raw bytes to the player's port.
void setting(const char* name, const char* value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

// Each test gets its own player process and folder, so counters, files and play order start fresh
// and exact values can be expected.
class HostAgainstZqx : public ::testing::Test {
  protected:
    // The order is fixed: the folder must exist before extraArgs() is asked, since an override
    // builds a path from it, and the player must be ready before linkPort() asks for its port.
    // Both hooks are virtual and work here because SetUp runs after the derived object is
    // constructed.
    void SetUp() override {
        // Written before the link and the engine are built, so the values are in place whenever
        // those read them.
        setting("MessageResponseTime", "3000");
        setting("TransmitRetry", "2");
        setting("ConnectTimeOut", "3000");
        setting("DebugMode", "Off");
        folder = lumi::test::makeTempDir("zqxhost");
        zqx = std::make_unique<test::ZqxProcess>(folder, extraArgs());
        ASSERT_TRUE(zqx->ready());
        link = std::make_unique<classrOutPutRoutines>(vars);
        engine = std::make_unique<classrTransRoutines>(vars, *link);
        classCONNECTION_METHOD m;
        m.dispID(1);
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        m.CommPort(std::to_string(linkPort()));
        ASSERT_TRUE(link->OpenConnection(m)) << link->m_LastErrorMessage;
    }
    // The port the host connects to.
    virtual int linkPort() { return zqx->port(); }
    // GoogleTest calls this even when an assertion in SetUp failed, so link may still be null.
    void TearDown() override {
        if (link) link->CloseConnection();
    }
    virtual std::vector<std::string> extraArgs() const { return {}; }

    // The reply's data bytes; fails the test when the transaction failed.
    std::string send(std::uint8_t cmd, std::uint8_t fnc, const std::string& data = "") {
        return test::hostSend(*engine, *link, cmd, fnc, data);
    }
    // Reads a two-byte little-endian number at a byte offset; the caller must have checked the
    // size of the reply first.
    static std::uint16_t u16(const std::string& s, std::size_t at) {
        return getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + at);
    }

    // Members are destroyed in reverse order: the engine goes before the link and the variables it
    // was built with, and the player process goes before the folder path.
    std::filesystem::path folder;
    std::unique_ptr<test::ZqxProcess> zqx;
    classrTransVars vars;
    std::unique_ptr<classrOutPutRoutines> link;
    std::unique_ptr<classrTransRoutines> engine;
};

TEST_F(HostAgainstZqx, TypeVersionAndStatistics) {
    const std::string type = send(0, 2);
    ASSERT_EQ(type.size(), 71u);
    EXPECT_EQ(static_cast<std::uint8_t>(type[0]), 164);
    EXPECT_EQ(u16(type, 1), 128);
    EXPECT_EQ(u16(type, 3), 32);
    EXPECT_EQ(type.substr(10, 11), std::string("ZQX (2.18)\0", 11));
    EXPECT_EQ(u16(type, 40), 600);
    EXPECT_EQ(u16(send(0, 5), 0), 217);
    const std::string stats = send(0, 21);
    ASSERT_EQ(stats.size(), 446u);
    EXPECT_EQ(stats.substr(0, 10), "ZQX (2.18)");
    // Three requests have been sent by now: 0/2, 0/5 and this 0/21, which counts itself. Only two
    // replies can have been acknowledged, since the third was still being put together when the
    // counters were read. Another send added above would shift both numbers.
    EXPECT_EQ(u16(stats, 317 + 2 * msgrec_me), 3);
    EXPECT_EQ(u16(stats, 317 + 2 * msgtr_acked), 2);
}

// The bytes are hour, minute, second, day, month, two-digit year and weekday, so hex 0A 14 1E is
// 10:20:30 and 1F is 31.
TEST_F(HostAgainstZqx, ClockIsTheDisplaysOwn) {
    // 06 May 2031 10:20:30, a Tuesday.
    send(0, 0, test::bytes("0A 14 1E 06 05 1F 02"));
    const std::string t = send(0, 1);
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(static_cast<std::uint8_t>(t[0]), 10);
    EXPECT_EQ(static_cast<std::uint8_t>(t[1]), 20);
    // The clock runs on between the two requests, so the seconds may have reached 35. The byte is
    // promoted to int, so the subtraction cannot wrap.
    EXPECT_LE(static_cast<std::uint8_t>(t[2]) - 30, 5);
    EXPECT_EQ(test::hex(t.substr(3, 4)), "06 05 1F 02");
}

TEST_F(HostAgainstZqx, BrightnessIsReportedBack) {
    send(0, 3, test::bytes("04"));
    // The brightness has no read command in this test; it comes back as byte 52 of the type reply.
    const std::string type = send(0, 2);
    ASSERT_EQ(type.size(), 71u);
    EXPECT_EQ(static_cast<std::uint8_t>(type[52]), 4);
}

TEST_F(HostAgainstZqx, FileUploadDirectoryAndPlayOrder) {
    std::string file;
    // Multiplying by 7 steps through all 256 byte values, so the data holds zeros and also 0x10,
    // the DLE byte of the link framing, right at the start.
    for (int i = 0; i < 2500; ++i) file += static_cast<char>((i * 7) ^ 0x10);
    // Block 1: number, 13-byte name, size, time 12:34:56 on 07/08/26.
    std::string first = test::bytes("01 00") + std::string("LOGO.BMP\0\0\0\0\0", 13);
    std::uint8_t size[4];
    // The announced size is four little-endian bytes at offset 15, after the two-byte block number
    // and the 13-byte name field.
    putU32(size, static_cast<std::uint32_t>(file.size()));
    first += std::string(reinterpret_cast<char*>(size), 4) + test::bytes("0C 22 38 07 08 1A");
    send(2, 0, first);
    send(2, 0, test::bytes("02 00") + file.substr(0, 1000));
    send(2, 0, test::bytes("03 00") + file.substr(1000, 1000));
    // Block number 0 marks the last block. Here it carries the remaining 500 of 2500 bytes, after
    // blocks 2 and 3 took 1000 each.
    send(2, 0, test::bytes("00 00") + file.substr(2000));
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "LOGO.BMP"), file);

    // Directory: LOGO.BMP, then the end.
    const std::string e1 = send(8, 0);
    ASSERT_EQ(e1.size(), 30u);
    // The first byte is 1 for an entry and 0 at the end of the listing. The name field starts at 6
    // and takes 13 bytes, which puts the size at 19 and the time stamp at 23.
    EXPECT_EQ(e1[0], 1);
    EXPECT_EQ(e1.substr(6, 9), std::string("LOGO.BMP\0", 9));
    EXPECT_EQ(getU32(reinterpret_cast<const std::uint8_t*>(e1.data()) + 19), 2500u);
    EXPECT_EQ(test::hex(e1.substr(23, 6)), "0C 22 38 07 08 1A");
    // Then the play folder's PLAYLIST.INI (written at start), then the end.
    std::vector<std::string> names;
    // Function 0 started the listing and function 1 steps to the next entry. The limit of 10 keeps
    // the test from looping forever if the end mark does not come.
    for (int i = 0; i < 10; ++i) {
        const std::string e = send(8, 1);
        ASSERT_EQ(e.size(), 30u);
        if (e[0] == 0) break;
        names.push_back(e.substr(6, e.find('\0', 6) - 6));
    }
    EXPECT_EQ(names, std::vector<std::string>{"PLAYLIST.INI"});

    // A play order of two entries, read back entry by entry.
    auto entry = [](const char* name, std::uint32_t delay, std::int16_t pre, std::int16_t suf) {
        // Builds the 21-byte form of one play order entry. The length is passed explicitly because
        // the bytes contain zeros.
        ProtocolEntry e;
        e.name = name;
        e.delay = delay;
        e.prefix = pre;
        e.suffix = suf;
        const auto b = e.toBytes();
        return std::string(reinterpret_cast<const char*>(b.data()), 21);
    };
    // The leading 02 00 is the number of entries that follow, as a little-endian word.
    send(7, 0,
         test::bytes("02 00") + entry("LOGO.BMP", 200, -5, -5) + entry("NEWS.TXT", 3000, -1, -1));
    // Function 3 reads the first entry and function 4 the next. Each initializer is complete
    // before the next one starts, so the four requests go out from left to right.
    const std::string r1 = send(7, 3), r2 = send(7, 4), r3 = send(7, 4), r4 = send(7, 4);
    ASSERT_EQ(r1.size(), 23u);
    EXPECT_EQ(test::hex(r1.substr(0, 2 + 21)),
              test::hex(test::bytes("01 00") + entry("LOGO.BMP", 200, -5, -5)));
    EXPECT_EQ(test::hex(r2), test::hex(test::bytes("01 00") + entry("NEWS.TXT", 3000, -1, -1)));
    // Past the last entry there is first one answer with a count of 1 and an all-zero entry, and
    // only then a bare count of 0.
    EXPECT_EQ(test::hex(r3), test::hex(test::bytes("01 00") + std::string(21, '\0')));
    EXPECT_EQ(test::hex(r4), "00 00");
    // The play order reaches PLAY/PLAYLIST.INI a few seconds later.
    const auto ini = folder / "PLAY" / "PLAYLIST.INI";
    std::string text;
    lumi::test::eventually(
        [&] {
            // The text is kept outside the lambda, so that after a timeout the comparison below
            // shows what the file really held.
            text = test::fileOrEmpty(ini);
            return text.find("NEWS.TXT") != std::string::npos;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(100));
    // In the file, -5 becomes dim_on and dim_off, and -1 becomes curtain_on and curtain_off. The
    // bare names gain a full path: the .BMP goes under BMP and the .TXT under TEXT. No line break
    // follows the closing mark.
    EXPECT_EQ(text, "[PLAYSEQ1]\r\ndim_on, " + folder.string() +
                        "/BMP/LOGO.BMP, 200, dim_off\r\ncurtain_on, " + folder.string() +
                        "/TEXT/NEWS.TXT, 3000, curtain_off\r\n[END PLAYSEQ1]");
    const std::string poll = send(7, 10);
    ASSERT_EQ(poll.size(), 4u);
    EXPECT_EQ(poll[0], 1);
}

// Files sent with the host's own frames, block by block, when an upload is
// cut off or the display's disk fills. The player ignores SIGXFSZ (as it is
// started here), so a file-size limit put on it makes its writes fail.
class HostFilesOnZqx : public HostAgainstZqx {
  protected:
    void SetUp() override {
        // An ignored signal stays ignored across fork and exec, so the player started by the base
        // SetUp inherits this. With the default action the kernel would kill it at the limit
        // instead of failing the write. The test process gets its old handler back right
        // afterwards.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &before_);
        HostAgainstZqx::SetUp();
        ::sigaction(SIGXFSZ, &before_, nullptr);
    }
    // A file-size limit on the running player (RLIM_INFINITY lifts it).
    void limitFileSize(rlim_t bytes) {
        // The hard limit stays at infinity, because an unprivileged process could not raise it
        // again once lowered, and the limit has to be lifted later in the same test.
        const struct rlimit rl = {bytes, RLIM_INFINITY};
        ASSERT_EQ(::prlimit(zqx->pid(), RLIMIT_FSIZE, &rl, nullptr), 0);
    }
    // One block; the display's error code (0 for OK).
    int block(const std::string& data) {
        std::string reply;
        bool broadcast = false;
        // Calls the engine directly rather than through send(), which would record a test failure
        // for a refusal that is expected here.
        if (engine->TransmitPacket(2, 0, 12, data, reply, broadcast, "")) return 0;
        // In an error reply the code sits in byte 8, just before the data. The result -1 means the
        // transaction failed without an error reply, so it cannot be mistaken for OK or for a
        // code.
        return IsReplyError(reply) ? static_cast<std::uint8_t>(reply[8]) : -1;
    }
    static std::string first(const char* name, std::size_t size) {
        // Resizing to 15 pads the name with zeros to its 13-byte field behind the two-byte block
        // number.
        std::string b = test::bytes("01 00") + name;
        b.resize(15, '\0');
        std::uint8_t s[4];
        putU32(s, static_cast<std::uint32_t>(size));
        return b + std::string(reinterpret_cast<char*>(s), 4) + test::bytes("0C 22 38 07 08 1A");
    }
    // Puts the block number in front, low byte first: 3 gives 03 00.
    static std::string numbered(std::uint16_t n, const std::string& bytes) {
        return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + bytes;
    }
    // Sends a whole file, which must not be empty. A failed assertion leaves only this helper, so
    // the calling test goes on with its own checks.
    void upload(const char* name, const std::string& file) {
        ASSERT_EQ(block(first(name, file.size())), 0);
        std::uint16_t n = 2;
        // The strict comparison leaves the last piece to the line below, even when the size is a
        // multiple of 1000. For 2500 bytes the loop sends offsets 0 and 1000 and the final block
        // starts at 2499 / 1000 * 1000 = 2000; for 2000 bytes it sends offset 0 and the final
        // block is a full one from 1000.
        for (std::size_t at = 0; at + 1000 < file.size(); at += 1000)
            ASSERT_EQ(block(numbered(n++, file.substr(at, 1000))), 0);
        ASSERT_EQ(block(numbered(0, file.substr((file.size() - 1) / 1000 * 1000))), 0);
    }
    // The names the display's directory lists.
    std::vector<std::string> directory() {
        std::vector<std::string> names;
        // A failed transaction returns an empty string, so the size check ends the loop then as
        // well as at the end mark.
        for (std::string e = send(8, 0); e.size() == 30 && e[0] == 1; e = send(8, 1))
            names.push_back(e.substr(6, e.find('\0', 6) - 6));
        return names;
    }
    // Two seeds that differ by one give files that differ at every position, so a mix of old and
    // new content cannot pass for either.
    static std::string pattern(std::size_t size, int seed) {
        std::string s;
        for (std::size_t i = 0; i < size; ++i) s += static_cast<char>((i * 7 + seed) ^ 0x10);
        return s;
    }

    struct sigaction before_ {};
};

TEST_F(HostFilesOnZqx, UnfinishedReplacementKeepsTheStoredFile) {
    const std::string old = pattern(2500, 1), next = pattern(3500, 2);
    upload("LOGO.BMP", old);
    // The replacement stops after its second block (the host gave up) ...
    ASSERT_EQ(block(first("LOGO.BMP", next.size())), 0);
    // Only 1000 of the announced 3500 bytes have arrived, and the last block is never sent.
    ASSERT_EQ(block(numbered(2, next.substr(0, 1000))), 0);
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "LOGO.BMP"), old);
    EXPECT_EQ(directory(), (std::vector<std::string>{"LOGO.BMP", "PLAYLIST.INI"}));
    // ... and another upload begins: the old file is whole, nothing partial stays.
    upload("B.BMP", "b");
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "LOGO.BMP"), old);
    EXPECT_EQ(directory(), (std::vector<std::string>{"B.BMP", "LOGO.BMP", "PLAYLIST.INI"}));
    // Counts the files on disk as well, since a leftover partial file might not appear in the
    // directory reply.
    std::size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder / "BMP")) {
        (void)f;
        ++files;
    }
    EXPECT_EQ(files, 2u);
    // A finished replacement takes the old file's place.
    upload("LOGO.BMP", next);
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "LOGO.BMP"), next);
}

TEST_F(HostFilesOnZqx, BlockRefusedForAFullDiskIsStoredOnceWhenSentAgain) {
    const std::string file = pattern(3500, 3);
    ASSERT_EQ(block(first("LOGO.BMP", file.size())), 0);
    ASSERT_EQ(block(numbered(2, file.substr(0, 1000))), 0);
    // The disk fills in the middle of block 3.
    limitFileSize(1500);
    // Block 2 stored 1000 bytes, so at most 500 bytes of this block fit below the limit of 1500
    // before the write fails.
    EXPECT_EQ(block(numbered(3, file.substr(1000, 1000))), 0xF2);
    // Room again: the host sends block 3 again, then the rest.
    limitFileSize(RLIM_INFINITY);
    // The same block number must be taken again, and whatever part of it was written the first
    // time must not remain. The comparison at the end would show a repeated or shifted piece.
    EXPECT_EQ(block(numbered(3, file.substr(1000, 1000))), 0);
    EXPECT_EQ(block(numbered(4, file.substr(2000, 1000))), 0);
    EXPECT_EQ(block(numbered(0, file.substr(3000))), 0);
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "LOGO.BMP"), file);
}

TEST_F(HostFilesOnZqx, LastBlockRefusedForAFullDiskKeepsTheStoredFile) {
    const std::string old = pattern(800, 4), next = pattern(2500, 5);
    upload("LOGO.BMP", old);
    ASSERT_EQ(block(first("LOGO.BMP", next.size())), 0);
    ASSERT_EQ(block(numbered(2, next.substr(0, 1000))), 0);
    ASSERT_EQ(block(numbered(3, next.substr(1000, 1000))), 0);
    // 2000 bytes are already stored and the final 500 would end at 2500, so the limit is met in
    // the very block that would complete the replacement.
    limitFileSize(2200);
    EXPECT_EQ(block(numbered(0, next.substr(2000))), 0xF2);
    limitFileSize(RLIM_INFINITY);
    EXPECT_EQ(lumi::test::readBytes(folder / "BMP" / "LOGO.BMP"), old);
    EXPECT_EQ(directory(), (std::vector<std::string>{"LOGO.BMP", "PLAYLIST.INI"}));
}

// A TCP relay between the host and the player that can lose the player's next
// reply frame (its acknowledgement still passes), as a bad line does.
class ReplyLosingRelay {
  public:
    // Binds to port 0, so the system picks a free port and getsockname reports it. The socket is
    // listening before the constructor returns, so the host can connect at once. After a failure
    // the port stays 0 and no thread is started.
    explicit ReplyLosingRelay(int target) : target_(target) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ReplyLosingRelay() {
        // The relay thread wakes from poll at least every 50 ms and then sees the flag. It is
        // joined before the listener is closed, because it may still be waiting on it.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    // Must be called before the request goes out; the relay thread clears the flag itself once one
    // frame has been dropped.
    void loseNextReply() { lose_ = true; }
    int repliesLost() const { return lost_; }

  private:
    // Serves a single host connection and then ends; a second connection would not be accepted.
    void run() {
        pollfd l{listener_, POLLIN, 0};
        while (!stop_ && ::poll(&l, 1, 50) <= 0) {
        }
        if (stop_) return;
        const int host = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int display = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(target_));
        if (host >= 0 && ::connect(display, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            char buf[65536];
            while (!stop_) {
                pollfd p[2] = {{host, POLLIN, 0}, {display, POLLIN, 0}};
                if (::poll(p, 2, 50) <= 0) continue;
                // POLLHUP is included so that a closed peer leads to a read of 0 bytes and ends
                // the loop instead of spinning.
                if (p[0].revents & (POLLIN | POLLHUP)) {
                    const ssize_t n = ::read(host, buf, sizeof buf);
                    if (n <= 0) break;
                    if (!sendAll(display, std::string_view(buf, static_cast<std::size_t>(n))))
                        break;
                }
                if (p[1].revents & (POLLIN | POLLHUP)) {
                    const ssize_t n = ::read(display, buf, sizeof buf);
                    if (n <= 0) break;
                    // Only this direction is filtered; requests pass untouched. The filter may
                    // return nothing, which sendAll treats as success.
                    if (!sendAll(host, filter(std::string_view(buf, static_cast<std::size_t>(n)))))
                        break;
                }
            }
        }
        if (host >= 0) ::close(host);
        ::close(display);
    }
    // Repeats after partial writes. MSG_NOSIGNAL turns a closed peer into an error return, where
    // SIGPIPE would end the whole test program.
    static bool sendAll(int fd, std::string_view b) {
        while (!b.empty()) {
            const ssize_t w = ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
            if (w <= 0) return false;
            b.remove_prefix(static_cast<std::size_t>(w));
        }
        return true;
    }
    // While a reply is to be lost: everything from DLE STX to the check byte
    // after DLE ETX is dropped; handshakes pass.
    std::string filter(std::string_view in) {
        // The state is a member because one frame may be split over several reads. For 10 02 41 10
        // 03 5A the states run AfterDle, Frame, Frame, FrameDle, Check, Idle, and all six bytes
        // are dropped.
        std::string out;
        for (const char ch : in) {
            const auto c = static_cast<std::uint8_t>(ch);
            if (!lose_ && st_ == St::Idle) {
                out += ch;
                continue;
            }
            switch (st_) {
                case St::Idle:
                    if (c == 0x10)
                        st_ = St::AfterDle;
                    else
                        out += ch;
                    break;
                case St::AfterDle:
                    if (c == 0x02) {
                        st_ = St::Frame;
                    } else {
                        // The DLE was held back until the next byte showed that no frame starts
                        // here, so both are passed on now.
                        out += '\x10';
                        out += ch;
                        st_ = St::Idle;
                    }
                    break;
                case St::Frame:
                    if (c == 0x10) st_ = St::FrameDle;
                    break;
                case St::FrameDle:
                    // A doubled DLE inside the data returns to Frame, so a 03 right after the pair
                    // is not taken for the end of the frame.
                    st_ = c == 0x03 ? St::Check : St::Frame;
                    break;
                case St::Check:
                    st_ = St::Idle;
                    // Cleared after one frame, so the repeated reply gets through. The count goes
                    // up before that reply is forwarded and is therefore current when the host's
                    // send returns.
                    lose_ = false;
                    ++lost_;
                    break;
            }
        }
        return out;
    }

    enum class St { Idle, AfterDle, Frame, FrameDle, Check };
    int target_;
    int listener_ = -1;
    int port_ = 0;
    // Touched by the relay thread alone, unlike the atomics below, which the test thread shares.
    St st_ = St::Idle;
    std::atomic<bool> lose_{false};
    std::atomic<int> lost_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The player's reply is lost and the host asks again under the same number:
// the request has run once, and the host gets the reply it would have got.
class HostOverALossyLine : public HostAgainstZqx {
  protected:
    // Called from the base SetUp once the player is ready, so its port is known when the relay is
    // built.
    int linkPort() override {
        relay = std::make_unique<ReplyLosingRelay>(zqx->port());
        return relay->port();
    }
    // One exchange whose first reply is lost.
    std::string sendLosingTheReply(std::uint8_t cmd, std::uint8_t fnc, const std::string& data) {
        const int before = relay->repliesLost();
        relay->loseNextReply();
        const std::string r = send(cmd, fnc, data);
        // Exactly one more lost reply proves that the loss really happened; otherwise the test
        // could pass over a clean line.
        EXPECT_EQ(relay->repliesLost(), before + 1);
        return r;
    }
    std::unique_ptr<ReplyLosingRelay> relay;
};

TEST_F(HostOverALossyLine, RequestsAskedAgainRunOnce) {
    auto upload = [&](const char* name) {
        std::string first = test::bytes("01 00") + name;
        first.resize(15, '\0');
        first += test::bytes("01 00 00 00 0C 22 38 07 08 1A");
        send(2, 0, first);
        send(2, 0, test::bytes("00 00") + "x");
    };
    upload("A.BMP");
    upload("B.BMP");
    // The directory's next entry is not skipped.
    ASSERT_EQ(send(8, 0).substr(6, 6), std::string("A.BMP\0", 6));
    // If the repeated request ran again, the listing would move on and the host would get the
    // entry after B.BMP.
    EXPECT_EQ(sendLosingTheReply(8, 1, "").substr(6, 6), std::string("B.BMP\0", 6));
    // A delete that worked is answered OK.
    std::string name("A.BMP");
    name.resize(13, '\0');
    EXPECT_EQ(sendLosingTheReply(2, 1, name), "");
    std::uint8_t code = 0, fnc = 0;
    // An empty result alone proves little, since send() also returns one on failure. A delete that
    // ran twice would not find the file the second time, so the response code is checked too.
    engine->GetLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF0);
    EXPECT_FALSE(std::filesystem::exists(folder / "BMP" / "A.BMP"));
    // An append lands once.
    ProtocolEntry e;
    e.name = "B.BMP";
    e.delay = 1000;
    const auto b = e.toBytes();
    sendLosingTheReply(
        7, 2, test::bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), 21));
    EXPECT_EQ(send(7, 3).substr(2, 6), std::string("B.BMP\0", 6));
    // A second run of the append would show up as another B.BMP here.
    EXPECT_EQ(send(7, 4).find("B.BMP"), std::string::npos);
}

// ZQX with a frame dump: a picture and a play order sent by the suite's
// transmission code reach the presented frames.
class HostPlaysOnZqx : public HostAgainstZqx {
  protected:
    std::vector<std::string> extraArgs() const override {
        // The frames go to a sibling of the player's folder, named after it with .frames added.
        // The test builds the same path again, so the two must stay alike.
        return {"--frame-dump",
                (folder.parent_path() / (folder.filename().string() + ".frames")).string()};
    }
};

TEST_F(HostPlaysOnZqx, PictureAndPlayOrderArePlayed) {
    // A 128 x 32 picture: green, with a red 8 x 8 square at the top left.
    std::string bmp = "BM" + std::string(8, '\0') +
                      test::bytes("36 00 00 00 28 00 00 00 80 00 00 00 20 00 00 00 01 00 18 00") +
                      std::string(24, '\0');
    // A bitmap with positive height stores its bottom row first, and each pixel as blue, green,
    // red. One row is 128 * 3 = 384 bytes, a multiple of 4, so it needs no padding.
    for (int r = 31; r >= 0; --r)
        for (int x = 0; x < 128; ++x)
            bmp += (r < 8 && x < 8) ? test::bytes("00 00 FF") : test::bytes("00 FF 00");
    std::uint8_t size[4];
    putU32(size, static_cast<std::uint32_t>(bmp.size()));
    std::string first = test::bytes("01 00") + std::string("PIC.BMP\0\0\0\0\0\0", 13) +
                        std::string(reinterpret_cast<char*>(size), 4) +
                        test::bytes("0C 22 38 07 08 1A");
    send(2, 0, first);
    for (std::size_t at = 0, block = 2; at < bmp.size(); at += 1000, ++block) {
        // The header and pixels make 54 + 12288 = 12342 bytes: twelve full blocks numbered 2 to
        // 13, then 342 bytes as block 0.
        const bool last = at + 1000 >= bmp.size();
        std::uint8_t n[2];
        putU16(n, last ? 0 : static_cast<std::uint16_t>(block));
        send(2, 0, std::string(reinterpret_cast<char*>(n), 2) + bmp.substr(at, 1000));
    }
    ASSERT_EQ(test::fileOrEmpty(folder / "BMP" / "PIC.BMP"), bmp);
    ProtocolEntry e;
    e.name = "PIC.BMP";
    e.delay = 5000;
    const auto b = e.toBytes();
    send(7, 0, test::bytes("01 00") + std::string(reinterpret_cast<const char*>(b.data()), 21));
    // A dumped frame shows the picture.
    const auto frames = folder.parent_path() / (folder.filename().string() + ".frames");
    const bool seen = lumi::test::eventually(
        [&] {
            // The frames folder may not exist yet and files appear while it is being read. With an
            // error code the scan just ends and the next attempt starts over, where an exception
            // would abort the test.
            std::error_code ec;
            for (std::filesystem::directory_iterator it(frames, ec), end; !ec && it != end;
                 it.increment(ec)) {
                QImage img(QString::fromStdString(it->path().string()));
                // An image that cannot be loaded has width 0 and is passed over. The pixels at 7,7
                // and 8,0 lie on either side of the square's edge, so a shifted or scaled picture
                // does not match.
                if (img.width() == 128 && img.height() == 32 &&
                    img.pixel(0, 0) == qRgb(255, 0, 0) && img.pixel(7, 7) == qRgb(255, 0, 0) &&
                    img.pixel(8, 0) == qRgb(0, 255, 0) && img.pixel(127, 31) == qRgb(0, 255, 0))
                    return true;
            }
            return false;
        },
        std::chrono::seconds(15), std::chrono::milliseconds(100));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(zqx->running());
}

TEST_F(HostAgainstZqx, VariableRoundTrip) {
    send(9, 1, test::bytes("03") + std::string("HELLO\0", 6));
    const std::string v = send(9, 0, test::bytes("03"));
    // The stored text comes back behind three leading bytes, with its closing zero.
    EXPECT_EQ(test::hex(v), test::hex(std::string("\0\0\0HELLO\0", 9)));
    // The file holds 256 bytes per variable. Number 3 is the third record, at 2 * 256 = 512, and
    // its text starts after the same three bytes, at 515.
    EXPECT_EQ(lumi::test::readBytes(folder / "VARIABLE" / "TEXTVARS.TXT").substr(2 * 256 + 3, 5),
              "HELLO");
    std::string reply;
    bool broadcast = false;
    // Variable number hex 15, which is 21, is refused. The engine is called directly because
    // send() would count the refusal as a test failure.
    EXPECT_FALSE(engine->TransmitPacket(9, 0, 12, test::bytes("15"), reply, broadcast, ""));
    EXPECT_NE(link->m_LastErrorMessage, "");
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

// A peer that streams random bytes: the program keeps answering and its
// memory stays flat. Seconds in CI; LUMI_SOAK_SECONDS makes it longer.
TEST(ZqxUnderNoise, RandomBytesLeaveItAnsweringWithFlatMemory) {
    const auto folder = lumi::test::makeTempDir("zqxnoise");
    test::ZqxProcess zqx(folder);
    ASSERT_TRUE(zqx.ready());
    const char* env = std::getenv("LUMI_SOAK_SECONDS");
    const int seconds = env ? std::atoi(env) : 3;
    auto link = test::RawLink::tcp(zqx.port());
    ASSERT_TRUE(link->isOpen());
    // A fixed seed gives the same byte sequence on every run, although its length depends on the
    // time.
    std::mt19937 rng(11);
    std::string chunk(4096, '\0');
    // Warm up, then measure.
    for (int i = 0; i < 64; ++i) {
        for (auto& c : chunk) c = static_cast<char>(rng());
        link->send(chunk);
    }
    link->readFor(300);
    // Taken after 256 KiB of noise, so that memory claimed on first use is not counted as growth.
    const long before = zqx.rssKb();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::size_t sent = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (auto& c : chunk) c = static_cast<char>(rng());
        // A failed send only ends the noise; the checks below decide whether the player survived.
        if (!link->send(chunk)) break;
        sent += chunk.size();
        link->readFor(1);  // drain what it answers
    }
    link->readFor(500);
    const long after = zqx.rssKb();
    std::printf("noise for %d s: %zu bytes sent, resident memory %ld kB before, %ld kB after\n",
                seconds, sent, before, after);
    EXPECT_TRUE(zqx.running());
    // The readings are in kB, so the allowed growth is 16 MB.
    EXPECT_LT(after - before, 16 * 1024)
        << "before " << before << " kB, after " << after << " kB, " << sent << " bytes sent";
    std::string out;
    // The noise may have left the player in the middle of a frame, which can swallow the first
    // requests, so the request is repeated up to 20 times.
    for (int i = 0; i < 20 && !test::hasReply(out); ++i)
        out = link->exchange(test::request(1, 0, 5, 0x5151), true, 4000);
    // The reply must carry the request's own number, 0x5151. D9 00 is 217, the value the engine
    // reads with the same command in the statistics test.
    EXPECT_NE(out.find(test::replyFrame(1, 0, 0x5151, 5, test::bytes("D9 00"))), std::string::npos);
}

}  // namespace
}  // namespace lumi::player
