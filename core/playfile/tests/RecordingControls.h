/*
 * Lets a test drive the playfile views without real controls. Each class implements one view
 * interface and keeps its state in public members, so a test can preset a cursor, selection or
 * width, run a view and then inspect what was left behind. The grid stores cell contents in maps
 * keyed by row and column, while the list box and report box pass their contents on to the control
 * data classes. The grid and list view do no range checks, so the calling view is responsible for
 * valid positions.
 */
#pragma once

// Controls that record what the playfile views write into them.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/controldata/RichTextBoxData.h"
#include "core/playfile/ViewInterfaces.h"
#include "platform/Rtf.h"

namespace lumi::test {

// A line text as the editors store it: one black, left-aligned RTF paragraph.
inline std::string rtfLine(const std::string& text) {
    // The colour list needs one entry per byte of text, while a single alignment covers the one
    // paragraph. For "Hi" that gives two zero colours and one Left; an empty text gives no colours
    // but still one alignment.
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), 0);
    r.alignments = {RtfAlign::Left};
    return writeRtf(r);
}

// Calls without a row and column act on the cell at row and col, so a view has to move that cursor
// before it sets a colour, text or picture. Changing the row or column count neither drops stored
// cells nor moves the cursor.
class RecordingGrid : public IFlexGrid {
  public:
    bool Redraw() const override { return redraw; }
    void Redraw(bool on) override { redraw = on; }
    int Rows() const override { return rows; }
    void Rows(int n) override { rows = n; }
    int Cols() const override { return cols; }
    void Cols(int n) override { cols = n; }
    // Empties the cell texts but keeps colours, pictures, row heights and the cursor, so these can
    // carry over from one load to the next on the same grid.
    void Clear() override { cells.clear(); }
    int Row() const override { return row; }
    void Row(int r) override { row = r; }
    int Col() const override { return col; }
    void Col(int c) override { col = c; }
    // Looks the cell up with find, so that reading a cell never written gives an empty string and
    // adds no entry to the map.
    std::string TextMatrix(int r, int c) const override {
        auto it = cells.find({r, c});
        return it == cells.end() ? std::string() : it->second;
    }
    void TextMatrix(int r, int c, const std::string& t) override { cells[{r, c}] = t; }
    void CellForeColor(uint32_t color) override { colors[{row, col}] = color; }
    // Rows without a height of their own report defaultRowHeight, which a test can change to tell
    // a stored height from an inherited one.
    int RowHeight(int r) const override {
        auto it = rowHeights.find(r);
        return it == rowHeights.end() ? defaultRowHeight : it->second;
    }
    void RowHeight(int r, int twips) override { rowHeights[r] = twips; }
    int ColWidth(int c) const override {
        auto it = colWidths.find(c);
        return it == colWidths.end() ? 1000 : it->second;
    }
    void ColWidth(int c, int twips) override { colWidths[c] = twips; }
    void Text(const std::string& t) override { cells[{row, col}] = t; }
    // An empty name removes the cell's picture and counts as success. A name that does not exist
    // returns false and leaves an earlier picture in place. For an existing file just the path is
    // kept; the contents are not read, so a test file need not be a valid image.
    bool CellPictureFromFile(const std::string& file) override {
        if (file.empty() || !std::filesystem::exists(file)) {
            if (!file.empty()) return false;
            pictures.erase({row, col});
            return true;
        }
        pictures[{row, col}] = file;
        return true;
    }
    // Stores a marker with the size in place of a path, such as "<drawn 120x60>", so tests can
    // tell a drawn picture from a loaded one. The pixels go to one shared member, which holds
    // those of the latest drawn picture.
    void CellPicture(const ImageCanvas& picture) override {
        pictures[{row, col}] = "<drawn " + std::to_string(picture.width()) + "x" +
                               std::to_string(picture.height()) + ">";
        drawn = picture.pixels();
    }
    int Width() const override { return width; }

    bool redraw = true;
    int rows = 2;
    int cols = 2;
    int row = 0;
    int col = 0;
    int width = 7000;
    int defaultRowHeight = 240;
    std::map<std::pair<int, int>, std::string> cells;
    std::map<std::pair<int, int>, uint32_t> colors;
    std::map<std::pair<int, int>, std::string> pictures;
    std::map<int, int> rowHeights;
    std::map<int, int> colWidths;
    std::vector<Color> drawn;
};

// The selection is kept apart from the entries: clearing, adding or removing leaves listIndex
// alone, so a changed value there comes from an explicit ListIndex call.
class RecordingListBox : public ISelectListBox {
  public:
    void Clear() override { data.Clear(); }
    void AddItem(const std::string& t) override { data.AddItem(t); }
    int ListCount() const override { return data.ListCount(); }
    std::string List(int i) const override { return data.List(i); }
    int32_t ItemData(int i) const override { return data.ItemData(i); }
    void ItemData(int i, int32_t v) override { data.ItemData(i, v); }
    void RemoveItem(int i) override { data.RemoveItem(i); }
    int NewIndex() const override { return data.NewIndex(); }
    int ListIndex() const override { return listIndex; }
    void ListIndex(int i) override { listIndex = i; }

    ListBoxData data;
    int listIndex = -1;
};

class RecordingListView : public IListView {
  public:
    struct Item {
        int index;
        std::string text, icon, smallIcon;
    };
    bool MultiSelect() const override { return multiSelect; }
    void MultiSelect(bool on) override { multiSelect = on; }
    int SelectedIndex() const override { return selected; }
    // Drops the selection along with the items, so a view that wants to keep the selected position
    // must read it before clearing.
    void ClearItems() override {
        items.clear();
        selected = 0;
    }
    void Refresh() override { ++refreshes; }
    // Positions count from 1, hence the subtraction. The index must lie between 1 and the item
    // count plus 1, where the upper end appends; anything else would form an invalid iterator.
    void AddItem(int index, const std::string& text, const std::string& icon,
                 const std::string& small) override {
        items.insert(items.begin() + (index - 1), Item{index, text, icon, small});
    }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    void SelectItem(int index) override { selected = index; }
    // Copies the selection at the time of the call, so visible shows the right item only if the
    // view selects first and scrolls afterwards.
    void EnsureSelectedVisible() override { visible = selected; }

    bool multiSelect = true;
    int selected = 0;
    int visible = 0;
    int refreshes = 0;
    std::vector<Item> items;
};

// Text, selection and formatting go through a RichTextBoxData, so a test sees the text that
// results from a series of selection edits. Font name and size are merely noted.
class RecordingReportBox : public IReportBox {
  public:
    std::string Text() const override { return box.Text(); }
    void Text(const std::string& t) override { box.Text(t); }
    std::string TextRTF() const override { return box.TextRTF(); }
    void TextRTF(const std::string& r) override { box.TextRTF(r); }
    int SelStart() const override { return box.SelStart(); }
    void SelStart(int s) override { box.SelStart(s); }
    int SelLength() const override { return box.SelLength(); }
    void SelLength(int l) override { box.SelLength(l); }
    std::string SelText() const override { return box.SelText(); }
    void SelText(const std::string& t) override { box.SelText(t); }
    void SelColor(uint32_t c) override { box.SelColor(c); }
    void SelAlignment(int a) override { box.SelAlignment(a); }
    void FontName(const std::string& n) override { fontName = n; }
    void FontSize(double s) override { fontSize = s; }

    RichTextBoxData box;
    std::string fontName;
    double fontSize = 0;
};

}  // namespace lumi::test
