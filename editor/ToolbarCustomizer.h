#pragma once

// The toolbar customisation: the two lists of the "Customize Toolbar"
// dialog (available buttons, toolbar buttons) filled from the hidden
// toolbar, the dialog's buttons, and the main window's routine that runs the
// dialog and applies its lists to both toolbars.

#include <functional>
#include <string>
#include <vector>

#include "editor/ToolbarLayout.h"

namespace lumi::editor {

struct CustomizeEntry {
    std::string key;
    std::string text;  // the button's description
    std::string icon;  // the button's picture key; empty: none
    std::string tag;   // the button's caption
    std::string toolTip;

    bool operator==(const CustomizeEntry&) const = default;
};

// The dialog's state and buttons (frmCustomize without its window).
class CustomizeLists {
  public:
    enum class Outcome { Open, Closed, Cancelled, Reset };

    // Empties both lists and fills them from the hidden toolbar.
    void Fill(const Toolbar& hidden);

    const std::vector<CustomizeEntry>& available() const { return available_; }  // ListView1
    const std::vector<CustomizeEntry>& toolbar() const { return toolbar_; }      // ListView2
    int selectedAvailable() const { return selAvailable_; }  // index from 0, -1: none
    int selectedToolbar() const { return selToolbar_; }
    void selectAvailable(int index);
    void selectToolbar(int index);
    Outcome outcome() const { return outcome_; }

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    // Asks "Reset Confirmation"; Yes ends the dialog with Reset.
    void cmdReset_Click();
    void cmdCancel_Click() { outcome_ = Outcome::Cancelled; }
    void cmdClose_Click() { outcome_ = Outcome::Closed; }
    // A new showing of the dialog.
    void activate() { outcome_ = Outcome::Open; }

  private:
    void SwapToolbarEntries(int other);

    std::vector<CustomizeEntry> available_;
    std::vector<CustomizeEntry> toolbar_;
    int selAvailable_ = -1;
    int selToolbar_ = -1;
    Outcome outcome_ = Outcome::Open;
};

// One whole customisation (the toolbar menu's "Customize Button Menu"):
// `showDialog` shows the dialog modally over the lists until it ends;
// `rebuildPlugins` adds the plug-in entries and buttons again after a Reset.
// A failing step is reported once ("Error " + reason + " " + step) and ends
// the customisation with the toolbars as they were before that step.
class ToolbarCustomizer {
  public:
    ToolbarCustomizer(ToolbarLayout& layout, PrivilegeCheck allowed,
                      std::function<void()> rebuildPlugins)
        : layout_(layout), allowed_(std::move(allowed)), rebuild_(std::move(rebuildPlugins)) {}

    void Run(const std::function<void(CustomizeLists&)>& showDialog);

    // Both toolbars from the lists: toolbar entries visible, then available
    // entries (not the separator entry) hidden; then the user layout is stored.
    void Apply(const CustomizeLists& lists);

  private:
    ToolbarLayout& layout_;
    PrivilegeCheck allowed_;
    std::function<void()> rebuild_;
};

}  // namespace lumi::editor
