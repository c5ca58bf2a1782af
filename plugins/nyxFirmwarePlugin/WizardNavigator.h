#pragma once

// Page navigation of a wizard: pages 1..N, a gate that says whether a page
// may be entered, pages stepped over in either direction, and a jump to a
// page chosen on the navigation picture. The wizard keeps its own state and
// answers the gate; the navigator keeps the page.

#include <functional>

namespace lumi {

class WizardNavigator {
  public:
    struct Rules {
        int pages = 1;
        // Whether page n may be shown (n outside 1..pages never is).
        std::function<bool(int)> canEnter;
        // A page reached by Next or Back that is stepped over: the page
        // shown instead, or the page itself.
        std::function<int(int page, bool forward)> stepOver;
    };

    explicit WizardNavigator(Rules rules) : rules_(std::move(rules)) {}

    int current() const { return current_; }
    bool CanEnterWizardPage(int page) const;
    // True when the page changed.
    bool Next();
    bool Back();
    // A jump to `page` (0: no node under the pointer); false when refused.
    bool JumpTo(int page);
    void show(int page) { current_ = page; }

    struct Buttons {
        bool back = false, next = false, finish = false;
    };
    // Back from page 2 on, Next while the next page may be entered and the
    // page is not the last, Finish while the last page may be entered.
    Buttons buttons() const;

  private:
    bool move(int target, bool forward);
    Rules rules_;
    int current_ = 1;
};

}  // namespace lumi
