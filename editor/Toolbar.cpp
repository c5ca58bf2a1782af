/*
 * Holds toolbar buttons and their pictures as plain data and supplies the designed contents of
 * both toolbars. Toolbar::add ties the two together: a button with a picture is accepted when its
 * image key is in the toolbar's own list. Positions are 1-based throughout, with 0 for "not
 * found". The designed buttons are built directly, without the checks of add, so their image names
 * must be kept in step with the key lists by hand.
 */
#include "editor/Toolbar.h"

#include <algorithm>

namespace lumi::editor {

// Designed keys enter with null images, so has() accepts them and buttons can name them before any
// picture exists. Duplicates in the given list are not filtered here.
ImageList::ImageList(const std::vector<std::string>& designedKeys) {
    for (const auto& k : designedKeys) items_.emplace_back(k, QImage());
}

bool ImageList::has(const std::string& key) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& i) { return i.first == key; });
}

bool ImageList::add(const std::string& key, const QImage& picture) {
    if (has(key)) return false;
    items_.emplace_back(key, picture);
    return true;
}

// A null image comes back both for an unknown key and for a designed one; has() tells the two
// apart.
QImage ImageList::picture(const std::string& key) const {
    for (const auto& i : items_)
        if (i.first == key) return i.second;
    return {};
}

std::vector<std::string> ImageList::keys() const {
    std::vector<std::string> out;
    for (const auto& i : items_) out.push_back(i.first);
    return out;
}

bool Toolbar::add(const std::string& key, const std::string& caption, int32_t style,
                  const std::string& image) {
    // The duplicate test skips empty keys, so a toolbar can hold several separators. Both refusals
    // come before anything is changed.
    if (!key.empty() && find(key) != 0) return false;
    // "0" is stored as an empty image name, so later readers have one form of "no picture" to deal
    // with.
    const bool noPicture = image.empty() || image == "0";
    if (!noPicture && !images_.has(image)) return false;
    // Description and ToolTipText stay empty, Visible and Enabled stay true and sourceRecord stays
    // 0. A caller sets them afterwards through button(count()), the position of the button just
    // appended.
    ToolbarButton b;
    b.Key = key;
    b.Caption = caption;
    b.Style = style;
    b.Image = noPicture ? std::string() : image;
    buttons_.push_back(std::move(b));
    return true;
}

void Toolbar::remove(int position) {
    // Position 3 erases index 2, and the buttons behind it move down by one position. A position
    // out of range is ignored here, whereas button() throws for it.
    if (position >= 1 && position <= count()) buttons_.erase(buttons_.begin() + (position - 1));
}

int Toolbar::find(const std::string& key) const {
    // Index 0 is returned as 1, which leaves 0 free to mean "none". An empty key matches the first
    // button without a key, usually a separator.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].Key == key) return static_cast<int>(i) + 1;
    return 0;
}

const std::vector<std::string>& hiddenImageKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> keys{
        "New",      "Preview", "Open",          "Save",    "Print",   "Cut",
        "Copy",     "Paste",   "Play",          "Display", "GetInfo", "Multiple",
        "Transmit", "Wizard",  "WizardPressed", "List",    "Tiles"};
    return keys;
}

// Holds plug-in names such as "Spelling" from the start, while the hidden list gets such names
// from InitPlugins or BuildPluginMenu. It lacks "Print", "Play", "Wizard", "WizardPressed" and
// "List", so a button naming one of these is refused by a toolbar using this list.
const std::vector<std::string>& visibleImageKeys() {
    static const std::vector<std::string> keys{"New",
                                               "Open",
                                               "Save",
                                               "Cut",
                                               "Copy",
                                               "Paste",
                                               "Preview",
                                               "GetInfo",
                                               "Display",
                                               "Transmit",
                                               "Multiple",
                                               "Spelling",
                                               "Counter Access!",
                                               "PC Scheduler",
                                               "Find And Replace",
                                               "Variable",
                                               "Windows Font Graphic Editor",
                                               "Bad Word Checker",
                                               "Reset & Clear/Load Firmware",
                                               "Display File Manager",
                                               "Message Maker Editor",
                                               "Pack and Go",
                                               "OnBoard Scheduler",
                                               "RZ4 Export",
                                               "Password",
                                               "Ravelin Importer",
                                               "Tiles",
                                               "Serial Port Tester",
                                               "Paged Text Creator",
                                               "Variable Access/XJQ",
                                               "Group Command",
                                               "Feature Restriction",
                                               "Graphic Frame Replacer"};
    return keys;
}

namespace {

// The image name is stored unchecked, so it must be a key of the image list the button will be
// used with. Style and Enabled keep their defaults.
ToolbarButton button(const char* key, const char* caption, const char* desc, const char* tip,
                     const char* image, bool visible = true) {
    ToolbarButton b;
    b.Key = key;
    b.Caption = caption;
    b.Description = desc;
    b.ToolTipText = tip;
    b.Image = image;
    b.Visible = visible;
    return b;
}

// The key stays empty, which lets separators repeat. The description matters: the customising
// lists recognise a separator by the text "Separator", not by its style.
ToolbarButton separator(const char* caption, const char* desc, bool visible = true) {
    ToolbarButton b;
    b.Caption = caption;
    b.Description = desc;
    b.Style = kSeparatorStyle;
    b.Visible = visible;
    b.Enabled = false;
    return b;
}

}  // namespace

// Some texts here are matched elsewhere and must change together with that code.
// CustomizeLists::Fill compares the descriptions "Separator" and "Change to List Mode", and
// RefreshToolbar compares the keys "GetInfo", "Transmit" and "TransmitMultiple". The separator
// before "Wizard" is invisible, so Fill puts it in neither of its lists.
std::vector<ToolbarButton> designedHiddenButtons() {
    return {
        button("New", "New", "New PlayFile", "New", "New"),
        button("Open", "Open", "Open PlayFile", "Open", "Open"),
        button("Save", "Save", "Save PlayFile", "Save", "Save"),
        separator("-", "Separator"),
        button("Cut", "Cut", "Cut", "Cut", "Cut"),
        button("Copy", "Copy", "Copy", "Copy", "Copy"),
        button("Paste", "Paste", "Paste", "Paste", "Paste"),
        separator("-", "Separator", false),
        button("Wizard", "Tiles", "Change to List Mode", "Change to List Mode", "Tiles"),
        separator("-", "Separator"),
        button("Preview", "Preview", "Preview", "Preview", "Preview"),
        separator("-", "Separator"),
        button("GetInfo", "Get Info", "Get Display Info", "Get Information From The Display!",
               "GetInfo"),
        separator("-", "Separator"),
        button("Display", "Display", "Change Display", "Change current Display", "Display"),
        separator("-", "Separator"),
        button("Transmit", "Transmit", "Transmit Playfile to Current Display",
               "Transmit Playfile To Display", "Transmit"),
        button("TransmitMultiple", "Multiple", "Transmit Playfile to Multiple Displays",
               "Transmit Playfile to Multiple Displays", "Multiple"),
        separator("-", "Separator"),
    };
}

std::vector<ToolbarButton> designedVisibleButtons() {
    std::vector<ToolbarButton> out{
        button("New", "New", "New Playfile", "New", "New"),
        button("Open", "Open", "", "Open", "Open"),
        button("Save", "Save", "", "Save", "Save"),
        separator("", ""),
        button("Cut", "Cut", "", "Cut", "Cut"),
        button("Copy", "Copy", "", "Copy", "Copy"),
        button("Paste", "Paste", "", "Paste", "Paste"),
        separator("", ""),
        button("Preview", "Preview", "", "Preview", "Preview"),
        separator("", ""),
        button("GetInfo", "Get Info", "", "Get Information From The Display!", "GetInfo"),
        separator("", ""),
        button("Display", "Display", "", "Change current Display", "Display"),
        separator("", ""),
        button("Transmit", "Transmit", "", "Transmit Playfile to Display", "Transmit"),
        button("TransmitMultiple", "Multiple", "", "Transmit Playfile to Multiple Displays",
               "Multiple"),
        separator("", ""),
        button("nyxSpellCheckerPlg.nyxSpellChecker", "Spelling", "", "Spell Check", "Spelling"),
    };
    // separator() switches Enabled off, which the hidden toolbar's separators keep. The difference
    // counts when buttons are compared, because their equality covers Enabled too.
    for (auto& b : out) b.Enabled = true;  // as designed, separators too
    return out;
}

}  // namespace lumi::editor
