#pragma once

// The group update window "Group Updater" over GroupUpdate: the status list,
// Close, "Save To File", "<< Details" with the caption and progress bar, the
// hidden report and the pop-up "ReTransmit". It hosts its own transmission
// control.

#include <QDialog>

#include "plugins/nyxGroupCommandPLG/GroupUpdate.h"
#include "transmission/control/nyxDispTrans.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace lumi {

class dlgGroupUpdate : public QDialog {
    Q_OBJECT

  public:
    explicit dlgGroupUpdate(QWidget* parent = nullptr);
    ~dlgGroupUpdate() override;

    // Set before each of the calls below; not owned.
    void GroupInfo(clsGroupInfo* model) { logic_.GroupInfo = model; }
    // Each shows the window modally and returns when it closes.
    void SendMasterAndGroup();
    void SendMaster();
    void SendGroup();

    GroupUpdate& logic() { return logic_; }
    void reject() override;  // Esc: refused while sending

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run(GroupUpdate::Action action);
    void refresh(const plugins::RichReport::Run* run);
    void cmdDetails_Click();
    void cmdSaveToFile_Click();

    nyxDispTrans nyxDispTrans1_;
    GroupUpdate logic_;
    bool detailsHidden_ = true;
    QTreeWidget* lstvDisplayStatus_;
    QPushButton *cmdClose_, *cmdSaveToFile_, *cmdDetails_;
    QTextEdit* rtxtUpdateReport_;
    QLabel* lblTransmitionstatus_;
    QProgressBar* prgTransmitionStatus_;
    QMenu* mnuPopup_;
};

}  // namespace lumi
