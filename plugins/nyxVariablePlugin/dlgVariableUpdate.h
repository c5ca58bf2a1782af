#pragma once

// The variable update window "Variable Update Delay" over VariableUpdateRun.

#include <QDialog>
#include <memory>

#include "plugins/nyxVariablePlugin/VariableUpdateRun.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;

namespace lumi {

class WorkbookLinkHolder;

class dlgVariableUpdate : public QDialog {
    Q_OBJECT

  public:
    explicit dlgVariableUpdate(const VariableEdition& edition, QWidget* parent = nullptr);
    ~dlgVariableUpdate() override;

    // Inputs (the opener's store is kept and not read).
    std::vector<clsVarSetupInfo> cVarSPColl;
    std::string strDisplays;
    std::string strDelay;
    clsVariableAccess* cVarInfo = nullptr;

    // Each sets its mode, marks the action pending and shows the window
    // modally; it returns when the window closes.
    void SendAllVarInfo();
    void SendVarData();
    void SendVarAttributes();

    VariableUpdateRun& run() { return *run_; }
    nyxDispTrans& control() { return *nyxDispTrans1_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void start(VariableUpdateRun::Mode mode);
    void refresh();
    void showDetails(bool show);
    void saveToFile();

    std::unique_ptr<nyxDispTrans> nyxDispTrans1_;
    nyxPluginMaster* nyxPluginMaster1_ = nullptr;
    std::unique_ptr<WorkbookLinkHolder> oleVarGrab_;
    std::unique_ptr<VariableUpdateRun> run_;
    QTreeWidget* lstvDisplayStatus_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QPushButton* cmdSaveToFile_ = nullptr;
    QPushButton* cmdCancelAll_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdRetry_ = nullptr;
    QPushButton* cmdStopRetry_ = nullptr;
    QPushButton* cmdDetails_ = nullptr;
    QLabel* lblTransmitionstatus_ = nullptr;
    QProgressBar* prgTransmitionStatus_ = nullptr;
    QLabel* lblRetry_ = nullptr;
    QTextEdit* rtxtUpdateReport_ = nullptr;
    QWidget* details_ = nullptr;
    QTimer* TimerSched_ = nullptr;
    QTimer* timerRetry_ = nullptr;
    bool detailsShown_ = true;
};

}  // namespace lumi
