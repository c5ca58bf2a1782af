#pragma once

// The list interfaces of the core classes over Qt widgets, so that routines
// written against IListBox and IIdChooser fill and read real controls. Texts
// are Windows-1252 bytes; ItemData lives in the item's Qt::UserRole. The
// adapters do not own their widget.

#include "core/controldata/ControlInterfaces.h"
#include "dialogs/shared/ControlFunction.h"

class QComboBox;
class QListWidget;

namespace lumi {

class ComboBoxList : public IListBox, public IIdChooser {
  public:
    explicit ComboBoxList(QComboBox& box) : box_(box) {}
    void Clear() override;
    void AddItem(const std::string& text) override;
    int ListCount() const override;
    std::string List(int index) const override;
    int32_t ItemData(int index) const override;
    void ItemData(int index, int32_t value) override;
    void RemoveItem(int index) override;
    int NewIndex() const override { return newIndex_; }
    int ListIndex() const override;
    void ListIndex(int index) override;

  private:
    QComboBox& box_;
    int newIndex_ = -1;
};

class ListWidgetList : public IListBox {
  public:
    explicit ListWidgetList(QListWidget& list) : list_(list) {}
    void Clear() override;
    void AddItem(const std::string& text) override;
    int ListCount() const override;
    std::string List(int index) const override;
    int32_t ItemData(int index) const override;
    void ItemData(int index, int32_t value) override;
    void RemoveItem(int index) override;
    int NewIndex() const override { return newIndex_; }
    int ListIndex() const;
    void ListIndex(int index);

  private:
    QListWidget& list_;
    int newIndex_ = -1;
};

}  // namespace lumi
