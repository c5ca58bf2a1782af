/*
 * Makes the choosers' flat lists, fills their rows, reads row texts back and converts a column
 * layout between its stored form and the header's. Row texts are converted on the way in and out,
 * so callers handle them as std::string. A stored layout counts positions from 1 and widths in
 * twips, while Qt counts visual indexes from 0 and widths in pixels; applyColumnLayout and
 * columnLayoutOf translate in opposite directions.
 */
#include "dialogs/choosers/ReportList.h"

#include <QHeaderView>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

QTreeWidget* makeReportList(const char* name, const std::vector<const char*>& headers,
                            const std::vector<int>& twips) {
    auto* list = named(new QTreeWidget, name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList labels;
    for (const char* h : headers) labels << QString::fromLatin1(h);
    list->setHeaderLabels(labels);
    list->header()->setSectionsMovable(true);
    list->header()->setStretchLastSection(false);
    // The division drops the remainder: at 15 twips a pixel, 100 twips become 6 pixels.
    for (std::size_t i = 0; i < twips.size(); ++i)
        list->setColumnWidth(static_cast<int>(i), twips[i] / kTwipsPerPixel);
    return list;
}

QTreeWidgetItem* addReportRow(QTreeWidget* list, const std::vector<std::string>& texts,
                              bool checkable, bool ticked) {
    // Passing the list as parent appends the row and makes the list its owner.
    auto* item = new QTreeWidgetItem(list);
    for (std::size_t i = 0; i < texts.size(); ++i)
        item->setText(static_cast<int>(i), toQString(texts[i]));
    if (checkable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    return item;
}

std::vector<std::string> rowTexts(const QTreeWidgetItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; i < item->columnCount(); ++i) texts.push_back(fromQString(item->text(i)));
    return texts;
}

std::optional<std::string> selectedText(const QTreeWidget* list) {
    const auto items = list->selectedItems();
    // An empty list or no selection gives nullopt, while a selected row with an empty first column
    // gives an empty string.
    if (items.isEmpty()) return std::nullopt;
    return fromQString(items.first()->text(0));
}

OkCancelRow makeOkCancelRow(QWidget* left) {
    OkCancelRow row{new QHBoxLayout, named(new QPushButton("OK"), "OKButton"),
                    named(new QPushButton("Cancel"), "CancelButton")};
    row.ok->setDefault(true);
    if (left) row.layout->addWidget(left);
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

void applyColumnLayout(QTreeWidget* list, const ColumnLayout& layout) {
    QHeaderView* header = list->header();
    for (int n = 0; n < kDisplayColumns; ++n)
        list->setColumnWidth(n, layout.widthTwips[n] / kTwipsPerPixel);
    // Filling positions from the last to the first keeps finished columns in place, since each
    // move shifts only sections at or before its target. With three columns at positions 3, 1, 2,
    // column 0 goes to the end first, and then columns 2 and 1 already stand right.
    for (int p = kDisplayColumns; p >= 1; --p)
        for (int n = 0; n < kDisplayColumns; ++n)
            if (layout.position[n] == p) header->moveSection(header->visualIndex(n), p - 1);
}

ColumnLayout columnLayoutOf(const QTreeWidget* list) {
    ColumnLayout layout;
    for (int n = 0; n < kDisplayColumns; ++n) {
        layout.position[n] = list->header()->visualIndex(n) + 1;
        // Widths come back as whole pixels: a stored 100 twips, applied as 6 pixels, is read as
        // 90.
        layout.widthTwips[n] = list->columnWidth(n) * kTwipsPerPixel;
    }
    return layout;
}

}  // namespace lumi
