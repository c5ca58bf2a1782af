#pragma once

// The caller's standard controls that the core classes fill or read, as small
// interfaces. Windows implement them over Qt widgets; the in-memory versions
// serve as scratch controls and as recording controls in tests.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

// A list box: items of text, each with a 32-bit ItemData; indices from 0.
class IListBox {
  public:
    virtual ~IListBox() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text) = 0;  // appends
    virtual int ListCount() const = 0;
    virtual std::string List(int index) const = 0;
    virtual int32_t ItemData(int index) const = 0;
    virtual void ItemData(int index, int32_t value) = 0;
    virtual void RemoveItem(int index) = 0;
    // The index of the item added last (NewIndex); -1 before any.
    virtual int NewIndex() const = 0;
};

// A list box kept in memory.
class ListBoxData : public IListBox {
  public:
    struct Item {
        std::string text;
        int32_t data = 0;
    };
    void Clear() override {
        items_.clear();
        newIndex_ = -1;
    }
    void AddItem(const std::string& text) override {
        items_.push_back({text, 0});
        newIndex_ = static_cast<int>(items_.size()) - 1;
    }
    int ListCount() const override { return static_cast<int>(items_.size()); }
    std::string List(int i) const override {
        return valid(i) ? items_[static_cast<size_t>(i)].text : std::string();
    }
    int32_t ItemData(int i) const override {
        return valid(i) ? items_[static_cast<size_t>(i)].data : 0;
    }
    void ItemData(int i, int32_t v) override {
        if (valid(i)) items_[static_cast<size_t>(i)].data = v;
    }
    void RemoveItem(int i) override {
        if (valid(i)) items_.erase(items_.begin() + i);
    }
    int NewIndex() const override { return newIndex_; }
    const std::vector<Item>& items() const { return items_; }

  private:
    bool valid(int i) const { return i >= 0 && i < ListCount(); }
    std::vector<Item> items_;
    int newIndex_ = -1;
};

// A rich text box: plain Text, its RTF form TextRTF, and a selection
// (SelStart, SelLength counted in characters of Text) whose text, colour
// (red in the low byte) and alignment (0 left, 1 right, 2 centre) can be set.
class IRichTextBox {
  public:
    virtual ~IRichTextBox() = default;
    virtual std::string Text() const = 0;
    virtual void Text(const std::string& text) = 0;
    virtual std::string TextRTF() const = 0;
    virtual void TextRTF(const std::string& rtf) = 0;
    virtual int SelStart() const = 0;
    virtual void SelStart(int start) = 0;
    virtual int SelLength() const = 0;
    virtual void SelLength(int length) = 0;
    virtual std::string SelText() const = 0;
    virtual void SelText(const std::string& text) = 0;  // replaces the selection
    virtual void SelColor(uint32_t color) = 0;
    virtual void SelAlignment(int alignment) = 0;
};

}  // namespace lumi
