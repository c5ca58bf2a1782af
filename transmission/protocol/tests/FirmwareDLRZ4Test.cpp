/*
 * Pins down the loader frame that FirmwareDLRZ4 builds and reads. It has a nine-byte header,
 * optional data and a two-byte FrameCheckWord, with numbers sent low byte first. Building goes
 * from NewCMD through the setters to GetStreamData. Reading goes through SetStreamData, which
 * accepts a header without a check word but refuses a cut one.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "transmission/protocol/FirmwareDLRZ4.h"
#include "transmission/protocol/FrameCheckWord.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi {
namespace {

using test::bytes;
using test::hex;

TEST(FrameCheckWord, WorkedValues) {
    EXPECT_EQ(FrameCheckWord("123456789", -1), 0x4777);
    EXPECT_EQ(FrameCheckWord(bytes({0x7E, 0x01, 0, 0, 0, 0, 0, 0, 0}), -1), 0xA734);
    EXPECT_EQ(FrameCheckWord("", -1), 0);
    // FFFFh and -1 act as the same start value.
    EXPECT_EQ(FrameCheckWord("123456789", 0xFFFF), 0x4777);
}

TEST(LoaderFrame, QueryRequest) {
    FirmwareDLRZ4 f;
    f.NewCMD();
    f.Command(FDL_QUERY);
    // The check word of these nine bytes is A734h, sent as 34 A7.
    EXPECT_EQ(hex(f.GetStreamData()), hex(bytes({0x7E, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x34, 0xA7})));
}

TEST(LoaderFrame, HeaderOfBlockWithData) {
    FirmwareDLRZ4 f;
    f.NewCMD();
    f.Command(FDL_FLASH_CODE);
    f.Length(1024);
    f.Address(5120);
    f.Data(std::string(1024, '\x5A'));
    const std::string frame = f.GetStreamData();
    ASSERT_EQ(frame.size(), 9u + 1024u + 2u);
    // 1024 is 0400h and goes out as 00 04; 5120 is 1400h and goes out as 00 14 00 00.
    EXPECT_EQ(hex(frame.substr(0, 9)),
              hex(bytes({0x7E, 0x04, 0x00, 0x00, 0x04, 0x00, 0x14, 0x00, 0x00})));
    // The word covers header and data, 1033 bytes, but not itself.
    const std::int32_t word = FrameCheckWord(frame.substr(0, 9 + 1024), -1);
    EXPECT_EQ(hex(frame.substr(9 + 1024)), hex(bytes({word & 0xFF, word >> 8})));
}

TEST(LoaderFrame, AddressUsesAllThirtyTwoBits) {
    FirmwareDLRZ4 f;
    f.NewCMD();
    f.Address(4294967295.0);
    EXPECT_EQ(hex(f.GetStreamData().substr(5, 4)), hex(bytes({0xFF, 0xFF, 0xFF, 0xFF})));
    // The setter accepts -1; the error comes when the frame is built.
    f.Address(-1);
    EXPECT_THROW((void)f.GetStreamData(), VbError);
}

TEST(LoaderFrame, ReplyHeader) {
    FirmwareDLRZ4 f;
    f.Length(5);
    // ClearCMD resets Flag but leaves Length as it was.
    f.ClearCMD();
    EXPECT_EQ(f.Flag(), 0);
    EXPECT_EQ(f.Length(), 5);
    ASSERT_TRUE(f.SetStreamData(bytes({0x7E, 0x01, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})));
    EXPECT_EQ(f.Flag(), 0x7E);
    EXPECT_EQ(f.Command(), FDL_QUERY);
    EXPECT_EQ(f.Status(), FST_ACK);
    EXPECT_EQ(f.Length(), 0);
    ASSERT_TRUE(f.SetStreamData(bytes({0x7E, 0x04, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_EQ(f.Status(), FST_FRAG_PACKET);
    EXPECT_EQ(f.Length(), 65535);
    EXPECT_EQ(f.Address(), 4294967295.0);
}

TEST(LoaderFrame, CutHeaderLeavesRecordUnchanged) {
    FirmwareDLRZ4 f;
    f.ClearCMD();
    EXPECT_FALSE(f.SetStreamData(bytes({0x7E, 0x01, 0x06})));
    EXPECT_FALSE(f.SetStreamData(""));
    EXPECT_EQ(f.Flag(), 0);
    EXPECT_EQ(f.Command(), 0);
}

}  // namespace
}  // namespace lumi
