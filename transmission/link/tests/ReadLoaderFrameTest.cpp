// Loader reply frames read from the in-memory pipe on a manual clock.

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "transmission/link/PipeTransport.h"
#include "transmission/link/ReadLoaderFrame.h"
#include "transmission/link/tests/ByteText.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi {
namespace {

using test::bytes;

// The link talks to an in-memory pipe, which the tests fill before reading. No engine takes part:
// ReadLoaderFrame works on the link directly.
class LoaderReplies : public ::testing::Test {
  protected:
    void SetUp() override {
        SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "1000");
        SetRegValue("Lumicue3", "Settings", "DebugMode", "Off");
        link = std::make_unique<classrOutPutRoutines>(vars);
        auto t = std::make_unique<PipeTransport>();
        pipe = t.get();
        link->attachTransport(std::move(t), DirectConnect);
    }
    ManualClock manual;
    test::ScopedClock useClock{manual};
    classrTransVars vars;
    std::unique_ptr<classrOutPutRoutines> link;
    // Not an owner: the transport belongs to the link, and this pointer is good only while the
    // link holds it.
    PipeTransport* pipe = nullptr;
    FirmwareDLRZ4 reply;
};

TEST_F(LoaderReplies, QueryReplyWithTextAfterGarbage) {
    // Two stray bytes, then a 9-byte header from 7E on, the text, its closing zero, the check word
    // 12 34, and a 7E that must stay unread.
    pipe->deliver(bytes("55 AA 7E 01 06 00 00 00 00 00 00") + "RZ4 LOADER" + bytes("00 12 34 7E"));
    ASSERT_TRUE(ReadLoaderFrame(*link, reply));
    EXPECT_EQ(reply.Flag(), 0x7E);
    EXPECT_EQ(reply.Command(), 1);
    EXPECT_EQ(reply.Status(), 6);
    EXPECT_EQ(reply.Data(), "RZ4 LOADER");
    EXPECT_EQ(link->InputStr("", 0), bytes("7E"));  // the next read starts after the check word
}

TEST_F(LoaderReplies, OtherRepliesAreHeaderAndCheckWord) {
    // Numbers come low byte first: 00 04 is a length of 0x0400, or 1024, and 00 14 00 00 an
    // address of 0x1400, or 5120.
    pipe->deliver(bytes("7E 04 06 00 04 00 14 00 00 AB CD"));
    ASSERT_TRUE(ReadLoaderFrame(*link, reply));
    EXPECT_EQ(reply.Command(), 4);
    EXPECT_EQ(reply.Length(), 1024);
    EXPECT_EQ(reply.Address(), 5120.0);
    EXPECT_EQ(pipe->bytesAvailable(), 0u);
}

TEST_F(LoaderReplies, NoFlagWithinTenSeconds) {
    pipe->deliver("noise");
    const auto start = manual.steadyNow();
    EXPECT_FALSE(ReadLoaderFrame(*link, reply));
    EXPECT_EQ(reply.Flag(), 0);
    // The search for the flag lasts 10 seconds of clock time, well beyond the 1000 ms
    // MessageResponseTime set above.
    EXPECT_GE(manual.steadyNow() - start, std::chrono::seconds(10));
}

TEST_F(LoaderReplies, CutShortHeaderIsNoReply) {
    pipe->deliver(bytes("7E 04 06 00"));
    EXPECT_FALSE(ReadLoaderFrame(*link, reply));
    // The command byte 04 did arrive, but a header cut off after 4 of 9 bytes leaves the reply
    // unfilled.
    EXPECT_EQ(reply.Command(), 0);
}

// Text with no closing zero is cut at kMaxLoaderQueryText and still counts as a reply.
TEST_F(LoaderReplies, EndlessQueryTextIsCutOff) {
    pipe->deliver(bytes("7E 01 06 00 00 00 00 00 00") + std::string(10000, 'x'));
    ASSERT_TRUE(ReadLoaderFrame(*link, reply));
    EXPECT_EQ(reply.Data().size(), kMaxLoaderQueryText);
}

}  // namespace
}  // namespace lumi
