/*
 * Carries out a soft switch plan over one link session, leaving the outcome flags at the stage
 * where the work stopped.
 */
#include "dialogs/wizard/SoftSwitchStep.h"

#include "dialogs/wizard/NewDisplayBuilder.h"
#include "dialogs/wizard/WizardFields.h"
#include "platform/RegAccess.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::wizard {

SoftSwitchOutcome sendSoftSwitches(WizardFields& f, nyxDispTrans& trans) {
    SoftSwitchOutcome out;
    const SoftSwitchPlan plan = NewDisplayBuilder::planSoftSwitches(f);
    if (plan.refused) {
        out.refused = true;
        out.message = plan.message;
        return out;
    }
    // Equal bytes end here with the three flags false, before the registry or the link is touched.
    if (!plan.send) return out;
    out.attempted = true;
    const classCONNECTION_METHOD c = NewDisplayBuilder::connectionFromFields(f);
    SetRegValue("Lumicue3", "Settings", "SignTypeModem",
                c.HowToConnect() == ModemConnect ? "True" : "False");
    if (trans.OpenConnectionToDisplay(c)) out.sent = trans.SetDisplaySoftSwitches(plan.record);
    // Runs after a failed open too; `sent` is then still false while `attempted` is true.
    trans.CloseConnectionToDisplay();
    return out;
}

}  // namespace lumi::wizard
