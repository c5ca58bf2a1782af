/*
 * Keeps the state of the display chooser and runs its show-and-wizard loop without touching a
 * window. Load reads the displays and fills the rows; the OK, Cancel and add-new handlers turn the
 * user's action into flags and a chosen name. RunDisplayChooser shows the dialog through the host,
 * reads those flags once it hides, and repeats after the wizard has run. The last opened display
 * and the show-next-time choice persist in the registry settings.
 */
#include "dialogs/choosers/DisplayChooser.h"

#include "dialogs/choosers/PrivilegeCheck.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
const std::array<int, kDisplayColumns>& chooserColumnTwips() {
    static const std::array<int, kDisplayColumns> twips{3200, 2000, 900, 850, 2000, 2000, 2800};
    return twips;
}

std::string DisplayChooser::GetLastDisplay() {
    return GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "");
}

void DisplayChooser::SetLastDisplay(const std::string& name) {
    SetRegValue("LumicueLite", "RecentDisplay", "LastOpened", name);
}

// Just "false" in any case and "0" switch the dialog off; an absent or unknown value means show
// it.
bool DisplayChooser::ShowNextTime() {
    const std::string v =
        toLower(GetRegValue("LumicueLite", "Settings", "DispChooseShowNextTime", "True"));
    return v != "false" && v != "0";
}

void DisplayChooser::SetShowNextTime(bool bData) {
    SetRegValue("LumicueLite", "Settings", "DispChooseShowNextTime", bData ? "True" : "False");
}

void DisplayChooser::Load(const std::function<void(DisplayDatabaseClass&)>& setup) {
    list_ = std::make_shared<DisplayDatabaseClass>();
    (void)list_->RetrieveAllDisplayInfoFromDisk();  // a missing or bad file: no displays
    // Runs before the fill, so whatever `setup` changes in the list appears in the rows.
    if (setup) setup(*list_);
    InitOpenBox();
    newDisplay_ = false;
}

int DisplayChooser::InitOpenBox() {
    // A display set by the caller wins; the stored one fills in when there is none.
    if (currentDisplay_.empty()) currentDisplay_ = GetLastDisplay();
    rows_.clear();
    selected_ = -1;
    for (int16_t n = 1; n <= list_->TotalDisplays(); ++n) {
        // displayRowTexts reads the list's current display, so the loop moves it along and leaves
        // it on the last one.
        list_->CurrentDisplayNumber(n);
        ChooserRow row;
        row.texts = displayRowTexts(*list_, true);
        if (DisplayDatabaseClass::SameDisplayName(row.texts[0], currentDisplay_)) {
            row.current = true;
            // Taken before the row is added, so the size is this row's index: display 3 becomes
            // row 2.
            selected_ = static_cast<int>(rows_.size());
        }
        rows_.push_back(std::move(row));
    }
    // The first row is selected as a fallback but does not get the `current` mark.
    if (selected_ < 0 && !rows_.empty()) selected_ = 0;
    return selected_;
}

bool DisplayChooser::OKButton_Click(const std::optional<std::string>& selected) {
    displayChosen_ = true;
    chosenName_.clear();
    // An add-new request needs no selection: the chosen name stays empty and the dialog may hide.
    if (!newDisplay_) {
        if (!selected) {
            MsgBox("Nothing is Selected!", vbCritical, "Display Selection Error!");
            return false;
        }
        chosenName_ = *selected;
        if (chosenName_.empty()) {
            displayChosen_ = false;
            MsgBox("Selection invalid!", vbCritical, "Error in Display Selection!");
            return false;
        }
    }
    if (!chosenName_.empty())
        SetLastDisplay(chosenName_);
    else if (!currentDisplay_.empty())
        SetLastDisplay(currentDisplay_);
    return true;
}

// When the current display no longer exists, Cancel with a selected row acts as a choice, so the
// caller ends up with a valid display. With the current display still in the list, or no row to
// take, it is a plain cancel.
void DisplayChooser::CancelButton_Click(const std::optional<std::string>& selected,
                                        bool listHasRows) {
    if (list_->FindDisplayByName(currentDisplay_) == -1) {
        if (listHasRows && selected) {
            chosenName_ = *selected;
            currentDisplay_ = *selected;
            SetLastDisplay(*selected);
            displayChosen_ = true;
            cancelled_ = false;
        } else {
            cancelled_ = true;
        }
    } else {
        cancelled_ = true;
    }
}

bool DisplayChooser::AddNewDisplay_Request() {
    if (!privilegeGranted(PrivAddDisplay)) return false;
    newDisplay_ = true;
    return true;
}

bool DisplayChooser::Form_Activate(bool listHasRows) const {
    return listHasRows && checkForShowNextTime_ && !ShowNextTime();
}

DisplayChooserResult RunDisplayChooser(DisplayChooser& chooser, DisplayChooserHost& host, int modal,
                                       bool displayAddRemoveBefore) {
    DisplayChooserResult result;
    result.displayAddRemove = displayAddRemoveBefore;
    {
        DisplayDatabaseClass list;
        (void)list.RetrieveAllDisplayInfoFromDisk();
        const std::string last = DisplayChooser::GetLastDisplay();
        // The shortcut needs a stored name that still exists in the list; otherwise the dialog
        // opens even if the user switched it off. The host is not called on this path.
        if (!last.empty() && chooser.CheckForShowNextTime() && !DisplayChooser::ShowNextTime() &&
            list.FindDisplayByName(last) >= 0) {
            result.chosenDisplayName = last;
            result.displayChosen = true;
            return result;
        }
    }
    bool wizardRan = false;
    do {
        // Reset at the start of the next pass, not right after the wizard, because the loop
        // condition still has to see the flag. The emptied name makes the fill fall back to the
        // stored display.
        if (wizardRan) {
            chooser.NewDisplay(false);
            chooser.CurrentDisplay("");
        }
        host.showDialog(chooser, modal);
        if (chooser.NewDisplay()) {
            // Unloading forces the next showDialog to load again, which reads the displays the
            // wizard saved.
            host.unloadDialog();
            for (;;) {
                // True means cancelled, so this leaves before the change flag is set; changes from
                // earlier runs stay recorded.
                if (host.runWizard()) break;
                result.displayAddRemove = true;
                if (MsgBox("Would you like to add another display?", vbYesNo,
                           "Choose New Display Wizard") != vbYes)
                    break;
            }
            wizardRan = true;
        }
    } while (chooser.NewDisplay());
    result.displayChosen = chooser.DisplayChosen();
    result.chosenDisplayName = chooser.ChosenDisplayName();
    return result;
}

}  // namespace lumi
