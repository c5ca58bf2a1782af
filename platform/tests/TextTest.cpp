/*
 * Checks the Windows-1252 and UTF-8 conversions and the string helpers that work on single-byte
 * text.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

using namespace lumi;

TEST(Text, Cp1252TableRoundTripsEveryByte) {
    // Includes the bytes to which the code page assigns no character; they too must come back
    // unchanged.
    for (int b = 0; b < 256; ++b) {
        char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(unicodeToCp1252(cp), b) << b;
    }
    EXPECT_EQ(cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252ToUnicode(0x99), U'\u2122');
    EXPECT_EQ(unicodeToCp1252(U'\u4E2D'), -1);
}

TEST(Text, Utf8Conversions) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
    EXPECT_EQ(cp1252ToUtf8("\x80 caf\xE9"), "\xE2\x82\xAC caf\xC3\xA9");
    // The literal is split because "b" is a hex digit and would be read as part of \xAD. The
    // three-byte character becomes a single "?".
    EXPECT_EQ(utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
              "a?b");
    EXPECT_EQ(utf8ToCp1252("a\xC3"), "a?");  // cut sequence
}

TEST(Text, CaseAndTrim) {
    // The capital of 0xFF sits at 0x9F, not 0x20 lower like that of 0xE9.
    EXPECT_EQ(toUpper("abc\xE9\xFF"), "ABC\xC9\x9F");
    EXPECT_TRUE(iequals("Lobby", "lOBBY"));
    EXPECT_FALSE(iequals("Lobby", "Lobb"));
    EXPECT_LT(icompare("apple", "Banana"), 0);
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(trim("\ta "), "\ta");  // Trim removes spaces only
    EXPECT_EQ(ifind("Hello World", "WORLD"), 6u);
    EXPECT_EQ(replaceAll("a--b--", "--", "+"), "a+b+");
    EXPECT_EQ(split("a,,b", ',').size(), 3u);
    // Empty fields count, so even an empty text yields one.
    EXPECT_EQ(split("", ',').size(), 1u);
}
