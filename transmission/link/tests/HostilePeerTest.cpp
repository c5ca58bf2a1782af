// Peers that do not behave: every transaction still ends within its stated
// time-outs, and what the link holds stays bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer replaces the allocator, so its own counter is declared here by hand in place of
// glibc's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {
namespace {

using std::chrono::milliseconds;
using test::ScriptedDisplay;

void setting(const char* name, const std::string& value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

std::size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

constexpr int kWaitMs = 300;  // MessageResponseTime, so also ResponseTimeWait
constexpr int kPasses = 2;    // TransmitRetry 1

const std::string kAck{kDLE, kACK};
const std::string kFrameStart{kDLE, kSTX};

enum class Link { Pty, Tcp };
enum class Behaviour { Silent, Babbling, Trickling, Burst, Dropping, WrongTransaction };

struct Case {
    Link link;
    Behaviour behaviour;
};

// The value of behaviour indexes names, so the array must keep the enum's order. {Tcp, Burst}
// gives TcpBurst.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* const names[] = {"Silent", "Babbling", "Trickling",
                                        "Burst",  "Dropping", "WrongTransaction"};
    return std::string(info.param.link == Link::Pty ? "Pty" : "Tcp") +
           names[static_cast<int>(info.param.behaviour)];
}

// Runs the real link and engine against one misbehaving peer. The handler answers what the host
// sends and the talker speaks unasked; both run on the peer's thread, and mutex_ guards the
// generator, trickle and request state they use.
class HostilePeer : public ::testing::TestWithParam<Case> {
  protected:
    // The peer is started before the connection is filled in, because only then is its device path
    // or port known.
    void SetUp() override {
        setting("MessageResponseTime", std::to_string(kWaitMs));
        setting("TransmitRetry", std::to_string(kPasses - 1));
        setting("ConnectTimeOut", "1000");
        setting("NetworkRetryInterval", "300");
        setting("DebugMode", "Off");
        const Behaviour b = GetParam().behaviour;
        // An empty return sends nothing. The handler looks up tcp and pty when it runs, by which
        // time they are set, since the host sends no bytes before OpenConnection.
        auto handler = [this, b](std::string_view in) -> std::string {
            std::lock_guard l(mutex_);
            // This counts bytes, not requests; the talker asks only whether anything has come yet.
            requests_ += in.size();
            switch (b) {
                case Behaviour::Silent:
                case Behaviour::Babbling:
                    return {};
                case Behaviour::Trickling:
                    trickle_ = true;
                    return kAck + kFrameStart;
                case Behaviour::Burst:
                    // 1 << 20 is 1,048,576 bytes inside a frame that does not close, sent again
                    // for each chunk the handler is given.
                    return kAck + kFrameStart + std::string(1 << 20, 'A');
                case Behaviour::Dropping:
                    // requestDrop only sets a flag. dropConnection would wait for this very thread
                    // to clear it, and so could not succeed from here.
                    if (tcp) tcp->requestDrop();
                    // The pseudo-terminal is not closed; its frame just breaks off after one byte.
                    if (pty) return kAck + kFrameStart + "\x01";
                    return {};
                case Behaviour::WrongTransaction:
                    return kAck + wrongReply();
            }
            return {};
        };
        classCONNECTION_METHOD m;
        m.dispID(1);
        if (GetParam().link == Link::Pty) {
            pty = std::make_unique<test::PtyPeer>(handler);
            m.HowToConnect(DirectConnect);
            m.CommPort(pty->devicePath());
            m.BaudRate("115200");
        } else {
            tcp = std::make_unique<test::TcpPeer>(handler);
            m.HowToConnect(NetworkConnect);
            m.IPAddress("127.0.0.1");
            m.CommPort(std::to_string(tcp->port()));
        }
        link = std::make_unique<classrOutPutRoutines>(vars);
        engine = std::make_unique<classrTransRoutines>(vars, *link);
        ASSERT_TRUE(link->OpenConnection(m)) << link->m_LastErrorMessage;
        auto talker = [this, b]() -> std::string {
            std::lock_guard l(mutex_);
            if (b == Behaviour::Babbling) {
                std::string junk(4096, '\0');
                for (auto& c : junk) c = static_cast<char>(random_() & 0xFF);
                return junk;
            }
            if (b == Behaviour::Trickling && trickle_) {
                // One byte a little faster than a read gives up on it.
                const auto now = std::chrono::steady_clock::now();
                // The peer keeps real time, not the skipping clock's, so a pause the host skips
                // does not hurry it. The gap is 300 / 3 = 100 ms.
                if (now - lastTrickle_ < milliseconds(kWaitMs / 3)) return {};
                lastTrickle_ = now;
                return "A";
            }
            // Stays quiet until the host has sent something, then repeats the wrong reply on each
            // quiet turn.
            if (b == Behaviour::WrongTransaction && requests_ > 0) return wrongReply();
            return {};
        };
        if (pty) pty->setTalker(talker);
        if (tcp) tcp->setTalker(talker);
    }
    // TearDown also runs after a failed SetUp, when link may still be null.
    void TearDown() override {
        if (link) link->CloseConnection();
    }

    // Late replies to other requests: the echo of another command.
    std::string wrongReply() {
        // The number is 77 ahead of m_TransNum, so 5 gives 82, and the cast wraps it at 65,536.
        return ScriptedDisplay::replyFrame(
            0, 1, 9, 0, static_cast<std::uint16_t>(vars.m_TransNum + 77), 1, "", false);
    }

    // Members are destroyed in reverse: engine and link first, then the peers, whose destructors
    // join their threads, and only then vars, the state the callbacks use and the clock. Keep this
    // order when adding members.
    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    std::mutex mutex_;
    std::mt19937 random_{12345};
    bool trickle_ = false;
    std::size_t requests_ = 0;
    std::chrono::steady_clock::time_point lastTrickle_{};
    classrTransVars vars;
    std::unique_ptr<test::PtyPeer> pty;
    std::unique_ptr<test::TcpPeer> tcp;
    std::unique_ptr<classrOutPutRoutines> link;
    std::unique_ptr<classrTransRoutines> engine;
};

TEST_P(HostilePeer, TransactionEndsInTimeWithMemoryFlat) {
    const std::size_t heapBefore = liveHeapBytes();
    std::string reply;
    bool broadcast = false;
    // Read through the installed clock, so pauses that were skipped count in full.
    const auto start = clock().steadyNow();
    EXPECT_FALSE(engine->TransmitPacket(7, 1, 12, "", reply, broadcast, ""));
    const auto took = std::chrono::duration_cast<milliseconds>(clock().steadyNow() - start);

    // Each pass: the acknowledgement wait, the reply wait, and a late reply
    // read after its 500 ms pause; a dropped network link adds a reconnect.
    long bound = kPasses * (2 * kWaitMs + kWaitMs + 500) + 1000;
    // With the constants above the bound is 2 * (600 + 300 + 500) + 1000 = 3800 ms; the dropping
    // cases, on either link, get 4000 more, 7800 in all.
    if (GetParam().behaviour == Behaviour::Dropping) bound += kPasses * (1000 + 1000);
    EXPECT_LE(took.count(), bound) << link->m_LastErrorMessage;
    EXPECT_FALSE(link->m_LastErrorMessage.empty());
    if (GetParam().behaviour == Behaviour::Silent) {
        // The text follows from the case: 2 passes, 300 ms as 0.3 sec., and the 7 and 1 given to
        // TransmitPacket.
        EXPECT_EQ(link->m_LastErrorMessage, "Timed Out 2 time(s) for 0.3 sec. for CMD:[7] FNC:[1]");
    }
    // More transactions: what the link keeps of a flood (the serial port's
    // buffers hold several MB, more or less as load has it when the
    // transaction ends) must not add up from one flood to the next.
    const Behaviour b = GetParam().behaviour;
    // The flooding peers get four more transactions, five in all, so that a remainder kept from
    // each would show as growth.
    const int more = b == Behaviour::Burst || b == Behaviour::Babbling ? 4 : 2;
    for (int i = 0; i < more; ++i)
        EXPECT_FALSE(engine->TransmitPacket(7, 1, 12, "", reply, broadcast, ""));
    // The peer's own unsent bytes are in this process too, and load changes
    // how many are still queued: end it before the host's memory is measured.
    pty.reset();
    tcp.reset();
    // 12u << 20 allows 12 MiB. Adding it to the starting figure, rather than subtracting that
    // figure, keeps the unsigned comparison right when the heap has shrunk.
    EXPECT_LT(liveHeapBytes(), heapBefore + (12u << 20))
        << "heap grew by " << (liveHeapBytes() - heapBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HostilePeer,
    ::testing::Values(Case{Link::Pty, Behaviour::Silent}, Case{Link::Pty, Behaviour::Babbling},
                      Case{Link::Pty, Behaviour::Trickling}, Case{Link::Pty, Behaviour::Burst},
                      Case{Link::Pty, Behaviour::Dropping},
                      Case{Link::Pty, Behaviour::WrongTransaction},
                      Case{Link::Tcp, Behaviour::Silent}, Case{Link::Tcp, Behaviour::Babbling},
                      Case{Link::Tcp, Behaviour::Trickling}, Case{Link::Tcp, Behaviour::Burst},
                      Case{Link::Tcp, Behaviour::Dropping},
                      Case{Link::Tcp, Behaviour::WrongTransaction}),
    caseName);

// With no retries, the engine must find the good reply behind the noise in its single pass while
// the log stays short. A line for each noise byte would give 20,000 lines; the limit is under 40.
TEST(HostileLink, DebugLogTakesABurstAsOneLine) {
    const auto log = test::makeTempDir("hostile") / "link.log";
    setting("DebugLog", log.string());
    setting("DebugMode", "ON");
    setting("MessageResponseTime", "300");
    setting("TransmitRetry", "0");
    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    classrTransVars vars;
    // A good reply after 20,000 bytes of noise.
    test::TcpPeer peer([&](std::string_view) {
        return std::string{kDLE, kACK} + std::string(20000, 'n') +
               ScriptedDisplay::replyFrame(
                   0, 1, 0xF0, 0, static_cast<std::uint16_t>(vars.m_TransNum), 1, "", false);
    });
    classrOutPutRoutines link(vars);
    classrTransRoutines engine(vars, link);
    classCONNECTION_METHOD m;
    m.dispID(1);
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(std::to_string(peer.port()));
    ASSERT_TRUE(link.OpenConnection(m));
    std::string reply;
    bool broadcast = false;
    EXPECT_TRUE(engine.TransmitPacket(7, 1, 12, "", reply, broadcast, ""))
        << link.m_LastErrorMessage;
    link.CloseConnection();
    setting("DebugMode", "OFF");
    const std::string text = test::readBytes(log);
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_LT(lines, 40u) << text.substr(0, 2000);
}

// The transmit must leave the open's own message in place and not report a time-out instead. The
// comparison is exact, down to the trailing space.
TEST(HostileLink, TransmitAfterAFailedOpenSaysWhyTheOpenFailed) {
    setting("ConnectTimeOut", "300");
    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    classrTransVars vars;
    classrOutPutRoutines link(vars);
    classrTransRoutines engine(vars, link);
    classCONNECTION_METHOD m;
    m.HowToConnect(DirectConnect);
    m.CommPort("/nonexistent/tty");
    m.BaudRate("9600");
    ASSERT_FALSE(link.OpenConnection(m));
    std::string reply;
    bool broadcast = false;
    EXPECT_FALSE(engine.TransmitPacket(7, 1, 12, "", reply, broadcast, ""));
    EXPECT_EQ(link.m_LastErrorMessage, "Could not open Direct Connection ");
}

}  // namespace
}  // namespace lumi
