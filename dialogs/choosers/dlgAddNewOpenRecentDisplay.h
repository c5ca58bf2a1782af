#pragma once

// The display chooser's window "Choose Display" over DisplayChooser (its
// state, which outlives the window) and DisplayListCommands (the pop-up
// menu's commands, renaming, sorting, Print All). clsFrm_NewOpenDisp is the
// public wrapper that owns the window and runs the wizard.

#include <QDialog>
#include <functional>
#include <memory>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "dialogs/choosers/DisplayChooser.h"
#include "dialogs/choosers/DisplayListCommands.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumi {

class nyxDispTrans;

// The print dialog of Print All: true when `printer` was chosen (tests set
// one that prints to a file). The chosen printer serves this job only.
using PrintDialogRunner = std::function<bool(QWidget* owner, QPrinter& printer)>;
void setPrintDialogRunner(PrintDialogRunner runner);

class dlgAddNewOpenRecentDisplay : public QDialog {
    Q_OBJECT
  public:
    // Loads: column layout, the don't-show box, the display list, the
    // one-time set-up tasks and the fill.
    explicit dlgAddNewOpenRecentDisplay(DisplayChooser& state, QWidget* parent = nullptr);
    ~dlgAddNewOpenRecentDisplay() override;

    // Closed by the window frame (the wrapper then unloads the window).
    bool closedByFrame() const { return closedByFrame_; }
    void InitOpenBox();
    void OKButton_Click();
    void reject() override;  // Cancel and Esc

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void Form_Activate();
    void AddNewRequest();
    void RefreshDisplayList(const std::string& name);
    void RefreshDisplayRow(int displayNumber, QTreeWidgetItem* row);
    void popupMenu(const QPoint& pos);
    void startRename();
    void editSelectedRow();
    void afterLabelEdit(QTreeWidgetItem* item, int column);
    void mnuPrint_All_Click();
    void chkDontShowAgain_Click();
    void showStoredFlag();

    DisplayChooser& state_;
    DisplayListCommands commands_;
    SortState sort_;
    EventLogFile log_;
    std::unique_ptr<nyxDispTrans> trans_;
    bool closedByFrame_ = false;
    QTreeWidgetItem* renaming_ = nullptr;
    QString renamingText_;

    QTabWidget* tabChooseDisplay_;
    QTreeWidget* lstvOpenExistingDisplay_;
    QPushButton* lblAddDisplay_;
    QLabel *picNewDisplay_, *picSelectExisting_;
    QCheckBox* chkDontShowAgain_;
    QPushButton *OKButton_, *CancelButton_;
    QMenu* mnuEdit_;
};

// The public wrapper: set inputs, Show(1), read the results.
class clsFrm_NewOpenDisp {
  public:
    clsFrm_NewOpenDisp();
    ~clsFrm_NewOpenDisp();

    std::string CurrentDisplayName() const { return state_.CurrentDisplay(); }
    void CurrentDisplayName(const std::string& v) { state_.CurrentDisplay(v); }
    bool DisplayChosen() const { return displayChosen_; }
    bool NewDisplay() const { return state_.NewDisplay(); }
    void NewDisplay(bool v) { state_.NewDisplay(v); }
    // A lent list; the dialog loads its own when it loads.
    void MyDisplayInfo(std::shared_ptr<DisplayDatabaseClass> list) {
        state_.MyDisplayInfo(std::move(list));
    }
    const std::string& ChosenDisplayName() const { return chosenName_; }
    bool Cancelled() const { return state_.Cancelled(); }
    void Show(int modal = 0);
    void CheckForShowNextTime(bool v) { state_.CheckForShowNextTime(v); }
    bool DisplayAddRemove() const { return displayAddRemove_; }

    // The open window (null when not loaded), for tests.
    dlgAddNewOpenRecentDisplay* window() const { return dialog_.get(); }
    // Runs the display setup wizard once, true when cancelled (tests replace it).
    static void setWizardRunner(std::function<bool()> runner);

  private:
    DisplayChooser state_;
    std::unique_ptr<dlgAddNewOpenRecentDisplay> dialog_;
    std::string chosenName_;
    bool displayChosen_ = false;
    bool displayAddRemove_ = false;
};

}  // namespace lumi
