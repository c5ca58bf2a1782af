#pragma once

// The status list of the update windows: one row per chosen display whose
// status text is also the key of its icon, kept without a window and shown
// in a QTreeWidget.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPoint;
class QTreeWidget;

namespace lumi::plugins {

// The statuses every update window shows.
inline constexpr const char* kNotUpdated = "Not Updated";
inline constexpr const char* kUpdating = "Updating";
inline constexpr const char* kUpdated = "Updated";
inline constexpr const char* kFailed = "FAILED";
inline constexpr const char* kScheduled = "Scheduled";

// Row colours, red in the lowest byte.
inline constexpr std::int32_t kRowBlack = 0;
inline constexpr std::int32_t kRowRed = 255;
inline constexpr std::int32_t kRowGreen = 65280;
inline constexpr std::int32_t kRowBlue = 16711680;

struct StatusRow {
    std::string name;                // column 0
    std::string tag;                 // the display name the row stands for
    std::string status;              // the status column and the icon key
    std::vector<std::string> cells;  // every column; cells[0] is the name
    std::int32_t colour = kRowBlack;
};

class StatusRows {
  public:
    // `columns`: the headers; column 0 holds the display name and the icon,
    // `statusColumn` the status text.
    explicit StatusRows(std::vector<std::string> columns, int statusColumn = 1);

    const std::vector<std::string>& columns() const { return columns_; }
    int statusColumn() const { return statusColumn_; }

    void clear();
    // A black row at the end; further cells fill the columns after the status.
    int add(const std::string& name, const std::string& status,
            const std::vector<std::string>& more = {});
    void setStatus(int row, const std::string& status, std::int32_t colour);
    void setCell(int row, int column, const std::string& text);
    void setColour(int row, std::int32_t colour);

    int size() const { return static_cast<int>(rows_.size()); }
    const StatusRow& row(int i) const { return rows_.at(static_cast<size_t>(i)); }
    const std::string& status(int i) const { return row(i).status; }
    const std::string& cell(int i, int column) const;

    // Called after a change: the row, or -1 when the whole list changed.
    std::function<void(int)> changed;

  private:
    StatusRow& at(int i) { return rows_.at(static_cast<size_t>(i)); }
    void notify(int i) {
        if (changed) changed(i);
    }

    std::vector<std::string> columns_;
    int statusColumn_;
    std::vector<StatusRow> rows_;
};

// Sets up a tree widget as the list (report view, headers, small icons).
void setUpStatusView(QTreeWidget* view, const StatusRows& rows);
// Copies one row (or all, for -1) into the widget: texts, icon keyed by the
// status, text colour; the row's tag as item data (Qt::UserRole).
void showStatusRows(QTreeWidget* view, const StatusRows& rows, int row = -1);
// The row a press at `pos` (viewport coordinates) selects: the last row whose
// top lies above the pointer; -1 above the first row or in an empty list.
int statusRowAt(const QTreeWidget* view, const QPoint& pos);

}  // namespace lumi::plugins
