/*
 * Checks the byte layouts of the directory, variable, cell and counter records in both directions.
 * Request cases pair a setup lambda with the exact bytes it must build or the error number it must
 * raise, and the RecordBuild and RecordBuildFails test bodies run them. Reply tests feed hand-made
 * byte strings to GetDataFromString and read the fields back. Some then offer a cut reply to the
 * same record, which must refuse it and keep what it read before.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "transmission/protocol/classCELL_LOCAL_WRITE.h"
#include "transmission/protocol/classCELL_READ_Req.h"
#include "transmission/protocol/classCELL_READ_Res.h"
#include "transmission/protocol/classCELL_WRITE.h"
#include "transmission/protocol/classCOUNTER_CONTROL.h"
#include "transmission/protocol/classCOUNTER_DEFINE.h"
#include "transmission/protocol/classCOUNTER_READ_Req.h"
#include "transmission/protocol/classCOUNTER_READ_Res.h"
#include "transmission/protocol/classDIR_ALL.h"
#include "transmission/protocol/classDIR_FILE.h"
#include "transmission/protocol/classDIR_FIRST.h"
#include "transmission/protocol/classDIR_NEXT.h"
#include "transmission/protocol/classVARIABLE_ATTRIBUTES.h"
#include "transmission/protocol/classVARIABLE_MULTIWRITE.h"
#include "transmission/protocol/classVARIABLE_READ_Req.h"
#include "transmission/protocol/classVARIABLE_READ_Res.h"
#include "transmission/protocol/classVARIABLE_WRITE.h"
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

// Case names become test name suffixes, so a new case needs a unique name made of letters and
// digits, or gtest rejects the suite.
INSTANTIATE_TEST_SUITE_P(
    DirectoryVariable, RecordBuild,
    ::testing::Values(
        BuildCase{"VariableRead", built<classVARIABLE_READ_Req>([](auto& r) { r.variable_num(7); }),
                  bytes({7})},
        BuildCase{"VariableWrite", built<classVARIABLE_WRITE>([](auto& r) {
                      r.variable_num(3), r.text_variable("AB");
                  }),
                  bytes({0x03, 0x41, 0x42, 0x00})},
        BuildCase{"CellWrite",
                  built<classCELL_WRITE>([](auto& r) { r.cell_num(3), r.cell_variable("AB"); }),
                  bytes({0x03, 0x41, 0x42, 0x00})},
        BuildCase{"CellRead", built<classCELL_READ_Req>([](auto& r) { r.cell_num(9); }),
                  bytes({9})},
        BuildCase{"MultiWrite", built<classVARIABLE_MULTIWRITE>([](auto& r) {
                      r.num_vars(2);
                      // The wire order differs from the setter order: an entry is X, a two-byte
                      // Length with the low byte first, then the text without a closing NUL. Entry
                      // 1 gives 01 02 00 41 42 and the empty entry 2 gives 02 00 00.
                      r.X(1, 1), r.variable(1, "AB"), r.Length(1, 2);
                      r.X(2, 2), r.variable(2, ""), r.Length(2, 0);
                  }),
                  bytes({0x02, 0x01, 0x02, 0x00, 0x41, 0x42, 0x02, 0x00, 0x00})},
        BuildCase{"Attributes", built<classVARIABLE_ATTRIBUTES>([](auto& r) {
                      r.num_vars(1);
                      r.X(1, 5), r.color(1, 1), r.blink(1, 0), r.inverse(1, 2);
                  }),
                  bytes({0x01, 0x05, 0x01, 0x00, 0x02})},
        BuildCase{"AttributesNone", built<classVARIABLE_ATTRIBUTES>([](auto&) {}), bytes({0})},
        BuildCase{"CounterRead", built<classCOUNTER_READ_Req>([](auto& r) { r.counter_num(2); }),
                  bytes({2})},
        BuildCase{"CounterDefine", built<classCOUNTER_DEFINE>([](auto& r) {
                      r.counter_num(1), r.operation(1), r.frequency(1), r.clear_mode(1);
                      // incdec_value takes two bytes and the start and stop values four each, low
                      // byte first, for 16 bytes in all. 99999 is 1869Fh and goes out as 9F 86 01
                      // 00.
                      r.incdec_value(1), r.format_mode(0), r.autoreload(1);
                      r.start_value(99999), r.stop_value(0);
                  }),
                  bytes({0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0x9F, 0x86, 0x01, 0x00,
                         0x00, 0x00, 0x00, 0x00})},
        BuildCase{"CounterDefineNegativeStart", built<classCOUNTER_DEFINE>([](auto& r) {
                      // A negative value goes out in two's complement, so -2 becomes FE FF FF FF.
                      // The unset fields before it still take their eight zero bytes.
                      r.start_value(-2), r.stop_value(0x12345678);
                  }),
                  bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
        BuildCase{"CounterControl", built<classCOUNTER_CONTROL>([](auto& r) {
                      r.counter_num(1), r.Status(2), r.color(8), r.blink(1), r.inverse(2);
                  }),
                  bytes({1, 2, 8, 1, 2})},
        BuildCase{"LocalCells", built<classCELL_LOCAL_WRITE>([](auto& r) {
                      // Cells count from 0, unlike the entries above, which count from 1. Nine
                      // cells of five bytes make 45, so filling cell 0 leaves 40 zero bytes, and
                      // the minute of cell 8 lands at 8 * 5 + 4 = 44, the last byte.
                      r.cell_reset_month(0, 12), r.cell_reset_day(0, 31), r.cell_reset_year(0, 9);
                      r.cell_reset_hour(0, 23), r.cell_reset_minute(0, 59);
                  }),
                  bytes({0x0C, 0x1F, 0x09, 0x17, 0x3B}) + nuls(40)},
        BuildCase{"LocalCellsLast",
                  built<classCELL_LOCAL_WRITE>([](auto& r) { r.cell_reset_minute(8, 1); }),
                  nuls(44) + bytes({1})}),
    [](const auto& info) { return std::string(info.param.name); });

// The trailing () after built() runs the setup and the build, so the error is caught whether a
// setter or the build raises it. A value that does not fit its byte gives kErrInvalidCall, a bad
// index or count kErrSubscript. A count of 256 belongs to the first group because the count is
// itself sent as one byte.
INSTANTIATE_TEST_SUITE_P(
    DirectoryVariable, RecordBuildFails,
    ::testing::Values(
        FailCase{"CounterStatus300",
                 [] { (void)built<classCOUNTER_CONTROL>([](auto& r) { r.Status(300); })(); },
                 kErrInvalidCall},
        FailCase{"VariableNumberNegative",
                 [] { (void)built<classVARIABLE_WRITE>([](auto& r) { r.variable_num(-1); })(); },
                 kErrInvalidCall},
        FailCase{"MultiWriteCountZero", [] { classVARIABLE_MULTIWRITE().num_vars(0); },
                 kErrSubscript},
        FailCase{"MultiWriteCountAbove255",
                 [] { (void)built<classVARIABLE_MULTIWRITE>([](auto& r) { r.num_vars(256); })(); },
                 kErrInvalidCall},
        FailCase{"MultiWriteIndexZero",
                 [] {
                     classVARIABLE_MULTIWRITE r;
                     // The count is set first so that the error comes from index 0 itself and not
                     // from a record without entries.
                     r.num_vars(1);
                     (void)r.X(0);
                 },
                 kErrSubscript},
        FailCase{"AttributesNegativeCount", [] { classVARIABLE_ATTRIBUTES().num_vars(-1); },
                 kErrSubscript},
        FailCase{"LocalCellIndexNine", [] { classCELL_LOCAL_WRITE().cell_reset_day(9, 1); },
                 kErrSubscript},
        FailCase{"LocalCellAbove255",
                 [] {
                     (void)built<classCELL_LOCAL_WRITE>(
                         [](auto& r) { r.cell_reset_year(4, 2009); })();
                 },
                 kErrInvalidCall},
        FailCase{"DirectoryEntryBeforeCount", [] { (void)classDIR_ALL().fname(1); },
                 kErrSubscript}),
    [](const auto& info) { return std::string(info.param.name); });

// LOGO.BMP: slot used, page 2, lp 1, offset 300, 12345 bytes, 09:30:00 on 31 December 2009.
std::string logoEntry() {
    // An entry is 30 bytes: 6 before the name, 13 for the name with its NUL padding and 11 after
    // it. Numbers have the low byte first: 2C 01 is 012Ch = 300 and 39 30 00 00 is 3039h = 12345.
    // The tests below patch and cut the entry by these offsets.
    return bytes({0x01, 0x02, 0x01, 0x00, 0x2C, 0x01}) + "LOGO.BMP" + nuls(5) +
           bytes({0x39, 0x30, 0x00, 0x00, 9, 30, 0, 12, 31, 9, 0x77});
}

TEST(DirectoryRecords, EntryReadByEachRecord) {
    const std::string reply = logoEntry() + test::frameTail();

    classDIR_ALL all;
    // The count must be set before parsing, since an index beyond it is refused.
    all.num_entries(1);
    ASSERT_TRUE(all.GetDataFromString(1, reply));
    EXPECT_EQ(all.fname(1), "LOGO.BMP");
    EXPECT_EQ(all.offset(1), 300);
    EXPECT_EQ(all.size(1), 12345);
    EXPECT_EQ(all.stat(1), 1);
    EXPECT_EQ(all.page(1), 2);
    EXPECT_EQ(all.lp(1), 1);
    EXPECT_EQ(all.hour(1), 9);
    EXPECT_EQ(all.min(1), 30);
    EXPECT_EQ(all.mon(1), 12);
    EXPECT_EQ(all.mday(1), 31);
    EXPECT_EQ(all.year(1), 9);
    EXPECT_EQ(all.Reserved1(1), 0x77);

    classDIR_FIRST first;
    ASSERT_TRUE(first.GetDataFromString(reply));
    // Here the name keeps its NUL padding, 13 characters in all, while classDIR_ALL returned it
    // bare.
    EXPECT_EQ(first.fname(), "LOGO.BMP" + nuls(5));
    EXPECT_EQ(first.size(), 12345);
    EXPECT_EQ(first.Reserved1(), 0x77);

    classDIR_NEXT next;
    // The bare 30 bytes are enough for this record; it needs no frame ending.
    ASSERT_TRUE(next.GetDataFromString(logoEntry()));
    EXPECT_EQ(next.offset(), 300);
}

TEST(DirectoryRecords, SignedFieldsAndShortReplies) {
    std::string entry = logoEntry();
    // Bytes 2 and 3 hold lp, so 00 80 is 8000h, which a signed 16-bit field reads as -32768.
    entry[2] = '\x00';
    entry[3] = '\x80';
    classDIR_FIRST first;
    ASSERT_TRUE(first.GetDataFromString(entry));
    EXPECT_EQ(first.lp(), -32768);

    classDIR_NEXT next;
    EXPECT_FALSE(next.GetDataFromString(""));
    EXPECT_FALSE(next.GetDataFromString(entry.substr(0, 29)));
    EXPECT_EQ(next.fname(), "");

    classDIR_ALL all;
    all.num_entries(2);
    // classDIR_ALL wants more than the bare entry: with 10 03 but no check byte behind it, the
    // reply is refused.
    EXPECT_FALSE(all.GetDataFromString(1, entry + bytes({0x10, 0x03})));
    EXPECT_EQ(all.fname(1), "");
    EXPECT_FALSE(all.GetDataFromString(3, entry + test::frameTail()));

    // Thirty zero bytes are a valid entry and must overwrite the old name, not leave it standing.
    const std::string endMark = bytes({0, 0, 0, 0, 0, 0}) + nuls(13) + nuls(11) + test::frameTail();
    all.fname(2, "OLD");
    ASSERT_TRUE(all.GetDataFromString(2, endMark));
    EXPECT_EQ(all.fname(2), "");
    EXPECT_EQ(all.size(2), 0);
}

TEST(DirectoryRecords, CountOfZeroKeepsEntries) {
    classDIR_ALL all;
    all.num_entries(2);
    all.fname(2, "X");
    // A count of zero is reported back but does not drop the stored entries, whereas
    // classVARIABLE_MULTIWRITE raises an error for it.
    all.num_entries(0);
    EXPECT_EQ(all.num_entries(), 0);
    EXPECT_EQ(all.fname(2), "X");
}

TEST(DirectoryRecords, NamedFileEntry) {
    classDIR_FILE f;
    f.fname("KEEP");
    // A cut entry still returns true here. The failure shows in CMDFailed, so a caller has to test
    // that as well as the result.
    ASSERT_TRUE(f.GetDataFromString(logoEntry().substr(0, 29)));
    EXPECT_TRUE(f.CMDFailed());
    EXPECT_EQ(f.fname(), "KEEP");

    std::string entry = logoEntry();
    // The new name also fills 13 bytes, which keeps the later fields in place. Its inner NUL is
    // dropped and does not end the name, so AB, NUL, C reads as ABC.
    entry.replace(6, 13, bytes({'A', 'B', 0, 'C'}) + nuls(9));
    ASSERT_TRUE(f.GetDataFromString(entry));
    EXPECT_FALSE(f.CMDFailed());
    EXPECT_EQ(f.fname(), "ABC");
    EXPECT_EQ(f.size(), 12345);
}

TEST(VariableRecords, ReplyTextEndsAtNul) {
    classVARIABLE_READ_Res v;
    ASSERT_TRUE(v.GetDataFromString(bytes({1, 0, 0}) + "HELLO" + bytes({0}) + test::frameTail()));
    EXPECT_EQ(v.color(), 1);
    EXPECT_EQ(v.blink(), 0);
    EXPECT_EQ(v.inverse(), 0);
    EXPECT_EQ(v.text_variable(), "HELLO");
    EXPECT_FALSE(v.GetDataFromString(bytes({2, 1})));
    EXPECT_EQ(v.color(), 1);

    classCELL_READ_Res c;
    // A text without a NUL is accepted and runs to the end of the data.
    ASSERT_TRUE(c.GetDataFromString(bytes({3, 1, 2}) + "CELL"));
    EXPECT_EQ(c.cell_variable(), "CELL");
    EXPECT_EQ(c.inverse(), 2);
    EXPECT_FALSE(c.GetDataFromString(""));
}

// Builds a 24-byte reply: 16 fixed bytes, the current value, then four closing bytes. The caller
// must pass exactly four bytes, low byte first, or the closing fields shift.
std::string counterReply(std::initializer_list<int> current) {
    return bytes({1, 1, 2, 0, 0x05, 0x00, 3, 1, 0x9F, 0x86, 0x01, 0x00, 0, 0, 0, 0}) +
           bytes(current) + bytes({1, 2, 1, 2});
}

TEST(CounterRecords, ReplyValues) {
    classCOUNTER_READ_Res r;
    ASSERT_TRUE(r.GetDataFromString(counterReply({0x40, 0x9C, 0x00, 0x00}) + test::frameTail()));
    // 40 9C 00 00 is 9C40h = 40000, more than a signed 16-bit value could hold.
    EXPECT_EQ(r.current_value(), 40000);
    EXPECT_EQ(r.counter_num(), 1);
    EXPECT_EQ(r.frequency(), 2);
    EXPECT_EQ(r.incdec_value(), 5);
    EXPECT_EQ(r.format_mode(), 3);
    EXPECT_EQ(r.start_value(), 99999);
    EXPECT_EQ(r.Status(), 1);
    EXPECT_EQ(r.inverse(), 2);
    ASSERT_TRUE(r.GetDataFromString(counterReply({0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_EQ(r.current_value(), -1);
    // With 23 of the 24 bytes the reply is refused as a whole, although its current value is
    // complete, so the earlier -1 must survive.
    EXPECT_FALSE(r.GetDataFromString(counterReply({1, 2, 3, 4}).substr(0, 23)));
    EXPECT_EQ(r.current_value(), -1);
}

}  // namespace
}  // namespace lumi
