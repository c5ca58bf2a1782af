#pragma once

// Find and replace over the text lines of every frame of a playfile, one
// frame at a time in the frame text box: the search passes, whole words and
// match case, replacing one match or all of them, the find and replacement
// histories and the window's layout value. No window: FindReplaceWindow.h
// shows it.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class FrameTextModel;

// Search settings kept by the window; nothing is stored.
class clsFindSettings {
  public:
    bool bIgnoreMixedCase = false;
    bool bIgnoreNumbers = false;
    bool bIgnoreUpperCase = false;
    void SaveSettings() {}
    void GetSettings() {}
};

class FindReplaceSearch {
  public:
    static constexpr const char* kApp = "Lumicue3";
    static constexpr const char* kSection = "FindReplace";
    static constexpr const char* kTitle = "Find & Replace";

    explicit FindReplaceSearch(FrameTextModel& frames);

    FrameTextModel& frames() { return *frames_; }

    // Window load: the frames' load and the settings object.
    void Load();
    // The first activation: stored layout, histories, StartFindReplace.
    void Activate();
    // Deactivation stores the More/Less caption.
    void Deactivate();

    // The two combo boxes' texts and lists, the two options.
    std::string cbFind;
    std::string cbReplace;
    bool chkMatchCase = false;
    bool chkWholeWords = false;
    const std::vector<std::string>& findList() const { return findList_; }
    const std::vector<std::string>& replaceList() const { return replaceList_; }

    // Layout: the caption of both More buttons ("More" collapsed, "Less"
    // expanded; "&More" before the first activation).
    const std::string& cmdMoreCaption() const { return moreCaption_; }
    bool expanded() const { return expanded_; }
    void cmdMore_Click();

    // "&Find Next", "&Replace", "Replace &All" enabled.
    bool buttonsEnabled() const { return !cbFind.empty(); }

    void cmdFindNext_Click();
    void cmdReplace_Click();
    void cmdReplaceAll_Click();

    void StartFindReplace();
    void SaveFindReplCombo();
    void LoadFindReplCombo();
    // One search (or replacement of every match); returns the replacements made.
    int FindReplace(bool bReplaceAll);

    // Search state.
    int16_t iCurFrameLine() const { return iCurFrameLine_; }
    int16_t iStartFrameLine() const { return iStartFrameLine_; }
    int16_t iPosition() const { return iPosition_; }
    bool bHasFound() const { return bHasFound_; }

  private:
    void setLayout(bool expanded);
    // Position (from 1) of the next counting occurrence of F at or after
    // `from`, 0 when there is none.
    int16_t nextMatch(const std::string& text, int16_t from, const std::string& find) const;
    void finish(bool replaceAll, int count);
    void replaceSelection(const std::string& with);

    FrameTextModel* frames_;
    clsFindSettings obSettings_;
    std::vector<std::string> findList_;
    std::vector<std::string> replaceList_;
    std::string moreCaption_ = "&More";
    bool expanded_ = true;
    bool activated_ = false;
    int16_t iCurFrameLine_ = 0;
    int16_t iStartFrameLine_ = 0;
    int16_t iPosition_ = 0;
    bool bHasFound_ = false;
};

// True for the characters that end a whole word.
bool isWordDelimiter(char c);

}  // namespace lumi
