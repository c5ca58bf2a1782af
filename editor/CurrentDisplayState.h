#pragma once

// The current display: its name and the facts of its record that documents
// need, and the operations that choose it, require it, change it and read a
// display's own report into its record.

#include <cstdint>
#include <functional>
#include <string>

#include "editor/EditorPorts.h"

namespace lumi {
class SettingsInfoClass;
}

namespace lumi::editor {

struct CurrentDisplayState {
    bool bDisplayChosen = false;  // always: sCurrentDisplay is not empty
    std::string sCurrentDisplay;
    int16_t iDisplayType = 0;
    int16_t iDisplayWidth = 0;
    int16_t iDisplayHeight = 0;
    int16_t iDisplayNumber = 0;
    int32_t lDisplayCount = 0;
    int32_t lGridDisplayCount = 0;  // written by the documents
};

inline constexpr const char* kMainCaption = "LumiCue 4.0";

class DisplayChoice {
  public:
    DisplayChoice(CurrentDisplayState& state, SettingsInfoClass& settings, IMainWindow& window,
                  IEditorDialogs& dialogs)
        : state_(state), settings_(settings), window_(window), dialogs_(dialogs) {}

    // Runs the display chooser; the chosen name, or "" when nothing usable
    // was chosen. Sets the record facts, not the name.
    std::string ChooseCurrentDisplay(bool bNewDisplay, const std::string& sCurrentName,
                                     bool bCheckForShowNextTime);
    // True when a display is current, after the chooser if needed; else the
    // "No Current Display" message and false.
    bool RequireCurrentDisplay(bool bCheckForShowNextTime);
    // "Change Display": true when the chooser returned a display.
    bool ChangeDisplay();
    void CloseAllWithoutSaving();
    // Every document refreshes: those opened before a display was current
    // wait for one to draw their frames.
    void RefreshDocuments();
    void GetInfoFromDisplay();

  private:
    CurrentDisplayState& state_;
    SettingsInfoClass& settings_;
    IMainWindow& window_;
    IEditorDialogs& dialogs_;
};

}  // namespace lumi::editor
