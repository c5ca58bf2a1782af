#pragma once

// The rules of the counter window "Counter Access Panel": which definition
// and which control entry the two tabs show, the commit of what is shown
// before anything else is shown, the tabs following each other, the
// universal control setting, the example of colour, blink and inverse with
// its 500 ms blink on the suite's clock, and the right-click help texts. The
// window copies state() into its controls and turns user actions into calls.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugins/nyxCounterPlugin/clsCounterInfo.h"

namespace lumi {

class CounterPanel {
  public:
    // The drop-down lists; each item carries the number that is stored.
    enum ListId {
        CounterDefs,
        Operation,
        Frequency,
        ClearMode,
        IncDecVal,
        AutoReload,
        ControlCounterNum,
        Status,
        Color,
        Blink,
        Inverse,
        kListCount
    };
    enum Entry { FormatEntry, StartEntry, StopEntry, kEntryCount };

    struct Item {
        std::string text;
        int data = 0;
    };
    struct List {
        std::vector<Item> items;
        int index = -1;  // -1: nothing selected
    };
    // The example picture; colours are 0xRRGGBB.
    struct Example {
        bool drawn = false;
        uint32_t background = 0;
        uint32_t textColor = 0;
        bool textShown = false;
        std::string colorLabel, blinkLabel, inverseLabel;
    };
    struct State {
        List lists[kListCount];
        std::string entries[kEntryCount] = {"0", "1", "1"};
        bool stopEnabled = true;
        bool overwrite = false;
        bool infinite = false;
        bool useForAll = false;
        std::string defHelp, ctlHelp;
        Example example;
        bool timerRunning = false;
        std::optional<int> shownDefinition;
        std::optional<int> shownControl;
    };

    static constexpr std::chrono::milliseconds kBlinkInterval{500};
    static constexpr int kEntryMaxLength = 5;

    CounterPanel();

    const State& state() const { return s_; }
    clsCounterInfo& settings() { return info_; }
    const clsCounterInfo& settings() const { return info_; }

    // Reads the settings and shows counter 1 (or the universal entry).
    void Open();
    // The user picked item `index` of a list.
    void ListClick(ListId list, int index);
    void chkDEFOverwrite_Click(bool ticked) { s_.overwrite = ticked; }
    void chkCTLUseForAll_Click(bool ticked);
    void chkCounterDefStop_Click(bool ticked);
    // Digits and backspace only.
    static bool KeyAccepted(char key);
    // The text now in an entry (already filtered and at most five characters).
    void EntryChanged(Entry entry, const std::string& text);
    // An entry left empty becomes "0".
    void EntryLostFocus(Entry entry);
    // Stores both tabs by showing again what is selected (before a send).
    void CommitShown();
    // Commits and writes the settings.
    void Close();
    // Called by the window's timer: toggles the blink phase for every
    // interval passed on the suite's clock.
    void Tick();
    // Right click on the control `control` (objectName); `controlTab` tells
    // which tab the tab strip shows.
    void RightClick(const std::string& control, bool controlTab);

  private:
    void showDefinition(int index);
    void showControl(int index);
    void commitDefinition();
    void commitControl();
    void drawExample();
    int data(ListId list) const;
    void selectData(ListId list, int value);
    void fillControlList();

    clsCounterInfo info_;
    State s_;
    bool blinkPhase_ = false;
    bool following_ = false;
    std::chrono::steady_clock::time_point nextToggle_{};
};

}  // namespace lumi
