/*
 * Drives a FrameEditorState against a playfile and checks what saving a frame writes, what showing
 * a frame puts in the window, and how line fonts, scrolling, overflow questions, keys, undo,
 * magnification and custom font limits behave. The tests typically prepare the playfile, open the
 * editor on a frame, change the view and read the playfile back. The playfile's frame and line
 * properties act on its current frame and current line, so both have to be selected before a read.
 * A save comes from SaveCurrentFrameInfo directly, or from ShowFrame and Close when they leave a
 * frame. Message boxes go to a recording handler whose boxes the tests inspect.
 */
#include <gtest/gtest.h>

#include <memory>

#include "controls/kvPicture/kvDispMovie.h"
#include "dialogs/frameeditor/FrameEditorState.h"
#include "dialogs/frameeditor/tests/FrameEditorStateFixture.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"

namespace {

using namespace lumi;
using lumi::test::FrameEditorStateTest;

// One table row: the values put in the window and the delay already stored, then the type, display
// frame count and delay expected after the save. Rows are filled by position, so a new field in
// the middle shifts the existing rows. The playfile's delay is a thousand times the number in the
// box: "1.5" comes back as 1500.
struct WriteCase {
    const char* name;
    std::string graphic;  // "movie" = the fixture movie
    std::vector<std::string> lines;
    std::string commandFile;
    std::string audio;
    std::string delayText;
    double storedDelay;
    // 0 for a blank frame, 1 for a picture or movie alone, 2 for text alone, 3 for a picture with
    // text and also for a sound alone, 4 as soon as a command file is set.
    int32_t type;
    // The negative values stand in for counts taken from the movie the test makes. With its 4
    // frames, -1 expects 4 and -2 expects 5, one more because the row also has text.
    int used;  // -1 = movie frames, -2 = movie frames + 1
    double delay;
    bool crop = false;         // "Crop Graphic", else "Stretch Graphic"
    bool dontProcess = false;  // "Don't Process"
};

// FrameEditorStateTest is already a test fixture, so the parameter comes in through
// WithParamInterface; deriving from TestWithParam as well would bring in a second Test base.
class WriteBack : public FrameEditorStateTest, public ::testing::WithParamInterface<WriteCase> {};

// Gives frame 3 a set of stored properties, opens it, overwrites the view with the row's values
// and saves. The checks then cover both sides: what the window edits has changed, and what it does
// not edit still has the value given here.
TEST_P(WriteBack, TypeDisplayFramesAndDelay) {
    const auto& c = GetParam();
    playfile.CurrentFrame(3);
    playfile.DelayTime(c.storedDelay);
    playfile.FrameName("keep me");
    playfile.OverlayFrame(true);
    playfile.AVIFrames(7);
    playfile.RowHeightForGrid(321);
    playfile.WinBackColor(0x123456);
    playfile.FastScroll(true);
    playfile.TotalLinesAllowed(2);
    playfile.CurrentLineNumber(1);
    playfile.Blinking(true);
    playfile.CurrentLineNumber(2);
    playfile.Scrolling(true);
    playfile.Inverse(true);
    open(3);
    ASSERT_EQ(playfile.CurrentFrame(), 3);

    int16_t movieFrames = 0;
    std::string graphic = c.graphic;
    if (graphic == "movie") {
        graphic = test::makeMovie(4);
        ASSERT_FALSE(graphic.empty());
        movieFrames = 4;
    }
    // The window values are set after open because open loads frame 3 into the same view; set
    // earlier, they would be replaced by the stored frame.
    state->GraphicFileName = graphic;
    for (size_t i = 0; i < c.lines.size(); ++i) type(static_cast<int>(i + 1), c.lines[i]);
    state->view().commandFile = c.commandFile;
    state->view().audioFile = c.audio;
    state->view().delayText = c.delayText;
    state->view().cropGraphic = c.crop;
    state->view().dontProcess = c.dontProcess;
    // This index, not a number of lines, is what the save is expected to store in
    // FixedNumberOfLines.
    state->view().selectorIndex = 2;
    state->SetLineFont(1, 5);
    state->SetLineFont(2, 12, "C:\\Fonts\\Tall.CFF");
    state->SaveCurrentFrameInfo();

    playfile.CurrentFrame(3);
    EXPECT_EQ(playfile.FrameType(), c.type);
    const int used = c.used == -1 ? movieFrames : c.used == -2 ? movieFrames + 1 : c.used;
    EXPECT_EQ(playfile.TotalDisplayFramesUsedForThisFrame(), used);
    EXPECT_DOUBLE_EQ(playfile.DelayTime(), c.delay);
    // Still pictures such as sun.jpg are expected to store 0 here; 1 belongs to the movie rows.
    EXPECT_EQ(playfile.PictureFileType(), c.graphic == "movie" && c.commandFile.empty() ? 1 : 0);
    // Members the save leaves alone.
    EXPECT_EQ(playfile.FrameName(), "keep me");
    EXPECT_TRUE(playfile.OverlayFrame());
    EXPECT_EQ(playfile.AVIFrames(), 7);
    EXPECT_EQ(playfile.RowHeightForGrid(), 321);
    EXPECT_EQ(playfile.WinBackColor(), 0x123456);
    EXPECT_EQ(playfile.DisplayHeight(), 32);
    EXPECT_EQ(playfile.DisplayWidth(), 80);
    // The sound, the line-count index and the rest of the picture choice.
    EXPECT_EQ(playfile.AudioFile(), c.audio);
    EXPECT_EQ(playfile.FixedNumberOfLines(), 2);
    EXPECT_EQ(playfile.SendCommandFileAsIs(), !c.commandFile.empty() && c.dontProcess);
    // A command file excludes the other content. In the commandFileDropsTheRest row the window
    // also holds sun.jpg and the text "Gone", yet the frame comes back with no picture name and a
    // single line. The crop choice is dropped too: commandFileNotProcessed asks for it and still
    // expects 0.
    if (c.commandFile.empty()) {
        EXPECT_EQ(playfile.PicturefileName(), graphic);
        EXPECT_EQ(playfile.PictureFileDisplay(), c.crop ? 1 : 0);
        // Line fonts: a font chosen for a line is kept even on an empty line.
        playfile.CurrentLineNumber(1);
        EXPECT_EQ(playfile.LineFontSize(), 5);
        EXPECT_EQ(playfile.LineCustomFont(), "");
        playfile.CurrentLineNumber(2);
        EXPECT_EQ(playfile.LineFontSize(), 12);
        EXPECT_EQ(playfile.LineCustomFont(), "C:\\Fonts\\Tall.CFF");
        playfile.CurrentLineNumber(3);
        EXPECT_EQ(playfile.LineFontSize(), 0);
    } else {
        EXPECT_EQ(playfile.PictureFileDisplay(), 0);
    }
    if (c.commandFile.empty()) {
        EXPECT_EQ(playfile.TotalLinesAllowed(), 4);
        playfile.CurrentLineNumber(1);
        EXPECT_TRUE(playfile.Blinking());
        // Rows without text have no lines[0] to read, hence the empty test first. An empty first
        // line, as in movieWithText, is stored as an empty string and not as redLine of an empty
        // text.
        EXPECT_EQ(playfile.CurrentLineText(), c.lines.empty() || c.lines[0].empty()
                                                  ? std::string()
                                                  : test::redLine(c.lines[0]));
        playfile.CurrentLineNumber(2);
        EXPECT_TRUE(playfile.Scrolling());
        EXPECT_TRUE(playfile.Inverse());
        EXPECT_FALSE(playfile.Blinking());
        EXPECT_TRUE(playfile.FastScroll());
    } else {
        EXPECT_EQ(playfile.commandfile(), c.commandFile);
        EXPECT_EQ(playfile.TotalLinesAllowed(), 1);
        EXPECT_EQ(playfile.PicturefileName(), "");
    }
    // The window is empty afterwards.
    for (const auto& l : state->view().lines) EXPECT_EQ(l.text, "");
}

// The rows pin down the delay rules. With 0 in the box and 0 stored, text, a sound alone or an
// .lcf command file gets 3000, while a blank frame and a .CMD file keep 0. A stored 2500 stops the
// default, so 0 is written as 0. A box without a number gives 500 when 1000 was stored, but 3000
// when 0 was stored. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteBack,
    ::testing::Values(
        WriteCase{"blank", "", {}, "", "", "0", 0, 0, 0, 0},
        WriteCase{"picture", "C:\\Pics\\sun.jpg", {}, "", "", "2", 0, 1, 1, 2000},
        WriteCase{"croppedPicture", "sun.bmp", {}, "", "", "2", 0, 1, 1, 2000, true},
        WriteCase{"textGetsDefaultDelay", "", {"Hello"}, "", "", "0", 0, 2, 1, 3000},
        WriteCase{"pictureWithText", "sun.JPG", {"Hi", "There"}, "", "", "1.5", 0, 3, 2, 1500},
        WriteCase{"movie", "movie", {}, "", "", "4", 0, 1, -1, 4000},
        WriteCase{"movieWithText", "movie", {"", "Clip"}, "", "", "4", 0, 3, -2, 4000},
        WriteCase{"soundOnly", "", {}, "", "C:\\Sounds\\ding.wav", "0", 0, 3, 1, 3000},
        WriteCase{"commandFileDropsTheRest",
                  "sun.jpg",
                  {"Gone"},
                  "C:\\Cmds\\Lights.CMD",
                  "",
                  "0",
                  0,
                  4,
                  1,
                  0},
        WriteCase{"commandFileNotProcessed",
                  "",
                  {},
                  "C:\\Cmds\\Raw.CMD",
                  "",
                  "1",
                  0,
                  4,
                  1,
                  1000,
                  true,
                  true},
        WriteCase{
            "templateGetsDefaultDelay", "", {}, "C:\\Cmds\\Clock.lcf", "", "0", 0, 4, 1, 3000},
        WriteCase{"storedDelayBlocksTheDefault", "", {"Text"}, "", "", "0", 2500, 2, 1, 0},
        WriteCase{"delayBoxWithoutNumber", "", {"Text"}, "", "", "abc", 1000, 2, 1, 500},
        WriteCase{"blankDelayBoxWithoutNumber", "", {"Text"}, "", "", "abc", 0, 2, 1, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

// With SuppressSave set, a save still clears the window but leaves the playfile alone, so "New" is
// lost and "Old" remains. The second half shows that the flag has no lasting effect once it is
// reset.
TEST_F(FrameEditorStateTest, SuppressSaveWritesNothingAndStillEmptiesTheWindow) {
    playfile.CurrentFrame(2);
    playfile.TotalLinesAllowed(1);
    playfile.CurrentLineNumber(1);
    playfile.CurrentLineText(test::redLine("Old"));
    playfile.FrameType(2);
    playfile.DelayTime(1000);
    open(2);
    EXPECT_EQ(state->view().lines[0].text, "Old");
    type(1, "New");
    state->SuppressSave = true;
    state->SaveCurrentFrameInfo();
    EXPECT_EQ(state->view().lines[0].text, "");
    playfile.CurrentFrame(2);
    playfile.CurrentLineNumber(1);
    EXPECT_EQ(playfile.CurrentLineText(), test::redLine("Old"));
    state->SuppressSave = false;
    // The window was emptied above, so frame 2 has to be shown again before typing. Moving on to
    // frame 1 is then what saves "Newer".
    state->ShowFrame(2);
    type(1, "Newer");
    state->ShowFrame(1);
    playfile.CurrentFrame(2);
    playfile.CurrentLineNumber(1);
    EXPECT_EQ(playfile.CurrentLineText(), test::redLine("Newer"));
}

// Stored prefix and suffix codes with what the window makes of them. Prefix 20005 is split into
// match code 20000 and loop count "5", and the count is visible; the other rows match the code as
// stored, hide the count and leave it at "1".
struct LoopCase {
    const char* name;
    int16_t prefix, suffix;
    std::string loopTimes;
    bool loopVisible;
    int16_t match;
    bool prefixLoopBox, suffixLoopBox;
};

class LoopCodes : public FrameEditorStateTest, public ::testing::WithParamInterface<LoopCase> {};

// Shows the codes, then leaves the frame and expects the same numbers back. For 20005 this means
// the save has to put 20000 and the count of 5 together again.
TEST_P(LoopCodes, ShownAndWrittenBack) {
    const auto& c = GetParam();
    playfile.CurrentFrame(4);
    playfile.FrameType(2);
    playfile.PrefixCode(c.prefix);
    playfile.SuffixCode(c.suffix);
    playfile.DelayTime(2500);
    open(4);
    // This refers to the live view, so the checks on it must come before ShowFrame(1) refills it.
    const auto& v = state->view();
    EXPECT_EQ(v.loopTimes, c.loopTimes);
    EXPECT_EQ(v.loopTimesVisible, c.loopVisible);
    EXPECT_EQ(v.prefixMatchCode, c.match);
    EXPECT_EQ(v.prefixLoopBoxVisible, c.prefixLoopBox);
    EXPECT_EQ(v.suffixLoopBoxVisible, c.suffixLoopBox);
    EXPECT_EQ(v.delayText, "2.5");
    type(1, "x");
    state->ShowFrame(1);
    playfile.CurrentFrame(4);
    EXPECT_EQ(playfile.PrefixCode(), c.prefix);
    EXPECT_EQ(playfile.SuffixCode(), c.suffix);
    EXPECT_DOUBLE_EQ(playfile.DelayTime(), 2500);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoopCodes,
    ::testing::Values(LoopCase{"loopStart5", 20005, 0, "5", true, 20000, true, false},
                      LoopCase{"code20100", 20100, 0, "1", false, 20100, true, true},
                      LoopCase{"loopEnd", 0, 20001, "1", false, 0, false, true},
                      LoopCase{"plainEffects", 3, 5, "1", false, 3, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Frame 5 has no content of its own here, so the delay box takes the text last accepted instead of
// a stored value.
TEST_F(FrameEditorStateTest, BlankFrameShowsTheLastAcceptedDelay) {
    open(1);
    state->LastDelayText("7");
    state->ShowFrame(5);
    EXPECT_EQ(state->view().delayText, "7");
}

TEST_F(FrameEditorStateTest, FontsThatDoNotFitAreDropped) {
    playfile.CurrentFrame(2);
    playfile.FrameType(2);
    playfile.TotalLinesAllowed(3);
    const int16_t fonts[] = {6, 6, 0};  // 16 + 16 fills 32; line 3 gets font 0
    for (int16_t i = 1; i <= 3; ++i) {
        playfile.CurrentLineNumber(i);
        playfile.LineFontSize(fonts[i - 1]);
        playfile.CurrentLineText(test::redLine("L" + std::to_string(i)));
    }
    open(2);
    // Opening the frame shortens the line count, the font list and the view together; the third
    // line and its text "L3" no longer appear in the editor.
    EXPECT_EQ(state->TotalLinesAllowed, 2);
    EXPECT_EQ(state->LineFontNum(), (std::vector<int16_t>{6, 6}));
    ASSERT_EQ(state->view().lines.size(), 2u);
    EXPECT_EQ(state->view().lines[1].text, "L2");
}

// The fixture's playfile has 6 frames, so a start at 40 is brought back to 6, which is index 5 in
// the zero-based list. Typing and closing must save into that frame without adding new ones up to
// 40.
TEST_F(FrameEditorStateTest, StartFrameBeyondThePlayfileOpensTheLastFrame) {
    open(40);
    EXPECT_EQ(playfile.CurrentFrame(), 6);
    EXPECT_EQ(state->frameList().ListIndex(), 5);
    type(1, "End");
    state->Close();
    EXPECT_EQ(playfile.TotalFrames(), 6);
    playfile.CurrentFrame(6);
    EXPECT_EQ(playfile.FrameType(), 2);
}

// The limit counts scrolling lines in the frame: the toggles on rows 1 to 3 succeed silently,
// while the fourth returns false and shows one box.
TEST_F(FrameEditorStateTest, ScrollingLinesAreLimitedToThree) {
    open(1);
    for (int16_t row = 1; row <= 3; ++row) {
        // The toggle is given the row in two places, the editor's CurrentRow and the playfile's
        // current line, and the tests keep them equal.
        state->CurrentRow = row;
        playfile.CurrentLineNumber(row);
        EXPECT_TRUE(state->ToggleLineScrolling());
    }
    EXPECT_EQ(playfile.HowManyScrollingLinesInThisFrame(), 3);
    EXPECT_TRUE(boxes->shown().empty());
    state->CurrentRow = 4;
    playfile.CurrentLineNumber(4);
    EXPECT_FALSE(state->ToggleLineScrolling());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Scrolling Line Limit Error");
    EXPECT_EQ(boxes->shown()[0].prompt,
              "You may not have more than three scrolling lines in one frame!");
    // Switching a line off is never refused.
    state->CurrentRow = 2;
    playfile.CurrentLineNumber(2);
    EXPECT_TRUE(state->ToggleLineScrolling());
    EXPECT_EQ(playfile.HowManyScrollingLinesInThisFrame(), 2);
    EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST_F(FrameEditorStateTest, ScrollingLineInAnOddFontIsWarnedAbout) {
    const auto fonts = test::makeTempDir("fonts");
    test::writeBytes(fonts / "Twelve.CFF", test::customFontBytes(8, 12));
    open(1);
    state->clsCustomFonts().AddFile((fonts / "Twelve.CFF").string());
    // The font file is added to the font manager first, then chosen for the line.
    state->SetLineFont(2, 12, (fonts / "Twelve.CFF").string());
    state->CurrentRow = 2;
    playfile.CurrentLineNumber(2);
    EXPECT_TRUE(state->ToggleLineScrolling());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Custom Fonts Warning");
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Scroll on line 2 will not scroll on proper line due to different Font Sizes\r\n"
              "Please choose a compatible font (font with same height or multiple)");
}

// Cancel does not end the question: two Cancels and a Yes make three boxes. Yes returns true,
// makes the line scroll and switches its blinking off.
TEST_F(FrameEditorStateTest, OverflowQuestionRepeatsUntilYesOrNo) {
    open(1);
    boxes->answer(vbCancel);
    boxes->answer(vbCancel);
    boxes->answer(vbYes);
    playfile.CurrentLineNumber(2);
    playfile.Blinking(true);
    EXPECT_TRUE(state->LineOverflow(2));
    EXPECT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->shown()[0].style, vbYesNoCancel | vbInformation | vbDefaultButton3);
    EXPECT_EQ(state->CurrentRow, 2);
    playfile.CurrentLineNumber(2);
    EXPECT_TRUE(playfile.Scrolling());
    EXPECT_FALSE(playfile.Blinking());
    // A scrolling line is not asked about.
    EXPECT_FALSE(state->LineOverflow(2));
    EXPECT_EQ(boxes->shown().size(), 3u);
    // Without a screen the question is asked once and counts as No.
    setMessageBoxHandler(std::make_shared<HeadlessMessageBoxes>());
    playfile.CurrentLineNumber(3);
    EXPECT_FALSE(state->LineOverflow(3));
    EXPECT_FALSE(playfile.Scrolling());
}

TEST_F(FrameEditorStateTest, LineKeysRouteAndUndo) {
    open(1);  // four lines on a display 32 dots high
    ASSERT_EQ(state->view().lines.size(), 4u);
    struct Move {
        int line;
        int16_t key;
        int target;
    };
    for (const Move& m : {Move{1, 38, 0}, Move{2, 38, 1}, Move{2, 40, 3}, Move{3, 13, 4},
                          Move{4, 13, 0}, Move{4, 40, 0}, Move{2, 65, 0}}) {
        int16_t down = m.key;
        int undoLine = -1;
        std::string undoText;
        state->LineKeyDown(m.line, down, 0, "", undoLine, undoText);
        EXPECT_EQ(down, m.key == 65 ? 65 : 0) << m.line << "/" << m.key;
        int16_t up = m.key;
        EXPECT_EQ(state->LineKeyUp(m.line, up), m.target) << m.line << "/" << m.key;
    }
    // A 13 is swallowed in LineKeyPress unless Ctrl is down. LineKeyPress gets no shift state, so
    // it relies on what the earlier LineKeyDown remembered.
    int16_t enter = 13, ctrlM = 13, letter = 'a';
    state->LineKeyPress(1, enter);
    EXPECT_EQ(enter, 0);
    int undoLine = 0;
    std::string undoText;
    int16_t ctrl = 17;
    state->LineKeyDown(1, ctrl, 2, "", undoLine, undoText);
    state->LineKeyPress(1, ctrlM);
    EXPECT_EQ(ctrlM, 13);
    state->LineKeyPress(1, letter);
    EXPECT_EQ(letter, 'a');
    // Snapshots: Delete and Backspace only; Ctrl+Z restores the last first.
    for (auto [key, text] : {std::pair<int16_t, const char*>{46, "World"}, {8, "orld"}}) {
        // The text handed over is the line before the key changes it: Delete is pressed on
        // "World", then Backspace on "orld". Undo therefore returns "orld" first and "World"
        // second.
        int16_t k = key;
        state->LineKeyDown(2, k, 0, text, undoLine, undoText);
    }
    EXPECT_EQ(state->undoDepth(), 2u);
    int16_t z = 90;
    state->LineKeyDown(2, z, 0, "", undoLine, undoText);  // Ctrl still held from above
    EXPECT_EQ(undoLine, 2);
    EXPECT_EQ(undoText, "orld");
    // The key up ends the remembered Ctrl state even though the released key is 90, so the plain Z
    // that follows undoes nothing and leaves undoLine at 0.
    int16_t release = 90;
    (void)state->LineKeyUp(2, release);
    z = 90;
    state->LineKeyDown(2, z, 0, "", undoLine, undoText);  // Z without Ctrl
    EXPECT_EQ(undoLine, 0);
    z = 90;
    state->LineKeyDown(2, z, 2, "", undoLine, undoText);
    EXPECT_EQ(undoText, "World");
    z = 90;
    state->LineKeyDown(2, z, 2, "", undoLine, undoText);  // nothing left
    EXPECT_EQ(undoLine, 0);
    EXPECT_EQ(state->undoDepth(), 0u);
}

// The stored number is not limited to a range: "4" gives magnification 4 and a first line height
// of 120 * 4 = 480.
TEST_F(FrameEditorStateTest, StoredMagnificationIsUsedAsItIs) {
    for (const char* stored : {"3", "4", "1"}) {
        SetRegValue("Lumicue3", "FrameEditor", "MagType", stored);
        state->LoadMagnification();
        EXPECT_EQ(state->MagType(), std::stoi(stored));
        EXPECT_EQ(state->lineHeights().at(0), 120 * std::stoi(stored));
    }
    state->MagType(2);
    state->SaveMagnification();
    EXPECT_EQ(GetRegValue("Lumicue3", "FrameEditor", "MagType", ""), "2");
}

}  // namespace

namespace {

// Two limits apply to the custom fonts of the whole playfile, total bytes and number of files.
// 15000 bytes in use plus 1024 are accepted and plus 1025 refused, so the total may reach 16024.
// Sixteen files of 100 bytes are far below that, yet a seventeenth file is refused; choosing one
// of the sixteen again adds nothing and is accepted.
TEST_F(FrameEditorStateTest, CustomFontChoiceWithinThePlayfilesLimits) {
    const auto dir = lumi::test::makeTempDir("fonts");
    auto font = [&](const std::string& name, size_t bytes) {
        std::string data = lumi::test::customFontBytes(5, 7);
        // Cuts the font or pads it with zero bytes to exactly the wanted size, since the byte
        // limit is tested to the byte.
        data.resize(bytes, '\0');
        lumi::test::writeBytes(dir / (name + ".CFF"), data);
        return (dir / (name + ".CFF")).string();
    };
    struct Case {
        const char* name;
        int usedFiles;       // on frame 1, one per line
        size_t usedBytes;    // each
        size_t chosenBytes;  // 0: the first file frame 1 uses
        bool taken;
        const char* title;  // of the refusal
    };
    const Case cases[] = {
        {"fits", 1, 1000, 1024, true, ""},
        {"exactlyFull", 1, 15000, 1024, true, ""},
        {"noSpace", 1, 15000, 1025, false, "Custom Font Information Center"},
        {"sixteenFiles", 16, 100, 100, false, "Custom Font Watch"},
        {"alreadyUsedAtTheLimit", 16, 100, 0, true, ""},
    };
    for (const Case& c : cases) {
        boxes->clear();
        // The editor gets a pointer to this playfile, so it is declared before the editor and
        // outlives it.
        FrameInfoClass pf;
        pf.TotalFrames(3);
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.TotalLinesAllowed(static_cast<int16_t>(c.usedFiles));
        std::string first;
        for (int i = 1; i <= c.usedFiles; ++i) {
            const std::string used =
                font(std::string(c.name) + "Used" + std::to_string(i), c.usedBytes);
            if (i == 1) first = used;
            pf.CurrentLineNumber(static_cast<int16_t>(i));
            pf.CurrentLineText(lumi::test::redLine("x"));
            pf.LineFontSize(12);
            pf.LineCustomFont(used);
        }
        FrameEditorState st(settings);
        st.CacheFolder(lumi::test::makeTempDir("cache").string() + "/");
        st.DisplayDataBaseInfo(display.get());
        st.CurrentFrameInformation(&pf);
        // The fonts in use are on frame 1 while the editor works on frame 2, so the limits can
        // only be met if other frames are counted.
        st.FrameToBeginWith = 2;
        st.Create();
        st.Prepare();
        const std::string chosen =
            c.chosenBytes == 0 ? first : font(std::string(c.name) + "Chosen", c.chosenBytes);
        EXPECT_EQ(st.ChooseCustomFont(1, chosen), c.taken) << c.name;
        EXPECT_EQ(st.LineFontNum().at(0), c.taken ? 12 : 0) << c.name;
        EXPECT_EQ(st.LineCustomFontFile().at(0), c.taken ? chosen : "") << c.name;
        if (c.taken) {
            EXPECT_TRUE(boxes->shown().empty()) << c.name;
        } else {
            ASSERT_EQ(boxes->shown().size(), 1u) << c.name;
            EXPECT_EQ(boxes->shown()[0].title, c.title) << c.name;
        }
    }
}

}  // namespace
