#pragma once

// What the variable update window does, without the window: per display, in
// its own delay, open the link, send data and/or attributes to every node,
// close the link; the status list, the log, the schedule and retry ticks and
// the cancel buttons. The window owns the two timers and calls the ticks.

#include <QObject>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "plugins/shared/RichReport.h"
#include "plugins/shared/UpdateStatus.h"

namespace lumi {

class nyxDispTrans;
class nyxPluginMaster;

// The parts of a list joined by `sep` ("a,,b" gives three parts).
std::vector<std::string> SplitText(const std::string& text, char sep = ',');

// "Now" for m <= 0, else "in [h h. ]m min." ("in 1h. 30min.").
std::string TimeLeftText(long long minutes);
// "Retrying Failed Connections in [d Day(s) ][h Hour(s) ][m Min. ]s Sec. ".
std::string RetryLabelText(long long seconds);

class VariableUpdateRun : public QObject {
    Q_OBJECT

  public:
    enum Mode { AllInfo = 1, DataOnly = 2, AttributesOnly = 3 };
    enum Column { kName = 0, kStatus = 1, kNotes = 2, kDelay = 3 };

    VariableUpdateRun(const VariableEdition& edition, nyxDispTrans& control, nyxPluginMaster* host,
                      VariableLinkHolder* links);

    // Inputs, set before HandleAction.
    std::vector<clsVarSetupInfo> cVarSPColl;
    std::string strDisplays;  // names joined by ","
    std::string strDelay;     // minutes per display joined by ","
    void setMode(Mode m) { mode_ = m; }
    void setPending() { pending_ = true; }

    // The pending action: fill the list and run.
    void HandleAction();
    // The buttons.
    void Cancel();
    void CancelAll();
    void RetryFailedLocations();
    void StopRetry();
    // The timers' ticks (TimerSched every 10 s, timerRetry every second).
    void SchedTick();
    void RetryTick();

    // What the window shows.
    plugins::StatusRows& rows() { return rows_; }
    const plugins::RichReport& report() const { return report_; }
    const std::string& statusText() const { return status_; }
    int progress() const { return progress_; }
    bool closeEnabled() const { return closeEnabled_; }
    bool cancelEnabled() const { return cancelEnabled_; }
    bool saveEnabled() const { return saveEnabled_; }
    bool retryVisible() const { return retryVisible_; }
    bool stopRetryVisible() const { return stopRetryVisible_; }
    bool retryLabelVisible() const { return retryLabelVisible_; }
    const std::string& retryLabel() const { return retryLabel_; }
    bool schedTimerOn() const { return schedOn_; }
    bool retryTimerOn() const { return retryOn_; }
    bool passing() const { return passing_; }

  signals:
    // Any state the window shows changed.
    void changed();
    // A piece was appended to the log.
    void appended(const plugins::RichReport::Run& run);

  private:
    void run(bool fromButtonOrTimer);
    bool pass();
    void serve(int row, bool& allGood, bool& scheduledPending, bool& endPass);
    bool openConnection(const std::string& name, std::string& error);
    bool sendToNodes(bool data);
    void append(const std::string& text, RtfColor colour = 0);
    void setStatus(const std::string& text, int percent);
    std::chrono::system_clock::time_point dueOf(int row) const;
    long long minutesTo(std::chrono::system_clock::time_point due) const;
    void notify() { emit changed(); }

    const VariableEdition& edition_;
    nyxDispTrans& control_;
    nyxPluginMaster* host_;
    VariableLinkHolder* links_;
    Mode mode_ = AllInfo;
    bool pending_ = false;
    std::chrono::system_clock::time_point start_;
    std::vector<long long> delays_;
    std::string displayIds_;
    bool cancel_ = false;
    bool cancelAll_ = false;
    long long countdown_ = 0;
    bool passing_ = false;
    bool tickWaiting_ = false;

    plugins::StatusRows rows_{{"Display Name", "Status", "Update Notes", "Delay"}};
    plugins::RichReport report_;
    std::string status_ = "Idle";
    int progress_ = 0;
    bool closeEnabled_ = true;
    bool cancelEnabled_ = false;
    bool saveEnabled_ = false;
    bool retryVisible_ = false;
    bool stopRetryVisible_ = false;
    bool retryLabelVisible_ = false;
    std::string retryLabel_;
    bool schedOn_ = false;
    bool retryOn_ = false;
};

}  // namespace lumi
