// The engine and the link over real peers: a pseudo-terminal pair and a
// loopback TCP connection, with a scripted display on the far end. Reply
// waits are set short; long pauses are skipped by the clock.

#include <gtest/gtest.h>

#include <memory>

#include "platform/RegAccess.h"
#include "tests/support/DeadPort.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/ByteText.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {
namespace {

using test::Answer;
using test::eventually;
using test::ScriptedDisplay;

void setting(const char* name, const char* value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

// The test parameter: which kind of far end the link is opened to.
enum class Peer { Pty, Tcp };

// Each test body runs once per Peer value and starts with the connection already open. The same
// display sits behind both peers, so a script and its expected counts hold for serial and TCP
// alike.
class EngineOverRealLink : public ::testing::TestWithParam<Peer> {
  protected:
    void SetUp() override {
        // Stored before the link and engine are built, because they are given no LinkSettings of
        // their own here. The 300 ms reply wait and the 3 retries show up in the expected error
        // text and frame counts.
        setting("MessageResponseTime", "300");
        setting("TransmitRetry", "3");
        setting("ConnectTimeOut", "2000");
        setting("NetworkRetryInterval", "1000");
        setting("DebugMode", "Off");
        auto handler = [this](std::string_view in) { return display.onBytes(in); };
        link = std::make_unique<classrOutPutRoutines>(vars);
        engine = std::make_unique<classrTransRoutines>(vars, *link);
        link->status = [this](const std::string& s) { statuses.push_back(s); };
        classCONNECTION_METHOD m;
        m.dispID(1);
        if (GetParam() == Peer::Pty) {
            pty = std::make_unique<test::PtyPeer>(handler);
            m.HowToConnect(DirectConnect);
            m.CommPort(pty->devicePath());
            m.BaudRate("19200");
        } else {
            tcp = std::make_unique<test::TcpPeer>(handler);
            m.HowToConnect(NetworkConnect);
            m.IPAddress("127.0.0.1");
            // For a network connection, CommPort carries the TCP port number as text.
            m.CommPort(std::to_string(tcp->port()));
        }
        ASSERT_TRUE(link->OpenConnection(m)) << link->m_LastErrorMessage;
        // Opening the connection takes the destination node from dispID, through the vars object
        // that the link and the engine share.
        EXPECT_EQ(vars.m_DestNode, 1);
    }
    // Runs even when the open in SetUp failed; the link exists by then, so the call has an object
    // to work on.
    void TearDown() override { link->CloseConnection(); }

    bool transmit(std::uint8_t cmd, std::uint8_t fnc, const std::string& data = "") {
        // Cleared for each call, so a flag left by an earlier exchange cannot carry over.
        broadcast = false;
        return engine->TransmitPacket(cmd, fnc, 12, data, reply, broadcast, "");
    }
    std::string lastError() const { return link->m_LastErrorMessage; }

    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    // Declared ahead of the peers, so it is destroyed after them: their handler calls into it. In
    // the same way vars outlives the link and the engine.
    ScriptedDisplay display;
    std::unique_ptr<test::PtyPeer> pty;
    std::unique_ptr<test::TcpPeer> tcp;
    classrTransVars vars;
    std::unique_ptr<classrOutPutRoutines> link;
    std::unique_ptr<classrTransRoutines> engine;
    std::vector<std::string> statuses;
    std::string reply;
    bool broadcast = false;
};

TEST_P(EngineOverRealLink, GoodExchange) {
    display.script({Answer::echo("PLAY")});
    EXPECT_TRUE(transmit(7, 14));
    // The data starts at offset 9: two bytes of frame start (10 02), then seven header bytes from
    // DST to FNC.
    EXPECT_EQ(reply.substr(9, 4), "PLAY");
    // TransmitPacket can return before the far end has taken in the acknowledgement, so the count
    // is waited for rather than read once.
    EXPECT_TRUE(eventually([&] { return display.acks() == 1; }));
}

// A NAK makes the engine send the frame again: two refused frames and one accepted make 3, within
// the 4 passes that TransmitRetry 3 allows.
TEST_P(EngineOverRealLink, NaksThenSuccess) {
    display.script({Answer::nak(), Answer::nak(), Answer::ok()});
    EXPECT_TRUE(transmit(7, 1));
    EXPECT_EQ(display.frames().size(), 3u);
}

// TransmitRetry 3 gives 4 passes, each with one frame and one inquiry. A silent answer also leaves
// the display with no handshake to repeat, so the inquiries go unanswered too. The 0.3 sec. in the
// message is the 300 ms MessageResponseTime.
TEST_P(EngineOverRealLink, SilenceInquiriesAndTimeOut) {
    display.script({Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent()});
    EXPECT_FALSE(transmit(7, 1));
    EXPECT_EQ(lastError(), "Timed Out 4 time(s) for 0.3 sec. for CMD:[7] FNC:[1]");
    EXPECT_TRUE(eventually([&] { return display.inquiries().size() == 4; }));
    EXPECT_EQ(display.frames().size(), 4u);
}

// A reply with code F1 is a final answer and its FNC byte holds the error, here F9. The engine
// does not spend its remaining retries on it, hence a single frame.
TEST_P(EngineOverRealLink, RefusalEndsAfterOnePass) {
    display.script({Answer::refuse(0xF9)});
    EXPECT_FALSE(transmit(2, 3));
    EXPECT_EQ(lastError(),
              "Display Reported Error [F1]- [F9]-File Not Found for last CMD:[2] FNC:[3]");
    EXPECT_EQ(display.frames().size(), 1u);
}

// Node 255 addresses every display, and the scripted one records such a frame without answering.
// Success therefore comes with an empty reply, and the test has to wait for the frame to arrive.
TEST_P(EngineOverRealLink, Broadcast) {
    vars.m_DestNode = 255;
    EXPECT_TRUE(transmit(7, 6));
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(eventually([&] { return display.frames().size() == 1; }));
}

TEST_P(EngineOverRealLink, LongFrameArrivesWhole) {
    // Each 0x10 in the data is doubled on the wire, so 3000 bytes travel as 6000. The display
    // undoes the doubling, and substr(7) skips the header.
    const std::string data(3000, '\x10');
    EXPECT_TRUE(transmit(2, 0, data));
    ASSERT_EQ(display.frames().size(), 1u);
    EXPECT_EQ(display.frames()[0].body.substr(7), data);
}

INSTANTIATE_TEST_SUITE_P(Links, EngineOverRealLink, ::testing::Values(Peer::Pty, Peer::Tcp),
                         [](const auto& info) { return info.param == Peer::Pty ? "Pty" : "Tcp"; });

// A suite of its own, so that its tests run for the serial peer only.
class EngineOverPty : public EngineOverRealLink {};

TEST_P(EngineOverPty, LostSerialLineFailsWithoutReconnecting) {
    EXPECT_TRUE(transmit(7, 1));
    pty->hangUp();
    EXPECT_FALSE(transmit(7, 1));
    // rfind with position 0 matches at the start alone, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(lastError().rfind("Lost Direct Connection ", 0), 0u) << lastError();
    // A reconnect attempt would have reported a status, as the TCP test below expects.
    EXPECT_TRUE(statuses.empty());
}

INSTANTIATE_TEST_SUITE_P(Links, EngineOverPty, ::testing::Values(Peer::Pty),
                         [](const auto&) { return std::string("Pty"); });

class EngineOverTcp : public EngineOverRealLink {};

TEST_P(EngineOverTcp, DroppedConnectionIsReopened) {
    EXPECT_TRUE(transmit(7, 1));
    tcp->dropConnection();
    EXPECT_TRUE(transmit(7, 2)) << lastError();
    // One connection from SetUp and one opened again by the second transmit.
    EXPECT_EQ(tcp->connectionsAccepted(), 2);
    EXPECT_EQ(display.frames().back().body[6], 2);
}

TEST_P(EngineOverTcp, DropDuringTheExchangeIsReopenedBetweenPasses) {
    EXPECT_TRUE(transmit(7, 1));
    Answer drop = Answer::silent();
    // The script is set after the first exchange, so its silent answer meets frame 2 and its good
    // answer meets frame 3, sent over the new connection.
    display.script({drop, Answer::ok()});
    std::thread dropper([&] {
        // The drop waits until frame 2 has been recorded, which places it inside the exchange,
        // while the engine is waiting for a reply.
        eventually([&] { return display.frames().size() == 2; });
        tcp->dropConnection();
    });
    const bool ok = transmit(7, 2);
    // Joined before the ASSERT below: that one can leave the function, and destroying a thread
    // that is still joinable ends the program.
    dropper.join();
    EXPECT_TRUE(ok) << lastError();
    EXPECT_EQ(tcp->connectionsAccepted(), 2);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Trying to reconnect...");
}

INSTANTIATE_TEST_SUITE_P(Links, EngineOverTcp, ::testing::Values(Peer::Tcp),
                         [](const auto&) { return std::string("Tcp"); });

TEST(OpenConnection, DirectPortThatDoesNotOpen) {
    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    classrTransVars vars;
    classrOutPutRoutines link(vars);
    classCONNECTION_METHOD m;
    m.HowToConnect(DirectConnect);
    m.CommPort("/nonexistent/tty");
    m.BaudRate("9600");
    EXPECT_FALSE(link.OpenConnection(m));
    EXPECT_EQ(link.m_LastErrorMessage, "Could not open Direct Connection ");
    EXPECT_FALSE(vars.m_ConnectionOpen);
}

TEST(OpenConnection, NetworkPeerThatRefuses) {
    setting("ConnectTimeOut", "1000");
    setting("NetworkRetryInterval", "300");
    test::SkippingClock skipping;
    test::ScopedClock useClock{skipping};
    const test::DeadLoopbackPort refusing;
    // Without a held port there is nothing that is sure to refuse, so the test stops here instead
    // of trying some other listener.
    ASSERT_TRUE(refusing.held());
    classrTransVars vars;
    classrOutPutRoutines link(vars);
    classCONNECTION_METHOD m;
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(refusing.portText());
    EXPECT_FALSE(link.OpenConnection(m));
    // The message names the address but not the port.
    EXPECT_EQ(link.m_LastErrorMessage, "Could not open Network Connection - 127.0.0.1");
}

}  // namespace
}  // namespace lumi
