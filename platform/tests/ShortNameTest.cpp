/*
 * Checks the 8.3 short names made from long ones, first by rule alone and then against real
 * folders, where names that shorten alike compete for numbers. The table cases pass no folder, so
 * their number stays 1. The folder tests create files and expect answers that depend on the
 * folder's contents, not on the order of creation or of calls.
 */
#include <gtest/gtest.h>

#include "platform/ShortName.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

// `name` becomes part of the test's name, so it must be unique and hold only letters and digits.
struct NameCase {
    const char* name;
    const char* input;
    bool isShort;
    const char* expected;  // with no folder
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// A name that already fits is only upper-cased. Otherwise blanks, extra dots and characters that
// are not allowed are dropped, the base is cut to six before "~1" and the extension to three:
// "a.b.c" gives AB~1.C. A leading dot starts no extension, and the two bytes of the accented
// letter both vanish, leaving CAF.
const NameCase kNames[] = {
    {"Plain", "SPRING.LQ3", true, "SPRING.LQ3"},
    {"LowerCaseUpperCased", "spring.lq3", true, "SPRING.LQ3"},
    {"EightAndThree", "ABCDEFGH.BMP", true, "ABCDEFGH.BMP"},
    {"NoExtension", "readme", true, "README"},
    {"PunctuationAllowed", "a_b-c$~1.t!x", true, "A_B-C$~1.T!X"},
    {"BaseTooLong", "ABCDEFGHI.BMP", false, "ABCDEF~1.BMP"},
    {"ExtensionTooLong", "Show.jpeg", false, "SHOW~1.JPE"},
    {"Blanks", "My Show.lq3", false, "MYSHOW~1.LQ3"},
    {"ManyDots", "a.b.c", false, "AB~1.C"},
    {"ExcludedCharacters", "a+b,c;d=e[f].txt", false, "ABCDEF~1.TXT"},
    {"LeadingDot", ".profile", false, "PROFIL~1"},
    {"EmptyExtension", "name.", false, "NAME~1"},
    {"NonAscii", "Caf\xC3\xA9.bmp", false, "CAF~1.BMP"},
    {"LongExtensionCut", "Long File Name.Extension", false, "LONGFI~1.EXT"},
    {"Empty", "", false, "~1"},
};

class ShortNameRule : public testing::TestWithParam<NameCase> {};

TEST_P(ShortNameRule, WithoutFolder) {
    const NameCase& c = GetParam();
    EXPECT_EQ(isShortName(c.input), c.isShort);
    EXPECT_EQ(shortName({}, c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, ShortNameRule, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

void touch(const std::filesystem::path& f) { test::writeBytes(f, "x"); }

TEST(ShortName, NumbersAreUniqueInTheFolder) {
    auto dir = test::makeTempDir("short");
    // "Two" is made before "One" on purpose: numbers follow the names' order, so One still gets 2
    // and Two gets 3.
    touch(dir / "Long File Name Two.txt");
    touch(dir / "Long File Name One.txt");
    touch(dir / "LONGFI~1.TXT");        // a real short name holds its number
    touch(dir / "Long File Name.bmp");  // another extension does not compete
    EXPECT_EQ(shortName(dir, "Long File Name One.txt"), "LONGFI~2.TXT");
    EXPECT_EQ(shortName(dir, "Long File Name Two.txt"), "LONGFI~3.TXT");
    EXPECT_EQ(shortName(dir, "Long File Name.bmp"), "LONGFI~1.BMP");
    // A name not yet in the folder takes the first number left free.
    EXPECT_EQ(shortName(dir, "Long File Name Aaa.txt"), "LONGFI~4.TXT");
    // The same answers whatever the call order.
    EXPECT_EQ(shortName(dir, "Long File Name One.txt"), "LONGFI~2.TXT");
    EXPECT_EQ(shortName(dir, "lonGfi~1.txt"), "LONGFI~1.TXT");
    // A folder that does not exist has no competitors, so the answer is number 1 and not an error.
    EXPECT_EQ(shortName(dir / "missing", "Long File Name One.txt"), "LONGFI~1.TXT");
}

TEST(ShortName, TenOrMoreShortenTheBase) {
    auto dir = test::makeTempDir("short");
    // Eleven names, 100 to 110, share the base PROGRA. From the tenth on the number takes two
    // digits, so the base loses a letter to stay within eight characters.
    for (int i = 0; i < 11; ++i) touch(dir / ("Programme " + std::to_string(100 + i) + ".lq3"));
    EXPECT_EQ(shortName(dir, "Programme 100.lq3"), "PROGRA~1.LQ3");
    EXPECT_EQ(shortName(dir, "Programme 108.lq3"), "PROGRA~9.LQ3");
    EXPECT_EQ(shortName(dir, "Programme 109.lq3"), "PROGR~10.LQ3");
    EXPECT_EQ(shortName(dir, "Programme 110.lq3"), "PROGR~11.LQ3");
}

TEST(ShortName, WholePaths) {
    auto dir = test::makeTempDir("short");
    touch(dir / "Long Folder Name" / "Spring Show.lq3");
    auto shortForm = shortPath(dir / "Long Folder Name" / "Spring Show.lq3");
    ASSERT_TRUE(shortForm);
    // Only the tail is compared, because the temporary folder's own path may be shortened as well.
    EXPECT_TRUE(shortForm->ends_with("/LONGFO~1/SPRING~1.LQ3")) << *shortForm;
    EXPECT_EQ(shortForm->front(), '/');
    // Unlike shortName, shortPath gives no result for a file that is not there.
    EXPECT_FALSE(shortPath(dir / "missing.txt"));
    EXPECT_FALSE(shortPath(""));
}

}  // namespace
