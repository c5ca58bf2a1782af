// The grid, list box, list view and report views.

#include <gtest/gtest.h>

#include "core/controldata/RichTextBoxData.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/UnableToLoadImage.h"
#include "core/playfile/tests/RecordingControls.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using test::RecordingGrid;

std::string rtf(const std::string& text) { return test::rtfLine(text); }

// Twenty frames and the heading make 21 rows. The cursor starts at row 7, column 3 and must be
// back there afterwards, although filling cells and setting colours moves it.
TEST(GridViewTest, NewPlayfileFillsTwentyRows) {
    FrameInfoClass p;
    RecordingGrid grid;
    RichTextBoxData converter;
    grid.row = 7;
    grid.col = 3;
    p.LoadGridWithInfo(grid, converter);
    EXPECT_EQ(grid.rows, 21);
    EXPECT_EQ(grid.cols, 5);
    EXPECT_EQ(grid.TextMatrix(0, 0), "*");
    EXPECT_EQ(grid.TextMatrix(0, 1), "Appear Mode");
    EXPECT_EQ(grid.TextMatrix(0, 2), "Frame Info");
    EXPECT_EQ(grid.TextMatrix(0, 3), "Delay");
    EXPECT_EQ(grid.TextMatrix(0, 4), "Disappear Mode");
    for (int r = 1; r <= 20; ++r) {
        EXPECT_EQ(grid.TextMatrix(r, 0), std::to_string(r));
        EXPECT_EQ(grid.TextMatrix(r, 1), "No Effects");
        EXPECT_EQ(grid.TextMatrix(r, 3), "0");
        EXPECT_EQ(grid.TextMatrix(r, 4), "No Effects");
        EXPECT_EQ(grid.TextMatrix(r, 2), "");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. Colours have red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue. A
        // cell that was never coloured would read as 0 and fail.
        EXPECT_EQ((grid.colors[{r, 1}]), 0x0000FFu);
        EXPECT_EQ((grid.colors[{r, 4}]), 0xFF0000u);
        EXPECT_EQ((grid.colors[{r, 3}]), 0xFF00FFu);
        EXPECT_EQ(p.frames()[static_cast<size_t>(r - 1)].RowHeightForGrid, 240);
    }
    EXPECT_TRUE(grid.redraw);
    EXPECT_EQ(grid.row, 7);
    EXPECT_EQ(grid.col, 3);
    // Loading writes the row heights into the frames, yet this must not mark the playfile as
    // changed.
    EXPECT_FALSE(p.PlayFileHasChanged());
}

// A height stored in the frame wins over the grid's. Frame 2 has none, so it takes the grid's 240
// and keeps it.
TEST(GridViewTest, RowHeightsAndCellRestore) {
    FrameInfoClass p;
    p.TotalFrames(2);
    p.CurrentFrame(1);
    p.RowHeightForGrid(600);
    RecordingGrid grid;
    RichTextBoxData converter;
    grid.row = 0;
    grid.col = 9;
    p.LoadGridWithInfo(grid, converter);
    EXPECT_EQ(grid.RowHeight(1), 600);
    EXPECT_EQ(p.frames()[1].RowHeightForGrid, 240);
    // Row 0 is the heading and column 9 does not exist, so the old cursor cannot be restored and
    // goes to the first frame's info cell instead.
    EXPECT_EQ(grid.row, 1);
    EXPECT_EQ(grid.col, 2);
    grid.rowHeights.clear();
    // With a new default of 300, row 2 can get 240 only from the height that the first load stored
    // in the frame.
    grid.defaultRowHeight = 300;
    p.LoadGridWithInfo(grid, converter);
    EXPECT_EQ(grid.RowHeight(2), 240);
}

TEST(GridViewTest, FrameInfoCellShowsContents) {
    const auto dir = test::makeTempDir();
    // Two bytes are enough here, because the recording grid checks that the file exists and does
    // not decode it.
    test::writeBytes(dir / "pic.bmp", "BM");
    FrameInfoClass p;
    p.TotalFrames(7);
    p.CurrentFrame(1);  // text with empty lines around
    p.FrameType(2);
    p.TotalLinesAllowed(4);
    const char* texts[] = {"", "Hello", "", "World"};
    for (int16_t l = 1; l <= 4; ++l) {
        p.CurrentLineNumber(l);
        p.CurrentLineText(rtf(texts[l - 1]));
    }
    p.CurrentFrame(2);  // graphic and text with a movie
    p.FrameType(3);
    p.PicturefileName("C:\\m\\clip.avi");
    p.CurrentLineNumber(1);
    p.CurrentLineText(rtf("Hi"));
    p.CurrentFrame(3);  // graphic and text with a still picture
    p.FrameType(3);
    p.PicturefileName((dir / "pic.bmp").string());
    p.CurrentLineText(rtf("Hi"));
    p.CurrentFrame(4);  // graphic whose file is missing
    p.FrameType(1);
    p.PicturefileName("C:\\gone\\logo.bmp");
    p.CurrentFrame(5);  // command file with audio
    p.FrameType(4);
    p.commandfile("C:\\c\\SIGN.CMD");
    p.AudioFile("C:\\s\\ding.wav");
    p.CurrentFrame(6);  // blank with audio
    p.AudioFile("ding.wav");
    p.CurrentFrame(7);
    p.DelayTime(1500);

    RecordingGrid grid;
    RichTextBoxData converter;
    p.LoadGridWithInfo(grid, converter, true, false);
    // The empty line before the first text is dropped, while the one between Hello and World
    // stays.
    EXPECT_EQ(grid.TextMatrix(1, 2), "Hello\r\n\r\nWorld\r\n");
    // A movie is shown by its name in front of the text, whereas the still picture of frame 3 goes
    // into the cell as a picture and leaves the text by itself.
    EXPECT_EQ(grid.TextMatrix(2, 2), "clip.avi / Hi\r\n");
    EXPECT_EQ(grid.TextMatrix(3, 2), "Hi\r\n");
    EXPECT_EQ((grid.pictures[{3, 2}]), (dir / "pic.bmp").string());
    // Loading the missing file fails, and the drawn replacement picture takes its place.
    EXPECT_EQ((grid.pictures[{4, 2}]), "<drawn 120x60>");
    EXPECT_EQ(grid.TextMatrix(5, 2), "SIGN.CMD\r\nding.wav");
    // The audio name follows the frame's contents on a new line. A blank frame has no contents, so
    // its cell begins with the line break.
    EXPECT_EQ(grid.TextMatrix(6, 2), "\r\nding.wav");
    // The stored delay is in milliseconds and the grid shows seconds: 1500 becomes 1.5.
    EXPECT_EQ(grid.TextMatrix(7, 3), "1.5");

    RecordingGrid plain;
    // With pictures turned off, frame 2 loses its movie name and keeps the text, while frame 4,
    // which has no text, shows its file name instead of a picture.
    p.LoadGridWithInfo(plain, converter, false, false);
    EXPECT_EQ(plain.TextMatrix(2, 2), "Hi\r\n");
    EXPECT_EQ(plain.TextMatrix(4, 2), "logo.bmp");
    EXPECT_TRUE(plain.pictures.empty());
    RecordingGrid longNames;
    // The last argument selects full paths in place of bare file names.
    p.LoadGridWithInfo(longNames, converter, false, true);
    EXPECT_EQ(longNames.TextMatrix(4, 2), "C:\\gone\\logo.bmp");
}

TEST(GridViewTest, FallbackPictureHasBorderAndRedText) {
    const ImageCanvas c = UnableToLoadImage::picture();
    // The size has to match before single dots are read, so a mismatch ends the test here.
    ASSERT_EQ(c.width(), 120);
    ASSERT_EQ(c.height(), 60);
    EXPECT_EQ(c.dot(0, 0), 0u);
    EXPECT_EQ(c.dot(119, 59), 0u);
    // The dot just below the top edge is already white, so the border there is one dot thick.
    EXPECT_EQ(c.dot(60, 1), 0xFFFFFFu);
    int red = 0;
    // Adds 1 for each red dot. The test asks for more than 100 of them and not for an exact
    // number, so the lettering may change a little without failing it.
    for (Color px : c.pixels()) red += px == 0x0000FF;
    EXPECT_GT(red, 100);
}

// Columns 0 and 3 have fixed widths, and the other three share the rest in the ratio 2 : 3 : 2. Of
// 7000, taking off 500 and 1000 leaves 5500, which gives 1571, 2357 and 1571 with fractions
// dropped. With a stored width of 1200 the rest is 5300, giving 1514, 2271 and 1514.
TEST(GridViewTest, ResizeGridUsesStoredWidths) {
    FrameInfoClass p;
    RecordingGrid grid;
    grid.cols = 5;
    grid.redraw = false;
    p.ResizeGrid(grid);
    EXPECT_EQ(grid.colWidths[0], 500);
    EXPECT_EQ(grid.colWidths[1], 1571);
    EXPECT_EQ(grid.colWidths[2], 2357);
    EXPECT_EQ(grid.colWidths[3], 1000);
    EXPECT_EQ(grid.colWidths[4], 1571);
    // A successful resize leaves redraw off, as it was found. After a trapped error it ends up on,
    // so the grid does not stay frozen.
    EXPECT_FALSE(grid.redraw);

    SetRegValue("Lumicue3", "Size", "Columns3", "1200");
    p.ResizeGrid(grid);
    EXPECT_EQ(grid.colWidths[1], 1514);
    EXPECT_EQ(grid.colWidths[2], 2271);
    EXPECT_EQ(grid.colWidths[3], 1200);
    EXPECT_EQ(grid.colWidths[4], 1514);
    SetRegValue("Lumicue3", "Size", "Columns3", "wide");
    p.ResizeGrid(grid);  // trapped: stops at the bad value
    EXPECT_TRUE(grid.redraw);
    // Stored values outlast this playfile object, so the width that the first calculation used is
    // put back.
    SetRegValue("Lumicue3", "Size", "Columns3", "1000");

    // With four columns there is no column 4 to size. No width may be written in that case, and
    // redraw is turned on.
    RecordingGrid narrow;
    narrow.cols = 4;
    narrow.redraw = false;
    p.ResizeGrid(narrow);
    EXPECT_TRUE(narrow.colWidths.empty());
    EXPECT_TRUE(narrow.redraw);
}

TEST(ListViewsTest, ListBoxSelectsTheCurrentFrame) {
    FrameInfoClass p;
    p.TotalFrames(3);
    p.CurrentFrame(2);
    test::RecordingListBox box;
    // The old entry must be gone after filling, otherwise the count would be 4.
    box.AddItem("old");
    p.FillListBoxWithFrameInfo(box);
    ASSERT_EQ(box.ListCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.List(i), std::to_string(i + 1));
        // List positions count from 0 and frames from 1, so the item data carries the frame
        // number. Current frame 2 is therefore selected at position 1.
        EXPECT_EQ(box.ItemData(i), i + 1);
    }
    EXPECT_EQ(box.listIndex, 1);
    p.CurrentFrame(0);
    p.FillListBoxWithFrameInfo(box);
    // The recording box keeps its selection when cleared, so the view itself has to set -1 when
    // there is no current frame.
    EXPECT_EQ(box.listIndex, -1);
}

TEST(ListViewsTest, ListViewItemsByTypeKeepTheSelectedPosition) {
    FrameInfoClass p;
    p.TotalFrames(6);
    for (int16_t i = 1; i <= 6; ++i) {
        p.CurrentFrame(i);
        // Frames 1 to 5 get types 0 to 4. Frame 6 gets the unknown type 9, which is expected to
        // show as a template just like type 4.
        p.FrameType(i == 6 ? 9 : i - 1);
    }
    test::RecordingListView view;
    view.selected = 5;
    p.LoadListViewWithInfo(view);
    ASSERT_EQ(view.items.size(), 6u);
    const char* keys[] = {"Blank", "PictureFile", "Static", "GraphicText", "CmdFile", "CmdFile"};
    const char* texts[] = {"Blank", "Graphic File", "Text", "Graphic/Text", "Template", "Template"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(view.items[i].icon, keys[i]);
        EXPECT_EQ(view.items[i].smallIcon, keys[i]);
        EXPECT_EQ(view.items[i].text, texts[i]);
    }
    // Clearing the items resets the selection to 0, so getting 5 back shows that the view read it
    // beforehand and selected it again.
    EXPECT_EQ(view.selected, 5);
    EXPECT_EQ(view.visible, 5);
    EXPECT_TRUE(view.multiSelect);
    EXPECT_EQ(view.refreshes, 1);

    p.TotalFrames(3);
    p.LoadListViewWithInfo(view);
    // Position 5 no longer exists with three frames, so the selection moves to the last one.
    // Below, a selection of 0 becomes 1.
    EXPECT_EQ(view.selected, 3);
    view.selected = 0;
    p.LoadListViewWithInfo(view);
    EXPECT_EQ(view.selected, 1);
}

// Frames 1 and 2 are blank and get no row, so the report starts with number 3. The columns are 4,
// 23, 40, 7 and 23 characters wide, and the longer texts test how each kind of content is fitted
// into them.
TEST(ReportViewTest, HeadAndRows) {
    FrameInfoClass p;
    p.TotalFrames(6);
    p.CurrentFileName(std::string(100, 'p'));
    p.CurrentFrame(3);
    p.FrameType(1);
    p.PicturefileName("C:\\Pics\\Logo.bmp");
    p.DelayTime(2000);
    p.CurrentFrame(4);
    p.FrameType(4);
    p.commandfile("SIGN.CMD");
    p.DelayTime(1500.5);
    p.CurrentFrame(5);
    p.FrameType(2);
    p.TotalLinesAllowed(2);
    p.CurrentLineNumber(2);
    p.CurrentLineText(rtf("HELLO"));
    p.CurrentFrame(6);
    p.FrameType(2);
    p.CurrentLineNumber(1);
    p.CurrentLineText(rtf(std::string(50, 'x') + "END"));

    test::RecordingReportBox box;
    p.FillRichTextBoxWithGridInfo(box, false);
    const std::string noFx = "No Effects" + std::string(13, ' ');
    std::string expected;
    // The name of 100 characters is too long for the 95 of the heading. It keeps its last 93,
    // after two dots that mark the cut.
    expected += ".." + std::string(93, 'p') + "\r\n";
    // The title has 22 characters, which leaves 73 of 95. Centring puts 36 before it and the odd
    // one after it.
    expected += std::string(36, ' ') + "Created With Lumicue 4" + std::string(37, ' ') + "\r\n";
    expected += "*   Appear Mode" + std::string(12, ' ') + "Frame Info" + std::string(30, ' ') +
                " Delay " + "Disappear Mode" + std::string(9, ' ') + "\r\n";
    expected += std::string(95, '_') + "\r\n";
    expected += "3   " + noFx + "Logo.bmp" + std::string(32, ' ') + " 2000  " + noFx + "\r\n";
    // A command file name is set to the right of its 40 characters, unlike a picture name. Delays
    // are centred in 7 characters and stay in milliseconds, so 1500.5 leaves a single space at the
    // end.
    expected += "4   " + noFx + std::string(32, ' ') + "SIGN.CMD" + "1500.5 " + noFx + "\r\n";
    expected += "5   " + noFx + "HELLO..." + std::string(32, ' ') + "   0   " + noFx + "\r\n";
    // The 53 characters of text and the three dots after them make 56. To fit into 40, the last 38
    // are kept behind two dots: 32 x, END and the three dots.
    expected += "6   " + noFx + ".." + std::string(32, 'x') + "END..." + "   0   " + noFx + "\r\n";
    EXPECT_EQ(box.Text(), expected);
    EXPECT_EQ(box.fontName, "Terminal");
    EXPECT_EQ(box.fontSize, 8);

    // Without the second argument the report shows full paths.
    p.FillRichTextBoxWithGridInfo(box);
    EXPECT_NE(box.Text().find("C:\\Pics\\Logo.bmp"), std::string::npos);
}

TEST(ReportViewTest, BlankPlayfileHasTheHeadOnly) {
    FrameInfoClass p;
    test::RecordingReportBox box;
    p.FillRichTextBoxWithGridInfo(box);
    size_t lines = 0;
    for (char c : box.Text()) lines += c == '\n';
    // The four lines are the file name, the title, the column headings and the rule; blank frames
    // add none.
    EXPECT_EQ(lines, 4u);
}

}  // namespace
}  // namespace lumi
