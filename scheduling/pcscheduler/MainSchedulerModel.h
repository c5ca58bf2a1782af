#pragma once

// The scheduler main window's rules without a window: the first activation
// (database chosen, at least one display enabled) and "Schedule a Playfile ".

#include <functional>

namespace lumi::pcsched {

class MainSchedulerModel {
  public:
    struct Hooks {
        std::function<void()> chooseDatabase;    // ChangeSchedulerDatabase on the window's dialog
        std::function<void()> showDisplayTable;  // the engine display table, modal
        std::function<void()> scheduleNew;       // CreateNewSchedule with nothing preset
    };
    explicit MainSchedulerModel(Hooks hooks) : hooks_(std::move(hooks)) {}

    // The first activation's checks (later calls do nothing). False when the
    // window is to close.
    bool firstActivation();
    bool activated() const { return activated_; }
    void scheduleAPlayfile();

  private:
    Hooks hooks_;
    bool activated_ = false;
};

}  // namespace lumi::pcsched
