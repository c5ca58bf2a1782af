#pragma once

// The rules of the group update window "Group Updater": the displays the user
// chooses (group addresses not offered), one row each; per display the link
// opened from its record, the master and/or group lists of the group model
// sent to every node address (and the slaves after a master), the link
// closed, the row marked and the outcome written into the report; a resend
// of the last action to one row, which the report does not record. Groups a
// display drops (above 250, beyond its ten) fail the row, and the report says
// which groups each node kept and which not.

#include <cstdint>
#include <functional>
#include <string>

#include "plugins/shared/RichReport.h"
#include "plugins/shared/UpdateStatus.h"

namespace lumi {

class clsGroupInfo;
class nyxDispTrans;

class GroupUpdate {
  public:
    enum Action : int16_t { NoAction = 0, MastersAndGroups = 1, Masters = 2, Groups = 3 };

    explicit GroupUpdate(nyxDispTrans& control);

    // The display chooser: names joined by ","; empty when cancelled. By
    // default the multi-display chooser without group addresses.
    std::function<std::string()> chooseDisplays;
    // Called after every visible change; `run` is the report piece added
    // (null when none).
    std::function<void(const plugins::RichReport::Run* run)> changed;

    clsGroupInfo* GroupInfo = nullptr;  // not owned

    void SetPending(Action action) { pending_ = action; }
    // On activation: runs the pending pass, once; afterwards Save To File works.
    void Activate();
    void ReTransmit(int row);

    const plugins::StatusRows& rows() const { return rows_; }
    const plugins::RichReport& report() const { return report_; }
    const std::string& caption() const { return caption_; }
    bool closeEnabled() const { return closeEnabled_; }
    bool saveEnabled() const { return saveEnabled_; }
    Action lastAction() const { return last_; }

    // "mm/dd/yyyy hh:nn:ss AM" of the suite's clock.
    static std::string ReportTime();

  private:
    void pass(Action action);
    void SetRowStatus(int i, const std::string& text, bool success);
    bool OpenDisplayConnection(const std::string& name);
    void CloseDisplayConnection();
    bool SendToIDs(bool masters);
    void AppendLog(const std::string& text, int32_t colour);
    void setCaption(std::string text);
    void notify(const plugins::RichReport::Run* run = nullptr) {
        if (changed) changed(run);
    }

    nyxDispTrans& control_;
    std::string displayIds_;  // of the display the link is open to
    plugins::StatusRows rows_;
    plugins::RichReport report_;
    Action pending_ = NoAction, last_ = NoAction;
    std::string caption_ = "Idle";
    std::string failure_;  // the report's text of the last failure
    bool closeEnabled_ = true;
    bool saveEnabled_ = false;
};

}  // namespace lumi
