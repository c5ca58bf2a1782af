#pragma once

// The display setup wizard's remembered answers: stored at a successful
// Finish under "Lumicue3"/"DisplayWizard" and applied to the fields when the
// wizard first shows, with the proposed name of the new display and whether
// "Enable for PC Scheduler" is offered.

#include <string>
#include <vector>

#include "dialogs/wizard/WizardFields.h"

namespace lumi::wizard {

class WizardAnswers {
  public:
    // The value names in the order they are stored.
    static std::vector<std::string> valueNames();
    // Applies every stored answer it can; an answer the field does not take
    // is skipped. Then proposes the name and decides the scheduler box.
    static void load(WizardFields& f);
    // Stores the answers from the fields as they stand.
    static void save(const WizardFields& f);
    // "Display #n" with the first n no display of the list is named.
    static std::string proposedName();
};

}  // namespace lumi::wizard
