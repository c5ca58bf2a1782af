/*
 * Pins the exact bytes that the text, graphic, page, play and message records send, and checks how
 * the reply records take bytes in. Layouts and raised errors are table rows: a row made with built
 * creates, fills and serialises a fresh record only when its case runs. The TEST blocks cover what
 * needs several steps, such as reading fields back, refusing short replies and keeping earlier
 * values. Numbers wider than a byte travel low byte first, and file names fill 13 bytes padded
 * with NULs. The block size set through FileBlockSize is shared state that outlives a test.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "transmission/protocol/FileBlockSize.h"
#include "transmission/protocol/classDEFMSG_HORZVERT.h"
#include "transmission/protocol/classDEFMSG_MSG.h"
#include "transmission/protocol/classGRAPHIC_DEL.h"
#include "transmission/protocol/classGRAPHIC_DSP.h"
#include "transmission/protocol/classGRAPHIC_GET.h"
#include "transmission/protocol/classGRAPHIC_REC_1stBLK.h"
#include "transmission/protocol/classPAGE_DSP.h"
#include "transmission/protocol/classPAGE_GET_Req.h"
#include "transmission/protocol/classPAGE_GET_Resp.h"
#include "transmission/protocol/classPAGE_MSG.h"
#include "transmission/protocol/classPLAY_DESC_READ.h"
#include "transmission/protocol/classPLAY_DESC_WRITE.h"
#include "transmission/protocol/classPLAY_GET_FIRST.h"
#include "transmission/protocol/classPLAY_GET_NEXT.h"
#include "transmission/protocol/classPLAY_ORDER.h"
#include "transmission/protocol/classPLAY_ORDER_APP.h"
#include "transmission/protocol/classPLAY_POLL.h"
#include "transmission/protocol/classPLAY_RESTART.h"
#include "transmission/protocol/classSCHMSG_DELAY.h"
#include "transmission/protocol/classSCHMSG_FORMAT.h"
#include "transmission/protocol/classSCHMSG_MSG.h"
#include "transmission/protocol/classSCHMSG_PREFIX.h"
#include "transmission/protocol/classSCHMSG_SUFFIX.h"
#include "transmission/protocol/classTEXT_BLINK_RATE.h"
#include "transmission/protocol/classTEXT_MSG.h"
#include "transmission/protocol/classTEXT_PAUSE_RATE.h"
#include "transmission/protocol/classTEXT_SCRMSG.h"
#include "transmission/protocol/classTEXT_SCRSPEED.h"
#include "transmission/protocol/classTEXT_SETTABS.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi {
namespace {

using test::BuildCase;
using test::built;
using test::bytes;
using test::FailCase;
using test::hex;
using test::nuls;
using test::RecordBuild;
using test::RecordBuildFails;

// The expected strings are joined from bytes(), nuls() and literals because a zero byte inside a
// plain literal would end it early. Fields that a case leaves unset go out as zeros. The play
// description has a fixed width of 256 bytes: "Show" gets 252 NULs, and 300 characters lose the
// last 44. Case names become part of the gtest names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Message, RecordBuild,
    ::testing::Values(
        BuildCase{"TextMessage",
                  built<classTEXT_MSG>([](auto& r) { r.row(1), r.col(2), r.mode(3), r.msg("Hi"); }),
                  bytes({1, 2, 3, 'H', 'i', 0})},
        BuildCase{"ScrollMessage", built<classTEXT_SCRMSG>([](auto& r) {
                      // Length is set by hand to the two characters of the text, without the
                      // closing NUL, and is sent before the mode.
                      r.row(1), r.col(0), r.Length(2), r.mode(4), r.msg("Go");
                  }),
                  bytes({1, 0, 2, 4, 'G', 'o', 0})},
        BuildCase{"ScrollSpeed", built<classTEXT_SCRSPEED>([](auto& r) { r.speed(9); }),
                  bytes({9})},
        BuildCase{"Tabs", built<classTEXT_SETTABS>([](auto& r) {
                      // The tab positions are handed over as raw bytes in a string, and a NUL
                      // closes the list.
                      r.table_num(2), r.tabs(bytes({8, 16}));
                  }),
                  bytes({2, 8, 16, 0})},
        BuildCase{"PauseRate", built<classTEXT_PAUSE_RATE>([](auto& r) { r.Value(200); }),
                  bytes({200})},
        BuildCase{"BlinkRate", built<classTEXT_BLINK_RATE>([](auto& r) { r.Value(5); }),
                  bytes({5})},
        BuildCase{"FirstBlock", built<classGRAPHIC_REC_1stBLK>([](auto& r) {
                      // The size takes four bytes: 70000 is 0x00011170, so 70 11 01 00. The name
                      // goes out in upper case, eight characters and five NULs.
                      r.blk_num(1), r.FileName("logo.bmp"), r.size(70000);
                      // One byte each, time before date and month before day, with the year last.
                      r.hour(14), r.min(5), r.sec(9), r.mon(2), r.mday(3), r.year(10);
                  }),
                  bytes({0x01, 0x00}) + "LOGO.BMP" + nuls(5) + bytes({0x70, 0x11, 0x01, 0x00}) +
                      bytes({0x0E, 0x05, 0x09, 0x02, 0x03, 0x0A})},
        BuildCase{"Delete", built<classGRAPHIC_DEL>([](auto& r) { r.FileName("logo.bmp"); }),
                  "LOGO.BMP" + nuls(5)},
        BuildCase{"Show", built<classGRAPHIC_DSP>([](auto& r) {
                      r.FileName("A.BMP"), r.left(0), r.top(1), r.right(95), r.bot(15);
                  }),
                  "A.BMP" + nuls(8) + bytes({0, 1, 95, 15})},
        BuildCase{"DefaultMessage",
                  built<classDEFMSG_MSG>([](auto& r) { r.msg_num(3), r.msg("OK"); }),
                  bytes({3, 'O', 'K', 0})},
        BuildCase{"DefaultHorzVert", built<classDEFMSG_HORZVERT>([](auto& r) { r.horz(1); }),
                  bytes({1})},
        BuildCase{"ScheduledMessageEndsWithoutNul", built<classSCHMSG_MSG>([](auto& r) {
                      // Eleven one-byte fields come first, in the order set here, and the text
                      // follows directly.
                      r.msg_num(1), r.prefix_mode(2), r.suffix_mode(3), r.start_hr(8);
                      r.start_min(30), r.stop_hr(17), r.stop_min(45), r.month(12), r.mday(24);
                      r.year(26), r.msg_format(4), r.msg("Sale");
                  }),
                  bytes({1, 2, 3, 8, 30, 17, 45, 12, 24, 26, 4}) + "Sale"},
        BuildCase{"ScheduledPrefix", built<classSCHMSG_PREFIX>([](auto& r) { r.prefix_mode(7); }),
                  bytes({7})},
        BuildCase{"ScheduledSuffix", built<classSCHMSG_SUFFIX>([](auto& r) { r.suffix_mode(8); }),
                  bytes({8})},
        BuildCase{"ScheduledFormat", built<classSCHMSG_FORMAT>([](auto& r) {
                      // maxlen is text, so "20" is sent as the two digits and not as one byte of
                      // value 20.
                      r.format_code(1), r.num_lines(2), r.maxlen("20"), r.reserved(0);
                  }),
                  bytes({1, 2, '2', '0', 0})},
        BuildCase{"ScheduledDelay", built<classSCHMSG_DELAY>([](auto& r) { r.delay(30); }),
                  bytes({30})},
        BuildCase{"PageShow", built<classPAGE_DSP>([](auto& r) {
                      // The delay is two bytes wide while its neighbours have one: 300 is 0x012C,
                      // sent as 2C 01.
                      r.page_num(4), r.prefix_mode(1), r.suffix_mode(2), r.delay(300);
                  }),
                  bytes({4, 1, 2, 0x2C, 0x01})},
        BuildCase{"PageMessageGrid", built<classPAGE_MSG>([](auto& r) {
                      r.page_num(1), r.delay(2);
                      // The grid adds one byte per cell, 2 * 3 = 6 here, all zero since no cell is
                      // filled.
                      r.XsYs(2, 3);
                  }),
                  bytes({1, 0, 0, 2, 0}) + nuls(6)},
        BuildCase{"PageGetRequest", built<classPAGE_GET_Req>([](auto& r) { r.pagenum(6); }),
                  bytes({6})},
        BuildCase{"PlayOrderEmpty", built<classPLAY_ORDER>([](auto&) {}), bytes({0, 0})},
        BuildCase{"PlayOrderOneEntry", built<classPLAY_ORDER>([](auto& r) {
                      // The count has to be set before any entry is touched, because it sizes the
                      // entry store. Each entry then takes 21 bytes: 13 for the name, four for the
                      // delay and two each for prefix and suffix.
                      r.num_entries(1);
                      r.FileName(1, "A.BMP"), r.delay(1, 50), r.prefix(1, 1), r.suffix(1, 2);
                  }),
                  bytes({1, 0}) + "A.BMP" + nuls(8) + bytes({0x32, 0, 0, 0, 1, 0, 2, 0})},
        BuildCase{"PlayOrderNegativeDelay", built<classPLAY_ORDER>([](auto& r) {
                      r.num_entries(1);
                      // Sent as -1, four FF bytes, and not as -5, which would begin with FB.
                      r.delay(1, -5);
                  }),
                  bytes({1, 0}) + nuls(13) + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        BuildCase{"PlayOrderLongDelay", built<classPLAY_ORDER>([](auto& r) {
                      r.num_entries(1);
                      // 40000 is 0x9C40, above the signed 16-bit limit of 32767. The upper two
                      // bytes must stay zero; a delay passed through a 16-bit integer would fill
                      // them with FF.
                      r.delay(1, 40000);
                  }),
                  bytes({1, 0}) + nuls(13) + bytes({0x40, 0x9C, 0, 0, 0, 0, 0, 0})},
        BuildCase{"PlayOrderAppendLongDelay", built<classPLAY_ORDER_APP>([](auto& r) {
                      r.num_entries(1);
                      // The append record must use the same entry layout and the same four-byte
                      // delay as classPLAY_ORDER.
                      r.delay(1, 40000);
                  }),
                  bytes({1, 0}) + nuls(13) + bytes({0x40, 0x9C, 0, 0, 0, 0, 0, 0})},
        BuildCase{"PlayOrderGrownKeepsEntries", built<classPLAY_ORDER>([](auto& r) {
                      r.num_entries(3);
                      r.FileName(1, "A"), r.FileName(2, "B"), r.FileName(3, "C");
                      // Raising the count keeps the three names already stored. Each of them gives
                      // one letter and 20 NULs, and the two new entries add 2 * 21 = 42 zero
                      // bytes.
                      r.num_entries(5);
                  }),
                  bytes({5, 0}) + "A" + nuls(20) + "B" + nuls(20) + "C" + nuls(20) + nuls(42)},
        BuildCase{"PlayRestart", built<classPLAY_RESTART>([](auto& r) { r.loopctr(3); }),
                  bytes({3})},
        BuildCase{"PlayDescription",
                  built<classPLAY_DESC_WRITE>([](auto& r) { r.descriptor("Show"); }),
                  "Show" + nuls(252)},
        BuildCase{"PlayDescriptionCutAt256",
                  built<classPLAY_DESC_WRITE>([](auto& r) { r.descriptor(std::string(300, 'x')); }),
                  std::string(256, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// Three kinds of error are told apart. kErrInvalidCall stands for a value that does not fit its
// field, such as 300 or -1 in one byte or 14 characters in a 13-byte name. kErrSubscript stands
// for an index or a size outside the store, and kErrOverflow for a number too large for the type
// it is read as. Rows using built both fill and serialise, so they do not fix which of the two
// steps raises the error.
INSTANTIATE_TEST_SUITE_P(
    Message, RecordBuildFails,
    ::testing::Values(
        FailCase{"TextRowAbove255",
                 [] { (void)built<classTEXT_MSG>([](auto& r) { r.row(300); })(); },
                 kErrInvalidCall},
        FailCase{"ScheduledYearNegative",
                 [] { (void)built<classSCHMSG_MSG>([](auto& r) { r.year(-1); })(); },
                 kErrInvalidCall},
        FailCase{
            "FileNameLongerThanField",
            [] { (void)built<classGRAPHIC_DEL>([](auto& r) { r.FileName("ABCDEFGHIJKLMN"); })(); },
            kErrInvalidCall},
        FailCase{"PlayEntryBeforeCount", [] { (void)classPLAY_ORDER().FileName(1); },
                 kErrSubscript},
        FailCase{"PlayEntryBeyondCount",
                 [] {
                     classPLAY_ORDER r;
                     r.num_entries(2);
                     // Entries count from 1, so index 3 is the first one past a count of 2.
                     r.prefix(3, 1);
                 },
                 kErrSubscript},
        FailCase{"PlayNegativeCount", [] { classPLAY_ORDER_APP().num_entries(-1); }, kErrSubscript},
        FailCase{"PageGridEmpty", [] { classPAGE_MSG().XsYs(0, 3); }, kErrSubscript},
        FailCase{"BlockCountAboveInteger",
                 [] {
                     classGRAPHIC_GET r;
                     // Storing 40000 through the wide setter is accepted; the error comes only
                     // when TotalBlocks reads it as a 16-bit integer, whose limit is 32767.
                     r.TotalBlocksEx(40000);
                     (void)r.TotalBlocks();
                 },
                 kErrOverflow},
        FailCase{"BlockBeyondStore",
                 [] {
                     classGRAPHIC_GET r;
                     r.TotalBlocks(2);
                     r.Data(4, "x");
                 },
                 kErrSubscript}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileRecords, NameIsStoredUpperCase) {
    classGRAPHIC_DEL r;
    // Serialising comes first, so the check holds whether the name is converted when it is set or
    // when the bytes are built.
    r.FileName("logo.bmp");
    (void)r.GetStringFromData();
    EXPECT_EQ(r.FileName(), "LOGO.BMP");
}

// A block is sent as its two-byte number and then its data, cut to the current block size. The
// 1500 stored bytes give 2 + 1000 at a size of 1000, and 2 + 1500 once the size is 16000. The
// first result relies on 1000 being in force when the test starts.
TEST(FileRecords, GetBlockUsesBlockSize) {
    classGRAPHIC_GET r;
    r.TotalBlocksEx(40000);
    EXPECT_EQ(r.TotalBlocksEx(), 40000);
    r.Data(3, std::string(1500, 'z'));
    // A block inside the count that was not filled reads as empty text and raises nothing.
    EXPECT_EQ(r.Data(32767), "");
    const std::string s = r.GetStringFromData(3);
    EXPECT_EQ(s.size(), 1002u);
    EXPECT_EQ(s.substr(0, 2), bytes({3, 0}));
    // The new size affects a record that already holds its data, so cutting happens while the
    // bytes are built and the stored block stays whole.
    FileBlockSize(16000);
    EXPECT_EQ(r.GetStringFromData(3).size(), 1502u);
    // Puts the shared size back for later tests. The checks above are EXPECT, which do not leave
    // the function, so a failed one still reaches this line.
    FileBlockSize(1000);
}

// The order record folds -5 into -1, while the record that reads entries back keeps the number it
// is given. Sharing one setter between the two would break one of these checks.
TEST(PlayRecords, NegativeDelayStoredAsMinusOneExceptInReadBack) {
    classPLAY_ORDER order;
    order.num_entries(1);
    order.delay(1, -5);
    EXPECT_EQ(order.delay(1), -1);
    classPLAY_GET_NEXT next;
    next.num_entries(1);
    next.delay(1, -5);
    EXPECT_EQ(next.delay(1), -5);
}

// Builds a one-entry reply of 23 bytes plus the frame tail: count 1, the padded name, delay 40000,
// prefix 5 and suffix -1. The name may have at most 13 characters, since 13 - size is unsigned and
// would wrap.
std::string playEntryReply(const std::string& name) {
    std::string s = bytes({1, 0}) + name + nuls(13 - name.size());
    s += bytes({0x40, 0x9C, 0x00, 0x00, 0x05, 0x00, 0xFF, 0xFF});
    return s + test::frameTail();
}

TEST(PlayRecords, ReadBackEntry) {
    classPLAY_GET_NEXT r;
    r.num_entries(2);
    // The caller's index decides where the entry goes, not the reply. The count of 1 in the reply
    // is not taken over either, and num_entries stays 2 below.
    ASSERT_TRUE(r.GetDataFromString(2, playEntryReply("LOGO.BMP")));
    EXPECT_EQ(r.FileName(2), "LOGO.BMP");
    EXPECT_EQ(r.delay(2), 40000);
    EXPECT_EQ(r.prefix(2), 5);
    EXPECT_EQ(r.suffix(2), -1);
    EXPECT_EQ(r.num_entries(), 2);

    ASSERT_TRUE(r.GetDataFromString(1, playEntryReply("")));
    EXPECT_EQ(r.FileName(1), "");

    const std::string full = playEntryReply("X.BMP");
    // 22 bytes are one short of the count and entry, so the reply is refused. Entry 1 must keep
    // the empty name from the parse before and not show "X.BMP".
    EXPECT_FALSE(r.GetDataFromString(1, full.substr(0, 22)));
    EXPECT_EQ(r.FileName(1), "");
    // A bad index makes the parser return false, whereas the field accessors raise kErrSubscript
    // for it. Index 0 on a record without entries is refused in the same way.
    EXPECT_FALSE(r.GetDataFromString(3, full));  // no such entry
    EXPECT_FALSE(classPLAY_GET_NEXT().GetDataFromString(0, full));
}

TEST(PlayRecords, PollAndDescription) {
    classPLAY_POLL poll;
    // Three bytes cannot fill the four flags. They are all 1, so a parser that stored flags before
    // checking the length would show up in play_loaded.
    EXPECT_FALSE(poll.GetDataFromString(bytes({1, 1, 1})));
    EXPECT_EQ(poll.play_loaded(), 0);
    ASSERT_TRUE(poll.GetDataFromString(bytes({1, 0, 1, 1}) + test::frameTail()));
    EXPECT_EQ(poll.play_loaded(), 1);
    EXPECT_EQ(poll.playing(), 0);
    EXPECT_EQ(poll.default_loaded(), 1);
    EXPECT_EQ(poll.default_enabled(), 1);

    classPLAY_DESC_READ desc;
    EXPECT_FALSE(desc.GetDataFromString(""));
    // Only the first 256 bytes belong to the description, so the frame tail is left out, but the
    // NUL padding stays in the value.
    ASSERT_TRUE(desc.GetDataFromString("Show" + nuls(252) + test::frameTail()));
    EXPECT_EQ(desc.descriptor(), "Show" + nuls(252));
    // A reply shorter than 256 bytes is still accepted, unlike an empty one, and replaces the
    // whole earlier text.
    ASSERT_TRUE(desc.GetDataFromString("AB"));
    EXPECT_EQ(desc.descriptor(), "AB");
}

TEST(PageRecords, ResponseNeedsFiveBytes) {
    classPAGE_GET_Resp r;
    EXPECT_FALSE(r.GetDataFromString(bytes({1, 2, 3, 4})));
    // Three one-byte fields and a two-byte delay make five bytes; the delay is 0x2C + 256 * 0x01 =
    // 300.
    ASSERT_TRUE(r.GetDataFromString(bytes({1, 2, 3, 0x2C, 0x01})));
    EXPECT_EQ(r.page_num(), 1);
    EXPECT_EQ(r.prefix_mode(), 2);
    EXPECT_EQ(r.suffix_mode(), 3);
    EXPECT_EQ(r.delay(), 300);

    classPAGE_MSG m;
    m.XsYs(2, 3);
    EXPECT_EQ(m.Xs(), 2);
    EXPECT_EQ(m.Ys(), 3);
}

// This record holds a single entry, so its fields take no index. Only setters and getters are
// exercised here; no bytes are built or parsed.
TEST(PlayRecords, FirstEntryHoldsFieldsOnly) {
    classPLAY_GET_FIRST r;
    r.num_entries(1), r.FileName("A"), r.delay(7), r.prefix(1), r.suffix(2);
    EXPECT_EQ(r.delay(), 7);
    EXPECT_EQ(r.FileName(), "A");
}

}  // namespace
}  // namespace lumi
