// The link's reads over the in-memory pipe on a manual clock.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/PipeTransport.h"
#include "transmission/link/TransferLogState.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"
#include "transmission/link/tests/ByteText.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi {
namespace {

using test::bytes;
using test::hex;

void setting(const char* name, const std::string& value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

// The link owns the pipe; the raw pointer lets a test deliver bytes and look at what was sent, and
// is good only while that transport stays attached.
class LinkReads : public ::testing::Test {
  protected:
    void SetUp() override {
        setting("MessageResponseTime", "5000");
        setting("DebugMode", "Off");
        // The link member is built before SetUp runs, so the wait is also put into it directly.
        link.ResponseTimeWait = 5000;
        auto t = std::make_unique<PipeTransport>();
        pipe = t.get();
        link.attachTransport(std::move(t), DirectConnect);
    }
    ManualClock manual;
    test::ScopedClock useClock{manual};
    classrTransVars vars;
    classrOutPutRoutines link{vars};
    PipeTransport* pipe = nullptr;
};

// The argument holds bytes already read. The check byte brings the sum of the bytes between 10 02
// and 10 03 to zero modulo 256: in hex, 01 + F0 + 05 + 01 = F7, and F7 + 09 = 100.
TEST_F(LinkReads, GetPacketContinuesFromTheAcknowledgementBytes) {
    pipe->deliver(bytes("00 01 F0 00 05 00 01 10 03 09"));
    EXPECT_EQ(hex(link.GetPacket(bytes("10 02"))), "10 02 00 01 F0 00 05 00 01 10 03 09");
}

// The doubled 10 inside the frame comes back as one and counts once towards the check byte: in
// hex, 01 + F0 + 10 + 01 = 102, and 02 + FE = 100.
TEST_F(LinkReads, GetPacketSkipsAcknowledgementAndNoiseAndUnstuffs) {
    pipe->deliver(bytes("10 06 33 10 02 00 01 F0 00 10 10 00 01 10 03 FE"));
    EXPECT_EQ(hex(link.GetPacket("")), "10 02 00 01 F0 00 10 00 01 10 03 FE");
}

// A frame that has its 10 03 but no check byte is not returned in part; the full 5000 ms wait
// passes first.
TEST_F(LinkReads, GetPacketEmptyWhenTheCheckByteNeverComes) {
    pipe->deliver(bytes("10 02 00 01 F0 00 05 00 01 10 03"));
    const auto start = manual.steadyNow();
    EXPECT_EQ(link.GetPacket(""), "");
    EXPECT_GE(manual.steadyNow() - start, std::chrono::milliseconds(5000));
}

// A stray byte or extra 10s before a pair are dropped, and an empty pipe gives an empty string.
TEST_F(LinkReads, GetAckPairs) {
    pipe->deliver(bytes("78 10 06"));
    EXPECT_EQ(hex(link.GetAck()), "10 06");
    pipe->deliver(bytes("10 10 10 15"));
    EXPECT_EQ(hex(link.GetAck()), "10 15");
    EXPECT_EQ(link.GetAck(), "");
}

TEST_F(LinkReads, InputStrWithZeroTakesWhatWaitsAtOnce) {
    const auto start = manual.steadyNow();
    EXPECT_EQ(link.InputStr("", 0), "");
    pipe->deliver("abc");
    EXPECT_EQ(link.InputStr("", 0), "abc");
    EXPECT_EQ(manual.steadyNow(), start);
}

TEST_F(LinkReads, InputStrReturnsAShortReadAfterTheWait) {
    pipe->deliver("ab");
    EXPECT_EQ(link.InputStr("", 5), "ab");
}

TEST_F(LinkReads, InputStrStopsOnCancel) {
    vars.m_Canceled = true;
    EXPECT_EQ(link.InputStr("", 1), "");
    EXPECT_EQ(link.m_LastErrorMessage, "User Canceled");
}

TEST_F(LinkReads, ReadsOnAClosedLinkReturnAtOnce) {
    link.CloseConnection();
    EXPECT_TRUE(link.m_CancelConnect);
    EXPECT_EQ(link.InputStr("", 1), "");
    EXPECT_EQ(link.GetPacket(""), "");
    EXPECT_FALSE(link.TransmitOutStr("x"));
}

// Only incoming bytes are thrown away: the acknowledgement held in m_TransBuffer is sent, and that
// buffer is left empty.
TEST_F(LinkReads, ClearInputBufferFlushesAWaitingAcknowledgement) {
    pipe->deliver("junk");
    vars.m_TransBuffer = bytes("10 06");
    link.ClearInputBuffer();
    EXPECT_EQ(pipe->bytesAvailable(), 0u);
    EXPECT_EQ(hex(pipe->sent()), "10 06");
    EXPECT_EQ(vars.m_TransBuffer, "");
}

TEST_F(LinkReads, ReconnectIsForNetworkLinksOnly) {
    EXPECT_FALSE(link.OpenWinConnection());
    EXPECT_EQ(link.m_LastErrorMessage, "Lost Direct Connection ");
}

TEST_F(LinkReads, TrafficIsLoggedWhenTheLogIsOn) {
    const auto folder = test::makeTempDir("traffic");
    const std::string path = (folder / "io.log").string();
    setting("DebugLog", path);
    setting("DebugMode", "ON");
    EXPECT_TRUE(link.TransmitOutStr(bytes("10 05 01 FF")));
    // In mode 2 the send leaves no log line, so the expected text holds just the first one. The
    // mode outlives this call and is put back to 0 below.
    TransferLogMode() = 2;
    EXPECT_TRUE(link.TransmitOutStr(bytes("10 06")));
    TransferLogMode() = 0;
    setting("DebugMode", "Off");
    EXPECT_EQ(test::readBytes(path), "Data Out:DLE=[10] ENQ=[5] DST=[1] BCC=[FF] \r\n");
}

// A peer that stops reading: nothing more can be sent.
class StalledTransport : public PipeTransport {
  public:
    // Zero means that no bytes were taken, so the link has to stop by its own time limit.
    long send(std::string_view) override { return 0; }
};

// The 5 sec. is the fixture's ResponseTimeWait; staying under 6 shows that the wait is not run
// twice.
TEST_F(LinkReads, StalledSendGivesUpAfterTheReplyWait) {
    link.attachTransport(std::make_unique<StalledTransport>(), NetworkConnect);
    const auto start = manual.steadyNow();
    EXPECT_FALSE(link.TransmitOutStr("frame"));
    EXPECT_EQ(link.writeError(), "write timed out after 5 sec.");
    EXPECT_LT(manual.steadyNow() - start, std::chrono::seconds(6));
}

// Port 1 becomes /dev/ttyS0, one lower, while 3 takes the device its SerialDevice3 setting names.
// A COM prefix in either case is ignored, a path passes unchanged, and text without a number gives
// an empty string.
TEST(ConnectionSettings, PortNumbersMapToDevices) {
    setting("SerialDevice3", "/dev/ttyUSB0");
    EXPECT_EQ(serialDeviceForPort("1"), "/dev/ttyS0");
    EXPECT_EQ(serialDeviceForPort("3"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDeviceForPort("/dev/pts/7"), "/dev/pts/7");
    EXPECT_EQ(serialDeviceForPort(""), "");
    EXPECT_EQ(serialDeviceForPort("COM"), "");
    EXPECT_EQ(serialDeviceForPort("com1"), "/dev/ttyS0");
    EXPECT_EQ(serialDeviceForPort("COM3"), "/dev/ttyUSB0");
}

TEST(ConnectionSettings, NetworkPortAndLineSettings) {
    // 1, 10, empty text and 70000, which is above the highest port 65,535, fall back to 3001; 11
    // is the lowest sample kept as given.
    const std::pair<const char*, int> ports[] = {{"1", 3001},    {"10", 3001},   {"", 3001},
                                                 {"11", 11},     {"3001", 3001}, {"10001", 10001},
                                                 {"70000", 3001}};
    for (const auto& [commPort, port] : ports) EXPECT_EQ(networkPortOf(commPort), port) << commPort;
    EXPECT_EQ(serialSettingsText("19200"), "19200,N,8,1");
}

TEST(ConnectionSettings, EngineReadsItsPasses) {
    // The setting counts repeats after the first pass, so 1 gives 2 passes.
    setting("TransmitRetry", "1");
    classrTransVars vars;
    classrOutPutRoutines link(vars);
    classrTransRoutines engine(vars, link);
    EXPECT_EQ(engine.lTransmitRetries, 2);
    setting("TransmitRetry", "3");
}

}  // namespace
}  // namespace lumi
