/*
 * Carries out the chooser's commands on the display list it was given and builds the printed
 * listing. A command finds its display by the selected text, makes it the list's current display
 * where needed, changes it in memory and then writes the display file. Saved groups, and the
 * scheduler on a rename, are touched only after that write succeeded, so they don't run ahead of
 * the file. Renaming takes two calls: BeforeLabelEdit notes the display's number and
 * AfterLabelEdit applies the typed text to it.
 */
#include "dialogs/choosers/DisplayListCommands.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/DisplayGroupStore.h"
#include "dialogs/choosers/PrivilegeCheck.h"
#include "dialogs/choosers/SchedulerExport.h"
#include "dialogs/info/clsFrm_Disp_Options.h"
#include "dialogs/info/clsFrm_Get_Disp_Info.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace lumi {
namespace {

constexpr std::size_t kMaxNameLength = 50;
constexpr int kTwipsPerTab = 575;
}  // namespace

DisplayInfoDialogs& displayInfoDialogs() {
    // One set for the whole program: callers get a reference, so a replaced function stays in
    // force for later commands. The default functions build a new dialog on each call.
    static DisplayInfoDialogs dialogs{[](DisplayDatabaseClass& list) {
                                          clsFrm_Disp_Options options;
                                          options.DispData(&list);
                                          options.Show(1);
                                      },
                                      [](DisplayDatabaseClass& list) {
                                          clsFrm_Get_Disp_Info info;
                                          info.DispData(&list);
                                          info.UpdateDisplayData(true);
                                          info.Show(1);
                                      }};
    return dialogs;
}

bool DisplayListCommands::writeList() {
    std::string file = "Displays.dat";
    return list_->WriteAllDisplaysToDisk(file);
}

bool DisplayListCommands::mnuEdit_Rename_Click() { return privilegeGranted(PrivRenDisplay); }

void DisplayListCommands::BeforeLabelEdit(const std::optional<std::string>& selected) {
    // The number is kept because the row's text is about to change and could no longer identify
    // the display.
    if (selected) editedNumber_ = list_->FindDisplayByName(*selected);
}

RenameOutcome DisplayListCommands::AfterLabelEdit(const std::string& newString) {
    RenameOutcome out;
    if (newString.empty()) return out;
    if (newString.size() > kMaxNameLength) {
        MsgBox("Display name must be less than 50 characters", vbOKOnly, "Display Rename Error");
        out.restartEdit = true;
        return out;
    }
    // Also catches the initial -1, when no edit was started on a known display.
    if (editedNumber_ < 1 || editedNumber_ > list_->TotalDisplays()) return out;
    list_->CurrentDisplayNumber(editedNumber_);
    const std::string oldName = list_->DisplayName();
    std::string newName;
    // Removes separators and quotes before the name is compared, so the checks below see the name
    // that will be stored: "Hall, East|2" becomes "Hall East2".
    for (char c : newString)
        if (c != ',' && c != ';' && c != '"' && c != '|') newName += c;
    // Must come before the lookup below, which would otherwise find the display itself and report
    // its own name as in use.
    if (newName.empty() || DisplayDatabaseClass::SameDisplayName(newName, oldName)) return out;
    if (list_->FindDisplayByName(newName) > 0) {
        MsgBox("Display name is already in use!", vbOKOnly, "Display Rename Error");
        return out;
    }
    list_->DisplayName(newName);
    if (!writeList()) {  // the display file said why; nothing else changes
        // The file still holds the old name, so the list in memory goes back to it. The display is
        // selected again first, so the restore does not depend on where the write left the list.
        list_->CurrentDisplayNumber(editedNumber_);
        list_->DisplayName(oldName);
        return out;
    }
    list_->CurrentDisplayNumber(editedNumber_);
    out.renamed = true;
    out.storedName = list_->DisplayName();
    // Group entries are matched by exact text, so they get the name read back from the list rather
    // than the typed one.
    DisplayGroupStore::renameMember(oldName, out.storedName);
    (void)renameInScheduler(oldName, out.storedName);  // a failure was shown
    return out;
}

std::string DisplayListCommands::copyName(const std::string& source) const {
    std::string name = "Copy of " + source;
    // Numbering starts at 2 because the plain form counts as the first copy: if "Copy of Lobby"
    // exists, "Copy (2) of Lobby" is tried next, then "Copy (3) of Lobby".
    for (int n = 2; list_->FindDisplayByName(name) > 0; ++n)
        name = "Copy (" + std::to_string(n) + ") of " + source;
    return name;
}

std::optional<std::string> DisplayListCommands::mnuDuplicate_Click(
    const std::optional<std::string>& selected) {
    if (!privilegeGranted(PrivAddDisplay) || !selected) return std::nullopt;
    const std::string name = copyName(*selected);
    (void)list_->Duplicate(*selected, name);
    if (!writeList()) return std::nullopt;
    return name;
}

bool DisplayListCommands::mnuEditDelete_Click(const std::optional<std::string>& selected) {
    if (!privilegeGranted(PrivDelDisplay) || !selected) return false;
    if (MsgBox("Are you sure you want to delete existing Display Configuration?",
               vbYesNo + vbCritical, "Display Notification") != vbYes)
        return false;
    const int16_t n = list_->FindDisplayByName(*selected);
    if (n < 1) return false;
    list_->CurrentDisplayNumber(n);
    // Read before the removal, since the groups are searched for this name once the record is
    // gone.
    const std::string name = list_->DisplayName();
    if (!list_->RemoveDisplay(n)) return false;
    if (!writeList()) {  // keep what the file holds; the groups stay as they are
        (void)list_->RetrieveAllDisplayInfoFromDisk();
        return false;
    }
    DisplayGroupStore::removeMember(name);
    return true;
}

int DisplayListCommands::mnuEdit_Edit_Click(const std::optional<std::string>& selected) {
    if (!selected) return -1;
    const int16_t n = list_->FindDisplayByName(*selected);
    if (n < 1) return -1;
    list_->CurrentDisplayNumber(n);
    if (!privilegeGranted(PrivOptions)) return -1;
    if (displayInfoDialogs().editOptions) displayInfoDialogs().editOptions(*list_);
    // Looked up again after the dialog, which works on the same list and may have changed it, so
    // the earlier number is not relied on.
    return list_->FindDisplayByName(*selected);
}

void DisplayListCommands::mnuEdit_QueryDisplay_Click(const std::optional<std::string>& selected) {
    if (!privilegeGranted(PrivGetInfo) || !selected) return;
    const int16_t n = list_->FindDisplayByName(*selected);
    if (n < 1) return;
    list_->CurrentDisplayNumber(n);
    if (displayInfoDialogs().queryDisplay) displayInfoDialogs().queryDisplay(*list_);
}

std::vector<PrintRun> DisplayListCommands::PrintAllText(
    const std::vector<DisplayRowTexts>& rows,
    const std::function<int(const std::string&)>& textTwips) {
    std::vector<PrintRun> runs;
    auto add = [&](std::string text, bool bold = false) {
        runs.push_back({std::move(text), bold});
    };
    const auto& h = displayColumnHeaders();
    auto header = [&] {
        add(std::string(h[0]) + "/" + h[1] + "\t" + h[2] + "\t" + h[3] + "\t" + h[4] + "\t" + h[6] +
            "\t" + h[5] + "\t" + "\n" + std::string(82, '=') + "\n\n");
    };
    // Pads a column with extra tabs according to the text's measured width. With base 3, a text of
    // 1200 twips covers 2 whole tab widths of 575 and gets 1 extra tab; from 1725 twips on it gets
    // none, leaving just the fixed tab the caller adds.
    auto tabs = [&](const std::string& text, int base) {
        const int n = base - textTwips(text) / kTwipsPerTab;
        return n > 0 ? std::string(static_cast<std::size_t>(n), '\t') : std::string();
    };
    header();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DisplayRowTexts& r = rows[i];
        // Repeats the header before rows 21, 42 and so on (0-based), giving blocks of 21 displays.
        // The first header was added before the loop.
        if (i > 0 && i % 21 == 0) {
            add("\n");
            header();
        }
        add(r[0] + "\t", true);
        // Node addresses (index 6) are printed before the connection info (index 5), in the same
        // order as the header; change both together.
        add("\n" + r[1] + "\t" + tabs(r[1], 3) + r[2] + "\t" + r[3] + "\t" + r[4] + "\t" +
            tabs(r[4], 2) + r[6] + "\t" + r[5] + "\t" + "\n\n");
    }
    return runs;
}

std::string DisplayListCommands::plainText(const std::vector<PrintRun>& runs) {
    std::string out;
    for (const PrintRun& r : runs) out += r.text;
    return out;
}

}  // namespace lumi
