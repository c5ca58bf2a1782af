#pragma once

// The new/open playfile window "New Message File" over NewOpenPlayfile, and
// its public wrapper clsFrm_New_Open_PFile. The window creates and opens
// nothing: the caller reads DoNewFile and OpenFile.

#include <QDialog>
#include <memory>

#include "dialogs/choosers/NewOpenPlayfile.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace lumi {

class dlgNewOpenExisting : public QDialog {
    Q_OBJECT
  public:
    explicit dlgNewOpenExisting(NewOpenPlayfile& state, QWidget* parent = nullptr);
    ~dlgNewOpenExisting() override;
    // Shows the window modally; the first activation may end it at once.
    void showModal();
    void OKButton_Click();
    void reject() override;  // Cancel and Esc
    // The window unloads (close box or release): settings saved once.
    void unload();
    // The lists read again (LoadNew of the logic) and shown.
    void LoadNew();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void build();
    void refresh();
    void pageChanged(int index);
    void cmdSearchForPlayfiles_Click();

    NewOpenPlayfile& state_;
    bool unloaded_ = false;
    bool firstActivation_ = false;
    QTabWidget* tabNewExistingRecent_;
    QListWidget* lstvNew_;
    QLineEdit* txtFileName_;
    QPushButton *cmdChooseFile_, *cmdSearchForPlayfiles_, *OKButton_, *CancelButton_;
    QRadioButton *optAutoViewLastDirectory_, *optAutoViewLastSearch_;
    QComboBox* drvDriveList_;
    QTreeWidget *lstvFileSearch_, *lstvRecent_;
    QCheckBox* chkDontShowAgain_;
};

class clsFrm_New_Open_PFile {
  public:
    clsFrm_New_Open_PFile();
    ~clsFrm_New_Open_PFile();
    void JustShowNew(bool v) { state_.JustShowNew = v; }
    void JustShowOpen(bool v) { state_.JustShowOpen = v; }
    bool DoNewFile() const { return doNewFile_; }
    std::string OpenFile() const { return window_ ? state_.OpenFile() : std::string(); }
    bool Cancelled() const { return window_ ? state_.Cancelled() : false; }
    void CheckForShowNextTime(bool v) { state_.CheckForShowNextTime = v; }
    void Show(int modal = 0);

    dlgNewOpenExisting* window() const { return window_.get(); }

  private:
    NewOpenPlayfile state_;
    std::unique_ptr<dlgNewOpenExisting> window_;
    bool doNewFile_ = false;
};

}  // namespace lumi
