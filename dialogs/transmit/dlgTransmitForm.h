#pragma once

// The window of a single-display transmission: the current step, file and
// failure, two bars, packet counters, the estimate of the time left, a
// coloured log and the OK/Cancel/Close button. It runs one transmission per
// showing, started on its first activation.

#include <QDialog>
#include <memory>

#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QGroupBox;

namespace lumi {

class nyxPluginMaster;

class dlgTransmitForm : public QDialog, public ITransmitView {
    Q_OBJECT
  public:
    explicit dlgTransmitForm(QWidget* parent = nullptr);
    ~dlgTransmitForm() override;

    // The inputs and flags (FrameFile, ConnMeth, dDispInfo, bShowXmitStatus,
    // bDontRunPlugin, Cancel, tPlayOrder).
    TransmitState& state() { return run_->state(); }
    SingleTransmission& transmission() { return *run_; }
    nyxPluginMaster& pluginHost() { return *host_; }

    // Transmits, shown modally when bShowXmitStatus is set, else hidden; the
    // window hides itself at the end. The result of the transmission.
    bool TransferToDisplay(int iMode);
    // Shows the window modally; its activation transmits.
    void Transmit(int iMode);
    double GetPlayCntFromDisplay() { return run_->GetPlayCntFromDisplay(); }
    std::string lblFailureStatusText() const { return failureStatus(); }
    const TransmitLog& log() const { return log_; }

    // ITransmitView
    void setTransmitionInfo(const std::string& text) override;
    void setFileProccessed(const std::string& text) override;
    void setFailureStatus(const std::string& text, std::int32_t colour) override;
    std::string failureStatus() const override;
    void setCurrentDisplayID(const std::string& text) override;
    void setTransInfo(const std::string& text) override;
    void setFileTransInfo(const std::string& text) override;
    void setEstimate(const std::string& text) override;
    void setTotalMaximum(int maximum) override;
    void setTotal(int value) override;
    void setFileBar(int value, int maximum) override;
    void setButton(const std::string& caption) override;
    void setButtonEnabled(bool enabled) override;
    void focusButton() override;
    void appendLog(const std::string& text, std::int32_t colour, bool bold) override;
    void clearLog() override;
    void hideView() override;
    bool viewVisible() const override { return isVisible(); }

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void startOnActivation();
    void cmdOKClicked();

    nyxPluginMaster* host_;
    std::unique_ptr<SingleTransmission> run_;
    TransmitLog log_;
    bool startedThisShowing_ = false;

    QTextEdit* rtxtXmitStatus_;
    QLabel* lblTransmitionInfo_;
    QLabel* lblFileProccessed_;
    QLabel* lblFailureStatus_;
    QProgressBar* prgProgress_;
    QProgressBar* ProgressFileTransfer_;
    QPushButton* cmdOK_;
    QLabel* lblCurrentDisplayID_;
    QGroupBox* fraDetails_;
    QLabel* lblTransInfo_;
    QLabel* lblEstTimeLeft_;
    QLabel* lblFileTransInfoData_;
    QPushButton* cmdCreateFiles_;
};

}  // namespace lumi
