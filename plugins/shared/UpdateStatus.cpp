/*
 * Holds the rows of a status list apart from any widget and draws them into a QTreeWidget. Each
 * change to a StatusRows ends in notify with the row's index, or -1 after clearing; showStatusRows
 * takes an index in the same sense and redraws one row or all of them. The status is stored both
 * as a cell and as a field of its own, so the setters must keep the two in step.
 */
#include "plugins/shared/UpdateStatus.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QPoint>
#include <QRegularExpression>
#include <QTreeWidget>

#include "platform/qt/QtText.h"
#include "platform/widgets/StatusIcons.h"

namespace lumi::plugins {

StatusRows::StatusRows(std::vector<std::string> columns, int statusColumn)
    : columns_(std::move(columns)), statusColumn_(statusColumn) {}

void StatusRows::clear() {
    rows_.clear();
    notify(-1);
}

int StatusRows::add(const std::string& name, const std::string& status,
                    const std::vector<std::string>& more) {
    // The name also becomes the row's tag, which setCell leaves alone when it later changes the
    // name. Extra texts go to the right of the status column: with status in column 1, more[0]
    // lands in column 2. Texts beyond the last column are dropped.
    StatusRow r;
    r.name = r.tag = name;
    r.status = status;
    r.cells.assign(columns_.size(), std::string());
    if (!r.cells.empty()) r.cells[0] = name;
    if (statusColumn_ < static_cast<int>(r.cells.size()))
        r.cells[static_cast<size_t>(statusColumn_)] = status;
    for (size_t i = 0; i < more.size(); ++i) {
        const size_t c = static_cast<size_t>(statusColumn_) + 1 + i;
        if (c < r.cells.size()) r.cells[c] = more[i];
    }
    rows_.push_back(std::move(r));
    notify(size() - 1);
    return size() - 1;
}

void StatusRows::setStatus(int i, const std::string& status, std::int32_t colour) {
    StatusRow& r = at(i);
    r.status = status;
    // With a status column outside the table the status still lives in the field, which chooses
    // the icon.
    if (statusColumn_ < static_cast<int>(r.cells.size()))
        r.cells[static_cast<size_t>(statusColumn_)] = status;
    r.colour = colour;
    notify(i);
}

void StatusRows::setCell(int i, int column, const std::string& text) {
    StatusRow& r = at(i);
    // A column out of range changes nothing and sends no notice.
    if (column < 0 || column >= static_cast<int>(r.cells.size())) return;
    r.cells[static_cast<size_t>(column)] = text;
    // Keeps the fields equal to the cells they mirror; without this the icon, drawn from the
    // field, would show the old status.
    if (column == statusColumn_) r.status = text;
    if (column == 0) r.name = text;
    notify(i);
}

void StatusRows::setColour(int i, std::int32_t colour) {
    at(i).colour = colour;
    notify(i);
}

const std::string& StatusRows::cell(int i, int column) const {
    // Static, so the reference returned for a column out of range stays valid after the call.
    static const std::string kNone;
    const StatusRow& r = row(i);
    return column >= 0 && column < static_cast<int>(r.cells.size())
               ? r.cells[static_cast<size_t>(column)]
               : kNone;
}

void setUpStatusView(QTreeWidget* view, const StatusRows& rows) {
    QStringList headers;
    for (const auto& c : rows.columns()) headers << toQString(c);
    view->setColumnCount(static_cast<int>(headers.size()));
    view->setHeaderLabels(headers);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setIconSize(QSize(16, 16));
    view->header()->setStretchLastSection(true);
}

namespace {

void fillItem(QTreeWidgetItem* item, const StatusRow& r) {
    const QColor colour(r.colour & 0xFF, (r.colour >> 8) & 0xFF, (r.colour >> 16) & 0xFF);
    // Takes in the blanks around a break as well, so "Sent\r\n  no answer" becomes "Sent - no
    // answer".
    static const QRegularExpression lineBreak(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    for (int c = 0; c < static_cast<int>(r.cells.size()); ++c) {
        // A row is one line high: a note's later lines follow on that line.
        const QString text = toQString(r.cells[static_cast<size_t>(c)]);
        const QString oneLine = text.split(lineBreak, Qt::SkipEmptyParts).join(" - ");
        item->setText(c, oneLine);
        // The full text is offered as a tool tip only when flattening changed it; otherwise an
        // earlier tip is cleared.
        item->setToolTip(c, oneLine == text ? QString() : text);
        item->setForeground(c, QBrush(colour));
    }
    // Stored as hidden data on column 0, so a row can be identified even after its visible name
    // changes.
    item->setData(0, Qt::UserRole, toQString(r.tag));
    item->setIcon(0, statusIcon(r.status));
}

}  // namespace

void showStatusRows(QTreeWidget* view, const StatusRows& rows, int row) {
    // A negative row rebuilds the whole view, which also drops items whose rows are gone.
    if (row < 0) {
        view->clear();
        for (int i = 0; i < rows.size(); ++i) {
            auto* item = new QTreeWidgetItem;
            fillItem(item, rows.row(i));
            view->addTopLevelItem(item);
        }
        return;
    }
    // Ignores an index past the end; for a valid one the view is first padded with blank items up
    // to it.
    if (row >= rows.size()) return;
    while (view->topLevelItemCount() <= row) view->addTopLevelItem(new QTreeWidgetItem);
    fillItem(view->topLevelItem(row), rows.row(row));
}

// Compares only the vertical position and keeps the last row starting at or above it. With tops at
// 0, 16 and 32, y = 20 gives row 1 and y = 500 gives row 2, so a point below the list picks the
// last row; -1 means no row starts that high.
int statusRowAt(const QTreeWidget* view, const QPoint& pos) {
    int found = -1;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QRect r = view->visualItemRect(view->topLevelItem(i));
        if (r.isValid() && r.top() <= pos.y()) found = i;
    }
    return found;
}

}  // namespace lumi::plugins
