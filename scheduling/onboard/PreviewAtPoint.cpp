/*
 * Works out which playfiles the chosen display plays at a given moment and joins them for a
 * preview. FillDisplayList sets the choice without refreshing the playfile lines, while choose()
 * and moment() refill them through FillPlayfileList. joinedPlayfile() then works from those lines,
 * so they must be filled first.
 */
#include "scheduling/onboard/PreviewAtPoint.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/SharedRoutines.h"
#include "scheduling/onboard/clsScheduleAccess.h"

namespace lumi::onboard {

PreviewAtPoint::PreviewAtPoint(clsScheduleAccess& store, DisplayDatabaseClass& displays)
    : store_(store), displayList_(displays) {}

// Walks the list by moving its current display, which is left on the last one visited. Positions
// in chooser_ count RZ4 displays only and do not match the list's own numbers.
void PreviewAtPoint::FillDisplayList(const std::string& sDisplayToSelect) {
    chooser_.clear();
    chosen_ = -1;
    for (int16_t i = 1; i <= displayList_.TotalDisplays(); ++i) {
        displayList_.CurrentDisplayNumber(i);
        if (!IsSignRZ4(static_cast<int16_t>(Val(displayList_.DisplayType())))) continue;
        chooser_.push_back(displayList_.DisplayName());
        if (chosen_ < 0 && chooser_.back() == sDisplayToSelect)
            chosen_ = static_cast<int>(chooser_.size()) - 1;
    }
    if (chosen_ < 0 && !chooser_.empty()) chosen_ = 0;
}

std::string PreviewAtPoint::chosenName() const {
    return chosen_ >= 0 ? chooser_[static_cast<size_t>(chosen_)] : std::string();
}

void PreviewAtPoint::choose(int index) {
    if (index < 0 || index >= static_cast<int>(chooser_.size())) return;
    chosen_ = index;
    FillPlayfileList();
}

void PreviewAtPoint::moment(Date t) {
    moment_ = t;
    FillPlayfileList();
}

// With no display chosen it leaves the lines empty and the preview off, and the store stays where
// it was.
void PreviewAtPoint::FillPlayfileList() {
    lines_.clear();
    previewEnabled_ = false;
    const std::string name = chosenName();
    if (name.empty()) return;
    store_.CurrentDisplay(name);
    for (int16_t i = 1; i <= store_.TotalScheduleEntries(); ++i)
        if (store_.IAmScheduledForThisPointInTime(i, moment_))
            lines_.push_back(store_.PlayfileName(i));
    // The message shares lines_ with real paths; joinedPlayfile() passes over it unless a file of
    // that name exists.
    if (lines_.empty()) {
        lines_.emplace_back(kNothingPlays);
        return;
    }
    previewEnabled_ = true;
}

std::unique_ptr<FrameInfoClass> PreviewAtPoint::joinedPlayfile() const {
    std::unique_ptr<FrameInfoClass> joined;
    for (const std::string& line : lines_) {
        if (line.empty() || !fileExists(line)) continue;
        FrameInfoClass loader;
        if (!loader.GetPlayfileFromDisk(line) || loader.HowManyUsedFramesAreThere() <= 0) continue;
        // After a deletion the next frame takes the same position, so the index moves on only past
        // a kept frame. The frame total is read again on each pass because it shrinks.
        for (int16_t at = 1; at <= loader.TotalFrames();) {
            loader.CurrentFrame(at);
            if (loader.FrameType() == 0)
                loader.DeleteCurrentFrame();
            else
                ++at;
        }
        if (!joined) joined = std::make_unique<FrameInfoClass>();
        (void)joined->PasteInfo(1, &loader);
    }
    // With nothing to join, the caller still gets an empty playfile and not a null pointer.
    if (!joined) joined = std::make_unique<FrameInfoClass>();
    return joined;
}

}  // namespace lumi::onboard
