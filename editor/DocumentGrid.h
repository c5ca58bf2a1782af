#pragma once

// The frame grid of a playfile document kept in memory: five columns, a
// header row, per-row heights, per-column widths, cell texts, one picture per
// frame row, the cursor (Row, Col) with its selection end (RowSel, ColSel)
// and the first visible row. The document's logic fills and reads it; the
// window shows it and reports the user's resizing and cursor moves back.
//
// Sizes are twips. Rows and columns count from 0; row 0 is the header.

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumi::editor {

inline constexpr int kUnsizedRowHeight = 240;
inline constexpr int kGridColumns = 5;

class GridModel {
  public:
    GridModel();

    int Rows() const { return static_cast<int>(rows_.size()); }
    // Keeps the first rows; new rows are empty and 240 high.
    void Rows(int count);
    int Cols() const { return static_cast<int>(widths_.size()); }
    void Cols(int count);
    // Empties the texts and pictures of every cell; sizes stay.
    void Clear();

    // Moving the cursor collapses the selection to it and reports the new
    // row (the grid's cell-entry event).
    int Row() const { return row_; }
    void Row(int row);
    int Col() const { return col_; }
    void Col(int col);
    int RowSel() const { return rowSel_; }
    void RowSel(int row) { rowSel_ = clampRow(row); }
    int ColSel() const { return colSel_; }
    void ColSel(int col) { colSel_ = clampCol(col); }
    // The user's selection (no cell-entry report for the anchor).
    void Select(int row, int col, int rowSel, int colSel);
    int TopRow() const { return topRow_; }
    void TopRow(int row) { topRow_ = row < 1 ? 1 : row; }

    std::string TextMatrix(int row, int col) const;
    void TextMatrix(int row, int col, const std::string& text);
    int RowHeight(int row) const;
    void RowHeight(int row, int twips);
    int ColWidth(int col) const;
    void ColWidth(int col, int twips);
    const QImage& CellPicture(int row) const;
    void CellPicture(int row, const QImage& picture);

    // Top of row r as shown (the header at 0, then the rows from TopRow);
    // rows scrolled out above lie before 0.
    int RowPos(int row) const;
    int ColPos(int col) const;

    bool Redraw = true;
    // The grid's own width, twips (the window keeps it current).
    int Width = 0;
    // Raised when the program moves the cursor to another row.
    std::function<void(int row)> onEnterCell;
    // Raised when the grid's shape or contents changed for the window.
    int generation() const { return generation_; }
    void touch() { ++generation_; }

  private:
    struct RowData {
        int height = kUnsizedRowHeight;
        std::string text[kGridColumns];
        QImage picture;
    };
    int clampRow(int row) const;
    int clampCol(int col) const;

    std::vector<RowData> rows_;
    std::vector<int> widths_;
    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    int topRow_ = 1;
    int generation_ = 0;
};

// Row height of a sized frame row: display height x twips per pixel x panel
// size + 8.
int SizedRowHeight(int displayHeight, int twipsPerPixelY, int panelSize);

// The unit of the default column widths for a grid that wide.
int ColumnUnit(int gridWidth);

// Sets the widths of columns 0 to 4 from the stored defaults ("Lumicue3" /
// "Size" / "Columns0".."Columns4"). A stored value that is not a 16-bit whole
// number ends the routine there. False when the grid cannot have 5 columns.
[[nodiscard]] bool SizeGridColumns(GridModel& grid, int twipsPerPixelX, int displayWidth,
                                   int panelSize);

// The Delay column's text of a delay in milliseconds ("2.5" for 2500).
std::string DelayCellText(double delayMs);
// The Frame Info cell's text: empty, or a line break and the sound file.
std::string SoundLine(const std::string& audioFile, bool showFullPath);

}  // namespace lumi::editor
