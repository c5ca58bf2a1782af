#pragma once

// The caller's controls that the playfile views write into: a flex grid, a
// list view and a report box. Windows implement them over their widgets; tests
// use recording implementations. Sizes are twips, colours have red in the low
// byte. Rows, columns and list box positions count from 0, list view items
// from 1.

#include <cstdint>
#include <string>

#include "core/controldata/ControlInterfaces.h"
#include "platform/ImageCanvas.h"

namespace lumi {

class IFlexGrid {
  public:
    virtual ~IFlexGrid() = default;
    virtual bool Redraw() const = 0;
    virtual void Redraw(bool on) = 0;
    virtual int Rows() const = 0;
    virtual void Rows(int count) = 0;
    virtual int Cols() const = 0;
    virtual void Cols(int count) = 0;
    virtual void Clear() = 0;  // empties every cell
    virtual int Row() const = 0;
    virtual void Row(int row) = 0;
    virtual int Col() const = 0;
    virtual void Col(int col) = 0;
    virtual std::string TextMatrix(int row, int col) const = 0;
    virtual void TextMatrix(int row, int col, const std::string& text) = 0;
    virtual void CellForeColor(uint32_t color) = 0;  // of the current cell
    virtual int RowHeight(int row) const = 0;
    virtual void RowHeight(int row, int twips) = 0;
    virtual int ColWidth(int col) const = 0;
    virtual void ColWidth(int col, int twips) = 0;
    virtual void Text(const std::string& text) = 0;  // of the current cell
    // Shows the picture file in the current cell; false when it cannot be
    // loaded. An empty name clears the cell's picture and succeeds.
    virtual bool CellPictureFromFile(const std::string& file) = 0;
    // Shows a picture drawn by the library in the current cell.
    virtual void CellPicture(const ImageCanvas& picture) = 0;
    virtual int Width() const = 0;
};

// A list view of icon items; the icon keys name pictures of the caller's image lists.
class IListView {
  public:
    virtual ~IListView() = default;
    virtual bool MultiSelect() const = 0;
    virtual void MultiSelect(bool on) = 0;
    // Position (from 1) of the selected item; 0 when none is selected.
    virtual int SelectedIndex() const = 0;
    virtual void ClearItems() = 0;
    virtual void Refresh() = 0;
    virtual void AddItem(int index, const std::string& text, const std::string& icon,
                         const std::string& smallIcon) = 0;
    virtual int ItemCount() const = 0;
    virtual void SelectItem(int index) = 0;  // Selected = True of item `index`
    virtual void EnsureSelectedVisible() = 0;
};

// A list box with a selection: ListIndex is the selected position, -1 for none.
class ISelectListBox : public IListBox {
  public:
    virtual int ListIndex() const = 0;
    virtual void ListIndex(int index) = 0;
};

// A rich text box whose font can be set, for printable reports.
class IReportBox : public IRichTextBox {
  public:
    virtual void FontName(const std::string& name) = 0;
    virtual void FontSize(double points) = 0;
};

}  // namespace lumi
