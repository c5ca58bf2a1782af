#pragma once

// The play-order entry dialog's logic: the entry comes in with the display's
// effect codes and a delay in milliseconds, and goes out with the editor's
// effect codes (the lists' item codes) and the delay in seconds. Of each
// pair of effect lists one is visible: the no-loop copy of one list shows
// while the other list's loop item is chosen.

#include <cstdint>
#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"
#include "plugins/nyxFileManagement/PlayOrderEditor.h"

namespace lumi {

class PlayOrderEntryModel {
  public:
    struct EffectList {
        ListBoxData items;
        int selected = -1;
        bool visible = true;
    };
    struct Limits {  // milliseconds
        double minimum = 0, maximum = 10000, step = 500;
    };

    // The limits of the settings file "LumicueLite.ini".
    static Limits LimitsFromSettings();

    explicit PlayOrderEntryModel(PlayOrderEntryEdit& edit, Limits limits = LimitsFromSettings());

    void Form_Load();
    void cmbPrefix_Click(int index);
    void cmbSuffix_Click(int index);
    void cmbPrefixNoLoop_Click(int index) { cmbPrefixNoLoop.selected = index; }
    void cmbSuffixNoLoop_Click(int index) { cmbSuffixNoLoop.selected = index; }
    // The delay text changed; corrected in place when out of range.
    void cmbDelay_Change(const std::string& text);
    // False when the key is dropped.
    static bool txtLoopTimes_KeyPress(char key);
    void txtLoopTimes_Change(const std::string& text) { txtLoopTimes = text.substr(0, 2); }
    void txtEntryName_Change(const std::string& text) { txtEntryName = text.substr(0, 13); }
    // True when the dialog hides.
    bool cmdOk_Click();
    void cmdCancel_Click();

    EffectList cmbPrefix, cmbPrefixNoLoop, cmbSuffix, cmbSuffixNoLoop;
    std::vector<std::string> delayChoices;
    std::string cmbDelay;
    bool loopTimesVisible = false;
    std::string txtLoopTimes = "1";
    std::string txtEntryName;

  private:
    void FillDelayChoices();
    bool ValidateEntry() const;
    void StoreEntry();
    static std::int32_t codeOf(const EffectList& list);

    PlayOrderEntryEdit& edit_;
    Limits limits_;
};

// A number as the dialog writes it ("0.5", "10").
std::string DelayText(double value);

}  // namespace lumi
