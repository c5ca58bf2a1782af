/*
 * Builds bytes with one record class, parses them with its counterpart and compares the getters,
 * mostly over random field values. This catches a builder and a parser that drift apart in field
 * order, width or sign, but not an error that both share; the fixed-byte checks for negative
 * integers pin the actual encoding. The last test applies the same idea to the check byte,
 * computed over stuffed and over plain data. A fixed generator seed makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <random>

#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/FirmwareDLRZ4.h"
#include "transmission/protocol/TransHelpers.h"
#include "transmission/protocol/classCOUNTER_DEFINE.h"
#include "transmission/protocol/classCOUNTER_READ_Res.h"
#include "transmission/protocol/classDIAG_GTIME.h"
#include "transmission/protocol/classDIAG_STIME.h"
#include "transmission/protocol/classDIAG_TEMP_CALIBRATION.h"
#include "transmission/protocol/classPLAY_GET_NEXT.h"
#include "transmission/protocol/classPLAY_ORDER.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi {
namespace {

using test::bytes;
using test::hex;

// What a request record sends, the matching reply record reads back.
class RecordRoundTrip : public ::testing::Test {
  protected:
    std::mt19937 rng{4711};

    // Both bounds are inclusive. The draw is made in int64_t because the standard distribution
    // does not support 8-bit types such as std::uint8_t, and because that type also holds the full
    // signed and unsigned 32-bit ranges used below.
    template <class T>
    T any(T low, T high) {
        return static_cast<T>(std::uniform_int_distribution<std::int64_t>(low, high)(rng));
    }
};

TEST_F(RecordRoundTrip, ClockSetReadsBackAsClock) {
    for (int i = 0; i < 200; ++i) {
        classDIAG_STIME set;
        set.hour(any<std::int16_t>(0, 255)), set.min(any<std::int16_t>(0, 255));
        set.sec(any<std::int16_t>(0, 255)), set.mday(any<std::int16_t>(0, 255));
        set.mon(any<std::int16_t>(0, 255)), set.year(any<std::int16_t>(0, 255));
        set.wday(any<std::int16_t>(0, 255));
        classDIAG_GTIME got;
        ASSERT_TRUE(got.SetDataByStr(set.ConvertDataIntoStr()));
        EXPECT_EQ(got.hour(), set.hour());
        EXPECT_EQ(got.mday(), set.mday());
        EXPECT_EQ(got.mon(), set.mon());
        EXPECT_EQ(got.wday(), set.wday());
    }
}

TEST_F(RecordRoundTrip, CounterDefinitionReadsBack) {
    for (int i = 0; i < 200; ++i) {
        classCOUNTER_DEFINE def;
        def.counter_num(any<std::int16_t>(0, 255)), def.operation(any<std::int16_t>(0, 1));
        def.frequency(any<std::int16_t>(0, 3)), def.clear_mode(any<std::int16_t>(0, 1));
        def.incdec_value(any<std::int16_t>(INT16_MIN, INT16_MAX));
        def.format_mode(any<std::int16_t>(0, 255)), def.autoreload(any<std::int16_t>(0, 1));
        def.start_value(any<std::int32_t>(INT32_MIN, INT32_MAX));
        def.stop_value(any<std::int32_t>(INT32_MIN, INT32_MAX));
        classCOUNTER_READ_Res res;
        // The definition's bytes come first in the reply, with eight more bytes behind them. The
        // checks below compare only fields that were set on the definition.
        ASSERT_TRUE(
            res.GetDataFromString(def.GetStringFromData() + bytes({0, 0, 0, 0, 1, 2, 1, 2})));
        EXPECT_EQ(res.counter_num(), def.counter_num());
        EXPECT_EQ(res.incdec_value(), def.incdec_value());
        EXPECT_EQ(res.format_mode(), def.format_mode());
        EXPECT_EQ(res.start_value(), def.start_value());
        EXPECT_EQ(res.stop_value(), def.stop_value());
    }
}

TEST_F(RecordRoundTrip, NegativeIntegersGoInTwosComplement) {
    classDIAG_TEMP_CALIBRATION cal;
    // -300 is 65536 - 300 = 65236 = 0xFED4 in 16 bits, sent low byte first as D4 FE. The second
    // value, -32768, is the lowest that fits and gives 0x8000.
    cal.calibration(-300);
    EXPECT_EQ(hex(cal.GetStringFromData()), hex(bytes({0xD4, 0xFE})));
    cal.calibration(-32768);
    EXPECT_EQ(hex(cal.GetStringFromData()), hex(bytes({0x00, 0x80})));
}

TEST_F(RecordRoundTrip, PlayOrderEntryReadsBack) {
    for (int i = 0; i < 200; ++i) {
        classPLAY_ORDER order;
        order.num_entries(1);
        std::string name;
        // At most 12 characters leave one NUL in the 13-byte name field, and byte 0 is not drawn
        // because it would look like the padding. Lower-case letters do occur and must come back
        // unchanged.
        for (int n = any<int>(0, 12); n > 0; --n) name += static_cast<char>(any<int>(1, 255));
        order.FileName(1, name);
        order.delay(1, any<std::int32_t>(INT32_MIN, INT32_MAX));
        order.prefix(1, any<std::int16_t>(INT16_MIN, INT16_MAX));
        order.suffix(1, any<std::int16_t>(INT16_MIN, INT16_MAX));
        classPLAY_GET_NEXT next;
        next.num_entries(1);
        ASSERT_TRUE(next.GetDataFromString(1, order.GetStringFromData() + test::frameTail()));
        EXPECT_EQ(next.FileName(1), name);
        // Compared with what the order record holds, not with the drawn number: classPLAY_ORDER
        // turns a negative delay into -1, so a drawn -5 is sent and read back as -1.
        EXPECT_EQ(next.delay(1), order.delay(1));
        EXPECT_EQ(next.prefix(1), order.prefix(1));
        EXPECT_EQ(next.suffix(1), order.suffix(1));
    }
}

TEST_F(RecordRoundTrip, LoaderHeaderReadsBack) {
    for (int i = 0; i < 200; ++i) {
        FirmwareDLRZ4 out;
        out.NewCMD();
        out.Command(any<std::uint8_t>(1, 8));
        out.Length(any<std::int32_t>(0, 65535));
        // A double represents each 32-bit unsigned value exactly, so the address can be compared
        // for equality after the trip.
        out.Address(static_cast<double>(any<std::uint32_t>(0, UINT32_MAX)));
        const std::string frame = out.GetStreamData();
        FirmwareDLRZ4 in;
        in.ClearCMD();
        ASSERT_TRUE(in.SetStreamData(frame));
        // The test sets no flag itself, so 0x7E has to come from the record code.
        EXPECT_EQ(in.Flag(), 0x7E);
        EXPECT_EQ(in.Command(), out.Command());
        EXPECT_EQ(in.Length(), out.Length());
        EXPECT_EQ(in.Address(), out.Address());
    }
}

TEST_F(RecordRoundTrip, StuffedCheckByteEqualsPlainCheckByte) {
    for (int i = 0; i < 500; ++i) {
        std::string body(any<std::size_t>(0, 64), '\0');
        // About one byte in four is forced to 0x10, the DLE that StuffDle acts on. With plain
        // random bytes it would turn up once in 256, and a body of 32 bytes on average would
        // usually contain none.
        for (char& c : body) c = static_cast<char>(any<int>(0, 3) == 0 ? 0x10 : any<int>(0, 255));
        for (bool newMode : {false, true})
            ASSERT_EQ(CalcStuffedBCC(StuffDle(body), newMode), CalcBCC(body, newMode)) << hex(body);
    }
}

}  // namespace
}  // namespace lumi
