/*
 * Holds the frame grid as plain data and works out the sizes that the window shows. Setters clamp
 * or ignore positions outside the grid, so the cursor and selection stay on existing cells.
 * Changes of shape and clearing advance the generation counter; single cell and size setters
 * don't, which lets a caller make many changes and call touch() once. SizeGridColumns does this
 * after applying the column widths kept in the registry settings.
 */
#include "editor/DocumentGrid.h"

#include <cmath>

#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"

namespace lumi::editor {

GridModel::GridModel() {
    // The header and one frame row, so the initial cursor at row 1, column 1 is valid.
    rows_.resize(2);
    widths_.assign(kGridColumns, 960);
}

void GridModel::Rows(int count) {
    if (count < 1) count = 1;
    // Resized before the clamping below, since clampRow measures against the new count. The cursor
    // may move here without onEnterCell being raised.
    rows_.resize(static_cast<size_t>(count));
    row_ = clampRow(row_);
    rowSel_ = clampRow(rowSel_);
    // The first visible row is kept off the header: shrinking to 10 rows gives at most 9, and with
    // the header alone it stays at 1.
    if (topRow_ >= count) topRow_ = count > 1 ? count - 1 : 1;
    touch();
}

void GridModel::Cols(int count) {
    if (count < 1) count = 1;
    if (count > kGridColumns) count = kGridColumns;
    // Only the widths are cut. Each row always holds five texts, so texts in dropped columns
    // survive and can still be read through TextMatrix.
    widths_.resize(static_cast<size_t>(count), 960);
    col_ = clampCol(col_);
    colSel_ = clampCol(colSel_);
    touch();
}

void GridModel::Clear() {
    for (RowData& r : rows_) {
        for (std::string& t : r.text) t.clear();
        r.picture = QImage();
    }
    touch();
}

int GridModel::clampRow(int row) const {
    if (row < 0) return 0;
    if (row >= Rows()) return Rows() - 1;
    return row;
}

int GridModel::clampCol(int col) const {
    if (col < 0) return 0;
    if (col >= Cols()) return Cols() - 1;
    return col;
}

void GridModel::Row(int row) {
    row = clampRow(row);
    const bool moved = row != row_;
    row_ = row;
    rowSel_ = row;
    colSel_ = col_;
    // Raised last, when cursor and selection are settled, so the handler may read or move them.
    // Setting the same row again collapses the selection but raises nothing.
    if (moved && onEnterCell) onEnterCell(row_);
}

void GridModel::Col(int col) {
    col_ = clampCol(col);
    colSel_ = col_;
    rowSel_ = row_;
}

void GridModel::Select(int row, int col, int rowSel, int colSel) {
    row_ = clampRow(row);
    col_ = clampCol(col);
    rowSel_ = clampRow(rowSel);
    colSel_ = clampCol(colSel);
}

std::string GridModel::TextMatrix(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= kGridColumns) return {};
    return rows_[static_cast<size_t>(row)].text[col];
}

void GridModel::TextMatrix(int row, int col, const std::string& text) {
    if (row < 0 || row >= Rows() || col < 0 || col >= kGridColumns) return;
    rows_[static_cast<size_t>(row)].text[col] = text;
}

int GridModel::RowHeight(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    return rows_[static_cast<size_t>(row)].height;
}

void GridModel::RowHeight(int row, int twips) {
    if (row < 0 || row >= Rows()) return;
    rows_[static_cast<size_t>(row)].height = twips < 0 ? 0 : twips;
}

int GridModel::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    return widths_[static_cast<size_t>(col)];
}

void GridModel::ColWidth(int col, int twips) {
    if (col < 0 || col >= Cols()) return;
    widths_[static_cast<size_t>(col)] = twips < 0 ? 0 : twips;
}

const QImage& GridModel::CellPicture(int row) const {
    static const QImage none;
    if (row < 0 || row >= Rows()) return none;
    return rows_[static_cast<size_t>(row)].picture;
}

void GridModel::CellPicture(int row, const QImage& picture) {
    if (row < 0 || row >= Rows()) return;
    rows_[static_cast<size_t>(row)].picture = picture;
}

int GridModel::RowPos(int row) const {
    if (row <= 0) return 0;
    int y = RowHeight(0);
    // With the top row at 3 and all heights 240, row 5 lies at 240 + 2 * 240 = 720. Row 2 lies at
    // 240 - 240 = 0, behind the header, and row 1 at -240.
    if (row >= topRow_) {
        for (int r = topRow_; r < row; ++r) y += RowHeight(r);
    } else {
        for (int r = row; r < topRow_; ++r) y -= RowHeight(r);
    }
    return y;
}

int GridModel::ColPos(int col) const {
    int x = 0;
    for (int c = 0; c < col && c < Cols(); ++c) x += ColWidth(c);
    return x;
}

int SizedRowHeight(int displayHeight, int twipsPerPixelY, int panelSize) {
    return displayHeight * twipsPerPixelY * panelSize + 8;
}

int ColumnUnit(int gridWidth) {
    // Narrow grids scale: 6400 gives 400. From 8000 on the unit stays 500, and below 4800 the
    // floor of 300 applies.
    int u = gridWidth >= 8000 ? 500 : static_cast<int>(roundHalfEven(gridWidth / 16.0));
    return u < 300 ? 300 : u;
}

bool SizeGridColumns(GridModel& grid, int twipsPerPixelX, int displayWidth, int panelSize) {
    const bool redraw = grid.Redraw;
    grid.Redraw = true;
    // A grid with fewer columns is taken as not yet set up and also gets its starting 20 rows.
    if (grid.Cols() < kGridColumns) {
        grid.Cols(kGridColumns);
        grid.Rows(20);
    }
    if (grid.Cols() < kGridColumns) return false;
    const int u = ColumnUnit(grid.Width);
    // A stored value that is no 16-bit whole number ends the sizing there.
    auto stored = [](const char* key, double fallback) -> std::optional<int> {
        // With nothing stored, the fallback is used. Fractions are rounded to the nearest whole
        // number, not rejected; text that is no number, or a value out of range, gives nullopt.
        const std::string text = GetRegValue("Lumicue3", "Size", key, formatNumber(fallback));
        const std::optional<double> n = parseNumber(text);
        if (!n) return std::nullopt;
        const double r = roundHalfEven(*n);
        if (r < -32768 || r > 32767) return std::nullopt;
        return static_cast<int>(r);
    };
    // Column 0 is fixed at 500 and column 2 follows the display's pixel width, so the stored
    // values for these two are only checked, never applied.
    if (!stored("Columns0", u)) return true;
    grid.ColWidth(0, 500);
    grid.ColWidth(2, twipsPerPixelX * displayWidth * panelSize);
    const std::optional<int> c3 = stored("Columns3", 2.0 * u);
    if (!c3) return true;
    grid.ColWidth(3, *c3);
    const std::optional<int> c1 = stored("Columns1", 4.5 * u);
    if (!c1) return true;
    grid.ColWidth(1, *c1);
    const std::optional<int> c4 = stored("Columns4", 4.5 * u);
    if (!c4) return true;
    grid.ColWidth(4, *c4);
    // The other defaults take 1 + 2 + 4.5 + 4.5 = 12 units, and one more is left free. A width of
    // 9600 gives a unit of 500 and a rest of 3100; at 6400 the rest of 1200 is raised to 4 * 400 =
    // 1600.
    const int rest = grid.Width - 13 * u;
    if (!stored("Columns2", rest >= 4 * u ? rest : 4 * u)) return true;
    grid.Redraw = redraw;
    grid.touch();
    return true;
}

std::string DelayCellText(double delayMs) { return formatNumber(delayMs / 1000.0); }

std::string SoundLine(const std::string& audioFile, bool showFullPath) {
    if (audioFile.empty()) return {};
    return "\n" + (showFullPath ? audioFile : GetFileNameFromString(audioFile));
}

}  // namespace lumi::editor
