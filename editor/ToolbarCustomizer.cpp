/*
 * Lets the user rearrange the toolbar through two lists, the buttons on show and those available,
 * and writes the result back to both toolbars. Run fills the lists from the hidden toolbar, shows
 * the dialog and then applies, resets or leaves things alone according to the outcome. The click
 * methods change just the lists and the outcome; the toolbars change in Apply and in the reset
 * branch of Run. An exception restores the toolbars from copies.
 */
#include "editor/ToolbarCustomizer.h"

#include <exception>

#include "platform/Error.h"
#include "platform/MessageBox.h"

namespace lumi::editor {
namespace {

// These two must equal the descriptions in designedHiddenButtons, since entries are recognised by
// that text.
const char* const kListMode = "Change to List Mode";
const char* const kSeparator = "Separator";

// The description becomes the entry's text and the caption its tag; Apply maps them back the same
// way. sourceRecord is not carried over.
CustomizeEntry entryOf(const ToolbarButton& b) {
    return {b.Key, b.Description, b.Image, b.Caption, b.ToolTipText};
}

}  // namespace

void CustomizeLists::Fill(const Toolbar& hidden) {
    available_.clear();
    toolbar_.clear();
    // This fixed entry stays at index 0: cmdAdd_Click copies a separator instead of moving it, and
    // Apply skips the index.
    available_.push_back({"", kSeparator, "", "", ""});
    for (const auto& b : hidden.buttons()) {
        if (b.Description == kListMode) continue;
        if (b.Visible)
            toolbar_.push_back(entryOf(b));
        else if (b.Description != kSeparator)
            available_.push_back(entryOf(b));
    }
    selAvailable_ = available_.empty() ? -1 : 0;
    selToolbar_ = toolbar_.empty() ? -1 : 0;
}

void CustomizeLists::selectAvailable(int index) {
    // An index outside the list, -1 included, means no selection.
    selAvailable_ = index >= 0 && index < static_cast<int>(available_.size()) ? index : -1;
}

void CustomizeLists::selectToolbar(int index) {
    selToolbar_ = index >= 0 && index < static_cast<int>(toolbar_.size()) ? index : -1;
}

void CustomizeLists::cmdAdd_Click() {
    if (selAvailable_ < 0) return;
    // A copy, because the erase below would leave a reference pointing at another entry.
    const CustomizeEntry e = available_[static_cast<size_t>(selAvailable_)];
    toolbar_.push_back(e);
    if (e.text != kSeparator) {
        available_.erase(available_.begin() + selAvailable_);
        // Selects the entry that moved into the gap, or the new last one: taking index 4 of 5
        // gives min(4, 3) = 3.
        selectAvailable(std::min(selAvailable_, static_cast<int>(available_.size()) - 1));
    }
}

void CustomizeLists::cmdRemove_Click() {
    if (selToolbar_ < 0) return;
    const CustomizeEntry e = toolbar_[static_cast<size_t>(selToolbar_)];
    // A removed separator is dropped, as the available list already has its fixed one.
    if (e.text != kSeparator) available_.push_back(e);
    toolbar_.erase(toolbar_.begin() + selToolbar_);
    selectToolbar(std::min(selToolbar_, static_cast<int>(toolbar_.size()) - 1));
}

void CustomizeLists::cmdUp_Click() {
    if (selToolbar_ > 0) SwapToolbarEntries(selToolbar_ - 1);
}

void CustomizeLists::cmdDown_Click() {
    if (selToolbar_ >= 0 && selToolbar_ + 1 < static_cast<int>(toolbar_.size()))
        SwapToolbarEntries(selToolbar_ + 1);
}

// The callers make sure that a button is selected and that `other` lies inside the list.
void CustomizeLists::SwapToolbarEntries(int other) {
    std::swap(toolbar_[static_cast<size_t>(selToolbar_)], toolbar_[static_cast<size_t>(other)]);
    selToolbar_ = other;  // the selection follows the moved button
}

void CustomizeLists::cmdReset_Click() {
    const int answer = MsgBox(
        "Resetting the toolbar will make the toolbar like when Lumicue was first installed\r\n"
        "You will not be able to revert it back to the current state hitting <Cancel>\r\n"
        "Are you sure you want to Reset the toolbar?",
        vbYesNo, "Reset Confirmation");
    // Just records the wish; Run reloads the layout. Any other answer leaves the outcome as it
    // was.
    if (answer == vbYes) outcome_ = Outcome::Reset;
}

void ToolbarCustomizer::Apply(const CustomizeLists& lists) {
    Toolbar& hidden = layout_.hidden();
    Toolbar& visible = layout_.visible();
    hidden.clear();
    visible.clear();
    auto put = [&](const CustomizeEntry& e, bool show) {
        const bool separator = e.text == kSeparator;
        const int32_t style = separator ? kSeparatorStyle : kButtonStyle;
        if (!hidden.add(e.key, e.tag, style, e.icon)) return;
        if (!visible.add(e.key, e.tag, style, e.icon)) {
            // The visible toolbar has its own image list and may refuse a picture the hidden one
            // accepts. Taking the button back keeps positions equal on both.
            hidden.remove(hidden.count());  // kept in step
            return;
        }
        for (Toolbar* t : {&hidden, &visible}) {
            ToolbarButton& b = t->button(t->count());
            b.Description = e.text;
            b.ToolTipText = e.toolTip;
            b.Visible = show;
            b.Enabled = !separator;
        }
    };
    // Shown entries come first in their list order, then the available ones as invisible buttons.
    for (const auto& e : lists.toolbar()) put(e, true);
    for (size_t i = 1; i < lists.available().size(); ++i) put(lists.available()[i], false);
    layout_.SaveToolbarLayout(false);
}

void ToolbarCustomizer::Run(const std::function<void(CustomizeLists&)>& showDialog) {
    // Names the step in progress for the error message.
    std::string step = "Create fCUstom";
    Toolbar hiddenSaved = layout_.hidden();
    Toolbar visibleSaved = layout_.visible();
    try {
        CustomizeLists lists;
        for (;;) {
            step = "Load Button (" + std::to_string(layout_.hidden().count()) + ")";
            lists.Fill(layout_.hidden());
            step = "Show Customize";
            lists.activate();
            showDialog(lists);
            if (lists.outcome() == CustomizeLists::Outcome::Reset) {
                layout_.LoadToolbarLayout(true, allowed_);
                if (rebuild_) rebuild_();
                // The copies are renewed after a reset, so a later error returns to the reset
                // toolbar, not to the one before it.
                hiddenSaved = layout_.hidden();
                visibleSaved = layout_.visible();
                continue;
            }
            if (lists.outcome() == CustomizeLists::Outcome::Closed) Apply(lists);
            return;
        }
    } catch (const std::exception& e) {
        // Apply clears both toolbars before refilling and saving them, so an error on the way
        // would otherwise leave them half built.
        layout_.hidden() = hiddenSaved;
        layout_.visible() = visibleSaved;
        MsgBox("Error " + std::string(e.what()) + " " + step, vbOKOnly);
    }
}

}  // namespace lumi::editor
