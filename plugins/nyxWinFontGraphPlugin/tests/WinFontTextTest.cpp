// The Windows-font editor's text rules: variables replaced, selections kept
// whole, automatic bitmap names, the settings and the rich-text twin.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTextCursor>
#include <QTextDocument>
#include <ctime>

#include "platform/Clock.h"
#include "platform/RtfFormats.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontPage.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontText.h"
#include "plugins/nyxWinFontGraphPlugin/clsSaveReg.h"

namespace lumi::winfont {
namespace {

// Thursday 5 March 2026, 14:07:09 local time.
std::tm fixedTime() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero, so 126 and 2 mean March 2026.
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    // A negative value leaves mktime to work out whether daylight saving applies, so the hour
    // stays 14 in whatever zone the tests run.
    t.tm_isdst = -1;
    // Called for its side effect: it fills in the weekday and the day of the year, which are not
    // set by hand above.
    std::mktime(&t);
    return t;
}

// One run of ReplaceChar: the text going in, the markers known to the table, and the text expected
// back.
struct ReplaceCase {
    const char* name;
    std::string text;
    SpecialCharTable table;
    std::string want;
};

class ReplaceCharTable : public ::testing::TestWithParam<ReplaceCase> {};

// ReplaceChar edits its argument as well as returning the result, so the parameter is copied first
// and both outputs are held to the same expected text.
TEST_P(ReplaceCharTable, Replaces) {
    std::string text = GetParam().text;
    const std::string result = ReplaceChar(text, GetParam().table, fixedTime());
    EXPECT_EQ(result, GetParam().want);
    EXPECT_EQ(text, GetParam().want);
}

// A marker is written with its opening bracket but without the closing one; what is replaced runs
// on to the next "]". That is why "[tcabc]x" becomes "21x" and an unclosed "[tc" stays as it is.
const SpecialCharTable kTemps{{"[tc", "21"}, {"[tf", "70"}};

// The date cases use 14:07:09, so "h:nn:ss AMPM" gives 2:07:09 PM, with nn as the minutes, and an
// empty pattern gives date and time together. The marker is case-sensitive, and a variable with no
// closing bracket is left alone even after an earlier one was replaced. The last two cases guard
// against endless work: a replacement that contains its own marker must not be scanned again, and
// an empty marker, which would match everywhere, must change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceCharTable,
    ::testing::Values(ReplaceCase{"Date", "on [dtmm/dd/yyyy]!", {}, "on 03/05/2026!"},
                      ReplaceCase{"Time", "[dth:nn:ss AMPM]", {}, "2:07:09 PM"},
                      ReplaceCase{"EmptyPattern", "[dt]", {}, "3/5/2026 2:07:09 PM"},
                      ReplaceCase{"CapitalD", "[Dtmm/dd]", {}, "[Dtmm/dd]"},
                      ReplaceCase{"MissingClose", "[dtyyyy] and [dtmm", {}, "2026 and [dtmm"},
                      ReplaceCase{"Temperatures", "[tc]\xB0 [tf]\xB0", kTemps, "21\xB0 70\xB0"},
                      ReplaceCase{"WholeTableVariable", "[tcabc]x", kTemps, "21x"},
                      ReplaceCase{"EmptyPatternOfTable", "[tc", kTemps, "[tc"},
                      ReplaceCase{
                          "MarkerInItsReplacement", "[tc] [tc]", {{"[tc", "[tc]"}}, "[tc] [tc]"},
                      ReplaceCase{"EmptyMarker", "a]b]", {{"", "X"}}, "a]b]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection as start and length in characters, with the guard flag, and the selection expected
// back together with whether the font items stay enabled.
struct SelectCase {
    const char* name;
    std::string text;
    int start, length;
    bool guard;
    Selection want;
};

class SelectTable : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectTable, KeepsVariablesWhole) {
    const auto& c = GetParam();
    const Selection s = SelectWholeVariable(c.text, c.start, c.length, c.guard);
    EXPECT_EQ(s.start, c.want.start);
    EXPECT_EQ(s.length, c.want.length);
    EXPECT_EQ(s.fontItemsEnabled, c.want.fontItemsEnabled);
}

// "[tc]" covers positions 3 to 6 and the degree sign is the single byte at 7. The offsets in the
// cases below depend on this layout, so a change to the text means recounting them.
const std::string kText = "ab [tc]\xB0 cd [dtmm] ef";

// Without the guard a selection grows until it cuts no variable: start 5, length 4 covers 5 to 8,
// so its start moves back to 3 and its length becomes 6. With the guard the same selection is
// returned unchanged, but the font items are disabled. A zero length counts as no selection, even
// inside a variable, and leaves them enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectTable,
    ::testing::Values(SelectCase{"InsideBecomesTheVariable", kText, 4, 1, false, {3, 4, true}},
                      SelectCase{"EndInsideWidensForward", kText, 0, 5, false, {0, 7, true}},
                      SelectCase{"StartInsideWidensBackward", kText, 5, 4, false, {3, 6, true}},
                      SelectCase{"GuardInside", kText, 4, 1, true, {4, 1, false}},
                      SelectCase{"GuardEndInside", kText, 0, 5, true, {0, 5, false}},
                      SelectCase{"GuardStartInside", kText, 5, 4, true, {5, 4, false}},
                      SelectCase{"PlainText", kText, 0, 2, true, {0, 2, true}},
                      SelectCase{"NoSelection", kText, 4, 0, true, {4, 0, true}},
                      SelectCase{"StartAtZeroOnAVariable", "[tc]x", 0, 5, false, {0, 5, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Returns the same number on each call, which makes the number at the end of an automatic name
// predictable: 0.3 leads to 3.
class FixedRandom : public Random {
  public:
    explicit FixedRandom(double v) : v_(v) {}
    double next() override { return v_; }

  private:
    double v_;
};

// The expected stem is the month's short name, the day without a leading zero, the year and then
// the time: Mar, 5, 2026, 140709. A folder gets a separator only when it does not already end in
// one, and an empty folder still yields a leading backslash.
TEST(AutoName, FixedClockAndNumberThenTaken) {
    std::tm t = fixedTime();
    // Going through mktime makes the instant a local one, so the expected digits do not depend on
    // the machine's time zone.
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t));
    FixedRandom three(0.3);
    // setRandom is given the address of a local object, so that object has to outlive its use as
    // the generator.
    setRandom(&three);
    EXPECT_EQ(AutoBitmapName("C:\\Out", when, {}), "C:\\Out\\Mar52026140709-3.bmp");
    EXPECT_EQ(AutoBitmapName("C:\\Out\\", when, {}), "C:\\Out\\Mar52026140709-3.bmp");
    EXPECT_EQ(AutoBitmapName("", when, {}), "\\Mar52026140709-3.bmp");
    // Taken names move on to another free number, never over a picture.
    std::vector<std::string> taken{"C:\\Out\\Mar52026140709-3.bmp",
                                   "C:\\Out\\Mar52026140709-4.bmp"};
    // Captures the list by reference, so names added further down count as taken in the later
    // call.
    auto isTaken = [&](const std::string& n) {
        return std::find(taken.begin(), taken.end(), n) != taken.end();
    };
    EXPECT_EQ(AutoBitmapName("C:\\Out", when, isTaken), "C:\\Out\\Mar52026140709-5.bmp");
    // Fills every number from 0 to 10, which forces the search past the range of the first draw
    // and on to 11.
    for (int n = 0; n <= 10; ++n)
        taken.push_back("C:\\Out\\Mar52026140709-" + std::to_string(n) + ".bmp");
    EXPECT_EQ(AutoBitmapName("C:\\Out", when, isTaken), "C:\\Out\\Mar52026140709-11.bmp");
    FixedRandom half(0.25);  // 2.5 rounds to the even 2
    setRandom(&half);
    EXPECT_EQ(AutoBitmapName("D", when, {}), "D\\Mar52026140709-2.bmp");
    // Detaches the local generator before it goes out of scope; otherwise later tests would be
    // left with a dangling pointer. A failed EXPECT does not end the test, so this line is still
    // reached.
    setRandom(nullptr);
}

// A value saved under an empty key must not come back: the read answers with the caller's default.
TEST(SaveReg, DefaultsAndEmptyKeys) {
    clsSaveReg reg;
    EXPECT_EQ(reg.GetRegSetting("PrevB4Save", "0"), "0");
    reg.SaveRegSetting("PrevB4Save", "True");
    EXPECT_EQ(reg.GetRegSetting("PrevB4Save", "0"), "True");
    reg.SaveRegSetting("", "x");
    EXPECT_EQ(reg.GetRegSetting("", "dflt"), "dflt");
    // Puts back "0", the value the first expectation looks for, so a stored setting does not upset
    // a later run.
    reg.SaveRegSetting("PrevB4Save", "0");
}

// Writes a formatted text as RTF, passes it through a QTextDocument and parses what that saves.
// The extension match ignores case, and a name that is not a bitmap has no twin.
TEST(Twin, PathAndRoundTripThroughTheTextBox) {
    EXPECT_EQ(TwinOf("C:\\Signs\\Sign.BMP"), "C:\\Signs\\Sign.rtf");
    EXPECT_EQ(TwinOf("a.b"), "");
    FormattedText f;
    f.rich.text = "Big\r\nsmall";
    // One entry per character, line end included: 3 for "Big", 2 for CR LF and 5 for "small" make
    // 10. The formats below need the same count.
    f.rich.colors = {255, 255, 255, 0, 0, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00};
    f.rich.alignments = {RtfAlign::Center, RtfAlign::Right};
    f.fonts = {"Arial", "Courier New"};
    // Sizes are in half points, so 40 is 20 point and 20 is 10 point. The first number is an index
    // into the fonts list.
    f.formats.assign(10, RtfCharFormat{0, 40, true, false});
    for (size_t i = 5; i < 10; ++i) f.formats[i] = RtfCharFormat{1, 20, false, true};
    f.formats[3] = f.formats[4] = f.formats[2];
    QTextDocument doc;
    LoadRtf(doc, writeRtfFormatted(f));
    const FormattedText back = parseRtfFormatted(SaveRtf(doc));
    EXPECT_EQ(back.rich.text, f.rich.text);
    EXPECT_EQ(back.rich.alignments, f.rich.alignments);
    // Stops the test here on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(back.formats.size(), 10u);
    // Looks the name up through the returned index, since the document may number its fonts
    // differently from the original list.
    EXPECT_EQ(back.fonts[static_cast<size_t>(back.formats[0].font)], "Arial");
    EXPECT_EQ(back.fonts[static_cast<size_t>(back.formats[6].font)], "Courier New");
    EXPECT_TRUE(back.formats[0].bold);
    EXPECT_EQ(back.formats[0].sizeHalfPoints, 40);
    EXPECT_TRUE(back.formats[6].italic);
    EXPECT_EQ(back.formats[6].sizeHalfPoints, 20);
    EXPECT_EQ(back.rich.colors[0], 255u);
    EXPECT_EQ(back.rich.colors[6], 0xFF00u);
}

// Text the user typed outside Windows-1252, underlined and struck out, comes
// back from the twin's code as it was typed, in the document a re-edit, a
// refresh and a preview all load.
TEST(Twin, KeepsEveryCharacterAndUnderlineAndStrikeOut) {
    // The pieces below are cut by UTF-16 units: 0 to 5 are the Cyrillic word, 6 to 10 " café", and
    // the rest starts at 11. The emoji takes two units, 15 and 16.
    const QString typed = QString::fromUtf8("Привет café ok \xF0\x9F\x98\x80 €");
    QTextDocument doc;
    LoadRtf(doc, "");
    QTextCursor cursor(&doc);
    QTextCharFormat plain;
    cursor.insertText(typed.left(6), plain);  // Привет
    QTextCharFormat under;
    under.setFontUnderline(true);
    cursor.insertText(typed.mid(6, 5), under);  // " café"
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    cursor.insertText(typed.mid(11), struck);  // " ok 😀 €"
    ASSERT_EQ(doc.toPlainText(), typed);

    const std::string twin = SaveRtf(doc);
    // The code itself holds only Windows-1252 bytes: the Cyrillic letters as
    // \uN escapes, the character beyond 16 bits as its two halves.
    EXPECT_NE(twin.find("\\u1055?\\u1088?"), std::string::npos) << twin;
    EXPECT_NE(twin.find("\\u-10179?\\u-8704?"), std::string::npos) << twin;
    EXPECT_NE(twin.find("\\ul"), std::string::npos);
    EXPECT_NE(twin.find("\\strike"), std::string::npos);

    QTextDocument back;
    LoadRtf(back, twin);
    EXPECT_EQ(back.toPlainText(), typed);
    // One position in the plain part, one in the underlined part and two in the struck part; 17
    // lies after the emoji, so it also shows that the pair did not shift the formatting.
    const struct {
        int at;
        bool underline, strike;
    } looks[] = {{1, false, false}, {8, true, false}, {12, false, true}, {17, false, true}};
    for (const auto& l : looks) {
        QTextCursor c(&back);
        c.setPosition(l.at);
        // charFormat describes the character before the cursor's position, so the cursor must end
        // one past the character being checked.
        c.setPosition(l.at + 1, QTextCursor::KeepAnchor);
        EXPECT_EQ(c.charFormat().font().underline(), l.underline) << l.at;
        EXPECT_EQ(c.charFormat().font().strikeOut(), l.strike) << l.at;
    }
    // Saved again, the same code.
    EXPECT_EQ(SaveRtf(back), twin);
}

// Pages designed in the usual Windows families wrap where they were designed:
// each name draws with its metric-compatible free family.
TEST(Fonts, WindowsFamiliesResolveToTheirMetricTwins) {
    // These expectations rest on the fonts and substitutions of the system running the test, not
    // only on the program's code.
    const struct {
        const char* windows;
        const char* free;
    } families[] = {{"Arial", "Liberation Sans"},
                    {"Times New Roman", "Liberation Serif"},
                    {"Courier New", "Liberation Mono"}};
    for (const auto& f : families) {
        QFont asked{QString::fromLatin1(f.windows)};
        asked.setPointSize(12);
        // QFontInfo reports the family that was matched, whereas QFont would only repeat the name
        // asked for.
        EXPECT_EQ(QFontInfo(asked).family(), QString::fromLatin1(f.free)) << f.windows;
        QFont twin{QString::fromLatin1(f.free)};
        twin.setPointSize(12);
        const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog");
        // Equal advances over a whole line are what keep word wrapping at the same places.
        EXPECT_EQ(QFontMetrics(asked).horizontalAdvance(line),
                  QFontMetrics(twin).horizontalAdvance(line))
            << f.windows;
    }
}

}  // namespace
}  // namespace lumi::winfont
