/*
 * Exercises the text entry widget through Qt key, mouse, clipboard and focus events and through
 * its properties, then checks text, caret, selection and dots. For the dots, a second font object
 * draws the expected line on a canvas of the surface's size and the two pictures are compared; a
 * test that gave the line the focus drops it first, because the caret would otherwise be in the
 * picture. Keys that belong to the window are tested with the line inside a dialog, by watching
 * whether the dialog or its button reacts. Further tests go past what a 16-bit caret can address,
 * and save and reload the properties.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "platform/Error.h"
#include "platform/ImageCanvas.h"
#include "platform/Numbers.h"
#include "platform/Rtf.h"
#include "platform/qt/QImageCanvas.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"

namespace lumi {
namespace {

// Serves as the fallback colour of an expected letter as well, so a test of uncoloured text can
// leave its colour list empty.
constexpr Color kRed = 255;
constexpr Color kGreen = rgbColor(0, 255, 0);

// The dots a line should show: each letter drawn by the font engine one
// after another from x = offset, with the selection box inverted.
struct Expected {
    std::string text;
    std::vector<Color> colors;
    int offset = 0;
    int selFrom = 0;
    int selCount = 0;
};

class Field : public ::testing::Test {
  protected:
    // fonts_ is set up separately from the field, with the same font number and display width, so
    // that expected pictures come from the font engine directly and not from the widget under
    // test. letter_ is the unit for positions in the tests, which therefore rely on letters of
    // equal width.
    void SetUp() override {
        field_.DisplayWidth(30);
        field_.show();
        fonts_.LoadFontByNum(0, 0);
        letter_ = fonts_.LetterWidth("a");
        ASSERT_GT(letter_, 0);
        fonts_.DisplayWidth(30);
    }

    // Builds the reference picture. DrawLetter's result is added to x after each letter, so the
    // letters follow one another by the advance the font engine itself reports. The canvas takes
    // its size from the surface, and letters beyond the colour list are red.
    ImageCanvas expected(const Expected& e, int mag = 1) {
        fonts_.MagTimes(mag);
        const QImage& s = field_.engine().surface();
        ImageCanvas c(s.width(), s.height(), 0);
        c.fill(0);
        float x = static_cast<float>(e.offset);
        for (size_t i = 0; i < e.text.size(); ++i) {
            fonts_.FontColor(i < e.colors.size() ? e.colors[i] : kRed);
            x += static_cast<float>(fonts_.DrawLetter(e.text.substr(i, 1), c, x, 0, false));
        }
        if (e.selCount > 0) {
            // The box starts after the text in front of the selection. For "abc" with selFrom 1
            // and selCount 1 it begins one letter width behind the offset and is one letter wide.
            // It is inverted last, because it works on dots that are already drawn.
            const float x0 = static_cast<float>(
                e.offset + fonts_.TextWidth(e.text.substr(0, static_cast<size_t>(e.selFrom))));
            const float w = static_cast<float>(fonts_.TextWidth(
                e.text.substr(static_cast<size_t>(e.selFrom), static_cast<size_t>(e.selCount))));
            fonts_.HilightSelection(c, true, x0, 0, w, static_cast<float>(fonts_.FontHeight()));
        }
        return c;
    }

    // Compares the surface with the expected dots; reports the first difference.
    void expectDots(const ImageCanvas& want) {
        // QImage shares its data until one side writes, so this copy is cheap and keeps the
        // picture as it was at this moment.
        QImage s = field_.engine().surface();
        QImageCanvas got(s, 0);
        // The sizes are compared first because the loops run over want's size and would read
        // outside a smaller surface. An ASSERT returns from this helper only, so the calling test
        // goes on after a difference.
        ASSERT_EQ(got.width(), want.width());
        ASSERT_EQ(got.height(), want.height());
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                ASSERT_EQ(got.dot(x, y), want.dot(x, y)) << "at " << x << "," << y;
    }

    nyxTextEntry field_;
    classFontMaster fonts_;
    int letter_ = 0;
};

TEST_F(Field, TypedLettersAreDrawnInTheDisplayFont) {
    QTest::keyClicks(&field_, "ab");
    EXPECT_EQ(field_.Text(), "ab");
    EXPECT_EQ(field_.SelStart(), 2);
    // The caret is drawn into the same surface, so the focus has to go before the dots are
    // compared.
    field_.clearFocus();
    expectDots(expected({"ab", {}, 0, 0, 0}));
}

// Escape is the window's (its cancel button): the line types nothing and
// leaves the key to its window.
TEST_F(Field, EscapeTypesNothingAndGoesOnToTheWindow) {
    QDialog window;
    nyxTextEntry line(&window);
    line.DisplayWidth(30);
    window.show();
    line.setFocus();
    QTest::keyClicks(&line, "ab");
    // A key event that a widget ignores is passed by Qt to its parent, and a QDialog closes on
    // Escape. The hidden window below is therefore the proof that the line let the key through.
    QTest::keyClick(&line, Qt::Key_Escape);
    EXPECT_EQ(line.Text(), "ab");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Field, CaretShowsWhileFocusedAndBlinks) {
    QApplication::setActiveWindow(&field_);
    field_.setFocus();
    // Activation and focus may arrive only after the event loop has run, so the test waits for the
    // blinking instead of checking it at once.
    ASSERT_TRUE(lumi::test::eventually([&] { return field_.engine().blinking(); }))
        << "field_.engine().blinking()";
    QTest::keyClicks(&field_, "ab");
    const int x = 2 * letter_;
    EXPECT_EQ(field_.engine().caretX(), x);
    // Counts the white dots in the eight rows of the caret's column: 8 means the caret is fully
    // drawn, 0 that it is gone. The column lies just behind the two typed letters, where no letter
    // puts dots.
    auto column = [&] {
        int lit = 0;
        for (int y = 0; y < 8; ++y)
            lit += field_.engine().surface().pixel(x, y) == qRgb(255, 255, 255);
        return lit;
    };
    EXPECT_EQ(column(), 8);
    // Shown 750 ms, hidden 250 ms: the first tick after a redraw hides it.
    EXPECT_EQ(field_.engine().blinkTick(), 750);
    EXPECT_EQ(column(), 0);
    EXPECT_EQ(field_.engine().blinkTick(), 250);
    EXPECT_EQ(field_.engine().blinkTick(), 750);
    EXPECT_EQ(column(), 8);
    field_.clearFocus();
    EXPECT_FALSE(field_.engine().blinking());
    EXPECT_EQ(column(), 0);
}

TEST_F(Field, BlackIsDrawnRed) {
    // The RTF names no colour, so both letters carry 0. Red is a matter of drawing alone: reading
    // the document back must still give 0, or a load and save would recolour the text.
    field_.TextRTF("{\\rtf1\\ansi ab}");
    expectDots(expected({"ab", {kRed, kRed}, 0, 0, 0}));
    const RichText stored = parseRtf(field_.TextRTF());
    EXPECT_EQ(stored.colors, (std::vector<Color>{0, 0}));  // the document keeps black
}

TEST_F(Field, SelectionIsInverted) {
    field_.Text("abc");
    field_.SelStart(1);
    field_.SelLength(1);
    field_.SelColor(kGreen);
    // Redraws after the selection and its colour have been set, so that the surface shows both
    // when it is compared.
    field_.RefreshMe();
    expectDots(expected({"abc", {kRed, kGreen, kRed}, 0, 1, 1}));
}

struct AlignRow {
    const char* name;
    int16_t alignment;
    bool autoLimit;
    // The test reads this as a selector: 3 stands for flush right, 2 for centred and anything else
    // for an offset of 0.
    int offsetLetters2;  // offset in half letters
};

class Aligned : public Field, public ::testing::WithParamInterface<AlignRow> {};

TEST_P(Aligned, Offset) {
    const AlignRow& r = GetParam();
    field_.AutoLimitLength(r.autoLimit);
    field_.Text("ab");
    field_.Alignment(r.alignment);
    // The display is 30 dots wide and the text two letters. With letters 6 dots wide, right
    // alignment starts at 30 - 12 = 18 and centring at 15 - 6 = 9, half of the free room.
    const int offset = r.offsetLetters2 == 3   ? 30 - 2 * letter_
                       : r.offsetLetters2 == 2 ? static_cast<int>(roundHalfEven(15.0 - letter_))
                                               : 0;
    EXPECT_EQ(field_.engine().AlignmentOffset("ab", 30, field_.Alignment()), offset);
    if (!r.autoLimit) fonts_.MagTimes(1);
    expectDots(expected({"ab", {}, offset, 0, 0}));
}

const AlignRow kAlignRows[] = {
    {"Left", 0, true, 0},
    {"Right", 1, true, 3},
    {"Centre", 2, true, 2},
    {"RightWithoutWidthLimitStartsAtZero", 1, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Widget, Aligned, ::testing::ValuesIn(kAlignRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Field, FullLineIsDrawnWholeUnderEveryAlignment) {
    const int n = 30 / letter_;
    const std::string full(static_cast<size_t>(n), 'm');
    // The display is made exactly as wide as the n letters, which leaves no free room. Each
    // alignment must then start at 0 and lose no letter at the right edge.
    field_.DisplayWidth(static_cast<int16_t>(n * letter_));
    for (int16_t a : {0, 1, 2}) {
        field_.Text(full);
        field_.Alignment(a);
        EXPECT_EQ(field_.engine().visibleText(), full);
        EXPECT_EQ(field_.engine().AlignmentOffset(full, n * letter_, a), 0);
    }
}

TEST_F(Field, LongLineScrollsByFour) {
    field_.AutoLimitLength(false);
    field_.setFocus();
    const int fit = 30 / letter_;
    std::string typed;
    std::vector<int> starts;
    // Records the window start after each key. The positions count from 1, so an unscrolled line
    // answers 1. Fourteen letters are far more than the display holds, which forces at least one
    // scroll.
    for (int i = 0; i < 14; ++i) {
        const char c = static_cast<char>('a' + i);
        typed += c;
        QTest::keyClick(&field_, c);
        starts.push_back(field_.engine().windowStart());
    }
    EXPECT_EQ(field_.Text(), typed);
    EXPECT_EQ(starts.front(), 1);
    // The window moves only in steps of four while the caret runs on.
    for (size_t i = 1; i < starts.size(); ++i) {
        const int step = starts[i] - starts[i - 1];
        EXPECT_TRUE(step == 0 || step == 4) << i << ": " << step;
    }
    EXPECT_GT(starts.back(), 1);
    const int w = starts.back();
    // The start is turned into a zero-based index for substr. The expected text is then shortened
    // to the length of visibleText, because the window may show fewer letters than fit by width
    // alone; the check is that it shows the right ones.
    EXPECT_EQ(field_.engine().visibleText(),
              typed.substr(static_cast<size_t>(w - 1), static_cast<size_t>(fit))
                  .substr(0, field_.engine().visibleText().size()));
    // The dots show the window's letters from the left edge.
    field_.clearFocus();
    // The engine's focus calls are made directly, which does not depend on the window system.
    // Gaining and losing the focus must leave the window where it was, although the caret is
    // hidden.
    field_.engine().gotFocus();
    field_.engine().lostFocus();
    EXPECT_EQ(field_.engine().windowStart(), w);
    expectDots(expected({field_.engine().visibleText(), {}, 0, 0, 0}));
    QTest::keyClick(&field_, Qt::Key_Home);
    EXPECT_EQ(field_.engine().windowStart(), 1);
    EXPECT_EQ(field_.engine().visibleText().front(), 'a');
}

// With a display one dot narrower than a letter no window can contain even one. The width limit
// has to be off before the text is set, since a redraw would otherwise cut the text that is to be
// compared.
TEST_F(Field, GlyphWiderThanTheDisplayEndsTheWindowSearch) {
    field_.AutoLimitLength(false);
    field_.DisplayWidth(static_cast<int16_t>(letter_ - 1));
    field_.Text("abc");
    field_.SelStart(3);
    field_.RefreshMe();  // ends without finding a window
    EXPECT_EQ(field_.Text(), "abc");
}

TEST_F(Field, ShiftArrowsHomeEndAndDelete) {
    field_.setFocus();
    QTest::keyClicks(&field_, "abcd");
    QTest::keyClick(&field_, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(field_.SelStart(), 3);
    EXPECT_EQ(field_.SelLength(), 1);
    QTest::keyClick(&field_, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field_.SelStart(), 4);
    EXPECT_EQ(field_.SelLength(), 0);
    QTest::keyClick(&field_, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(field_.SelStart(), 0);
    EXPECT_EQ(field_.SelLength(), 4);
    int beeps = 0;
    // Replaces the engine's beep by a counter, so the refused move can be checked without sound.
    field_.engine().beep = [&] { ++beeps; };
    QTest::keyClick(&field_, Qt::Key_Right);  // beyond the end: a beep, no move
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(field_.SelStart(), 0);
    EXPECT_EQ(field_.SelLength(), 4);
    // A plain Home drops the selection of all four letters. Without it Delete would empty the line
    // instead of taking just the "a".
    QTest::keyClick(&field_, Qt::Key_Home);
    QTest::keyClick(&field_, Qt::Key_Delete);
    EXPECT_EQ(field_.Text(), "bcd");
    QTest::keyClick(&field_, Qt::Key_End);
    EXPECT_EQ(field_.SelStart(), 3);
    QTest::keyClick(&field_, Qt::Key_Backspace);
    EXPECT_EQ(field_.Text(), "bc");
}

// Enter in a line of a window: the line types nothing, keeps its selection
// and leaves the key to the window's default button, unless the host takes
// the carriage return in its KeyPress (the frame editor moves to the next line).
struct EnterCase {
    const char* name;
    Qt::Key key;
    bool hostTakesIt;
    bool defaultPressed;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes, so it must stay in the same namespace as the struct.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class EnterInALine : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterInALine, KeepsTheTextAndReachesTheDefaultButton) {
    QDialog window;
    nyxTextEntry line(&window);
    line.DisplayWidth(60);
    // Declared after the window and thus destroyed before it. A destroyed child takes itself off
    // its parent's list, so the window does not try to delete an object that lives on the stack.
    QPushButton ok(QStringLiteral("OK"), &window);
    ok.setDefault(true);
    ok.move(0, 40);
    int pressed = 0;
    QObject::connect(&ok, &QPushButton::clicked, [&] { ++pressed; });
    std::vector<int16_t> seen;
    // KeyPress hands the code over by reference, and setting it to 0 takes the key away from the
    // line and the window. The code is recorded before that, so the test can see that 13 reached
    // the host even when it was taken.
    QObject::connect(&line, &nyxTextEntry::KeyPress, [&](int16_t& ascii) {
        seen.push_back(ascii);
        if (ascii == 13 && GetParam().hostTakesIt) ascii = 0;
    });
    window.show();
    line.setFocus();
    QTest::keyClicks(&line, "abcd");
    // A selection is set up first so that a line which treated Enter as typing would show it by
    // replacing "bc".
    line.SelStart(1);
    line.SelLength(2);
    QTest::keyClick(&line, GetParam().key);
    EXPECT_EQ(line.Text(), "abcd");
    EXPECT_EQ(line.SelStart(), 1);
    EXPECT_EQ(line.SelLength(), 2);
    EXPECT_EQ(pressed, GetParam().defaultPressed ? 1 : 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 13);  // the host hears the key first
}

INSTANTIATE_TEST_SUITE_P(Widget, EnterInALine,
                         ::testing::Values(EnterCase{"Return", Qt::Key_Return, false, true},
                                           EnterCase{"KeypadEnter", Qt::Key_Enter, false, true},
                                           EnterCase{"TakenByTheHost", Qt::Key_Return, true,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An Alt chord is the window's (its access keys and menus): it types nothing
// into the line, whether a control takes its key or none does.
struct AltChordCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool pressesTheButton;
};
void PrintTo(const AltChordCase& c, std::ostream* os) { *os << c.name; }

class AltChordInALine : public ::testing::TestWithParam<AltChordCase> {};

TEST_P(AltChordInALine, TypesNothing) {
    QDialog window;
    nyxTextEntry line(&window);
    line.DisplayWidth(60);
    QPushButton kill(QStringLiteral("&Kill"), &window);
    kill.move(0, 40);
    int pressed = 0;
    QObject::connect(&kill, &QPushButton::clicked, [&] { ++pressed; });
    int heard = 0;
    QObject::connect(&line, &nyxTextEntry::KeyDown, [&](int16_t&, int16_t&) { ++heard; });
    window.show();
    // Qt honours an access key such as Alt+K only in the active window, so the chord must not be
    // sent before the window is active.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    line.setFocus();
    QTest::keyClicks(&line, "Two");
    QTest::keyClick(&line, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(line.Text(), "Two");
    EXPECT_EQ(line.SelStart(), 3);
    // A button pressed by its access key clicks after a short delay, hence the wait. In the other
    // cases the letters of "Two" are counted in heard as well, so a count of 4 leaves at least one
    // event for the chord.
    if (GetParam().pressesTheButton)
        ASSERT_TRUE(test::eventually([&] { return pressed == 1; }, std::chrono::seconds(10)));
    else
        EXPECT_GE(heard, 4);  // the host still hears the key first
}

INSTANTIATE_TEST_SUITE_P(
    Widget, AltChordInALine,
    ::testing::Values(AltChordCase{"AltLetterOfNoControl", Qt::Key_Z, Qt::AltModifier, false},
                      AltChordCase{"AltShiftLetter", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier,
                                   false},
                      AltChordCase{"AltDigit", Qt::Key_5, Qt::AltModifier, false},
                      AltChordCase{"AltAccessKeyOfAButton", Qt::Key_K, Qt::AltModifier, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A paste into a line without limits: the caret, a 16-bit position, stays on
// the text, so what is typed next lands behind the paste (or, on a line as
// long as the caret reaches, is dropped).
struct LongPasteCase {
    const char* name;
    int pasted;
    int length;    // of the line after the paste and the typed "b"
    int selStart;  // after the typed "b"
    bool typedKept;
};
void PrintTo(const LongPasteCase& c, std::ostream* os) { *os << c.name; }

class LongPaste : public ::testing::TestWithParam<LongPasteCase> {};

// The caret is a 16-bit position and ends at 32767. A paste of 32766 letters leaves room for the
// "b", which becomes letter 32767. After 32767 letters there is none, so "b" is dropped, and a
// paste of 40000 is itself cut to 32767.
TEST_P(LongPaste, TypingGoesOnAtTheCaret) {
    nyxTextEntry line;
    line.AutoLimitLength(false);
    line.MaxLength(0);
    line.show();
    line.setFocus();
    QGuiApplication::clipboard()->setText(QString(GetParam().pasted, QLatin1Char('a')));
    QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&line, 'b');
    const std::string text = line.Text();
    EXPECT_EQ(static_cast<int>(text.size()), GetParam().length);
    EXPECT_EQ(line.SelStart(), GetParam().selStart);
    EXPECT_EQ(!text.empty() && text.back() == 'b', GetParam().typedKept);
    // The first "b" must be the last letter of the line, which shows that the typed letter landed
    // behind the paste and nowhere inside it.
    EXPECT_EQ(text.find('b') == std::string::npos ? -1 : static_cast<int>(text.find('b')),
              GetParam().typedKept ? GetParam().length - 1 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Widget, LongPaste,
    ::testing::Values(LongPasteCase{"Short", 100, 101, 101, true},
                      LongPasteCase{"OneBelowTheLimit", 32766, 32767, 32767, true},
                      LongPasteCase{"AtTheLimit", 32767, 32767, 32767, false},
                      LongPasteCase{"PastTheLimit", 40000, 32767, 32767, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A line the program filled beyond what the caret reaches: the keys keep
// the caret on the text, and typing loses nothing of the line.
struct OverLongCase {
    const char* name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
};
void PrintTo(const OverLongCase& c, std::ostream* os) { *os << c.name; }

class OverLongLine : public ::testing::TestWithParam<OverLongCase> {};

// Unlike a paste, text assigned by the program is kept at its full 40000 letters, so the line is
// longer than the caret can reach.
TEST_P(OverLongLine, TypingLosesNothing) {
    nyxTextEntry line;
    line.AutoLimitLength(false);
    line.MaxLength(0);
    line.show();
    line.setFocus();
    std::string filled;
    for (int i = 0; i < 40000; ++i) filled += static_cast<char>('a' + i % 26);
    line.Text(filled);
    const std::string before = line.Text();
    ASSERT_EQ(before.size(), filled.size());
    for (const auto& [key, modifiers] : GetParam().keys) QTest::keyClick(&line, key, modifiers);
    EXPECT_GE(line.SelStart(), 0);
    EXPECT_LE(line.SelStart(), 32767);
    EXPECT_GE(line.SelLength(), 0);
    // The filling is in small letters, so removing each capital "B" gives back the original
    // wherever the letter went in. The test leaves open where that is, and also whether the letter
    // was accepted; it demands that nothing else was lost or replaced.
    QTest::keyClick(&line, 'B');
    std::string after = line.Text();
    std::erase(after, 'B');
    EXPECT_EQ(after, before);
    EXPECT_GE(line.SelStart(), 0);
    EXPECT_LE(line.SelStart(), static_cast<int>(line.Text().size()));
}

INSTANTIATE_TEST_SUITE_P(
    Widget, OverLongLine,
    ::testing::Values(
        OverLongCase{"AtTheStart", {}}, OverLongCase{"End", {{Qt::Key_End, Qt::NoModifier}}},
        OverLongCase{"EndThenLeft",
                     {{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Left, Qt::NoModifier}}},
        OverLongCase{"EndThenRight",
                     {{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}}},
        OverLongCase{"ShiftEndThenEnd",
                     {{Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_End, Qt::NoModifier}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Field, HostCancelsKeys) {
    field_.setFocus();
    QTest::keyClicks(&field_, "ab");
    // Clearing the code in KeyDown stops the arrow key, yet "c" is still typed below although its
    // KeyDown is cleared too: letters are entered through KeyPress, where this host refuses just
    // the "z".
    QObject::connect(&field_, &nyxTextEntry::KeyDown, [](int16_t& code, int16_t&) { code = 0; });
    QObject::connect(&field_, &nyxTextEntry::KeyPress, [](int16_t& ascii) {
        if (ascii == 'z') ascii = 0;
    });
    QTest::keyClick(&field_, Qt::Key_Left);
    EXPECT_EQ(field_.SelStart(), 2);
    QTest::keyClick(&field_, 'z');
    QTest::keyClick(&field_, 'c');
    EXPECT_EQ(field_.Text(), "abc");
}

TEST_F(Field, ClipboardCopiesPlainTextAndPastesInTypingColour) {
    field_.setFocus();
    field_.Text("abcd");
    field_.SelStart(1);
    field_.SelLength(2);
    field_.SelColor(kGreen);
    QTest::keyClick(&field_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "bc");
    QTest::keyClick(&field_, Qt::Key_End);
    field_.Color(0x345678);
    // Pasting "bc" behind "abcd" would make six letters on a line that holds five. With the wider
    // display set below, the second paste goes in without its line break, in the typing colour,
    // while the older letters keep theirs.
    QTest::keyClick(&field_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field_.Text(), "abcd");  // the line is five letters wide: the paste is dropped
    QGuiApplication::clipboard()->setText("x\r\ny");
    field_.DisplayWidth(200);
    QTest::keyClick(&field_, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field_.Text(), "abcdxy");
    const RichText r = parseRtf(field_.TextRTF());
    EXPECT_EQ(r.colors, (std::vector<Color>{kRed, kGreen, kGreen, kRed, 0x345678, 0x345678}));
    field_.SelStart(0);
    field_.SelLength(2);
    QTest::keyClick(&field_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field_.Text(), "cdxy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ab");
}

TEST_F(Field, MouseClickDragAndDoubleClick) {
    field_.DisplayWidth(200);
    field_.Text("ab cd");
    field_.setFocus();
    // The right half of the first letter puts the caret behind it.
    QTest::mouseClick(&field_, Qt::LeftButton, {}, QPoint(letter_ * 3 / 4, 2));
    EXPECT_EQ(field_.SelStart(), 1);
    // The press is just inside the fifth letter, in its left half, and so puts the caret at 4.
    // Dragging into the left half of the first letter moves the other end to 0, which selects four
    // letters.
    QTest::mousePress(&field_, Qt::LeftButton, {}, QPoint(letter_ * 4 + 1, 2));
    QTest::mouseMove(&field_, QPoint(letter_ / 4, 2));
    // The event is built by hand so that it states the left button as held, which makes the move a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(letter_ / 4.0, 2), QPointF(), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&field_, &move);
    EXPECT_EQ(field_.SelStart(), 0);
    EXPECT_EQ(field_.SelLength(), 4);
    QTest::mouseRelease(&field_, Qt::LeftButton, {}, QPoint(letter_ / 4, 2));
    // A double click on the second word selects it; on the blank, the first.
    QTest::mouseDClick(&field_, Qt::LeftButton, {}, QPoint(letter_ * 3 + 1, 2));
    EXPECT_EQ(field_.SelStart(), 3);
    EXPECT_EQ(field_.SelLength(), 2);
    field_.engine().SelectWordAtX(static_cast<float>(letter_ * 2 + 1));
    EXPECT_EQ(field_.SelStart(), 0);
    EXPECT_EQ(field_.SelLength(), 2);
}

TEST_F(Field, LosingFocusDropsCaretAndSelection) {
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    field_.activateWindow();
    field_.setFocus();
    field_.Text("abc");
    field_.SelStart(1);
    field_.SelLength(1);
    // Calling the engine directly keeps the result independent of whether the platform really
    // moves the focus. The caret position survives the loss, while the selection length goes back
    // to 0.
    field_.engine().gotFocus();
    field_.engine().lostFocus();
    EXPECT_EQ(field_.SelStart(), 1);
    EXPECT_EQ(field_.SelLength(), 0);
    EXPECT_FALSE(field_.engine().blinking());
    expectDots(expected({"abc", {}, 0, 0, 0}));
}

TEST_F(Field, MagnificationSizesTheControl) {
    field_.DisplayWidth(40);
    field_.Magnification(clsFontSizes::Medium_2x);
    EXPECT_EQ(field_.width(), 80);
    EXPECT_EQ(field_.height(), 16);
    field_.IsZephyrline(true);
    field_.DisplayWidth(100);
    // With IsZephyrline set, an assigned width reads back 20 larger: 100 gives 120 and 98 gives
    // 118.
    EXPECT_EQ(field_.DisplayWidth(), 120);
    field_.DisplayWidth(98);
    EXPECT_EQ(field_.DisplayWidth(), 118);
}

// Saved, loaded into a fresh control and saved again, at each magnification:
// the second save holds what the first did, less SelStart (never read back).
class SavedProperties : public ::testing::TestWithParam<int32_t> {};

TEST_P(SavedProperties, UseOneDefaultPerKeyAndRestore) {
    const int32_t mag = GetParam();
    nyxTextEntry field;
    field.BackColor(0);
    field.DisplayWidth(80);
    field.Magnification(mag);
    field.Text("ab");
    field.SelStart(1);
    field.Alignment(1);
    field.Enabled(false);
    MemoryPropertyBag bag;
    field.WriteProperties(bag);
    // A property at its default is left out of the bag, so writing and reading must agree on that
    // default. BackColor 0 and Magnification 1 are omitted, whereas Enabled is written because it
    // was set to false.
    EXPECT_EQ(bag.values().count("BackColor"), 0u);
    EXPECT_EQ(bag.values().count("Enabled"), 1u);
    EXPECT_EQ(bag.values().count("Magnification"), mag == 1 ? 0u : 1u);

    nyxTextEntry copy;
    copy.resize(100, 8);  // a fresh control is not as wide as the saved display
    // Set before loading so that the saved width is at risk: an assignment would now add 20, yet
    // the loaded value has to come back as 80.
    copy.IsZephyrline(true);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.BackColor(), 0u);
    EXPECT_EQ(copy.DisplayWidth(), 80);
    EXPECT_EQ(copy.Magnification(), mag);
    EXPECT_EQ(copy.Text(), "ab");
    EXPECT_EQ(copy.SelStart(), 0);
    EXPECT_EQ(copy.Alignment(), 1);
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.width(), 80 * mag);

    MemoryPropertyBag again;
    copy.WriteProperties(again);
    auto want = bag.values();
    // Erasing exactly one entry shows that the first save did hold the caret position 1. The
    // copy's caret is at 0 after loading, and its save has no such key.
    EXPECT_EQ(want.erase("SelStart"), 1u);
    EXPECT_EQ(again.values(), want);
}

INSTANTIATE_TEST_SUITE_P(Widget, SavedProperties, ::testing::Values(1, 2));

TEST_F(Field, DesignTimeAssignmentsFail) {
    // Outside user mode the selection's text and the typing colour refuse assignment with an
    // error, while the Text property still works.
    field_.setUserMode(false);
    EXPECT_THROW(field_.SelText("x"), VbError);
    EXPECT_THROW(field_.Color(1), VbError);
    field_.Text("ok");
    EXPECT_EQ(field_.Text(), "ok");
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// A field at magnification 3 as a user sees it; saved as a PNG when
// LUMI_SCREENSHOT_DIR names a folder.
TEST(TextEntryLook, MagnifiedLine) {
    nyxTextEntry field;
    field.DisplayWidth(80);
    field.Magnification(clsFontSizes::Large_3x);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, "Hi ");
    field.Color(rgbColor(0, 255, 0));
    QTest::keyClicks(&field, "|h:m|");
    field.Color(rgbColor(255, 255, 0));
    QTest::keyClicks(&field, " ok");
    // Two steps with Shift select "ok", so the picture shows the inverted box next to letters in
    // the three typing colours.
    QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    const QImage shot = field.grab().toImage();
    // 80 by 8 dots at magnification 3 give 240 by 24. The size is the one thing checked; the look
    // itself is for a person to judge from the saved picture.
    EXPECT_EQ(shot.size(), QSize(240, 24));
    test::saveScreenshot(shot, "text-entry");
}

}  // namespace
}  // namespace lumi
