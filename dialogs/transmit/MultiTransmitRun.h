#pragma once

// One playfile sent to a list of displays, one after the other, with a status
// row per display, a coloured log, the confirmation pass before the first run
// and timed retry passes for the displays that failed. The status window
// dlgTransmissionStatus shows it; the single transmissions, the confirmation,
// the schedule offer and the retry timer are handed in.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/transmit/TransmitView.h"
#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;

// The one-second timer of the retry countdown.
class RetryTimer {
  public:
    virtual ~RetryTimer() = default;
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

class QtRetryTimer : public RetryTimer {
  public:
    QtRetryTimer();
    void start(std::function<void()> onTick) override;
    void stop() override { timer_.stop(); }
    bool running() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
    std::function<void()> onTick_;
};

// Ticks only when told to (tests).
class ManualRetryTimer : public RetryTimer {
  public:
    void start(std::function<void()> onTick) override {
        onTick_ = std::move(onTick);
        running_ = true;
    }
    void stop() override { running_ = false; }
    bool running() const override { return running_; }
    // One tick; false when the timer is stopped.
    bool tick() {
        if (!running_) return false;
        onTick_();
        return true;
    }

  private:
    std::function<void()> onTick_;
    bool running_ = false;
};

// What one display's transmission gave.
struct SingleOutcome {
    bool success = false;
    bool cancelled = false;
    std::string failureText;  // the transmission's failure label
};

// Sends the playfile to the display the list is positioned on; may replace
// the playfile. `mode` 1 in a run, 0 for a single re-transmission; `show`:
// the transmission window is shown while it runs.
using TransmitOneDisplay = std::function<SingleOutcome(
    const classCONNECTION_METHOD& conn, DisplayDatabaseClass& disp, FrameInfoClass*& playfile,
    bool dontRunPlugin, int mode, bool show)>;
// The transmit confirmation: an answer code (6, 7, 2 or 0).
using ConfirmDisplay = std::function<int(const std::string& name, int flags, FrameInfoClass* pf)>;
// The schedule offer: nullopt when the PC scheduler plug-in is not loaded,
// else whether the user confirmed the schedule entry.
using ScheduleOffer =
    std::function<std::optional<bool>(const std::string& name, FrameInfoClass* pf)>;

class MultiTransmitRun : public QObject {
    Q_OBJECT
  public:
    struct Row {
        std::string name;  // also the row's tag
        std::string type, status, height, width, method, info, error;
        std::string icon;
    };

    MultiTransmitRun(DisplayDatabaseClass& displays, RetryTimer& timer, TransmitOneDisplay transmit,
                     ConfirmDisplay confirm, ScheduleOffer schedule, QObject* parent = nullptr);

    // Splits the names, fills the rows and runs the confirmation pass; false
    // when this object already started.
    bool Prepare(const std::string& displayString, FrameInfoClass* playfile);
    // One run over the rows (the first run, a retry pass).
    void TransmitToMultipleDisplay();
    void CheckAllDisplay();
    void RetryButton();
    void StopRetryButton();
    // Sends one row again (the popup's "ReTransmit").
    void ReTransmitDisplay(const std::string& name, int row);

    const std::vector<Row>& rows() const { return rows_; }
    const TransmitLog& log() const { return log_; }
    FrameInfoClass* playfile() const { return playfile_; }
    int retryNumber() const { return iRetryNumber_; }
    int retryMax() const { return iRetryMax_; }
    int countdown() const { return iRetryCountdown_; }
    // A pass or a single row is being sent.
    bool running() const { return running_ > 0; }

    // What the window shows besides the rows and the log.
    bool retryButtonVisible = false;
    bool stopButtonVisible = false;
    bool retryLabelVisible = false;
    std::string retryLabel = "Retry # out of ##.  Retrying Failed Connections in ....";
    bool logMenuEnabled = false;
    bool logVisible = false;
    bool okEnabled = true;
    int selectedRow = -1;

  signals:
    void rowChanged(int row);
    void logLine(const QString& text, std::int32_t colour);
    void controlsChanged();

  private:
    int running_ = 0;
    void setRow(int row, const std::string& status, const std::string& icon);
    void addLog(const std::string& text, std::int32_t colour);
    void onTick();
    void fillRows();
    // Positions the list on the name; a text saying why the display cannot be
    // sent to, or empty.
    std::string position(const std::string& name);
    classCONNECTION_METHOD FillConnectionInfo();

    DisplayDatabaseClass& displays_;
    RetryTimer& timer_;
    TransmitOneDisplay transmit_;
    ConfirmDisplay confirm_;
    ScheduleOffer schedule_;
    std::vector<std::string> names_;
    std::vector<Row> rows_;
    TransmitLog log_;
    FrameInfoClass* playfile_ = nullptr;
    bool started_ = false;
    int iRetryNumber_ = 0;
    int iRetryMax_ = 0;
    int iRetryCountdown_ = 0;
};

}  // namespace lumi
