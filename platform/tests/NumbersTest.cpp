/*
 * Checks how numbers and booleans are rounded, range-checked, parsed and turned into text. Most
 * tests run a table of inputs with fixed results. The general number format is also compared with
 * printfFormat, a second implementation built on snprintf, over chosen edge values and a long
 * pseudo-random series. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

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
    // 32767.5 is a tie that goes to the even 32768, one past the int16_t maximum; -32768.6 rounds
    // to -32769. The range is thus judged after rounding, which is why 32767.4 passes in the test
    // above.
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
    // -0.6 rounds to -1 and is out of range, while -0.5 is a tie that goes to 0 and fits.
    EXPECT_THROW((void)toByte(-0.6), VbError);
    EXPECT_EQ(toByte(-0.5), 0);
}

TEST(Numbers, LeadingNumberReader) {
    // Val reads as far as the text makes sense and gives 0 when nothing does. "1.5E" has no
    // exponent digits, so 1.5 remains; "7,5" stops at the comma; "&HFFFF" is taken as a signed
    // 16-bit number, hence -1.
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
    // Unlike Val, parseNumber needs the whole text to be one number, so "12a" is refused instead
    // of read as 12. Spaces around the number are accepted.
    EXPECT_FALSE(parseNumber("1.2.3"));
    EXPECT_FALSE(parseNumber("12a"));
    EXPECT_THROW((void)toDouble("x"), VbError);
    // With true as second argument, an empty text counts as 0 instead of being an error.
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

namespace {

// The general format as printf gives it: 15 significant digits, trailing
// zeros dropped, E notation from 10^15 and below 10^-4.
std::string printfFormat(double v) {
    // Catches -0.0 too, which the random test can produce by negating 0; without this line the
    // result would be "-0".
    if (v == 0) return "0";
    char buf[64];
    // One digit before the point and 14 after it make 15. Rounding happens here, before the
    // exponent is read, so 999999999999999.5 becomes 1.00000000000000E+15 and takes the E notation
    // branch.
    std::snprintf(buf, sizeof buf, "%.14E", v);
    const std::string s = buf;
    const size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    const int exp = std::atoi(s.c_str() + e + 1);
    const bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exp >= 15 || exp < -4) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += eb;
    } else if (exp >= 0) {
        // For 1500.25 the exponent is 3, so 4 of the digits "150025" go before the point. For 100
        // the only digit left is "1", and two zeros fill it up to 3 places.
        const size_t whole = static_cast<size_t>(exp) + 1;
        out = digits.size() <= whole ? digits + std::string(whole - digits.size(), '0')
                                     : digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
        // For 0.0001 the exponent is -4, which gives 3 zeros after the point and then "1".
        out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    }
    return neg ? "-" + out : out;
}

}  // namespace

// Random doubles of every kind (whole numbers up to and past 10^15, binary
// fractions whose 16th digit is a tie, delays in milliseconds, any bit
// pattern, the E-notation bounds) format as printf's digits give them.
TEST(Numbers, GeneralFormatHasPrintfsDigits) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 rng(60);
    // ASSERT_EQ returns from the lambda alone, so the loops go on after a mismatch.
    auto check = [](double v) { ASSERT_EQ(formatNumber(v), printfFormat(v)) << v; };
    for (double v : {1e15, 999999999999999.0, 999999999999999.5, 1e15 - 1, 1e-4,
                     9.99999999999999e-5, 1e-5, 0.0001, 5e-324, 1.7976931348623157e308, -1e15, 0.5,
                     2.5e-5, 123456789012345.6, 1.25, 0.1 + 0.2})
        check(v);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t r = rng();
        double v = 0;
        switch (i % 5) {
            case 0:
                // The shift of 0 to 63 bits spreads the whole numbers over all magnitudes.
                v = static_cast<double>(static_cast<int64_t>(r >> (r % 64)));
                break;
            case 1:
                // r >> 11 leaves 53 bits, which a double holds exactly, and ldexp divides by a
                // power of two without rounding.
                v = std::ldexp(static_cast<double>(r >> 11), -static_cast<int>(r % 80));
                break;
            case 2:
                v = static_cast<double>(r % 10000000) / 2.0 + static_cast<double>(r % 7) / 8.0;
                break;
            case 3:
                std::memcpy(&v, &r, sizeof v);
                // Infinities and NaN have no digits to compare; continue skips to the next round
                // of the loop, past the check below.
                if (!std::isfinite(v)) continue;
                break;
            default:
                // The remainder becomes an int before 20 is taken off; as an unsigned value it
                // would wrap instead of giving exponents from -20 to 19.
                v = static_cast<double>(r % 2000000) *
                    std::pow(10.0, static_cast<int>(r % 40) - 20);
                break;
        }
        check(r & 1 ? v : -v);
    }
}

TEST(Numbers, Booleans) {
    EXPECT_STREQ(boolText(true), "True");
    EXPECT_STREQ(boolText(false), "False");
    EXPECT_EQ(parseBool("TRUE"), true);
    EXPECT_EQ(parseBool("false"), false);
    // Numeric text counts as well: "-1" is true and "0" is false.
    EXPECT_EQ(parseBool("-1"), true);
    EXPECT_EQ(parseBool("0"), false);
    EXPECT_FALSE(parseBool("maybe"));
}
