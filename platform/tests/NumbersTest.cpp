#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Numbers.h"

using namespace lumi;

TEST(Numbers, RoundsHalvesToEven) {
    struct Case {
        double in;
        int16_t out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
                 {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}};
    for (auto c : cases) EXPECT_EQ(toInt16(c.in), c.out) << c.in;
}

TEST(Numbers, OverflowIsErrorSix) {
    for (double v : {32767.5, -32768.6, 1e10}) {
        try {
            (void)toInt16(v);
            FAIL() << v;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_STREQ(e.what(), "Overflow");
        }
    }
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_THROW((void)toInt32(2147483647.5), VbError);
    EXPECT_THROW((void)toByte(-0.6), VbError);
    EXPECT_EQ(toByte(-0.5), 0);
}

TEST(Numbers, LeadingNumberReader) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {{"", 0},        {"abc", 0},    {"  12abc", 12}, {"-3.5x", -3.5},
                 {"1.5E2", 150}, {"1.5E", 1.5}, {"&H1F", 31},    {"&HFFFF", -1},
                 {"&O17", 15},   {"7,5", 7},    {".5", 0.5},     {"+4", 4}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(Val(c.in), c.out) << c.in;
}

TEST(Numbers, ParsesEitherDecimalSeparator) {
    EXPECT_EQ(parseNumber("1.25"), 1.25);
    EXPECT_EQ(parseNumber("1,25"), 1.25);
    EXPECT_EQ(parseNumber(" -40 "), -40);
    EXPECT_EQ(parseNumber("2.5E+3"), 2500);
    EXPECT_FALSE(parseNumber(""));
    EXPECT_FALSE(parseNumber("1.2.3"));
    EXPECT_FALSE(parseNumber("12a"));
    EXPECT_THROW((void)toDouble("x"), VbError);
    EXPECT_EQ(toDouble("", true), 0);
}

TEST(Numbers, GeneralFormat) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {{0, "0"},
                 {1, "1"},
                 {-2.5, "-2.5"},
                 {0.1, "0.1"},
                 {1.0 / 3, "0.333333333333333"},
                 {123456789012345.0, "123456789012345"},
                 {1e15, "1E+15"},
                 {0.0001, "0.0001"},
                 {0.00001, "1E-05"},
                 {1500.25, "1500.25"},
                 {2.0 / 3, "0.666666666666667"}};
    for (auto c : cases) EXPECT_EQ(formatNumber(c.in), c.out) << c.in;
}

TEST(Numbers, Booleans) {
    EXPECT_STREQ(boolText(true), "True");
    EXPECT_STREQ(boolText(false), "False");
    EXPECT_EQ(parseBool("TRUE"), true);
    EXPECT_EQ(parseBool("false"), false);
    EXPECT_EQ(parseBool("-1"), true);
    EXPECT_EQ(parseBool("0"), false);
    EXPECT_FALSE(parseBool("maybe"));
}
