#pragma once

// The card export wizard's pages without the window: which page may be
// entered, the buttons, the playfile, display and destination choices.

#include <cstdint>
#include <string>

namespace lumi {

class FrameInfoClass;

namespace rz4 {

struct WizardButtons {
    bool back = false;
    bool next = false;
    bool fourth = false;  // "Finish", "Build" or "Close"
    bool cancel = true;
    bool strip = true;
    std::string fourthCaption = "Finish";
};

class RZ4Wizard {
  public:
    static constexpr int kPages = 6;

    // The document's playfile (when it has used frames) and its current
    // display's name, type and size (empty name when none).
    void InitFrames(FrameInfoClass* currentPlayfile, const std::string& currentDisplay);

    int page() const { return page_; }
    bool IsPageComplete(int n) const;
    WizardButtons buttons() const;
    void ShowFrame(int n);
    void cmdNext_Click();
    void cmdBack_Click();
    // A node of the strip (5 stands for Finish); false (a beep) when refused.
    bool NodeClick(int node);
    // The fourth button: "Finish" shows page 5, "Build" page 6 (true: the
    // caller builds, then calls BuildDone), "Close" closes (true).
    bool cmdFourth_Click();
    void BuildDone() { built_ = true; }

    // Playfile page.
    bool optCurrentPlayfile() const { return useCurrentPlayfile_; }
    bool currentPlayfileEnabled() const { return currentPlayfile_ != nullptr; }
    const std::string& currentPlayfileCaption() const { return playfileCaption_; }
    void optCurrentPlayfile_Click();
    void optExistingPlayfile_Click() { useCurrentPlayfile_ = false; }
    const std::string& txtPlayfile() const { return playfilePath_; }
    // The browsed playfile ("" when cancelled); false when it cannot be read.
    bool PlayfileChosen(const std::string& path);
    // "View Details" beside the current playfile: selects it; the playfile to
    // show, or null when it has no used frame.
    FrameInfoClass* ViewCurrentDetails();
    // "View Details" beside the saved playfile: selects it and loads the path
    // into `into`; false when there is no path or (after "Unable to load
    // playfile!", the path emptied) it cannot be read.
    bool ViewSavedDetails(FrameInfoClass& into);

    // Display page.
    bool optCurrentDisplay() const { return useCurrentDisplay_; }
    bool currentDisplayEnabled() const { return !currentDisplay_.empty(); }
    std::string lblCurrentDisplay() const {
        return currentDisplay_.empty() ? "NO RZ-4 DISPLAY SELECTED" : currentDisplay_;
    }
    const std::string& lblOtherDisplay() const { return otherDisplay_; }
    void optCurrentDisplay_Click();
    void optOtherDisplay_Click() { useCurrentDisplay_ = false; }
    // The chosen display and its type; false (after the message) when the
    // display is not of the RZ4 family.
    bool DisplayChosen(const std::string& name, int16_t type);
    // The display the build uses.
    std::string chosenDisplay() const {
        return useCurrentDisplay_ ? currentDisplay_ : otherDisplay_;
    }

    // Destination page.
    std::string drive;
    std::string folder;
    bool chkDefaultFolders = true;
    std::string target() const { return chkDefaultFolders || folder.empty() ? drive : folder; }

    FrameInfoClass* currentPlayfile() const {
        return useCurrentPlayfile_ ? currentPlayfile_ : nullptr;
    }

  private:
    int page_ = 1;
    FrameInfoClass* currentPlayfile_ = nullptr;
    bool useCurrentPlayfile_ = false;
    std::string playfileCaption_ = "Use the Current Playfile:";
    std::string playfilePath_;
    std::string currentDisplay_;
    bool useCurrentDisplay_ = false;
    std::string otherDisplay_;
    bool built_ = false;
};

}  // namespace rz4
}  // namespace lumi
