/*
 * Chooses, requires and changes the current display, keeping the shared CurrentDisplayState in
 * step with the display database on disk. ChooseCurrentDisplay fills in the facts of the record
 * and returns the name; its callers then store the name and set bDisplayChosen. A change that
 * alters the number of displays closes the open playfiles, since their grids were made for the old
 * count. Each operation reads the database afresh instead of keeping a copy.
 */
#include "editor/CurrentDisplayState.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"

namespace lumi::editor {

std::string DisplayChoice::ChooseCurrentDisplay(bool bNewDisplay, const std::string& sCurrentName,
                                                bool bCheckForShowNextTime) {
    const auto r = dialogs_.NewOpenDisp(bNewDisplay, bCheckForShowNextTime, sCurrentName);
    // Cancelling and leaving without a choice both become an empty name, so callers have one
    // failure value to test.
    std::string name = r.DisplayChosen && !r.Cancelled ? r.ChosenDisplayName : std::string();
    if (name.empty()) return name;
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    const int16_t number = displays.FindDisplayByName(name);
    // A name without a record on disk is treated as no choice, before any field of the state has
    // been changed.
    if (number < 0) return {};
    displays.CurrentDisplayNumber(number);
    const double type = Val(displays.DisplayType());
    // The type is stored as text. A value outside the 16-bit range becomes 0, as converting it
    // directly would be undefined: "70000" gives 0, "12" gives 12.
    state_.iDisplayType = type >= -32768 && type <= 32767 ? static_cast<int16_t>(type) : 0;
    state_.iDisplayWidth = displays.DisplayWidth();
    state_.iDisplayHeight = displays.DisplayHeight();
    state_.iDisplayNumber = number;
    state_.lDisplayCount = displays.TotalDisplays();
    return name;
}

void DisplayChoice::RefreshDocuments() {
    for (IPlayfileDocument* doc : window_.documents()) doc->RefreshMe();
}

bool DisplayChoice::RequireCurrentDisplay(bool bCheckForShowNextTime) {
    if (state_.bDisplayChosen) return true;
    const std::string name = ChooseCurrentDisplay(true, "", bCheckForShowNextTime);
    if (!name.empty()) state_.sCurrentDisplay = name;
    // Derived from the stored name, not from the chooser's result, which keeps the flag and the
    // name in agreement.
    state_.bDisplayChosen = !state_.sCurrentDisplay.empty();
    if (state_.bDisplayChosen) {
        RefreshDocuments();
        return true;
    }
    MsgBox(
        "You must have a current display to work with playfiles!\r\n If you do not own a display "
        "but will be buying one, then create a display with the info of that display!",
        vbInformation, "No Current Display");
    return false;
}

bool DisplayChoice::ChangeDisplay() {
    const bool wasChosen = state_.bDisplayChosen;
    (void)settings_.SaveSettingsAndTell("LumicueLite.ini");
    const std::string name = ChooseCurrentDisplay(true, state_.sCurrentDisplay, false);
    // lGridDisplayCount is 0 until a document has written it, and then nothing needs closing. If
    // the grids were made with 3 displays and the chooser leaves 4, all child windows are closed,
    // one per pass.
    if (state_.lGridDisplayCount != 0 && state_.lGridDisplayCount != state_.lDisplayCount) {
        while (window_.hasActiveChild()) {
            if (IPlayfileDocument* doc = window_.activeDocument(); doc && doc->bChanged()) {
                const int answer = MsgBox(
                    "Would You Like To Save Your Playfile " + doc->CurrentFileName(), vbYesNoCancel,
                    "Lumicue needs to close all playfiles when adding a display");
                // A Save As cancelled after Yes leaves the document changed:
                // its own reminder then asks before the edits are dropped.
                if (!window_.isOpen(doc)) continue;  // gone while the box was up
                if (answer == vbYes)
                    doc->SavePlayfile();
                else if (answer == vbNo)
                    doc->bChanged(false);
            }
            (void)window_.closeActiveChild();
            window_.letEventsRun();
        }
    }
    // An empty name keeps the previous display current, although the method still returns false at
    // the end.
    if (!name.empty()) state_.sCurrentDisplay = name;
    if (!state_.sCurrentDisplay.empty()) {
        state_.bDisplayChosen = true;
        window_.setCaption(std::string(kMainCaption) + " - " + state_.sCurrentDisplay);
    } else {
        CloseAllWithoutSaving();
        state_.bDisplayChosen = false;
    }
    settings_.GetSettingsFromDisk("LumicueLite.ini");
    settings_.WizardMode(false);
    // The first display ever chosen refreshes all documents, which were waiting for one.
    // Otherwise, with the count unchanged, only the active document is redrawn.
    if (!wasChosen && state_.bDisplayChosen) {
        RefreshDocuments();
    } else if (state_.lGridDisplayCount == state_.lDisplayCount) {
        if (IPlayfileDocument* doc = window_.activeDocument()) {
            doc->RefreshMe();
            doc->RefreshNow();
        }
    }
    return !name.empty();
}

void DisplayChoice::CloseAllWithoutSaving() {
    for (IPlayfileDocument* doc : window_.documents())
        if (window_.isOpen(doc)) doc->CloseWithOutSave();
}

void DisplayChoice::GetInfoFromDisplay() {
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    if (state_.sCurrentDisplay.empty() || !state_.bDisplayChosen) {
        MsgBox("Must Choose A Display To Get Info From It!", vbInformation, "Mission Impossible");
        return;
    }
    const int16_t number = displays.FindDisplayByName(state_.sCurrentDisplay);
    if (number < 0) return;
    displays.CurrentDisplayNumber(number);
    // The dialog works on the selected record inside this database object, and the whole database
    // is then written back.
    dialogs_.GetDispInfo(displays);
    (void)displays.WriteAllDisplaysToDisk();
}

}  // namespace lumi::editor
