#pragma once

// The status window of a multi-display transmission: one row per display
// with its state and icon, the retry buttons and countdown, the log (shown
// over the list on request, saved as rich text, printed) and the popup that
// sends one row again.

#include <QDialog>
#include <memory>

#include "dialogs/transmit/MultiTransmitRun.h"

class QAction;
class QLabel;
class QPrinter;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QMenu;

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;
class nyxPluginMaster;

class dlgTransmissionStatus : public QDialog {
    Q_OBJECT
  public:
    // `transmit` defaults to transmission windows over this one; `timer` to
    // a one-second Qt timer.
    explicit dlgTransmissionStatus(QWidget* parent = nullptr, TransmitOneDisplay transmit = {},
                                   RetryTimer* timer = nullptr);
    ~dlgTransmissionStatus() override;

    std::string sDisplayString;
    FrameInfoClass* sPlayfile = nullptr;

    // Fills the rows, asks the confirmations and shows the window modally;
    // the first run starts on its first activation.
    void Transmit();
    // Everything Transmit does before the window shows.
    bool Prepare();
    MultiTransmitRun& run() { return *run_; }
    DisplayDatabaseClass& displays() { return *displays_; }

    // The log's menu commands.
    void ShowLog(bool show);
    [[nodiscard]] bool SaveLogTo(const std::string& path);
    void PrintLog(QPrinter& printer);

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void refreshRow(int row);
    void refreshControls();
    void appendLog(const QString& text, std::int32_t colour);
    void popupAt(const QPoint& pos);
    void layoutControls();

    std::unique_ptr<DisplayDatabaseClass> displays_;
    std::unique_ptr<RetryTimer> ownTimer_;
    nyxPluginMaster* host_;
    std::unique_ptr<MultiTransmitRun> run_;
    bool firstActivation_ = true;

    QTreeWidget* lstvDisplayStatus_;
    QPushButton* OKButton_;
    QPushButton* cmdRetryFailed_;
    QPushButton* cmdStopRetry_;
    QLabel* lblRetry_;
    QTextEdit* rtxtLog_;
    QAction* mnuShow_;
    QAction* mnuHide_;
    QAction* mnuSave_;
    QAction* mnuPrint_;
    QMenu* popup_;
};

class clsFrm_TransmitStatus {
  public:
    FrameInfoClass* sPlayfile = nullptr;
    std::string sDisplayString;
    void Show(int& iMode);
};

}  // namespace lumi
