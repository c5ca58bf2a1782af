#pragma once

// The tip of the day: one line of "TIPOFDAY.TXT" in the program folder,
// chosen at random, and the option "Show Tips at Startup".

#include <string>
#include <vector>

namespace lumi::editor {

class TipOfDay {
  public:
    // The window's load. `doNotUseReg`: shown from the Help menu, whatever
    // the option. False when the window is not to show (option off at
    // start-up, or no tips file).
    [[nodiscard]] bool Load(bool doNotUseReg);
    // Reads the file and picks a first tip; false without a file.
    [[nodiscard]] bool LoadTips(const std::string& sFile);
    void ShowRandomTip();
    // The tip on show ("" with an empty file).
    std::string currentTip() const;
    int currentIndex() const { return current_; }  // from 1; 0 before any
    const std::vector<std::string>& tips() const { return tips_; }

    // The check box: its state at load and its changes.
    bool showAtStartupTicked() const { return ticked_; }
    void chkLoadTipsAtStartup_Click(bool ticked);

    static bool ShowTipsAtStartup();
    static std::string TipsFile();

  private:
    std::vector<std::string> tips_;
    int current_ = 0;
    bool ticked_ = false;
};

}  // namespace lumi::editor
