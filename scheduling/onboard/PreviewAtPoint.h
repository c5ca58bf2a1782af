#pragma once

// What a display plays at a moment, without the window: the RZ4 displays to
// choose from, the playfiles of the entries the time-point test accepts, and
// those playfiles joined into one for the emulator (the last listed plays
// first, blank frames left out).

#include <memory>
#include <string>
#include <vector>

#include "scheduling/onboard/ScheduleDate.h"

namespace lumi {
class DisplayDatabaseClass;
class FrameInfoClass;
}  // namespace lumi

namespace lumi::onboard {

class clsScheduleAccess;

class PreviewAtPoint {
  public:
    static constexpr const char* kNothingPlays =
        "!!-- No Schedule entries are allocated for this point in time -- !!";

    PreviewAtPoint(clsScheduleAccess& store, DisplayDatabaseClass& displays);

    // The RZ4 displays; the one named exactly chosen, else the first.
    void FillDisplayList(const std::string& sDisplayToSelect);
    const std::vector<std::string>& displays() const { return chooser_; }
    int chosen() const { return chosen_; }  // -1 none
    std::string chosenName() const;

    // Each refills the list.
    void choose(int index);
    void moment(Date t);
    Date moment() const { return moment_; }

    // Moves the store to the chosen display and lists the accepted entries'
    // playfiles, in the store's order.
    void FillPlayfileList();
    const std::vector<std::string>& lines() const { return lines_; }
    bool previewEnabled() const { return previewEnabled_; }

    // The listed playfiles joined, read from disk now.
    std::unique_ptr<FrameInfoClass> joinedPlayfile() const;

  private:
    clsScheduleAccess& store_;
    DisplayDatabaseClass& displayList_;
    std::vector<std::string> chooser_;
    int chosen_ = -1;
    Date moment_ = 0;
    std::vector<std::string> lines_;
    bool previewEnabled_ = false;
};

}  // namespace lumi::onboard
