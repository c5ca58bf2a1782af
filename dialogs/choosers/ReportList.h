#pragma once

// Report-style lists of the choosers: a QTreeWidget without a tree, columns
// sized in twips (15 a pixel), sorting by text, and the shared column layout.

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/choosers/DisplayColumns.h"

namespace lumi {

QTreeWidget* makeReportList(const char* name, const std::vector<const char*>& headers,
                            const std::vector<int>& twips);
// Adds a row of texts (Windows-1252); `checkable` gives it a tick box.
QTreeWidgetItem* addReportRow(QTreeWidget* list, const std::vector<std::string>& texts,
                              bool checkable = false, bool ticked = false);
std::vector<std::string> rowTexts(const QTreeWidgetItem* item);
// The selected row's text (column 0), or nullopt.
std::optional<std::string> selectedText(const QTreeWidget* list);

// The row under a chooser's page: `left` (may be null) at the left, then
// "OK" (the default button) and "Cancel" named OKButton and CancelButton.
struct OkCancelRow {
    QHBoxLayout* layout;
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancelRow makeOkCancelRow(QWidget* left);

void applyColumnLayout(QTreeWidget* list, const ColumnLayout& layout);
ColumnLayout columnLayoutOf(const QTreeWidget* list);

}  // namespace lumi
