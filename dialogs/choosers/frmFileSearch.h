#pragma once

// The disk search window "File Search" over FileWalker: runs one walk 200 ms
// after it shows, fills the caller's list (text = file name, column 1 = the
// folder with its trailing separator), shows the folder being listed, the
// running count and a busy bar, and unloads itself when the walk ends.

#include <QDialog>

#include "dialogs/choosers/FileSearch.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace lumi {

class frmFileSearch : public QDialog {
    Q_OBJECT
  public:
    explicit frmFileSearch(QWidget* parent = nullptr);
    // Shows the window modally and walks `DriveToSearch` for `theFileMask`
    // into `theListView`; returns when the walk ended or was cancelled.
    void FindSomeFiles(const std::string& theFileMask, const std::string& DriveToSearch,
                       QTreeWidget* theListView);
    bool walkFinished() const { return finished_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void tmrGetMeSomeFiles_Timer();

    FileWalker walker_;
    std::string mask_, folder_;
    QTreeWidget* list_ = nullptr;
    bool finished_ = false;
    bool walking_ = false;
    QTimer* tmrGetMeSomeFiles_;
    QProgressBar* prgSearchProgress_;
    QLabel *lblCurrentPathSearching_, *lblTotalFileFound_;
    QPushButton* cmdCancel_;
};

}  // namespace lumi
