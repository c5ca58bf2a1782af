#pragma once

// The main window's two toolbars as data: the visible toolbar "newtool" and
// the hidden toolbar "tbToolBar", which is the model of the stored layout,
// the customisation dialog's source and where plug-in buttons are added.
// Each toolbar names its pictures by the keys of its own image list.

#include <QImage>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lumi::editor {

inline constexpr int32_t kButtonStyle = 0;
inline constexpr int32_t kSeparatorStyle = 3;

struct ToolbarButton {
    std::string Key;  // unique within one toolbar; empty for separators
    std::string Caption;
    std::string Description;
    std::string ToolTipText;
    std::string Image;  // a key of the toolbar's image list; empty: no picture
    int32_t Style = kButtonStyle;
    bool Visible = true;
    bool Enabled = true;
    // The user layout's record this button was loaded from (1-based), or 0.
    int sourceRecord = 0;

    bool operator==(const ToolbarButton&) const = default;
};

// An image list: pictures in list order, found by key. A designed picture has
// a null image (the window draws it from its key).
class ImageList {
  public:
    explicit ImageList(const std::vector<std::string>& designedKeys);
    [[nodiscard]] bool has(const std::string& key) const;
    // Adds the picture under `key` unless the key is already there (the first
    // picture stays); true when added.
    bool add(const std::string& key, const QImage& picture);
    QImage picture(const std::string& key) const;
    std::vector<std::string> keys() const;

  private:
    std::vector<std::pair<std::string, QImage>> items_;
};

class Toolbar {
  public:
    explicit Toolbar(ImageList images) : images_(std::move(images)) {}

    // Appends a button; false (nothing added) when a non-empty key is already
    // on the toolbar or the picture is a key the image list lacks. "0" and
    // the empty text mean no picture.
    [[nodiscard]] bool add(const std::string& key, const std::string& caption, int32_t style,
                           const std::string& image);
    int count() const { return static_cast<int>(buttons_.size()); }
    // 1-based position, as the toolbar control counts.
    ToolbarButton& button(int position) { return buttons_.at(static_cast<size_t>(position - 1)); }
    const ToolbarButton& button(int position) const {
        return buttons_.at(static_cast<size_t>(position - 1));
    }
    void remove(int position);
    void clear() { buttons_.clear(); }
    // Position of the button with that key, 0 when none (exact comparison).
    int find(const std::string& key) const;
    const std::vector<ToolbarButton>& buttons() const { return buttons_; }
    void setButtons(std::vector<ToolbarButton> buttons) { buttons_ = std::move(buttons); }

    ImageList& images() { return images_; }
    const ImageList& images() const { return images_; }

  private:
    std::vector<ToolbarButton> buttons_;
    ImageList images_;
};

// The designed image keys and buttons.
const std::vector<std::string>& hiddenImageKeys();    // imgToolBar, 16 x 16
const std::vector<std::string>& visibleImageKeys();   // newimage, 48 x 48
std::vector<ToolbarButton> designedHiddenButtons();   // the 19 of tbToolBar
std::vector<ToolbarButton> designedVisibleButtons();  // the 18 of newtool

}  // namespace lumi::editor
