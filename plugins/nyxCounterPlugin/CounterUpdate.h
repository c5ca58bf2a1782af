#pragma once

// The rules of the counter update window "Counter Update": the displays the
// user chooses, one row each; per display the link opened from its record,
// the definitions and/or control attributes sent to every node address (and
// the slaves after a master), the link closed and the row marked; a resend
// of the last action to one row. No retries of its own.

#include <cstdint>
#include <functional>
#include <string>

#include "plugins/shared/UpdateStatus.h"

namespace lumi {

class clsCounterInfo;
class nyxDispTrans;

class CounterUpdate {
  public:
    enum Action : int16_t { NoAction = 0, DefineAndControl = 1, Define = 2, Control = 3 };

    explicit CounterUpdate(nyxDispTrans& control);

    // The display chooser: names joined by ","; empty when cancelled. By
    // default the multi-display chooser with group addresses offered.
    std::function<std::string()> chooseDisplays;
    // Called after every visible change (rows, caption, progress, Close).
    std::function<void()> changed;

    // What a public method of the window stores before it shows.
    void SetPending(Action action, clsCounterInfo& settings);
    // On activation: runs the pending pass, once.
    void Activate();
    // "ReTransmit" on row `row` (0-based; -1 none).
    void ReTransmit(int row);

    const plugins::StatusRows& rows() const { return rows_; }
    const std::string& caption() const { return caption_; }
    int progressMax() const { return progressMax_; }
    int progressValue() const { return progressValue_; }
    bool closeEnabled() const { return closeEnabled_; }
    Action lastAction() const { return last_; }

  private:
    void pass(Action action);
    void SetRowStatus(int i, const std::string& text, bool success);
    bool OpenDisplayConnection(const std::string& name);
    void CloseDisplayConnection();
    bool SendToIDs(bool definitions);
    void setCaption(std::string text);
    void setProgress(int value);
    void notify() {
        if (changed) changed();
    }

    nyxDispTrans& control_;
    clsCounterInfo* settings_ = nullptr;
    std::string displayIds_;  // of the display the link is open to
    plugins::StatusRows rows_;
    Action pending_ = NoAction, last_ = NoAction;
    std::string caption_ = "Idle";
    int progressMax_ = 100, progressValue_ = 0;
    bool closeEnabled_ = true;
};

}  // namespace lumi
