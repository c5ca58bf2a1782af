// This suite's transaction engine with its default link settings against
// the running ZQX program, over TCP and over a pseudo-terminal: every command
// group is answered and runs once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/RegAccess.h"
#include "player/Receiver.h"
#include "player/draw/LeBytes.h"
#include "player/draw/PlaySequence.h"
#include "player/tests/HostSend.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"

namespace lumi::player {
namespace {

// Two pseudo-terminals joined back to back: whatever one slave's user writes
// the other slave's user reads.
class PtyBridge {
  public:
    PtyBridge() {
        for (int i = 0; i < 2; ++i) {
            master_[i] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (master_[i] < 0 || ::grantpt(master_[i]) != 0 || ::unlockpt(master_[i]) != 0) return;
            slave_[i] = ::ptsname(master_[i]);
            // Held open so that the master never reads EIO while no user has it.
            held_[i] = ::open(slave_[i].c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~PtyBridge() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int i = 0; i < 2; ++i) {
            if (held_[i] >= 0) ::close(held_[i]);
            if (master_[i] >= 0) ::close(master_[i]);
        }
    }
    const std::string& end(int i) const { return slave_[i]; }

  private:
    void run() {
        char buf[4096];
        while (!stop_) {
            pollfd p[2] = {{master_[0], POLLIN, 0}, {master_[1], POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & POLLIN)) continue;
                const ssize_t n = ::read(master_[i], buf, sizeof buf);
                for (ssize_t done = 0; n > 0 && done < n;) {
                    const ssize_t w =
                        ::write(master_[1 - i], buf + done, static_cast<std::size_t>(n - done));
                    if (w <= 0) break;
                    done += w;
                }
            }
        }
    }
    int master_[2] = {-1, -1}, held_[2] = {-1, -1};
    std::string slave_[2];
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Over { Tcp, Pty };

class HostWithDefaults : public ::testing::TestWithParam<Over> {
  protected:
    void SetUp() override {
        // The suite's defaults: a 5 s reply wait and three retries.
        SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "5000");
        SetRegValue("Lumicue3", "Settings", "TransmitRetry", "3");
        SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "15000");
        SetRegValue("Lumicue3", "Settings", "DebugMode", "Off");
        folder = lumi::test::makeTempDir("zqxdefaults");
        std::vector<std::string> extra;
        if (GetParam() == Over::Pty) {
            bridge = std::make_unique<PtyBridge>();
            extra = {"--serial", bridge->end(1)};
        }
        zqx = std::make_unique<test::ZqxProcess>(folder, extra);
        ASSERT_TRUE(zqx->ready());
        link = std::make_unique<classrOutPutRoutines>(vars);
        engine = std::make_unique<classrTransRoutines>(vars, *link);
        classCONNECTION_METHOD m;
        m.dispID(1);
        if (GetParam() == Over::Tcp) {
            m.HowToConnect(NetworkConnect);
            m.IPAddress("127.0.0.1");
            m.CommPort(std::to_string(zqx->port()));
        } else {
            m.HowToConnect(DirectConnect);
            m.CommPort(bridge->end(0));
            m.BaudRate("19200");
        }
        ASSERT_TRUE(link->OpenConnection(m)) << link->m_LastErrorMessage;
    }
    void TearDown() override {
        if (link) link->CloseConnection();
    }
    // The reply's data bytes; fails the test when the transaction failed.
    std::string send(std::uint8_t cmd, std::uint8_t fnc, const std::string& data = "") {
        return test::hostSend(*engine, *link, cmd, fnc, data);
    }

    std::filesystem::path folder;
    std::unique_ptr<PtyBridge> bridge;
    std::unique_ptr<test::ZqxProcess> zqx;
    classrTransVars vars;
    std::unique_ptr<classrOutPutRoutines> link;
    std::unique_ptr<classrTransRoutines> engine;
};

TEST_P(HostWithDefaults, EveryCommandGroupIsAnsweredAndRunsOnce) {
    EXPECT_EQ(send(0, 5).size(), 2u);  // diagnostics
    EXPECT_EQ(send(0, 2).size(), 71u);
    send(0, 22);  // the link counters from here on
    // A long text (about 6 s of scrolling) is acknowledged at once.
    send(1, 1, std::string{'\0', '\0', '\0', '\0'} + std::string(220, 'L'));
    send(1, 5, std::string(1, '\x02'));  // text settings
    // A file (the upload and the directory).
    std::string first = std::string("\x01\x00", 2) + std::string("A.BMP\0\0\0\0\0\0\0\0", 13);
    std::uint8_t size[4];
    putU32(size, 3);
    first +=
        std::string(reinterpret_cast<char*>(size), 4) + std::string("\x0C\x22\x38\x07\x08\x1A");
    send(2, 0, first);
    send(2, 0, std::string("\x00\x00", 2) + "abc");
    EXPECT_EQ(test::fileOrEmpty(folder / "BMP" / "A.BMP"), "abc");
    send(3, 0);  // fonts
    ProtocolEntry e;
    e.name = "A.BMP";
    e.delay = 1000;
    const auto b = e.toBytes();
    // Appended: run twice, it would leave two entries.
    send(7, 2,
         std::string("\x01\x00", 2) + std::string(reinterpret_cast<const char*>(b.data()), 21));
    EXPECT_EQ(send(7, 10).size(), 4u);             // play
    EXPECT_EQ(send(8, 0).size(), 30u);             // directory
    send(9, 1, std::string("\x02", 1) + "VALUE");  // variables
    EXPECT_EQ(send(9, 0, std::string("\x02", 1)).substr(3, 5), "VALUE");
    EXPECT_EQ(send(10, 0, std::string("\x05", 1)).size(), 4u);   // cells
    EXPECT_EQ(send(11, 0, std::string("\x01", 1)).size(), 24u);  // counters
    // Each command ran once, however often a busy machine made the host resend:
    // the play order holds the one entry, the store the one file.
    EXPECT_EQ(send(7, 3).substr(2, 6), std::string("A.BMP\0", 6));
    EXPECT_EQ(send(7, 4).find("A.BMP"), std::string::npos);  // no second entry
    const std::string stats = send(0, 21);
    ASSERT_EQ(stats.size(), 446u);
    auto counter = [&](int i) {
        return getU16(reinterpret_cast<const std::uint8_t*>(stats.data()) + 317 + 2 * i);
    };
    EXPECT_GE(counter(msgrec_me), 13);
}

INSTANTIATE_TEST_SUITE_P(Links, HostWithDefaults, ::testing::Values(Over::Tcp, Over::Pty),
                         [](const auto& info) {
                             return std::string(info.param == Over::Tcp ? "Tcp" : "Pty");
                         });

}  // namespace
}  // namespace lumi::player
