#pragma once

// The graphic frame replacer's windows: dlgReplacer over ReplacerModel, and
// dlgReplaceTransfer, which sends the replacement to the chosen displays.

#include <QDialog>
#include <memory>
#include <string>

#include "plugins/nyxPFGraphicRep/ReplacerModel.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace lumi {

class FrameInfoClass;

namespace graphicrep {

class dlgReplaceTransfer : public QDialog {
    Q_OBJECT
  public:
    explicit dlgReplaceTransfer(QWidget* parent = nullptr);
    ~dlgReplaceTransfer() override;
    FrameInfoClass* FrameFile = nullptr;
    FrameInfoClass* OrigFile = nullptr;
    // Shows the window modally; the run starts when it shows.
    void DoReplace();
    // The run for a comma-separated list of display names (the chooser's answer).
    void Run(const std::string& names);
    // Updates the selected row's display again.
    void ReTransmit();
    QTreeWidget* statusList() const { return lstvDisplayStatus_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void setRow(int row, const std::string& status, bool good);
    bool update(const std::string& name);
    QTreeWidget* lstvDisplayStatus_;
    QPushButton *cmdClose_, *cmdDetails_;
    QLabel* lblTransmitionstatus_;
    QProgressBar* prgTransmitionStatus_;
    QWidget* lower_;
    int pendingMode_ = 0;
};

class dlgReplacer : public QDialog {
    Q_OBJECT
  public:
    explicit dlgReplacer(QWidget* parent = nullptr);
    ~dlgReplacer() override;
    ReplacerModel& model() { return model_; }
    void refresh();
    void LoadPlayfile();
    void ChangeRevert();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void saveQuestion();
    ReplacerModel model_;
    bool refreshing_ = false;
    QListWidget *leadPlayfileGraphics_, *leadRevisedGraphics_;
    QLabel *lblCurrentPlayfile_, *lblRevisedPlayfile_;
    QPushButton *cmdLoadPlayfile_, *cmdChangeRevert_, *cmdSendChanges_, *OKButton_;
};

}  // namespace graphicrep
}  // namespace lumi
