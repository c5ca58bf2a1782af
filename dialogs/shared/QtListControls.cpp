/*
 * Forwards the list calls to a combo box or a list widget and converts the texts on the way in and
 * out. Entries are appended with item data 0, which can then be replaced by index. The index of
 * the last added entry is kept beside the widget and goes back to -1 on Clear.
 */
#include "dialogs/shared/QtListControls.h"

#include <QComboBox>
#include <QListWidget>

#include "platform/qt/QtText.h"

namespace lumi {

void ComboBoxList::Clear() {
    box_.clear();
    newIndex_ = -1;
}

void ComboBoxList::AddItem(const std::string& text) {
    box_.addItem(toQString(text), 0);
    newIndex_ = box_.count() - 1;
}

int ComboBoxList::ListCount() const { return box_.count(); }

std::string ComboBoxList::List(int index) const { return fromQString(box_.itemText(index)); }

// An index without an entry gives an invalid QVariant, which toInt reads as 0.
int32_t ComboBoxList::ItemData(int index) const { return box_.itemData(index).toInt(); }

void ComboBoxList::ItemData(int index, int32_t value) {
    if (index >= 0 && index < box_.count()) box_.setItemData(index, value);
}

void ComboBoxList::RemoveItem(int index) { box_.removeItem(index); }

int ComboBoxList::ListIndex() const { return box_.currentIndex(); }

void ComboBoxList::ListIndex(int index) { box_.setCurrentIndex(index); }

void ListWidgetList::Clear() {
    list_.clear();
    newIndex_ = -1;
}

void ListWidgetList::AddItem(const std::string& text) {
    // Passing the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(toQString(text), &list_);
    item->setData(Qt::UserRole, 0);
    newIndex_ = list_.count() - 1;
}

int ListWidgetList::ListCount() const { return list_.count(); }

std::string ListWidgetList::List(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? fromQString(item->text()) : std::string();
}

int32_t ListWidgetList::ItemData(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void ListWidgetList::ItemData(int index, int32_t value) {
    if (QListWidgetItem* item = list_.item(index)) item->setData(Qt::UserRole, value);
}

// takeItem hands the item's ownership back, so it must be deleted here; a row out of range gives
// null, and deleting null does nothing.
void ListWidgetList::RemoveItem(int index) { delete list_.takeItem(index); }

int ListWidgetList::ListIndex() const { return list_.currentRow(); }

void ListWidgetList::ListIndex(int index) { list_.setCurrentRow(index); }

}  // namespace lumi
