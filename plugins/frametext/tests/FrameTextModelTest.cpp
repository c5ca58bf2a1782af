/*
 * Runs the model behind the frame text window against a real FrameInfoClass, with no window
 * involved. Lines are stored in a frame, the model loads them into one rich text, a test edits
 * that box, and the playfile is read again after the write-back. The helpers select a frame and
 * then a line before they touch text, and they leave that selection behind in the playfile.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"
#include "plugins/frametext/FrameTextModel.h"

using namespace lumi;

namespace {

// A line in one colour per word: "red green" etc.
std::string coloured(const std::string& text, RtfColor first, RtfColor rest) {
    // The flag drops before the space is stored, so the space already has the second colour: "red
    // green" gives three entries of `first` and six of `rest`.
    RichText r;
    r.text = text;
    bool inFirst = true;
    for (char c : text) {
        if (c == ' ') inFirst = false;
        r.colors.push_back(inFirst ? first : rest);
    }
    r.alignments = {RtfAlign::Center};
    return writeRtf(r);
}

// Frame, type and line count come first because the line calls act on the selected frame. The
// frame stays selected afterwards, which is why a model loaded next opens on it.
void setLines(FrameInfoClass& pf, int16_t frame, const std::vector<std::string>& lines) {
    pf.CurrentFrame(frame);
    pf.FrameType(2);
    pf.TotalLinesAllowed(static_cast<int16_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        pf.CurrentLineNumber(static_cast<int16_t>(i + 1));
        pf.CurrentLineText(lines[i]);
    }
}

std::string lineOf(FrameInfoClass& pf, int16_t frame, int16_t line) {
    pf.CurrentFrame(frame);
    pf.CurrentLineNumber(line);
    return pf.CurrentLineText();
}

constexpr RtfColor kRed = 0x0000FF;
constexpr RtfColor kGreen = 0x00FF00;

TEST(FrameTextModel, LinesLoadAsParagraphsAndUnchangedLinesStay) {
    FrameInfoClass pf;
    const std::vector<std::string> lines = {coloured("one two", kRed, kGreen), "plain line",
                                            coloured("three", kGreen, kGreen)};
    setLines(pf, 2, lines);
    // Lowered after the setup so that the later check sees only what the write-back does.
    pf.PlayFileHasChanged(false);
    std::vector<int16_t> dirty;
    FrameTextModel m(pf, [&](int16_t f) { dirty.push_back(f); });
    m.Load();
    EXPECT_EQ(m.FrameCount(), 20);
    EXPECT_EQ(m.SelectedFrame(), 2);
    EXPECT_EQ(m.txtLineText().Text(), "one two\r\nplain line\r\nthree\r\n");
    EXPECT_EQ(m.FrameLabel(), "You are currently editing the text from Frame: 2");
    m.ChangeToFrame(1);  // writes frame 2 back: nothing changed
    EXPECT_FALSE(pf.PlayFileHasChanged());
    EXPECT_TRUE(dirty.empty());
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(lineOf(pf, 2, i + 1), lines[static_cast<size_t>(i)]);
}

TEST(FrameTextModel, AnEditedLineIsWrittenBackWithItsColours) {
    FrameInfoClass pf;
    setLines(pf, 1, {"first", coloured("red green", kRed, kGreen)});
    std::vector<int16_t> dirty;
    FrameTextModel m(pf, [&](int16_t f) { dirty.push_back(f); });
    m.Load();
    RichTextBoxData& box = m.txtLineText();
    box.SelStart(static_cast<int>(box.Text().find("green")));
    box.SelLength(5);
    box.SelText("blue");
    m.SaveCurrentFrame();
    EXPECT_TRUE(pf.PlayFileHasChanged());
    EXPECT_EQ(dirty, std::vector<int16_t>{1});
    EXPECT_EQ(lineOf(pf, 1, 1), "first");  // untouched line keeps its stored form
    const RichText back = parseRtf(lineOf(pf, 1, 2));
    EXPECT_EQ(back.text, "red blue");
    // Three letters, the space and the four of "blue" make eight. Index 4 is the "b", which takes
    // the colour of the "green" it replaced.
    ASSERT_EQ(back.colors.size(), 8U);
    EXPECT_EQ(back.colors[0], kRed);
    EXPECT_EQ(back.colors[4], kGreen);
    ASSERT_FALSE(back.alignments.empty());
    EXPECT_EQ(back.alignments[0], RtfAlign::Center);
}

TEST(FrameTextModel, WriteBackFollowsLineBreaksAndStopsAtTheLineCount) {
    FrameInfoClass pf;
    setLines(pf, 1, {"a", "b"});
    FrameTextModel m(pf);
    m.Load();
    // A typed line break adds a line; lines past the frame's count are dropped.
    m.txtLineText().SelStart(1);
    // The box now reads "a", "x", "b"; with two lines allowed, "b" is the one that falls off.
    m.txtLineText().SelText("\r\nx");
    m.SaveCurrentFrame();
    EXPECT_EQ(rtfToPlainText(lineOf(pf, 1, 1)), "a");
    EXPECT_EQ(rtfToPlainText(lineOf(pf, 1, 2)), "x");
    pf.CurrentFrame(1);
    EXPECT_EQ(pf.TotalLinesAllowed(), 2);
}

TEST(FrameTextModel, KeyFilterGuardsLineBreaks) {
    FrameInfoClass pf;
    setLines(pf, 1, {"ab", "cd"});  // box text "ab\r\ncd\r\n"
    FrameTextModel m(pf);
    m.Load();
    using K = FrameTextModel::Key;
    // Offsets count a break as two characters: 2 is the end of "ab" and 4 the start of "cd".
    // Delete at 2 or Backspace at 4 would join the lines, and 1+3 takes in the whole break. With
    // only "c" selected (4+1), Delete is allowed but Backspace is still refused.
    struct Case {
        int start, length;
        K key;
        bool allowed;
    } cases[] = {
        {0, 0, K::Enter, false},    {1, 0, K::Enter, false},     {0, 0, K::Backspace, true},
        {1, 0, K::Backspace, true}, {4, 0, K::Backspace, false}, {1, 0, K::Delete, true},
        {2, 0, K::Delete, false},   {1, 3, K::Delete, false},    {1, 3, K::Backspace, false},
        {0, 2, K::Delete, true},    {4, 1, K::Delete, true},     {4, 1, K::Backspace, false},
    };
    for (const Case& c : cases) {
        m.txtLineText().SelStart(c.start);
        m.txtLineText().SelLength(c.length);
        EXPECT_EQ(m.KeyAllowed(c.key), c.allowed)
            << c.start << "+" << c.length << " key " << static_cast<int>(c.key);
    }
}

}  // namespace
