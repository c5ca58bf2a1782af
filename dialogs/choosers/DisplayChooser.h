#pragma once

// The current-display chooser without its window: the state of the dialog
// "Choose Display" (its variables survive hiding and unloading, as the
// wrapper relies on), its load step, fill, OK, Cancel, add-new request and
// activation, and the wrapper's Show loop with the shortcut and the display
// setup wizard runs. The window (dlgAddNewOpenRecentDisplay) shows rows() and
// passes the selected row's text into the handlers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/DisplayColumns.h"

namespace lumi {

// Designed column widths of the chooser's list, in twips.
const std::array<int, kDisplayColumns>& chooserColumnTwips();

struct ChooserRow {
    DisplayRowTexts texts;
    bool current = false;  // the preselected display: selected, bold, magenta
};

class DisplayChooser {
  public:
    // The stored settings of the chooser.
    static std::string GetLastDisplay();
    static void SetLastDisplay(const std::string& name);
    static bool ShowNextTime();
    static void SetShowNextTime(bool bData);

    // ---- The dialog's variables
    const std::string& CurrentDisplay() const { return currentDisplay_; }
    void CurrentDisplay(const std::string& v) { currentDisplay_ = v; }
    const std::string& ChosenDisplayName() const { return chosenName_; }
    bool DisplayChosen() const { return displayChosen_; }
    bool Cancelled() const { return cancelled_; }
    bool NewDisplay() const { return newDisplay_; }
    void NewDisplay(bool v) { newDisplay_ = v; }
    bool CheckForShowNextTime() const { return checkForShowNextTime_; }
    void CheckForShowNextTime(bool v) { checkForShowNextTime_ = v; }
    DisplayDatabaseClass& MyDisplayInfo() { return *list_; }
    void MyDisplayInfo(std::shared_ptr<DisplayDatabaseClass> list) { list_ = std::move(list); }

    // ---- The dialog's steps
    // Load: a fresh display list, the one-time set-up tasks (`setup`, may be
    // empty), the fill; NewDisplay cleared.
    void Load(const std::function<void(DisplayDatabaseClass&)>& setup);
    // Refills rows() from MyDisplayInfo; returns the index of the row to
    // select (the current display's, else the first; -1 without rows).
    int InitOpenBox();
    const std::vector<ChooserRow>& rows() const { return rows_; }
    int selectedRow() const { return selected_; }

    // OK with the selected row's text (nullopt: no row selected). True when
    // the dialog hides; false when it stays open after a message.
    bool OKButton_Click(const std::optional<std::string>& selected);
    // Cancel; `selected`: the selected row's text, `listHasRows`.
    void CancelButton_Click(const std::optional<std::string>& selected, bool listHasRows);
    // Add-new request: true when granted (NewDisplay set, OK performed).
    bool AddNewDisplay_Request();
    // Activation: true when OK is to be performed at once.
    bool Form_Activate(bool listHasRows) const;

  private:
    std::shared_ptr<DisplayDatabaseClass> list_ = std::make_shared<DisplayDatabaseClass>();
    std::string currentDisplay_;
    std::string chosenName_;
    bool displayChosen_ = false;
    bool cancelled_ = false;
    bool newDisplay_ = false;
    bool checkForShowNextTime_ = false;
    std::vector<ChooserRow> rows_;
    int selected_ = -1;
};

// What the wrapper's Show needs of the outside: the dialog window and the
// wizard. Tests answer them without windows.
class DisplayChooserHost {
  public:
    virtual ~DisplayChooserHost() = default;
    // Shows the dialog (loading it when not loaded) until it hides.
    virtual void showDialog(DisplayChooser& chooser, int modal) = 0;
    virtual void unloadDialog() = 0;
    // Runs the display setup wizard once; true when it was cancelled.
    virtual bool runWizard() = 0;
};

// The wrapper's Show loop (clsFrm_NewOpenDisp.Show).
struct DisplayChooserResult {
    bool displayChosen = false;
    std::string chosenDisplayName;
    bool displayAddRemove = false;  // a wizard run saved a display
};
DisplayChooserResult RunDisplayChooser(DisplayChooser& chooser, DisplayChooserHost& host, int modal,
                                       bool displayAddRemoveBefore);

}  // namespace lumi
