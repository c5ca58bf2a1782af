#pragma once

// What the display setup wizard's Finish makes of its answers, without the
// window: the new display record, the scheduler database rows, the soft
// switches of a board sized by soft switches, and the fields filled from a
// display's statistics and type replies.

#include <cstdint>
#include <string>

#include "dialogs/wizard/WizardFields.h"
#include "scheduling/database/DbResult.h"
#include "scheduling/database/SchedulerRecords.h"
#include "transmission/link/classCONNECTION_METHOD.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi {
class DisplayDatabaseClass;
}

namespace lumi::wizard {

// The user of the scheduler database rows the wizard enters.
inline constexpr const char* kSchedulerUser = "Lumicue3SchedulerUserNYX";

enum class SaveOutcome {
    Saved,         // the display file holds the new display
    NameRejected,  // empty, or already in the list in any letter case
    WriteFailed,   // the display file was not written (the reason was shown)
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::NameRejected;
    std::string storedName;  // the name as the list stores it ("12#" for "12")
};

struct SoftSwitchPlan {
    bool send = false;     // the bytes differ from the display's: send them
    bool refused = false;  // a module count outside 0..31: nothing is sent
    std::string message;   // why it was refused, for the user
    classDIAG_SOFT_SWITCHES record;
    std::int16_t refinedType = 0;
};

class NewDisplayBuilder {
  public:
    // Fills the fields and kept values from a display's replies; false (and
    // nothing changed) when the statistics give a panel of no pixels.
    static bool SetUpInfoWithSTATS(WizardFields& f, const classDIAG_STATS& sStats,
                                   const classDIAG_SIGNTYPE& sType, std::int16_t destinationNode);

    // Sets the current record of `db` from the fields (the name excepted).
    // An empty type tag becomes "160" first when the shades box is ticked.
    static void fillRecord(DisplayDatabaseClass& db, WizardFields& f);

    // The node address text: the chosen address, or the address list.
    static std::string displayIds(const WizardFields& f);

    // Loads "Displays.dat", adds the display and writes the list. Only when
    // the file was written is the name stored as the last display opened.
    static SaveResult saveAllDisplayInfo(WizardFields& f);

    // The scheduler row of the current record of `db`.
    static SchedulerDisplayRecord schedulerRecord(const DisplayDatabaseClass& db);

    // Registers the display stored under `storedName` in the scheduler
    // database at `location`.
    static DbStatus addDisplayToSchedulerDatabase(const std::string& storedName,
                                                  const std::string& location);

    // The soft switches for the size in the page-1 boxes; the type tag
    // receives the refined type.
    static SoftSwitchPlan planSoftSwitches(WizardFields& f);

    // The link the connection page describes, to the node in the ID box.
    static classCONNECTION_METHOD connectionFromFields(const WizardFields& f);
};

}  // namespace lumi::wizard
