// Opening and closing links over real peers (loopback TCP and a
// pseudo-terminal): the check-mode negotiation, the block size of the PC
// display player, node changes and failures.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/RegAccess.h"
#include "tests/support/DeadPort.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/ByteText.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi::test {
namespace {

// The fixture writes its link settings through this before it builds the control.
void setting(const char* name, const char* value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

// Builds a 360-byte statistics reply with the name at offset 0 and zero bytes after it. The
// replace swaps equal lengths, so the reply stays at 360 for a name that fits: "SIGN" is followed
// by 356 zeros.
std::string stats(const std::string& name) {
    std::string d(360, '\0');
    d.replace(0, name.size(), name);
    return d;
}

// Member order matters here. The control is declared last and so destroyed first, while the peer,
// the display and the clock it works with still exist.
class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings go in before the control is created, so whatever it reads at construction
        // already has the test's values.
        setting("MessageResponseTime", "400");
        setting("TransmitRetry", "1");
        setting("ConnectTimeOut", "2000");
        setting("NetworkRetryInterval", "1000");
        ctl = std::make_unique<nyxDispTrans>();
    }
    // The port is the one the peer got at run time. The node is kept as 16 bits, so 0 passes
    // through unchanged.
    classCONNECTION_METHOD tcp(int node) {
        classCONNECTION_METHOD m;
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        m.CommPort(std::to_string(peer.port()));
        m.dispID(static_cast<std::int16_t>(node));
        return m;
    }
    // Function codes the display received, with the node each went to.
    std::vector<std::pair<int, int>> requests() const {
        // Byte 0 of a frame body is the node and byte 6 the function code, so the pair {3, 21} is
        // function 21 sent to node 3. The casts keep bytes above 127 from turning negative.
        std::vector<std::pair<int, int>> out;
        for (const auto& f : display.frames())
            out.emplace_back(static_cast<std::uint8_t>(f.body[0]),
                             static_cast<std::uint8_t>(f.body[6]));
        return out;
    }

    SkippingClock skipping;
    ScopedClock useClock{skipping};
    ScriptedDisplay display{3};
    // The callback hands the received bytes to the scripted display and returns its answer. It
    // uses display through this, so display has to be declared before the peer.
    TcpPeer peer{[this](std::string_view in) { return display.onBytes(in); }};
    std::unique_ptr<nyxDispTrans> ctl;
};

TEST_F(ConnectionTest, OpeningReadsTheStatisticsAndKeepsBlocksOf1000) {
    display.script({Answer::echo(stats("SIGN"))});
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3))) << ctl->LastErrorMessage();
    EXPECT_EQ(ctl->DestinationNode(), 3);
    EXPECT_EQ(ctl->FileBlockSizeOf(), 1000);
    // Opening costs exactly one frame, the statistics request. No function 44 goes out, because
    // the new check mode was not asked for.
    EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{{3, 21}}));
    ctl->CloseConnectionToDisplay();
}

TEST_F(ConnectionTest, ThePlayerGetsBlocksOf16000AndNoReadBack) {
    display.script({Answer::echo(stats("ZQX Player"))});
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    // The name at the start of the statistics decides the block size.
    EXPECT_EQ(ctl->FileBlockSizeOf(), 16000);
    const auto never = makeTempDir("noreadback") / "never-written.bmp";
    EXPECT_FALSE(ctl->GetFileFromSignByFileName("A.BMP", never.string()));
    EXPECT_FALSE(std::filesystem::exists(never));
    // Still only the frame of the opening: the read-back was turned down before anything went over
    // the link.
    EXPECT_EQ(display.frames().size(), 1u);

    // "zqx" alone does not count as the player, and the 16000 of the link before must not survive
    // a new opening.
    display.script({Answer::echo(stats("zqx"))});
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    EXPECT_EQ(ctl->FileBlockSizeOf(), 1000);
}

TEST_F(ConnectionTest, CheckModeIsNegotiatedOnlyWhileALinkIsOpen) {
    // With no link open the request has no effect, and the single frame after the opening shows
    // that it was not kept for later either.
    ctl->UseNewBccMethod(true);
    EXPECT_FALSE(ctl->UseNewBccMethod());
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    EXPECT_EQ(requests().size(), 1u);
    ctl->UseNewBccMethod(true);
    EXPECT_TRUE(ctl->UseNewBccMethod());
    EXPECT_TRUE(ctl->linkState().m_BCC_MODE);
    // Negotiating is function 44, sent to the node of the open link.
    EXPECT_EQ(requests().back(), (std::pair<int, int>{3, 44}));
    // Asking for the mode already in force sends nothing.
    ctl->UseNewBccMethod(true);
    EXPECT_EQ(requests().size(), 2u);

    // Every later opening negotiates, in the old mode first.
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    // Frames 0 and 1 are the first opening and its negotiation, 2 and 3 belong to the second
    // opening. Body byte 3 tells the mode: 0x00 in the negotiation itself, 0xAA in the frame after
    // it.
    const auto r = requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].second, 44);
    EXPECT_EQ(static_cast<std::uint8_t>(display.frames()[2].body[3]), 0x00);
    EXPECT_EQ(static_cast<std::uint8_t>(display.frames()[3].body[3]), 0xAA);
}

TEST_F(ConnectionTest, NodeZeroOpensWithoutNegotiation) {
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    ctl->UseNewBccMethod(true);
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(0)));
    // The list still holds the negotiation with node 3 made above, so a 44 is accepted for that
    // node and for no other.
    for (const auto& r : requests()) EXPECT_TRUE(r.second != 44 || r.first == 3);
    EXPECT_FALSE(ctl->linkState().m_BCC_MODE);
}

TEST_F(ConnectionTest, ARefusedNegotiationKeepsTheOldMode) {
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    // Scripted after the opening, so that the refusal meets the negotiation and not the statistics
    // request.
    display.script({Answer::refuse(1)});
    ctl->UseNewBccMethod(true);
    EXPECT_FALSE(ctl->linkState().m_BCC_MODE);
}

TEST_F(ConnectionTest, ANewNodeIsStoredBeforeItIsAsked) {
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    ctl->UseNewBccMethod(true);
    const std::size_t before = requests().size();
    // In the new mode a change of node negotiates again. The frame must carry 7, so the number has
    // to be stored before the request is built.
    ctl->DestinationNode(7);
    EXPECT_EQ(ctl->DestinationNode(), 7);
    const auto r = requests();
    ASSERT_EQ(r.size(), before + 1);
    EXPECT_EQ(r.back(), (std::pair<int, int>{7, 44}));
    // The same node again is no change and sends no frame. 300 does not fit the one byte that
    // carries the node, so 7 stays.
    ctl->DestinationNode(7);
    EXPECT_EQ(requests().size(), before + 1);
    ctl->DestinationNode(300);
    EXPECT_EQ(ctl->DestinationNode(), 7);
}

TEST_F(ConnectionTest, AFailedOpeningSaysWhy) {
    const DeadLoopbackPort nobody;
    ASSERT_TRUE(nobody.held());
    classCONNECTION_METHOD m = tcp(1);
    m.CommPort(nobody.portText());
    m.IPAddress("127.0.0.1");
    setting("ConnectTimeOut", "300");
    setting("NetworkRetryInterval", "100");
    EXPECT_FALSE(ctl->OpenConnectionToDisplay(m));
    EXPECT_EQ(ctl->LastErrorMessage(),
              "Could Not Connect \r\nCould not open Network Connection - 127.0.0.1");
    m = tcp(1);
    // The port is the live peer's again, so it is the node that fails the opening: 256 is one more
    // than a byte holds.
    m.dispID(256);
    EXPECT_FALSE(ctl->OpenConnectionToDisplay(m));
}

TEST_F(ConnectionTest, AbortLastsUntilTheNextOpening) {
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    // The abort outlasts the call it interrupts: each later command fails, and a query returns its
    // default-constructed result, until the link is closed and opened again.
    ctl->UserAbort();
    EXPECT_FALSE(ctl->ClearDisplay());
    EXPECT_EQ(ctl->GetDisplayType(), classDIAG_SIGNTYPE{});
    ctl->CloseConnectionToDisplay();
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(tcp(3)));
    EXPECT_TRUE(ctl->ClearDisplay());
}

TEST_F(ConnectionTest, CommandsOverAPseudoTerminal) {
    // A second display, at node 1, answers on the pseudo-terminal; the fixture's TCP peer stays
    // idle. It is declared before the peer whose callback refers to it.
    ScriptedDisplay serial{1};
    PtyPeer pty([&](std::string_view in) { return serial.onBytes(in); });
    classCONNECTION_METHOD m;
    m.HowToConnect(DirectConnect);
    m.CommPort(pty.devicePath());
    m.BaudRate("115200");
    m.dispID(1);
    ASSERT_TRUE(ctl->OpenConnectionToDisplay(m)) << ctl->LastErrorMessage();
    // The second byte, 1E, is 30 and must come out as the minutes.
    serial.script({Answer::echo(bytes("0C 1E 05 1F 0C 05 06"))});
    EXPECT_EQ(ctl->GetDisplayTime().min(), 30);
    EXPECT_TRUE(ctl->SetDisplayBrightness(classDIAG_BRIGHTNESS{}));
    ctl->CloseConnectionToDisplay();
}

TEST(ControlStartUp, WritesTheLinkSettingsBack) {
    nyxDispTrans c;
    for (const char* name :
         {"MessageResponseTime", "NetworkRetryInterval", "ConnectTimeOut", "TransmitRetry"})
        EXPECT_NE(GetRegValue("Lumicue3", "Settings", name, "missing"), "missing") << name;
    EXPECT_EQ(c.DestinationNode(), 1);
    // RetryCount counts the tries, not the repeats: a setting of 3 gives 4.
    EXPECT_EQ(c.RetryCount(),
              std::stoi(GetRegValue("Lumicue3", "Settings", "TransmitRetry", "3")) + 1);
    EXPECT_FALSE(c.ShowTransmission());
}

}  // namespace
}  // namespace lumi::test
