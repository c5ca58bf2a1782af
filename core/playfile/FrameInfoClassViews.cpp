// Views of the frames written into the caller's controls: the frame grid, the
// frame list box, the frame list view and the printable report.

#include <array>

#include "core/controldata/RichTextBoxData.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileListing.h"
#include "core/playfile/UnableToLoadImage.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Wait.h"

namespace lumi {

namespace {

// Shows the frames of a playfile in controls supplied by the caller: a grid, a list box, a list
// view and a printable text report. The views read frames_ from first to last, and the grid fill
// also stores row heights back into the frames. Stored RTF is turned into plain text by passing it
// through a rich text box. The grid fill skips steps that fail and goes on, while the other views
// run as one guarded block. ListingText produces the report without a window by handing the same
// method a box held in memory.
constexpr uint32_t kRed = 0x0000FF;
// Colours keep red in the lowest byte and blue in the highest, the Windows order.
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr int kNumberColumnWidth = 500;

int16_t storedColumnWidth(const char* key, double defaultWidth) {
    // The default passes through text as well, because the registry value is read as text and then
    // converted to a number.
    return toInt16(toDouble(GetRegValue("Lumicue3", "Size", key, formatNumber(defaultWidth))));
}

// Runs one step of a fill that skips what fails.
template <class F>
void skipFailure(F&& step) noexcept {
    // Everything thrown is swallowed here, so one bad cell does not cost the rest of the grid.
    // Steps that must fail together belong in one call.
    try {
        step();
    } catch (...) {
    }
}

std::string shownName(const std::string& path, bool longNames) {
    return longNames ? path : GetFileNameFromString(path);
}

struct ListItemKind {
    const char* key;
    const char* text;
};
// Indexed by FrameType, so the order has to follow the type numbers 0 to 4.
constexpr std::array<ListItemKind, 5> kListItems{{
    {"Blank", "Blank"},
    {"PictureFile", "Graphic File"},
    {"Static", "Text"},
    {"GraphicText", "Graphic/Text"},
    {"CmdFile", "Template"},
}};

// Exactly `width` characters: a long text keeps its end after "..", a short
// one is padded with blanks.
enum class Align { Left, Right, Center };
std::string fitText(const std::string& text, size_t width, Align align) {
    // A text of 50 characters in width 40 becomes ".." and its last 38 characters. The width must
    // be at least 2 here; the smallest one in use is 4, where row 12345 shows as "..45".
    if (text.size() > width) return ".." + text.substr(text.size() - (width - 2));
    const size_t pad = width - text.size();
    switch (align) {
        case Align::Left:
            return text + std::string(pad, ' ');
        case Align::Right:
            return std::string(pad, ' ') + text;
        case Align::Center:
            break;
    }
    // Blanks go alternately right and left, starting right.
    const size_t right = (pad + 1) / 2;
    return std::string(pad - right, ' ') + text + std::string(right, ' ');
}

}  // namespace

void FrameInfoClass::ResizeGrid(IFlexGrid& grid) {
    trappedVoid("FrameInfoClass.Sub ResizeGrid", [&] {
        const bool redraw = grid.Redraw();
        grid.Redraw(true);
        if (grid.Cols() < 5) return;
        // Columns 0 and 3 are set first because the default of column 3 and the remaining width
        // are computed from them.
        grid.ColWidth(0, kNumberColumnWidth);
        grid.ColWidth(3, storedColumnWidth("Columns3", 2.0 * grid.ColWidth(0)));
        // The rest is shared 2 : 3 : 2 where no width is stored. A grid of width 8500 with columns
        // of 500 and 1000 leaves 7000, which gives 2000, 3000 and 2000.
        const double rest = static_cast<double>(grid.Width()) - grid.ColWidth(0) - grid.ColWidth(3);
        grid.ColWidth(1, storedColumnWidth("Columns1", rest * 2 / 7));
        grid.ColWidth(2, storedColumnWidth("Columns2", rest * 3 / 7));
        grid.ColWidth(4, storedColumnWidth("Columns4", rest * 2 / 7));
        grid.Redraw(redraw);
    });
}

void FrameInfoClass::LoadGridWithInfo(IFlexGrid& grid, IRichTextBox& converter, bool showPictures,
                                      bool showLongFileNames) {
    skipFailure([&] { grid.Redraw(false); });
    // One row more than there are frames, because row 0 holds the headings and frame n sits in row
    // n.
    skipFailure([&] { grid.Rows(TotalFrames() + 1); });
    skipFailure([&] { grid.Clear(); });
    int keptRow = 0;
    int keptCol = 0;
    skipFailure([&] { keptRow = grid.Row(); });
    skipFailure([&] { keptCol = grid.Col(); });
    skipFailure([&] {
        grid.Cols(5);
        grid.TextMatrix(0, 0, "*");
        grid.TextMatrix(0, 1, "Appear Mode");
        grid.TextMatrix(0, 2, "Frame Info");
        grid.TextMatrix(0, 3, "Delay");
        grid.TextMatrix(0, 4, "Disappear Mode");
    });
    for (size_t fi = 0; fi < frames_.size(); ++fi) {
        FrameInfoType& f = frames_[fi];
        const int row = static_cast<int>(fi + 1);
        doEvents();
        skipFailure([&] { grid.TextMatrix(row, 0, std::to_string(row)); });
        // Colours apply to the current cell, so the row and column are moved for each of them. The
        // former position is put back at the end.
        skipFailure([&] {
            grid.Row(row);
            grid.Col(1);
            grid.CellForeColor(kRed);
            grid.Col(4);
            grid.CellForeColor(kBlue);
            grid.Col(3);
            grid.CellForeColor(kMagenta);
        });
        skipFailure([&] {
            // A stored height is applied to the row. A height of 0 means none is known yet, and
            // the grid's own height is then saved in the frame.
            if (f.RowHeightForGrid != 0)
                grid.RowHeight(row, f.RowHeightForGrid);
            else
                f.RowHeightForGrid = toInt16(grid.RowHeight(row));
        });
        skipFailure([&] { grid.TextMatrix(row, 1, ConvertPrefixCodeToString(f.PrefixCode)); });
        skipFailure([&] { grid.TextMatrix(row, 4, ConvertSuffixCodeToString(f.SuffixCode)); });
        // Divided by 1000 for the grid; the printed report shows DelayTime undivided.
        skipFailure([&] { grid.TextMatrix(row, 3, formatNumber(f.DelayTime / 1000)); });

        // The Frame Info cell.
        if (showPictures &&
            (f.FrameType == NEW_FRAME_GRAPHIC || f.FrameType == NEW_FRAME_GRAPHICTEXT)) {
            skipFailure([&] {
                grid.Col(2);
                grid.Row(row);
                grid.Text("");
                if (IsMovieFile(f.PicturefileName) == 1) {
                    grid.TextMatrix(row, 2, shownName(f.PicturefileName, showLongFileNames));
                } else if (!grid.CellPictureFromFile(f.PicturefileName)) {
                    grid.CellPicture(UnableToLoadImage::picture());
                }
            });
        } else if (f.FrameType == NEW_FRAME_GRAPHIC) {
            skipFailure(
                [&] { grid.TextMatrix(row, 2, shownName(f.PicturefileName, showLongFileNames)); });
        }
        if (f.FrameType == NEW_FRAME_TEXT || f.FrameType == NEW_FRAME_GRAPHICTEXT) {
            skipFailure([&] {
                std::string text;
                for (const auto& line : f.Lines) {
                    converter.TextRTF(line.CurrentLineText);
                    const std::string plain = converter.Text();
                    // Empty lines before the first text are skipped and later ones are kept: "",
                    // "A", "", "B" gives A, a blank line, then B.
                    if (text.empty() && plain.empty()) continue;
                    text += plain + "\r\n";
                }
                if (text.empty()) return;
                std::string cell = grid.TextMatrix(row, 2);
                // The cell may already hold a movie name, and the text is added behind it, as in
                // "clip.avi / Hello".
                if (!cell.empty()) cell += " / ";
                grid.TextMatrix(row, 2, cell + text);
            });
        }
        if (f.FrameType == NEW_FRAME_CMD)
            skipFailure(
                [&] { grid.TextMatrix(row, 2, shownName(f.commandfile, showLongFileNames)); });
        // Independent of the frame type, and placed last so that the sound file ends up on a line
        // of its own below the other content.
        if (!f.AudioFile.empty()) {
            skipFailure([&] {
                grid.TextMatrix(
                    row, 2,
                    grid.TextMatrix(row, 2) + "\r\n" + shownName(f.AudioFile, showLongFileNames));
            });
        }
    }
    // The old position is used if it still lies inside the grid and outside the headings;
    // otherwise the cursor goes to row 1, column 2.
    skipFailure([&] { grid.Row(keptRow > 0 && keptRow < grid.Rows() ? keptRow : 1); });
    skipFailure([&] { grid.Col(keptCol > 0 && keptCol < grid.Cols() ? keptCol : 2); });
    skipFailure([&] { grid.Redraw(true); });
}

void FrameInfoClass::FillListBoxWithFrameInfo(ISelectListBox& box) {
    trappedVoid("FrameInfoClass.Sub FillListBoxWithFrameInfo", [&] {
        box.Clear();
        for (int i = 1; i <= TotalFrames(); ++i) {
            box.AddItem(std::to_string(i));
            // The new item's position is asked for instead of assumed, and the frame number is
            // stored with the item, so it can be found without reading the text.
            box.ItemData(box.NewIndex(), i);
        }
        // currentFrame_ starts at 1 and the list at 0. A value of 0 is allowed and gives index -1,
        // which selects nothing.
        if (currentFrame_ < 0 || currentFrame_ > box.ListCount()) throw VbError(kErrInvalidCall);
        box.ListIndex(currentFrame_ - 1);
    });
}

void FrameInfoClass::LoadListViewWithInfo(IListView& view) {
    trappedVoid("FrameInfoClass.Sub LoadListViewWithInfo", [&] {
        const bool multiSelect = view.MultiSelect();
        // Multiple selection is off while the list is rebuilt and one item is selected, and gets
        // its former setting back at the end.
        view.MultiSelect(false);
        int keep = view.SelectedIndex();
        // Item numbers start at 1, so a list without a selection falls back to the first item.
        if (keep < 1) keep = 1;
        view.ClearItems();
        view.Refresh();
        const ListItemKind* previous = nullptr;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const int16_t type = frames_[i].FrameType;
            // A type without an item of its own repeats the item before it.
            const ListItemKind* kind = type >= 0 && type < static_cast<int>(kListItems.size())
                                           ? &kListItems[static_cast<size_t>(type)]
                                           : (previous ? previous : &kListItems[0]);
            view.AddItem(static_cast<int>(i + 1), kind->text, kind->key, kind->key);
            // Remembers the item actually shown, so several odd types in a row repeat the same
            // one. At the very start the fallback is the Blank item.
            previous = kind;
        }
        // A shorter playfile moves the selection to its last item.
        if (view.ItemCount() < keep) keep = view.ItemCount();
        view.SelectItem(keep);
        view.EnsureSelectedVisible();
        view.MultiSelect(multiSelect);
    });
}

void FrameInfoClass::FillRichTextBoxWithGridInfo(IReportBox& box, bool showLongFileNames) {
    trappedVoid("FrameInfoClass.Sub FillRichTextBoxWithGridInfo", [&] {
        box.Text("");
        // The report grows in a string because the box serves as the RTF converter in the
        // meantime; its content is overwritten for each text line that is read.
        std::string report;
        report += fitText(currentFileName_, 95, Align::Center) + "\r\n";
        report += fitText("Created With Lumicue 4", 95, Align::Center) + "\r\n";
        report += fitText("*", 4, Align::Left) + fitText("Appear Mode", 23, Align::Left) +
                  fitText("Frame Info", 40, Align::Left) + fitText("Delay", 7, Align::Center) +
                  fitText("Disappear Mode", 23, Align::Left) + "\r\n";
        report += std::string(95, '_') + "\r\n";
        for (size_t i = 0; i < frames_.size(); ++i) {
            const FrameInfoType& f = frames_[i];
            std::string content;
            bool row = false;
            switch (f.FrameType) {
                case NEW_FRAME_GRAPHIC:
                    if (!f.PicturefileName.empty()) {
                        content = fitText(shownName(f.PicturefileName, showLongFileNames), 40,
                                          Align::Left);
                        row = true;
                    }
                    break;
                case NEW_FRAME_TEXT:
                case NEW_FRAME_GRAPHICTEXT:
                    if (f.Lines.empty()) throw VbError(kErrSubscript);
                    // The first line with text stands for the whole frame. A frame whose lines are
                    // all empty gets no row.
                    for (const auto& line : f.Lines) {
                        box.TextRTF(line.CurrentLineText);
                        std::string plain = box.Text();
                        if (plain.empty()) continue;
                        // The dots are added before fitting, and fitting keeps the end: a line of
                        // 50 characters becomes "..", its last 35 characters and "...".
                        content = fitText(plain + "...", 40, Align::Left);
                        row = true;
                        break;
                    }
                    break;
                case NEW_FRAME_CMD:
                    if (!f.commandfile.empty()) {
                        content =
                            fitText(shownName(f.commandfile, showLongFileNames), 40, Align::Right);
                        row = true;
                    }
                    break;
                default:
                    break;
            }
            // Frames without content are left out, but the number printed is the frame's own, so
            // the numbers in the report can have gaps.
            if (!row) continue;
            report += fitText(std::to_string(i + 1), 4, Align::Left) +
                      fitText(ConvertPrefixCodeToString(f.PrefixCode), 23, Align::Left) + content +
                      fitText(formatNumber(f.DelayTime), 7, Align::Center) +
                      fitText(ConvertSuffixCodeToString(f.SuffixCode), 23, Align::Left) + "\r\n";
        }
        // Terminal is a fixed-pitch font, which the padded columns need to line up.
        box.FontName("Terminal");
        box.FontSize(8);
        // Written last, replacing the line text that the conversion left in the box.
        box.Text(report);
    });
}

namespace {

// A report box in memory; the font is the viewer's business.
class MemoryReportBox : public IReportBox {
  public:
    std::string Text() const override { return data_.Text(); }
    void Text(const std::string& text) override { data_.Text(text); }
    std::string TextRTF() const override { return data_.TextRTF(); }
    void TextRTF(const std::string& rtf) override { data_.TextRTF(rtf); }
    int SelStart() const override { return data_.SelStart(); }
    void SelStart(int start) override { data_.SelStart(start); }
    int SelLength() const override { return data_.SelLength(); }
    void SelLength(int length) override { data_.SelLength(length); }
    std::string SelText() const override { return data_.SelText(); }
    void SelText(const std::string& text) override { data_.SelText(text); }
    void SelColor(uint32_t color) override { data_.SelColor(color); }
    void SelAlignment(int alignment) override { data_.SelAlignment(alignment); }
    // Accepted and ignored, since the listing is read back as plain text.
    void FontName(const std::string&) override {}
    void FontSize(double) override {}

  private:
    RichTextBoxData data_;
};

}  // namespace

std::string ListingText(FrameInfoClass& playfile, bool showLongFileNames) {
    MemoryReportBox box;
    // The current frame is noted before the report is made and set again afterwards, so the caller
    // finds the same frame selected.
    const int16_t current = playfile.CurrentFrame();
    playfile.FillRichTextBoxWithGridInfo(box, showLongFileNames);
    playfile.CurrentFrame(current);
    // The report was the last text put into the box, so this returns the full listing and not a
    // converted line.
    return box.Text();
}

}  // namespace lumi
