#pragma once

// The last step of Finish on boards that keep their size in soft switches:
// the new size goes into the display's switches over the wizard's link.

#include <string>

namespace lumi {
class nyxDispTrans;
}

namespace lumi::wizard {

class WizardFields;

struct SoftSwitchOutcome {
    bool refused = false;  // the size cannot be set this way; `message` says why
    std::string message;
    bool attempted = false;  // the switches differed, so the link was opened to send them
    bool sent = false;       // the display took them
};

// Plans the switches from `f` (which may refine its display type); when they
// differ from the display's, stores whether the link is a modem (registry
// "Lumicue3", "Settings", "SignTypeModem"), opens the link, sends them and
// closes the link. Nothing is shown: the window tells the user of a refusal.
SoftSwitchOutcome sendSoftSwitches(WizardFields& f, nyxDispTrans& trans);

}  // namespace lumi::wizard
