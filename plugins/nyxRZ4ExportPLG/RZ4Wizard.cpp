/*
 * Keeps the wizard's state apart from its window: the page shown, the playfile and display chosen,
 * and whether the build is done. InitFrames seeds the choices, the click handlers change them, and
 * IsPageComplete works out from them which pages may be entered; buttons(), cmdNext_Click and
 * NodeClick all ask it. The export itself is left to the caller: cmdFourth_Click moves to page 6
 * and returns true, and Close is enabled there once BuildDone has been called.
 */
#include "plugins/nyxRZ4ExportPLG/RZ4Wizard.h"

#include "core/playfile/FrameInfoClass.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "plugins/nyxRZ4ExportPLG/RZ4Export.h"

namespace lumi::rz4 {

void RZ4Wizard::InitFrames(FrameInfoClass* currentPlayfile, const std::string& currentDisplay) {
    // The pointer is kept but not owned, so the playfile must outlive its use here.
    currentPlayfile_ = currentPlayfile && currentPlayfile->HowManyUsedFramesAreThere() > 0
                           ? currentPlayfile
                           : nullptr;
    useCurrentPlayfile_ = currentPlayfile_ != nullptr;
    if (currentPlayfile_)
        playfileCaption_ = "Use the Current Playfile: - " +
                           GetFileNameFromString(currentPlayfile_->CurrentFileName());
    currentDisplay_ = currentDisplay;
    useCurrentDisplay_ = !currentDisplay_.empty();
}

bool RZ4Wizard::IsPageComplete(int n) const {
    // Page 6 counts as incomplete, so neither Next nor the node strip can enter it;
    // cmdFourth_Click gets there through ShowFrame, which checks only the range.
    if (n < 1 || n > 5) return false;
    if (n <= 2) return true;
    const bool playfile = useCurrentPlayfile_ || !playfilePath_.empty();
    if (n == 3) return playfile;
    return playfile && (!otherDisplay_.empty() || useCurrentDisplay_);
}

WizardButtons RZ4Wizard::buttons() const {
    WizardButtons b;
    // Enabled on an early page too, once both choices stand, so Finish can jump from page 1
    // straight to page 5.
    b.fourth = IsPageComplete(5);
    switch (page_) {
        case 1:
            b.next = IsPageComplete(2);
            break;
        case 2:
        case 3:
            b.back = true;
            b.next = IsPageComplete(page_ + 1);
            break;
        case 4:
            b.back = true;
            break;
        case 5:
            b.back = true;
            b.fourthCaption = "Build";
            break;
        default:
            b.cancel = false;
            b.strip = false;
            b.fourth = built_;
            b.fourthCaption = "Close";
            break;
    }
    return b;
}

void RZ4Wizard::ShowFrame(int n) {
    if (n >= 1 && n <= kPages) page_ = n;
}

void RZ4Wizard::cmdNext_Click() {
    if (IsPageComplete(page_ + 1)) ShowFrame(page_ + 1);
}

void RZ4Wizard::cmdBack_Click() {
    if (page_ > 1) ShowFrame(page_ - 1);
}

bool RZ4Wizard::NodeClick(int node) {
    if (!IsPageComplete(node)) return false;
    ShowFrame(node);
    return true;
}

bool RZ4Wizard::cmdFourth_Click() {
    const std::string caption = buttons().fourthCaption;
    if (caption == "Finish") {
        ShowFrame(5);
        return false;
    }
    if (caption == "Build") ShowFrame(6);
    return true;
}

void RZ4Wizard::optCurrentPlayfile_Click() {
    if (currentPlayfile_) useCurrentPlayfile_ = true;
}

bool RZ4Wizard::PlayfileChosen(const std::string& path) {
    useCurrentPlayfile_ = false;
    // Cancelling keeps an earlier path but still leaves the existing playfile selected.
    if (path.empty()) return true;
    // Loaded only to prove that the file can be read; the path alone is kept, and a failure leaves
    // the earlier one.
    FrameInfoClass pf;
    pf.SetSuppressMessages(true);
    if (!pf.GetPlayfileFromDisk(path)) {
        MsgBox("Error loading playfile! Bad or Corrupt!", vbCritical, "Error!");
        return false;
    }
    playfilePath_ = path;
    return true;
}

FrameInfoClass* RZ4Wizard::ViewCurrentDetails() {
    optCurrentPlayfile_Click();
    if (!currentPlayfile_ || currentPlayfile_->HowManyUsedFramesAreThere() < 1) return nullptr;
    return currentPlayfile_;
}

bool RZ4Wizard::ViewSavedDetails(FrameInfoClass& into) {
    useCurrentPlayfile_ = false;
    if (playfilePath_.empty()) return false;
    into.SetSuppressMessages(true);
    if (!into.GetPlayfileFromDisk(playfilePath_)) {
        MsgBox("Unable to load playfile!", vbCritical, "Load Error");
        // Without a path, page 3 is refused until a playfile is chosen again.
        playfilePath_.clear();
        return false;
    }
    return true;
}

void RZ4Wizard::optCurrentDisplay_Click() {
    if (!currentDisplay_.empty()) useCurrentDisplay_ = true;
}

bool RZ4Wizard::DisplayChosen(const std::string& name, int16_t type) {
    useCurrentDisplay_ = false;
    if (IsRZ4Family(type)) {
        otherDisplay_ = name;
        return true;
    }
    MsgBox("The display selected is not valid. Please select a RZ-4 display", vbOKOnly);
    // A refusal also drops a display accepted earlier.
    otherDisplay_.clear();
    return false;
}

}  // namespace lumi::rz4
