/*
 * Keeps the current page and moves it only to targets that are in range and admitted by the
 * wizard's gate; without a gate function no page may be entered.
 */
#include "plugins/nyxFirmwarePlugin/WizardNavigator.h"

namespace lumi {

bool WizardNavigator::CanEnterWizardPage(int page) const {
    return page >= 1 && page <= rules_.pages && rules_.canEnter && rules_.canEnter(page);
}

// The gate is asked about the target itself, and stepOver may then replace it with another page.
bool WizardNavigator::move(int target, bool forward) {
    if (!CanEnterWizardPage(target)) return false;
    current_ = rules_.stepOver ? rules_.stepOver(target, forward) : target;
    return true;
}

bool WizardNavigator::Next() { return move(current_ + 1, true); }
bool WizardNavigator::Back() { return move(current_ - 1, false); }

// A jump lands exactly on the page asked for, without stepOver.
bool WizardNavigator::JumpTo(int page) {
    if (!CanEnterWizardPage(page)) return false;
    current_ = page;
    return true;
}

WizardNavigator::Buttons WizardNavigator::buttons() const {
    Buttons b;
    b.back = current_ > 1;
    b.next = current_ < rules_.pages && CanEnterWizardPage(current_ + 1);
    // Asked from whatever page is showing, so Finish can be offered before the last page.
    b.finish = CanEnterWizardPage(rules_.pages);
    return b;
}

}  // namespace lumi
