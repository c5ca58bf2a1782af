#pragma once

// The display chooser's list commands without the window: rename, duplicate,
// delete, edit, query, sorting and the Print All listing. Every command works
// on the chooser's display list and writes the display file itself; rename
// and delete keep the saved display groups in step, rename also the
// scheduler database. Each command except Print All asks its privilege.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/choosers/DisplayColumns.h"

namespace lumi {

class DisplayDatabaseClass;

// The display information dialogs that Edit and Query open on the list,
// positioned on the display: the options dialog, and the information dialog
// with UpdateDisplayData True.
struct DisplayInfoDialogs {
    std::function<void(DisplayDatabaseClass&)> editOptions;
    std::function<void(DisplayDatabaseClass&)> queryDisplay;
};
// The dialogs Edit and Query use: clsFrm_Disp_Options and clsFrm_Get_Disp_Info
// unless a test sets others.
DisplayInfoDialogs& displayInfoDialogs();

struct RenameOutcome {
    bool restartEdit = false;  // the name was too long: edit the row again
    bool renamed = false;
    std::string storedName;  // the name as the list stores it, to select after the refill
};

// One run of the print text: appended in black 10 point, bold as given.
struct PrintRun {
    std::string text;
    bool bold = false;
};

class DisplayListCommands {
  public:
    explicit DisplayListCommands(DisplayDatabaseClass& list) : list_(&list) {}

    // ---- Rename
    // "Rename": true when the label edit may start (privilege granted).
    bool mnuEdit_Rename_Click();
    // Start of the label edit on the row with this text.
    void BeforeLabelEdit(const std::optional<std::string>& selected);
    // End of the label edit with the typed text.
    RenameOutcome AfterLabelEdit(const std::string& newString);

    // ---- Duplicate: the new display's stored name, or nullopt.
    std::optional<std::string> mnuDuplicate_Click(const std::optional<std::string>& selected);
    // The first free copy name: "Copy of X", "Copy (2) of X", ...
    std::string copyName(const std::string& source) const;

    // ---- Delete: true when the display was removed and the file written.
    bool mnuEditDelete_Click(const std::optional<std::string>& selected);

    // ---- Edit and Query. Edit returns the display number to refresh the
    // row from (-1: nothing to refresh).
    int mnuEdit_Edit_Click(const std::optional<std::string>& selected);
    void mnuEdit_QueryDisplay_Click(const std::optional<std::string>& selected);

    // ---- Print All: the listing of `rows` (in list order, texts by column
    // index), `textTwips` measures a text in the window's font, in twips.
    static std::vector<PrintRun> PrintAllText(
        const std::vector<DisplayRowTexts>& rows,
        const std::function<int(const std::string&)>& textTwips);
    // The runs joined, for tests and plain-text output.
    static std::string plainText(const std::vector<PrintRun>& runs);

  private:
    bool writeList();

    DisplayDatabaseClass* list_;
    int16_t editedNumber_ = -1;
};

// Column sorting: the list sorts by `column` (0-based), ascending or not.
struct SortState {
    int column = -1;
    bool ascending = true;
    // A click on a column header.
    void ColumnClick(int clicked) {
        if (clicked == column) {
            ascending = !ascending;
        } else {
            column = clicked;
            ascending = true;
        }
    }
};

}  // namespace lumi
