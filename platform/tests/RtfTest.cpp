/*
 * Checks the RTF reader and writer against hand-written documents, exact expected output, random
 * texts and damaged input. One table of cases feeds three kinds of test: direct comparison with
 * the expected result, reading back what was written, and seeds for random edits. Throughout, a
 * RichText read from RTF must hold one colour per byte of text and at least one alignment, with
 * "\r\n" between paragraphs. The random tests use fixed seeds, so a failure comes back on the next
 * run. The tests at the end cover the wider form, which keeps font, size and style for each
 * character.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/Rtf.h"
#include "platform/RtfFormats.h"

using namespace lumi;

namespace {

// Red sits in the lowest byte, then green, then blue, so yellow, made of red and green, is
// 0x00FFFF.
constexpr RtfColor kRed = 0x0000FF;
constexpr RtfColor kGreen = 0x00FF00;
constexpr RtfColor kYellow = 0x00FFFF;
constexpr RtfAlign L = RtfAlign::Left;
constexpr RtfAlign R = RtfAlign::Right;
constexpr RtfAlign C = RtfAlign::Center;

// The empty entry before the first semicolon is colour 0, the default; \cf1, \cf2 and \cf3
// therefore mean red, green and yellow. The document's opening brace stays open, and a case that
// uses this header adds the rest.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;}\r\n";

// One input with its expected reading. Colours are counted per byte of text, the two bytes of a
// line break included; alignments are counted per paragraph, so even empty text has one.
struct ParseCase {
    const char* name;
    std::string rtf;
    std::string text;
    std::vector<RtfColor> colors;  // empty: not checked
    std::vector<RtfAlign> alignments;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of dumping its
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

std::vector<RtfColor> same(RtfColor c, size_t n) { return std::vector<RtfColor>(n, c); }

std::vector<ParseCase> parseCases() {
    return {
        {"StoredRedLine",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
         "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\uc1\\pard\\cf1\\lang1033\\f0\\fs17 aaaa}\r\n",
         "aaaa",
         same(kRed, 4),
         {L}},
        {"StoredEmptyLine",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1 }\r\n",
         "",
         {},
         {L}},
        {"CentredWithTrailingPar",
         kHeader +
             "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\cf1\\f0\\fs20 "
             "AB\\cf2 C\\par\r\n}\r\n",
         "ABC",
         {kRed, kRed, kGreen},
         {C}},
        {"ParagraphsKeepTheirAlignment",
         kHeader + "\\viewkind4\\uc1\\pard\\qr\\cf3\\f0\\fs20 Right\\par\r\n\\pard "
                   "Left\\par\r\n\\pard\\qc Mid\\par\r\n}",
         "Right\r\nLeft\r\nMid",
         same(kYellow, 16),
         {R, L, C}},
        {"EmptyLastParagraphKept",
         kHeader + "\\pard\\cf1 A\\par\r\n\\par\r\n}",
         "A\r\n",
         same(kRed, 3),
         {L, L}},
        {"LastParagraphWithoutParKeepsAlignment",
         kHeader + "\\pard\\qr\\cf1 x}\r\n",
         "x",
         same(kRed, 1),
         {R}},
        {"AlignmentSetAfterPard", kHeader + "\\pard\\cf1 x\\qr\\par}", "x", same(kRed, 1), {R}},
        {"HexBytes",
         kHeader + "\\pard\\cf1 caf\\'e9 \\'80\\'4}",
         "caf\xe9 \x80",
         same(kRed, 6),
         {L}},
        {"UnicodeWithFallback",
         kHeader + "\\pard\\cf2\\u8364?\\u233\\'e9!}",
         "\x80\xe9!",
         same(kGreen, 3),
         {L}},
        {"UnicodeSkipCount",
         kHeader + "\\pard\\uc2\\u8364xxA{\\uc0\\u8220 B}\\u8221??C}",
         "\x80"
         "A\x93"
         "B\x94"
         "C",
         {},
         {L}},
        {"UnicodeNegative", kHeader + "\\pard\\u-4064?\\u-3?}", "??", {}, {L}},
        {"UnicodeFallbackEndsAtGroup",
         kHeader + "\\pard\\uc3{\\u8364 a}bc}",
         "\x80"
         "bc",
         {},
         {L}},
        {"EscapedSymbols", kHeader + "\\pard a\\\\b\\{c\\}d}", "a\\b{c}d", same(0, 7), {L}},
        {"LineAndTab", kHeader + "\\pard\\qc a\\tab b\\line c\\par}", "a\tb\r\nc", {}, {C, C}},
        {"NamedPunctuation",
         kHeader + "\\pard\\ldblquote x\\rdblquote\\emdash\\bullet\\~}",
         "\x93x\x94\x97\x95\xa0",
         {},
         {L}},
        {"IgnorableDestinationSkipped",
         kHeader + "\\pard{\\*\\unknown {nested} text}Hi{\\*\\bkmkstart b}!}",
         "Hi!",
         {},
         {L}},
        {"KnownDestinationsSkipped",
         kHeader +
             "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\pict\\wmetafile8 0102ff}\\pard ok}",
         "ok",
         {},
         {L}},
        {"FieldResultShown",
         kHeader + "\\pard{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}.}",
         "link.",
         {},
         {L}},
        {"GroupsRestoreColour",
         kHeader + "\\pard\\cf1 a{\\cf2 b}c\\plain d}",
         "abcd",
         {kRed, kGreen, kRed, 0},
         {L}},
        {"ColourOutOfTableIsBlack",
         kHeader + "\\pard\\cf9 a\\cf0 b\\cf1 c}",
         "abc",
         {0, 0, kRed},
         {L}},
        {"NoColourTable", "{\\rtf1\\ansi\\pard\\cf1 x}", "x", {0}, {L}},
        {"UnbalancedEndsAtInput", "{\\rtf1\\ansi\\pard\\qr abc", "abc", {}, {R}},
        {"TextAfterDocumentIgnored", "{\\rtf1 a}b{c}", "a", {}, {L}},
        {"BackslashAtEnd", "{\\rtf1 a\\", "a", {}, {L}},
        {"RawLineEndsIgnored", "{\\rtf1 a\r\nb\nc}", "abc", {}, {L}},
        {"EscapedLineEndIsParagraph", "{\\rtf1 a\\\nb}", "a\r\nb", {}, {L, L}},
        {"BinarySkipped", std::string("{\\rtf1 a{\\*\\x\\bin3 }}{}b}") + "c", "ab", {}, {L}},
        {"BinaryCountPastEnd", "{\\rtf1 a\\bin999999 xyz", "a", {}, {L}},
        {"HugeParameterClamped",
         "{\\rtf1\\cf99999999999999999999 a\\fs-99999999999 b}",
         "ab",
         {0, 0},
         {L}},
        {"NotRtfPassesThrough",
         "Hello\r\nWorld {\\b}",
         "Hello\r\nWorld {\\b}",
         same(0, 17),
         {L, L}},
        {"EmptyInput", "", "", {}, {L}},
    };
}

class RtfParse : public testing::TestWithParam<ParseCase> {};

TEST_P(RtfParse, TextColoursAndAlignment) {
    const ParseCase& c = GetParam();
    RichText r = parseRtf(c.rtf);
    EXPECT_EQ(r.text, c.text);
    // Stops here on a mismatch, since the colours are meaningless unless there is one for each
    // byte.
    ASSERT_EQ(r.colors.size(), r.text.size());
    if (!c.colors.empty()) {
        EXPECT_EQ(r.colors, c.colors);
    }
    EXPECT_EQ(r.alignments, c.alignments);
    // The shortcut for plain text must agree with the full reader, also for input that is not RTF
    // at all.
    EXPECT_EQ(rtfToPlainText(c.rtf), c.text);
}

// The case names become part of the test names, so a new one must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtfParse, testing::ValuesIn(parseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rtf, FontTableAndSize) {
    // The font name is interrupted by an ignorable group and must come out without it. Of the two
    // sizes in the text, the first one, 24, is reported for the whole document.
    RichText r = parseRtf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fprq2{\\*\\panose 020b0604}Courier "
        "New;}{\\f1 Arial;}}"
        "\\pard\\f0\\fs24 x\\fs30 y}");
    EXPECT_EQ(r.fontName, "Courier New");
    EXPECT_EQ(r.fontSizeHalfPoints, 24);
    // With no font table and no \fs, the reader falls back to Arial and 20 half-points, which is
    // 10 points.
    RichText plain = parseRtf("{\\rtf1 z}");
    EXPECT_EQ(plain.fontName, "Arial");
    EXPECT_EQ(plain.fontSizeHalfPoints, 20);
    EXPECT_TRUE(isRtf("{\\rtf1 }"));
    // The signature has to begin at the very first byte, so a leading blank is enough to refuse,
    // and so is a signature cut short.
    EXPECT_FALSE(isRtf(" {\\rtf1 }"));
    EXPECT_FALSE(isRtf("{\\rt"));
}

TEST(Rtf, WritesASizePerCharacterWhereItChanges) {
    RichText r;
    r.text = "Big\r\nsmall";
    // One size per byte, the two of the line break included: 3 + 2 for "Big" and its break, then 5
    // for "small". \fs is written again only where the value changes, here after the \par. No
    // colours are given, so the writer uses a single black entry.
    r.sizes = {36, 36, 36, 36, 36, 20, 20, 20, 20, 20};
    EXPECT_EQ(writeRtf(r),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
              "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
              "\\viewkind4\\uc1\\pard\\cf1\\f0\\fs36 Big\\par\r\n\\fs20 small\\par\r\n}\r\n");
    EXPECT_EQ(parseRtf(writeRtf(r)).text, r.text);
}

TEST(Rtf, WritesTheRichTextBoxForm) {
    RichText r;
    r.text = "Hi {x}\\\xe9";
    // Eight colours for eight bytes, as the backslash and \xe9 are one byte each. The table lists
    // colours in order of first use, so the return to red reuses \cf1 instead of adding a third
    // entry.
    r.colors = {kRed, kRed, kRed, kGreen, kGreen, kGreen, kRed, kRed};
    r.alignments = {C};
    EXPECT_EQ(
        writeRtf(r),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\cf1\\f0\\fs20 Hi \\cf2 \\{x\\}\\cf1 \\\\\\'e9\\par\r\n}\r\n");

    RichText two;
    two.text = "A\r\nB";
    two.colors = same(kYellow, 4);
    // The second paragraph needs no alignment word: \pard resets the right alignment to left.
    two.alignments = {R, L};
    two.fontName = "MS Sans Serif";
    two.fontSizeHalfPoints = 17;
    EXPECT_EQ(
        writeRtf(two),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
        "{\\colortbl ;\\red255\\green255\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\qr\\cf1\\f0\\fs17 A\\par\r\n\\pard B\\par\r\n}\r\n");

    // Without text there is neither a colour table nor a \cf, but one \par is still written; the
    // reader drops it again.
    RichText empty;
    EXPECT_EQ(writeRtf(empty),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
              "\\viewkind4\\uc1\\pard\\f0\\fs20 \\par\r\n}\r\n");
}

// Compares an expected text with the one read back. The first argument needs a colour for each
// byte, because its list is indexed without a check of its own. A failed ASSERT leaves just this
// function, so a caller that loops has to look at HasFatalFailure().
void expectSame(const RichText& a, const RichText& b) {
    ASSERT_EQ(a.text, b.text);
    ASSERT_EQ(b.colors.size(), b.text.size());
    for (size_t i = 0; i < a.text.size(); ++i) {
        // The colour of a line break cannot survive, since \par carries none, so both of its bytes
        // are left out. A lone '\r' or '\n' is an ordinary character here and its colour is
        // compared.
        bool lineEnd = (a.text[i] == '\r' && i + 1 < a.text.size() && a.text[i + 1] == '\n') ||
                       (a.text[i] == '\n' && i > 0 && a.text[i - 1] == '\r');
        if (!lineEnd) {
            ASSERT_EQ(a.colors[i], b.colors[i]) << "at " << i;
        }
    }
    EXPECT_EQ(a.alignments, b.alignments);
    EXPECT_EQ(a.fontName, b.fontName);
    EXPECT_EQ(a.fontSizeHalfPoints, b.fontSizeHalfPoints);
}

TEST(Rtf, RoundTrips) {
    for (const auto& c : parseCases()) {
        // Leaves out the two inputs that do not start as RTF, the plain text and the empty one.
        if (!isRtf(c.rtf)) continue;
        RichText first = parseRtf(c.rtf);
        SCOPED_TRACE(c.name);
        expectSame(first, parseRtf(writeRtf(first)));
    }
}

TEST(Rtf, FontNamesWithControlBytesRoundTrip) {
    // Escaped control bytes in a font name come back; raw ones would be dropped.
    RichText first = parseRtf("{\\rtf1{\\fonttbl{\\f0 A\\'00B\\'0dC;}}x}");
    // The length is given because the name holds a NUL: A, NUL, B, carriage return and C make 5
    // bytes.
    ASSERT_EQ(first.fontName, std::string("A\0B\rC", 5));
    const std::string written = writeRtf(first);
    EXPECT_EQ(parseRtf(written).fontName, first.fontName);
    // Writing what was read must reproduce the same bytes, so repeated loading and saving does not
    // alter a document.
    EXPECT_EQ(writeRtf(parseRtf(written)), written);
}

TEST(Rtf, EmptyFontNamesAndNamesWithBlanksRoundTrip) {
    // Blanks at either end must not be trimmed, and an empty name in the font table must stay
    // empty instead of turning into the default Arial.
    for (const std::string name : {"", "Arial ", " Lead", "Two  Blanks  "}) {
        RichText r;
        r.text = "x";
        r.colors = {kRed};
        r.fontName = name;
        const std::string written = writeRtf(r);
        EXPECT_EQ(parseRtf(written).fontName, name) << written;
        EXPECT_EQ(writeRtf(parseRtf(written)), written);
    }
}

TEST(Rtf, RandomTextsRoundTrip) {
    std::mt19937 rng(1234);
    const RtfColor palette[] = {0, kRed, kGreen, kYellow, 0x123456};
    for (int n = 0; n < 2000; ++n) {
        RichText r;
        size_t len = rng() % 40;
        for (size_t i = 0; i < len; ++i) {
            // Out of ten picks, 0 is a line break, 1 and 2 take a character from the special list,
            // and 3 to 9 take a byte from 1 to 255. NUL is left out of the texts.
            unsigned pick = rng() % 10;
            if (pick == 0) {
                r.text += "\r\n";
                // Both bytes of the break need an entry to keep the list in step with the text;
                // expectSame ignores their value.
                r.colors.push_back(0);
                r.colors.push_back(0);
            } else {
                const char special[] = {'\\', '{', '}', '\r', '\n', '\t', ';', ' '};
                char ch =
                    pick < 3 ? special[rng() % sizeof special] : static_cast<char>(1 + rng() % 255);
                r.text += ch;
                r.colors.push_back(palette[rng() % 5]);
            }
        }
        // Counted on the finished text, because a single '\r' followed by a single '\n' may form a
        // break that the loop above did not add on purpose. An alignment too few or too many would
        // make the comparison fail.
        size_t paragraphs = 1;
        for (size_t p = r.text.find("\r\n"); p != std::string::npos; p = r.text.find("\r\n", p + 2))
            ++paragraphs;
        for (size_t i = 0; i < paragraphs; ++i)
            r.alignments.push_back(static_cast<RtfAlign>(rng() % 3));
        r.fontSizeHalfPoints = 10 + static_cast<int>(rng() % 40);
        SCOPED_TRACE(n);
        expectSame(r, parseRtf(writeRtf(r)));
        // Without this, the loop would go on after a mismatch and bury the first failing text
        // under later ones.
        if (HasFatalFailure()) return;
    }
}

// Holds for a reading of any input. There is at least one alignment and at most one more than
// there are breaks, so "A\r\nB" may have one or two. The upper limit is not an equality.
void checkInvariants(const RichText& r) {
    ASSERT_EQ(r.colors.size(), r.text.size());
    size_t breaks = 0;
    for (size_t p = r.text.find("\r\n"); p != std::string::npos; p = r.text.find("\r\n", p + 2))
        ++breaks;
    ASSERT_GE(r.alignments.size(), 1u);
    ASSERT_LE(r.alignments.size(), breaks + 1);
}

// Damaged and hostile documents: whatever the bytes, parsing ends, stays in
// bounds (the sanitizers watch) and gives consistent results.
TEST(Rtf, MutatedDocumentsParseSafely) {
    std::vector<std::string> seeds;
    // Starting from valid documents lets the edits reach deep into the reader; random bytes alone
    // would mostly fail the RTF signature.
    for (const auto& c : parseCases()) seeds.push_back(c.rtf);
    std::mt19937 rng(99);
    // Each entry has room for 12 characters, and a longer token would not compile. The insertion
    // below stops at the token's NUL, so the padding is not copied.
    const char tokens[][12] = {"{",          "}",     "\\",    "\\'",  "\\u",  "\\uc9",
                               "\\*",        "\\bin", "\\par", "\\cf", "{\\*", "\\fonttbl",
                               "\\colortbl", ";",     "\\red", "-",    "9",    "\\line"};
    for (int n = 0; n < 20000; ++n) {
        std::string s = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which means the end: inserting and resizing
            // accept that, while erasing and copying are guarded so that they need a byte to start
            // from.
            size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
            switch (rng() % 5) {
                case 0:
                    s.insert(at, tokens[rng() % (sizeof tokens / sizeof tokens[0])]);
                    break;
                case 1:
                    if (at < s.size()) s.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    s.insert(at, 1, static_cast<char>(rng() % 256));
                    break;
                case 3:
                    // Cuts the document off at the position, possibly down to nothing; later edits
                    // in the same round then start from position 0.
                    s.resize(at);
                    break;
                case 4:
                    // Repeats up to 19 bytes in place. substr returns a copy, so the insertion
                    // does not read from the string it is changing.
                    if (at < s.size()) s.insert(at, s.substr(at, rng() % 20));
                    break;
            }
        }
        RichText r = parseRtf(s);
        checkInvariants(r);
        if (HasFatalFailure()) {
            // The edited input is found nowhere else, so it is printed here.
            ADD_FAILURE() << "input: " << s;
            return;
        }
    }
}

TEST(Rtf, DeepNestingIsBounded) {
    // A reader that called itself for each brace would need a million stack frames. The groups are
    // left open in the first text, and x must still be read.
    const size_t depth = 1000000;
    std::string open = "{\\rtf1\\pard\\cf1 " + std::string(depth, '{') + "x";
    RichText r = parseRtf(open);
    EXPECT_EQ(r.text, "x");
    // After the million closing braces, y still lies inside the document; the next brace ends it,
    // so z is dropped.
    RichText closed = parseRtf(open + std::string(depth, '}') + "y}z");
    EXPECT_EQ(closed.text, "xy");
    // The mark for an ignorable group stands in the innermost one, so skipping must end with that
    // group and leave the b at the outer level readable.
    std::string skipped =
        "{\\rtf1 a" + std::string(depth, '{') + "\\*" + std::string(depth, '}') + "b}";
    EXPECT_EQ(parseRtf(skipped).text, "ab");
}

}  // namespace

// The wider form: fonts, sizes, bold and italic per character.
TEST(RtfFormatted, ReadsAndWritesCharacterFormats) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fswiss Times New Roman;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\pard\\qc\\f0\\fs20 A\\b B\\b0\\i\\f1\\fs32 C\\i0\\cf1 D\\par}";
    // A format holds an index into fonts, the size in half-points, and the bold and italic flags.
    // C therefore gives {1, 32, false, true}: Times New Roman, 16 points, bold already ended by
    // \b0, italic on.
    const lumi::FormattedText f = lumi::parseRtfFormatted(rtf);
    ASSERT_EQ(f.rich.text, "ABCD");
    ASSERT_EQ(f.fonts, (std::vector<std::string>{"Arial", "Times New Roman"}));
    ASSERT_EQ(f.formats.size(), 4u);
    EXPECT_EQ(f.formats[0], (lumi::RtfCharFormat{0, 20, false, false}));
    EXPECT_EQ(f.formats[1], (lumi::RtfCharFormat{0, 20, true, false}));
    EXPECT_EQ(f.formats[2], (lumi::RtfCharFormat{1, 32, false, true}));
    EXPECT_EQ(f.formats[3], (lumi::RtfCharFormat{1, 32, false, false}));
    EXPECT_EQ(f.rich.colors[3], 255u);
    EXPECT_EQ(f.rich.alignments.front(), lumi::RtfAlign::Center);

    // Compares the parts one by one, so a failure shows which of them was lost in writing.
    const lumi::FormattedText back = lumi::parseRtfFormatted(lumi::writeRtfFormatted(f));
    EXPECT_EQ(back.rich.text, f.rich.text);
    EXPECT_EQ(back.rich.colors, f.rich.colors);
    EXPECT_EQ(back.fonts, f.fonts);
    EXPECT_EQ(back.formats, f.formats);
    // The plain reader still sees the first font only.
    EXPECT_EQ(lumi::parseRtf(rtf).fontName, "Arial");
}

// Characters outside Windows-1252 and the underline and strike-out words, from
// rich text written by hand.
TEST(RtfFormatted, KeepsUnicodeCharactersAndUnderlineAndStrikeOut) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\uc1\\pard "
        "\\u1055?\\u1088?\\ul x\\ulnone\\strike\\u-10179?\\u-8704?\\strike0 \\u233?e\\par}";
    const lumi::FormattedText f = lumi::parseRtfFormatted(rtf);
    ASSERT_EQ(f.rich.text,
              "??x?\xE9"
              "e");
    ASSERT_EQ(f.formats.size(), 6u);
    const char32_t unicode[] = {0x41F, 0x440, 0, 0x1F600, 0, 0};
    const bool underline[] = {false, false, true, false, false, false};
    const bool strike[] = {false, false, false, true, false, false};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(f.formats[i].unicode, unicode[i]) << i;
        EXPECT_EQ(f.formats[i].underline, underline[i]) << i;
        EXPECT_EQ(f.formats[i].strike, strike[i]) << i;
    }
    // The plain reader still sees '?' for what its code page lacks.
    EXPECT_EQ(lumi::parseRtf(rtf).text,
              "??x?\xE9"
              "e");

    const std::string written = lumi::writeRtfFormatted(f);
    EXPECT_NE(written.find("\\u1055?\\u1088?"), std::string::npos) << written;
    EXPECT_NE(written.find("\\u-10179?\\u-8704?"), std::string::npos) << written;
    const lumi::FormattedText back = lumi::parseRtfFormatted(written);
    EXPECT_EQ(back.rich.text, f.rich.text);
    ASSERT_EQ(back.formats.size(), f.formats.size());
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(back.formats[i].unicode, unicode[i]) << i;
        EXPECT_EQ(back.formats[i].underline, underline[i]) << i;
        EXPECT_EQ(back.formats[i].strike, strike[i]) << i;
    }
}
