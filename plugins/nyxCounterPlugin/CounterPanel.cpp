/*
 * Keeps the window's state and the stored counter settings in step. Clicks and typing change only
 * the state; showing a definition or a control entry first commits the fields of the one shown
 * before, then loads the new one. The two tabs lead each other through that same path, with
 * following_ stopping the mutual calls. Open has to come first, because it fills the lists that
 * the other calls select from, and Close commits once more before saving. The example is redrawn
 * from the selected colour, blink and inverse, and Tick drives its blinking.
 */
#include "plugins/nyxCounterPlugin/CounterPanel.h"

#include <algorithm>
#include <map>

#include "platform/Clock.h"

namespace lumi {

namespace {

using Items = std::vector<CounterPanel::Item>;

const char* const kInitialHelp =
    "This is the help definition window. You can right click on anything that is BOLD for more "
    "information.";
const char* const kHelpFrameText =
    "You can right click on any of the BOLD identifiers to get information about them.";

// The base separates the two numberings: with base 0 the third item carries 2, as definitions are
// numbered 0 to 15; with base 1 it carries 3, as control entries run from 1 to 16 and leave 0 to
// the universal entry.
Items counters(const char* prefix, int dataBase) {
    Items items;
    for (int n = 1; n <= 16; ++n)
        items.push_back({prefix + std::to_string(n) + " of 16", n - 1 + dataBase});
    return items;
}

// Reads the leading digits and stops at the first other character, so "12a" gives 12 and an empty
// text gives 0. Capping at every step keeps the product from overflowing however long the text is,
// and the cap still fits a 32-bit integer.
long long entryNumber(const std::string& text) {
    long long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        v = std::min(v * 10 + (c - '0'), 1'000'000'000LL);
    }
    return v;
}

}  // namespace

CounterPanel::CounterPanel() {
    s_.defHelp = kInitialHelp;
    s_.ctlHelp = kInitialHelp;
}

void CounterPanel::Open() {
    info_.ReadCounters();
    Items incdec;
    for (int n = 1; n <= 1000; ++n) incdec.push_back({std::to_string(n), n});
    // The lists are copied by position, so their order here must match ListId. The second number
    // of an item is what gets stored and may differ from its position: "Auto Restart" is item 0
    // but stores 1.
    const Items fills[kListCount] = {
        counters("Counter: ", 0),
        {{"Increment", 0}, {"Decrement", 1}},
        {{"Second", 0}, {"Minute", 1}, {"Hour", 2}, {"Day", 3}},
        {{"Clear on D/L", 0}, {"Don't Clear", 1}},
        incdec,
        {{"Auto Restart", 1}, {"No Restart", 0}},
        counters("Counter ", 1),
        {{"Stop Counter", 0},
         {"Start Counter", 1},
         {"Clear and Start Counter", 2},
         {"Clear Counter", 3},
         {"Control Attributes Only", 4}},
        {{"Don't Change", 0},
         {"Red", 1},
         {"Green", 2},
         {"Yellow", 3},
         {"Blue", 4},
         {"Magenta", 5},
         {"Cyan", 6},
         {"White", 7}},
        {{"Don't Change", 0}, {"Yes", 1}, {"No", 2}},
        {{"Don't Change", 0}, {"Yes", 1}, {"No", 2}},
    };
    for (int l = 0; l < kListCount; ++l) {
        s_.lists[l].items = fills[l];
        s_.lists[l].index = 0;
    }
    drawExample();
    showDefinition(0);
    // The lists start out in the per-counter form; this call swaps the control list for the single
    // universal entry when the settings ask for it.
    if (info_.UseOneSettingForAllCTLS()) chkCTLUseForAll_Click(true);
}

// An index outside the list is ignored. For the lists without a case of their own the new
// selection is just remembered, and reaches the settings with the next commit.
void CounterPanel::ListClick(ListId list, int index) {
    List& l = s_.lists[list];
    if (index < 0 || index >= static_cast<int>(l.items.size())) return;
    l.index = index;
    switch (list) {
        case CounterDefs:
            // The list index has already moved on, but the commit inside goes by shownDefinition,
            // so the old fields still land under the old counter.
            showDefinition(l.items[static_cast<size_t>(index)].data);
            break;
        case ControlCounterNum:
            showControl(l.items[static_cast<size_t>(index)].data);
            break;
        case Color:
        case Blink:
        case Inverse:
            drawExample();
            break;
        default:
            break;
    }
}

// The flag changes first because the control list is rebuilt from it and the commit inside
// showControl stores it. Unticking selects entry 1, which also takes the definition tab to counter
// 1.
void CounterPanel::chkCTLUseForAll_Click(bool ticked) {
    s_.useForAll = ticked;
    fillControlList();
    s_.lists[ControlCounterNum].index = 0;
    showControl(s_.lists[ControlCounterNum].items[0].data);
}

void CounterPanel::fillControlList() {
    s_.lists[ControlCounterNum].items =
        s_.useForAll ? Items{{"Universal Counter Control", 0}} : counters("Counter ", 1);
    // The old position means nothing in the rebuilt list, so the caller must select an item
    // afterwards.
    s_.lists[ControlCounterNum].index = -1;
}

// A stop value of 0 stands for running without a stop, so ticking writes "0" and locks the entry.
// Unticking only unlocks it; the "0" stays until another number is typed.
void CounterPanel::chkCounterDefStop_Click(bool ticked) {
    s_.infinite = ticked;
    if (ticked) s_.entries[StopEntry] = "0";
    s_.stopEnabled = !ticked;
}

bool CounterPanel::KeyAccepted(char key) { return (key >= '0' && key <= '9') || key == '\b'; }

void CounterPanel::EntryChanged(Entry entry, const std::string& text) {
    std::string kept;
    for (const char c : text)
        if (c >= '0' && c <= '9') kept += c;
    // The cut comes after the filtering, so "12a3456" becomes "12345". The format entry is not cut
    // here; its value is limited when it is committed.
    if (entry != FormatEntry && kept.size() > static_cast<size_t>(kEntryMaxLength))
        kept.resize(static_cast<size_t>(kEntryMaxLength));
    s_.entries[entry] = kept;
}

void CounterPanel::EntryLostFocus(Entry entry) {
    if (s_.entries[entry].empty()) s_.entries[entry] = "0";
}

// Showing the selected entry again commits its fields and then reloads them, so the entries
// display what the settings now hold. Before Open nothing is selected and nothing happens.
void CounterPanel::CommitShown() {
    const List& defs = s_.lists[CounterDefs];
    if (defs.index >= 0) showDefinition(defs.items[static_cast<size_t>(defs.index)].data);
    const List& ctls = s_.lists[ControlCounterNum];
    if (ctls.index >= 0) showControl(ctls.items[static_cast<size_t>(ctls.index)].data);
}

void CounterPanel::Close() {
    // Edits since the last change of entry exist only in the state, so they must be committed
    // before the save.
    CommitShown();
    info_.SaveCounters();
}

// Returns the number the selected item carries, not its position, and 0 when nothing is selected.
int CounterPanel::data(ListId list) const {
    const List& l = s_.lists[list];
    return l.index < 0 ? 0 : l.items[static_cast<size_t>(l.index)].data;
}

// Searches by the carried number. A value that no item carries leaves the previous selection in
// place.
void CounterPanel::selectData(ListId list, int value) {
    List& l = s_.lists[list];
    const auto it = std::find_if(l.items.begin(), l.items.end(),
                                 [&](const Item& item) { return item.data == value; });
    if (it != l.items.end()) l.index = static_cast<int>(it - l.items.begin());
}

void CounterPanel::commitDefinition() {
    // Until a first definition has been shown the fields belong to no counter, so there is nothing
    // to store.
    if (!s_.shownDefinition) return;
    const auto i = static_cast<int16_t>(*s_.shownDefinition);
    info_.OverWrite(i, s_.overwrite);
    info_.Operation(i, static_cast<uint8_t>(data(Operation)));
    info_.Frequency(i, static_cast<uint8_t>(data(Frequency)));
    info_.Clear_Mode(i, static_cast<uint8_t>(data(ClearMode)));
    info_.IncDecVal(i, static_cast<int16_t>(data(IncDecVal)));
    info_.Auto_Reload(i, static_cast<int16_t>(data(AutoReload)));
    // Limiting before the cast avoids wrapping: 300 is stored as 255, where a bare cast would give
    // 44.
    info_.Format_Mode(i,
                      static_cast<uint8_t>(std::min(entryNumber(s_.entries[FormatEntry]), 255LL)));
    // Five digits may exceed the 16-bit start value: the largest it holds is kept.
    info_.Start_Value(i,
                      static_cast<int16_t>(std::min(entryNumber(s_.entries[StartEntry]), 32767LL)));
    info_.StopValue(i, static_cast<int32_t>(entryNumber(s_.entries[StopEntry])));
}

void CounterPanel::showDefinition(int index) {
    // This has to run before the loading below, which overwrites the very fields it reads.
    commitDefinition();
    const auto i = static_cast<int16_t>(index);
    s_.lists[CounterDefs].index = index;
    s_.overwrite = info_.OverWrite(i);
    selectData(Operation, info_.Operation(i));
    selectData(Frequency, info_.Frequency(i));
    selectData(ClearMode, info_.Clear_Mode(i));
    selectData(IncDecVal, info_.IncDecVal(i));
    selectData(AutoReload, info_.Auto_Reload(i));
    s_.entries[FormatEntry] = std::to_string(info_.Format_Mode(i));
    s_.entries[StartEntry] = std::to_string(info_.Start_Value(i));
    s_.entries[StopEntry] = std::to_string(info_.StopValue(i));
    // The tick is not stored separately but derived from a stop value of 0; the click handler then
    // sets the entry and its lock to match.
    chkCounterDefStop_Click(info_.StopValue(i) == 0);
    s_.shownDefinition = index;
    // Takes the control tab to the same counter: definition 4 selects position 4, whose item
    // carries control number 5. Without the flag, showControl would call back here and the two
    // would never end. A universal entry belongs to no single counter, so then the control tab
    // stays put.
    if (!s_.useForAll && !following_) {
        following_ = true;
        List& ctls = s_.lists[ControlCounterNum];
        if (index < static_cast<int>(ctls.items.size())) {
            ctls.index = index;
            showControl(ctls.items[static_cast<size_t>(index)].data);
        }
        following_ = false;
    }
}

void CounterPanel::commitControl() {
    if (!s_.shownControl) return;
    const auto k = static_cast<int16_t>(*s_.shownControl);
    info_.Status(k, static_cast<uint8_t>(data(Status)));
    info_.Color(k, static_cast<uint8_t>(data(Color)));
    info_.Blink(k, static_cast<uint8_t>(data(Blink)));
    info_.Inverse(k, static_cast<uint8_t>(data(Inverse)));
    // The universal flag is written with every control commit, whichever entry is shown.
    info_.UseOneSettingForAllCTLS(s_.useForAll);
}

void CounterPanel::showControl(int index) {
    // The commit uses the number of the entry shown before, so it must precede both the loading
    // and the change of shownControl.
    commitControl();
    const auto k = static_cast<int16_t>(index);
    selectData(Status, info_.Status(k));
    selectData(Color, info_.Color(k));
    selectData(Blink, info_.Blink(k));
    selectData(Inverse, info_.Inverse(k));
    s_.shownControl = index;
    drawExample();
    if (!s_.useForAll && !following_) {
        following_ = true;
        // The list position, not the control number, matches the definition: control 5 sits at
        // position 4, which is definition 4. When showDefinition made the call, following_ is
        // already set and this step is skipped.
        const int position = s_.lists[ControlCounterNum].index;
        if (position >= 0 && position < 16) {
            s_.lists[CounterDefs].index = position;
            showDefinition(s_.lists[CounterDefs].items[static_cast<size_t>(position)].data);
        }
        following_ = false;
    }
}

void CounterPanel::drawExample() {
    Example& e = s_.example;
    // Without a selection in all three lists there is nothing to draw, and the previous example
    // stays.
    if (s_.lists[Color].index < 0 || s_.lists[Blink].index < 0 || s_.lists[Inverse].index < 0)
        return;
    struct Shade {
        uint32_t rgb;
        const char* name;
    };
    // Indexed by the colour number. Entry 0 belongs to "Don't Change": the resulting colour is
    // unknown, so red stands in and the label gets a question mark.
    static const Shade shades[] = {{0xFF0000, "Red?"},   {0xFF0000, "Red"},  {0x00FF00, "Green"},
                                   {0xFFFF00, "Yellow"}, {0x0000FF, "Blue"}, {0xFF00FF, "Magenta"},
                                   {0x00FFFF, "Cyan"},   {0xFFFFFF, "White"}};
    const int colour = data(Color);
    const Shade shade = colour >= 0 && colour <= 7 ? shades[colour] : shades[0];
    const int inverse = data(Inverse), blink = data(Blink);
    const bool inverseOn = inverse == 1, blinkOn = blink == 1;
    e.colorLabel = std::string("Color: ") + shade.name;
    // Only 1 counts as on. "Don't Change" is drawn as off and marked, giving "Inverse: No?", while
    // 2 gives a plain "No".
    e.inverseLabel =
        std::string("Inverse: ") + (inverseOn ? "Yes" : "No") + (inverse == 0 ? "?" : "");
    e.blinkLabel = std::string("Blink: ") + (blinkOn ? "Yes" : "No") + (blink == 0 ? "?" : "");
    // Resetting the phase keeps the text from staying hidden when blinking is switched off during
    // a dark half.
    if (!blinkOn) blinkPhase_ = false;
    // Inverse swaps the two colours: green on black becomes black on green.
    e.background = inverseOn ? shade.rgb : 0x000000;
    e.textColor = inverseOn ? 0x000000 : shade.rgb;
    e.textShown = !blinkPhase_;
    e.drawn = true;
    // The first toggle is set only when blinking starts. Tick redraws through here as well, and
    // setting it again each time would shift the rhythm.
    if (blinkOn && !s_.timerRunning) {
        s_.timerRunning = true;
        nextToggle_ = clock().steadyNow() + kBlinkInterval;
    } else if (!blinkOn) {
        s_.timerRunning = false;
    }
}

void CounterPanel::Tick() {
    if (!s_.timerRunning) return;
    const auto now = clock().steadyNow();
    bool stepped = false;
    // Catches up on each interval missed: a first tick 1200 ms after the start toggles for 500 and
    // 1000, so the text is visible again and the next toggle is due at 1500. Adding to the due
    // time instead of to now keeps late ticks from building up a drift.
    while (now >= nextToggle_) {
        blinkPhase_ = !blinkPhase_;
        nextToggle_ += kBlinkInterval;
        stepped = true;
    }
    if (stepped) drawExample();
}

// Each text goes to the help field of the tab its control belongs to. A name found in neither
// table leaves both fields unchanged.
void CounterPanel::RightClick(const std::string& control, bool controlTab) {
    static const std::map<std::string, const char*> definitionHelp = {
        {"lblDefineCounteroperation",
         "This is whether the counter should be incremented(go up) or decremented(go down)! i.e. "
         "Inc(1)=2,Dec(1) = 0"},
        {"lblDefineCounterfrequency",
         "How often should the counter change it value. Every second,minute,hour or day."},
        {"lblDefineCounterclearmode",
         "When a new playfile is sent to the sign, should the Counter be cleared?"},
        {"lblDefineCounterincdecval", "The amount to change the counter's value!"},
        {"lblDefineCounterformatmode", "This is currently not used! It is a future option."},
        {"lblDefineCounterautoreload",
         "When the Stop value is reached, should the counter go back to the start value, or just "
         "stop."},
        {"lblDefineCounterstartvalue", "This is the initial value that the counter will have."},
        {"lblDefineCounterstopval", "This is the value that the counter will stop at."},
        {"chkCounterDefStop", "This tells the counter to run to the largest stop value. (256^4)"},
        {"fraDefinitionDescription", kHelpFrameText},
        {"fraCounterDefine", "This is where you can define your counter!"},
        {"chkDEFOverwrite",
         "If a counter with this same number is already Defined on the sign, should I Overwrite "
         "the counter with this one?"},
    };
    static const std::map<std::string, const char*> controlHelp = {
        {"lblControlCounterStatus",
         "This option controls the counter. It either stops,starts,clears, or just changes the "
         "attributes."},
        {"lblControlCounterColor", "The color that the counter should be shown on the sign."},
        {"lblControlCounterBlink", "This is to make the counter Blink or stay static."},
        {"lblControlCounterInvers",
         "This option is whether to print the counter inversely or not."},
        {"fraCTLExample", "This shows what the Example window's options are"},
        {"fraCounterControl", "This is where you can change the control options for a counter."},
        {"fraControlDescription", kHelpFrameText},
        {"chkCTLUseForAll",
         "If checked, you can use this one set of settings to control all of the Counters!"},
    };
    // The tab strip has one name for both tabs, so only here does controlTab decide which field is
    // filled.
    if (control == "tabCounterAccess") {
        if (controlTab)
            s_.ctlHelp =
                "This is the Counter Control Tab! This is where you set the control options!";
        else
            s_.defHelp = "This is the Counter Definition Tab! You can Define counters here!";
        return;
    }
    if (const auto d = definitionHelp.find(control); d != definitionHelp.end()) {
        s_.defHelp = d->second;
    } else if (const auto c = controlHelp.find(control); c != controlHelp.end()) {
        s_.ctlHelp = c->second;
    }
}

}  // namespace lumi
