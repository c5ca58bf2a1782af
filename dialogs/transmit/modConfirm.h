#pragma once

// The transmit confirmation: a display that the PC scheduler runs is asked
// about before it is sent anything (transmit anyway, add the playfile to its
// schedule instead, or skip it), and the schedule offer through the PC
// schedule editor plug-in. Answers are message-box codes: 6 transmit, 7 add
// to the schedule, 2 skip, 0 the lookup gave up (callers transmit).

#include <functional>
#include <optional>
#include <string>

#include "scheduling/database/SchedulerDatabase.h"

class QWidget;

namespace lumi {

class FrameInfoClass;
class nyxPluginMaster;

// Flags of a confirmation.
enum ConfirmFlags : int {
    kConfirmOfferYes = 1,     // "Yes" may be enabled
    kConfirmNamed = 2,        // the playfile has a name: "No, Add to Schedule"
    kConfirmOfferCancel = 4,  // "Cancel - Skip it" is enabled
};

// The text with every apostrophe doubled and every "|" made an "l".
std::string MakeSQLSafeString(const std::string& text);
// Every occurrence of `find` replaced, left to right, without overlaps; an
// empty `find` leaves the text as it is.
std::string ReplaceSubString(const std::string& text, const std::string& find,
                             const std::string& replacement);

// The confirmation dialog without its window: captions, enabled buttons and
// what each button does.
class ConfirmDialogModel {
  public:
    ConfirmDialogModel(FrameInfoClass* playfile, std::string displayName, int flags,
                       bool mayTransmit);

    const std::string& displayName() const { return displayName_; }
    bool yesEnabled() const { return yesEnabled_; }
    bool cancelEnabled() const { return cancelEnabled_; }
    // As the button shows it ("&&" is one "&").
    const std::string& noCaption() const { return noCaption_; }
    int answer() const { return answer_; }

    // Each returns true when the dialog closes.
    bool pressYes();
    bool pressCancel();
    // Saves the playfile (through Save As when it has no playfile name); a
    // save that failed or was cancelled keeps the dialog open with answer 2.
    bool pressNo(QWidget* owner);
    // Save As for the playfile; true when the playfile was written.
    bool SaveAsPlayfile(QWidget* owner);

  private:
    FrameInfoClass* m_FrameFile;
    std::string displayName_;
    bool yesEnabled_;
    bool cancelEnabled_;
    std::string noCaption_;
    int answer_ = 2;
};

// Shows the dialog modally and returns its answer: the window
// dlgConfirmTransmit unless another runner is set (an empty one restores it).
using ConfirmDialogRunner = std::function<int(ConfirmDialogModel&)>;
void setConfirmDialogRunner(ConfirmDialogRunner runner);

// How the lookup opens the scheduler database; waits keep windows alive.
OpenOptions& confirmOpenOptions();

int ConfirmTransmitToDisplay(const std::string& sDisplayName, int iFlags,
                             FrameInfoClass* oPlayfile);

// The schedule offer: nullopt when the PC scheduler plug-in is not loaded,
// otherwise whether the user confirmed the schedule entry.
std::optional<bool> OfferSchedule(nyxPluginMaster& host, const std::string& displayName,
                                  const std::string& playfilePath);

}  // namespace lumi
