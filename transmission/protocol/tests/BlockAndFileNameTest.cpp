/*
 * Checks how file blocks and their names go on the wire and come back: following blocks, the
 * request for a block, the reply to it and the path helpers that supply names. Block numbers
 * travel as two bytes, low byte first, and 0 stands for the last block. Builders are compared
 * through hex so that a mismatch prints readably.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/FileBlockSize.h"
#include "transmission/protocol/FileNameRoutines.h"
#include "transmission/protocol/classGRAPHIC_GET_REQ.h"
#include "transmission/protocol/classGRAPHIC_GET_RES.h"
#include "transmission/protocol/classGRAPHIC_REC_FLWBLK.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi {
namespace {

using test::bytes;
using test::hex;
using test::nuls;

struct WireNumberCase {
    std::int32_t block;
    std::string wire;
};

class FollowingBlockNumber : public ::testing::TestWithParam<WireNumberCase> {};

// Numbers up to FFFFh go out unchanged, then the count resumes at 2, so a wrapped number is never
// 0 or 1. With a period of FFFEh, 10000h becomes 2, 1FFFDh becomes FFFFh and 1FFFEh becomes 2
// again.
TEST_P(FollowingBlockNumber, WrapsPastFFFFh) {
    classGRAPHIC_REC_FLWBLK r;
    r.TotalBlocksEx(0x20000);
    r.DataEx(GetParam().block, "D");
    EXPECT_EQ(hex(r.GetStringFromDataEx(GetParam().block)), hex(GetParam().wire + "D"));
}

INSTANTIATE_TEST_SUITE_P(Records, FollowingBlockNumber,
                         ::testing::Values(WireNumberCase{1, bytes({0x01, 0x00})},
                                           WireNumberCase{0xFFFF, bytes({0xFF, 0xFF})},
                                           WireNumberCase{0x10000, bytes({0x02, 0x00})},
                                           WireNumberCase{0x1FFFD, bytes({0xFF, 0xFF})},
                                           WireNumberCase{0x1FFFE, bytes({0x02, 0x00})}));

TEST(FollowingBlocks, StoreAndBlockSize) {
    classGRAPHIC_REC_FLWBLK r;
    // Until TotalBlocks has sized the store, even index 0 is refused.
    EXPECT_THROW(r.Data(0, "x"), VbError);
    r.TotalBlocks(3);
    // With a total of 3, index 4 is still valid: the store reaches one past the total. Of the 1200
    // characters 1000 are sent, which with the two number bytes gives 1002.
    r.Data(4, std::string(1200, 'a'));
    r.Data(0, "last");
    EXPECT_EQ(r.GetStringFromData(0), bytes({0, 0}) + "last");
    const std::string block = r.GetStringFromData(4);
    EXPECT_EQ(block.size(), 1002u);
    EXPECT_EQ(block.substr(0, 2), bytes({4, 0}));
    r.TotalBlocks(2);
    EXPECT_EQ(r.Data(3), "");
    EXPECT_THROW((void)r.Data(4), VbError);
    r.TotalBlocks(5);
    EXPECT_EQ(r.DataEx(4), "");  // dropped when the store shrank
    EXPECT_EQ(r.TotalBlocks(), 5);
}

TEST(BlockRequest, LastBlockAskedAsZero) {
    classGRAPHIC_GET_REQ r;
    r.FileName("logo.bmp");
    r.BlockNumber(3);
    // The argument is the total, so block 3 of 3 is asked for as 0. The name is upper-cased and
    // padded to 13 bytes, and building stores the number and the unpadded name back in the record.
    EXPECT_EQ(hex(r.GetStringFromData(3)), hex(bytes({0, 0}) + "LOGO.BMP" + nuls(5)));
    EXPECT_EQ(r.BlockNumber(), 0);
    EXPECT_EQ(r.FileName(), "LOGO.BMP");

    r.FileName("averyverylongname.bmp");
    r.BlockNumber(2);
    EXPECT_EQ(hex(r.GetStringFromData(9)), hex(bytes({2, 0}) + "AVERYVERYLONG"));
    EXPECT_EQ(r.FileName(), "AVERYVERYLONG");
}

TEST(BlockReply, NeedsMoreThanTwelveBytes) {
    classGRAPHIC_GET_RES r;
    // Two number bytes and ten of data are refused, and the fields keep their defaults; one byte
    // more is enough.
    EXPECT_FALSE(r.SetDataByStr(std::string(12, 'x')));
    EXPECT_EQ(r.blocknum(), 0);
    EXPECT_EQ(r.FileData(), "");
    ASSERT_TRUE(r.SetDataByStr(bytes({0xFF, 0xFF}) + "0123456789A"));
    EXPECT_EQ(r.blocknum(), -1);
    EXPECT_EQ(r.FileData(), "0123456789A");
}

TEST(FileNames, TitleFromEitherSeparator) {
    EXPECT_EQ(FileTitleFromPath("C:\\Shows\\logo.bmp"), "logo.bmp");
    EXPECT_EQ(FileTitleFromPath("/home/me/logo.bmp"), "logo.bmp");
    EXPECT_EQ(FileTitleFromPath("logo.bmp"), "logo.bmp");
    EXPECT_EQ(FileNameFromPath("a\\b\\c.txt"), "c.txt");
}

TEST(FileNames, ShortPathOfExistingAndUnknownFiles) {
    const auto dir = test::makeTempDir("shortpath");
    test::writeBytes(dir / "LongFileName.bmp", "x");
    test::writeBytes(dir / "LOGO.BMP", "x");
    const std::string folder = dir.string() + "/";
    EXPECT_EQ(FileNameFromPath(ShortPathName(folder + "LongFileName.bmp")), "LONGFI~1.BMP");
    EXPECT_EQ(FileNameFromPath(ShortPathName(folder + "LOGO.BMP")), "LOGO.BMP");
    // A path that does not exist comes back as its first 11 characters, with no error.
    EXPECT_EQ(ShortPathName("/no/such/place/file.bmp"), "/no/such/pl");
}

}  // namespace
}  // namespace lumi
