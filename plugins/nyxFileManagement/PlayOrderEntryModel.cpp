/*
 * Turns a play-order entry into the state of its dialog and back. Form_Load fills the effect
 * lists, picks the items that match the entry's codes and sets the delay; the click and change
 * handlers then keep selections, visibility and delay consistent, and cmdOk_Click writes the
 * result into the caller's edit record, which is held by reference and must outlive the model.
 * Selections pass between a list and its no-loop copy by index, so both must hold their shared
 * items in the same order.
 */
#include "plugins/nyxFileManagement/PlayOrderEntryModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "converter/classPlayOrderList.h"
#include "core/controldata/EffectLists.h"
#include "core/settings/SettingsInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr std::int32_t kStartLoop = 20000;
constexpr std::int32_t kEndLoop = 20001;

// The whole trimmed text must be a finite number: "1.5" passes, while "1.5s", "inf" and an empty
// text give nullopt.
std::optional<double> numberOf(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The leading number of a text, 0 when there is none.
double leadingNumber(const std::string& text) {
    std::string digits;
    bool point = false;
    // A second point ends the number, so "1.2.3" gives 1.2; a text that starts with a blank gives
    // 0.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && !point) {
            point = true;
            digits += c;
        } else {
            break;
        }
    }
    return digits.empty() || digits == "." ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

// Cutting from the end leaves the indices of the remaining items unchanged.
void removeLast(PlayOrderEntryModel::EffectList& list) {
    if (list.items.ListCount() > 0) list.items.RemoveItem(list.items.ListCount() - 1);
}

}  // namespace

std::string DelayText(double value) {
    char buffer[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

PlayOrderEntryModel::Limits PlayOrderEntryModel::LimitsFromSettings() {
    SettingsInfoClass settings;
    settings.GetSettingsFromDisk("LumicueLite.ini");
    return {settings.DelayMinimum(), settings.DelayMaximum(), settings.DelayStep()};
}

PlayOrderEntryModel::PlayOrderEntryModel(PlayOrderEntryEdit& edit, Limits limits)
    : edit_(edit), limits_(limits) {
    cmbPrefixNoLoop.visible = false;
    cmbSuffixNoLoop.visible = false;
}

void PlayOrderEntryModel::Form_Load() {
    // After this, cmdCancel_Click is what marks the edit as cancelled.
    edit_.bCancelled = false;
    if (!LoadNewEffects(&cmbPrefix.items, &cmbSuffix.items, &cmbPrefixNoLoop.items,
                        &cmbSuffixNoLoop.items)) {
        FillEffectListsFromIni(&cmbPrefix.items, &cmbSuffix.items);
        FillEffectListsFromIni(&cmbPrefixNoLoop.items, &cmbSuffixNoLoop.items);
        removeLast(cmbPrefixNoLoop);
        removeLast(cmbSuffixNoLoop);
    }
    // Done before the first click, so that no selection points at a removed item.
    if (IsSignRZ4(edit_.SignType)) {
        removeLast(cmbPrefix);
        removeLast(cmbSuffix);
    }
    // Item 0 stays chosen when no item below matches the entry's codes.
    cmbPrefix_Click(0);
    cmbSuffix_Click(0);
    FillDelayChoices();

    std::int16_t wantedAppear = 0;
    // A prefix of 1 or more is a loop start with that repeat count: 3 puts "3" in txtLoopTimes and
    // looks for the item whose display code is 20000.
    if (edit_.lPrefix >= 1) {
        loopTimesVisible = true;
        txtLoopTimes = std::to_string(edit_.lPrefix);
        wantedAppear = static_cast<std::int16_t>(kStartLoop);
        cmbSuffixNoLoop.visible = true;
        cmbSuffix.visible = false;
    } else {
        wantedAppear = static_cast<std::int16_t>(edit_.lPrefix);
    }
    // The items hold editor codes and the entry holds display codes, so each item is converted
    // before the comparison.
    for (int i = 0; i < cmbPrefix.items.ListCount(); ++i)
        if (PrefixCodeForEffect(static_cast<std::int16_t>(cmbPrefix.items.ItemData(i))) ==
            wantedAppear)
            cmbPrefix_Click(i);
    bool endLoop = false;
    for (int i = 0; i < cmbSuffix.items.ListCount(); ++i) {
        if (SuffixCodeForEffect(static_cast<std::int16_t>(cmbSuffix.items.ItemData(i))) ==
            edit_.lSuffix) {
            cmbSuffix_Click(i);
            endLoop = cmbSuffix.items.ItemData(i) == kEndLoop;
            if (endLoop) {
                cmbPrefix.visible = false;
                cmbPrefixNoLoop.visible = true;
            }
        }
    }
    // 1500 ms becomes "1.5"; going through the handler also brings the incoming delay within the
    // limits.
    cmbDelay_Change(DelayText(edit_.lDelay / 1000.0));
    // The prefix click copied the suffix selection before the entry's own suffix was found, so the
    // visible copy is brought up to date here.
    if (wantedAppear == kStartLoop) cmbSuffixNoLoop.selected = cmbSuffix.selected;
    if (endLoop) cmbPrefixNoLoop.selected = cmbPrefix.selected;
    txtEntryName = edit_.sFName;
}

void PlayOrderEntryModel::FillDelayChoices() {
    delayChoices.clear();
    // With such a step the loop below might not end.
    if (limits_.step <= 0) return;
    // Limits of 0 to 10000 with step 500 give 20 choices, "0.5" to "10", as zero is left out.
    for (double d = limits_.minimum; d <= limits_.maximum; d += limits_.step)
        if (d != 0) delayChoices.push_back(DelayText(d / 1000.0));
}

// Choosing the loop start swaps the suffix list for its no-loop copy, so that one entry isn't
// offered both loop items; another choice swaps it back.
void PlayOrderEntryModel::cmbPrefix_Click(int index) {
    if (index < 0 || index >= cmbPrefix.items.ListCount()) return;
    cmbPrefix.selected = index;
    if (cmbPrefix.items.List(index) == "Start Loop") {
        loopTimesVisible = true;
        cmbSuffixNoLoop.selected = cmbSuffix.selected;
        cmbSuffix.visible = false;
        cmbSuffixNoLoop.visible = true;
    } else {
        loopTimesVisible = false;
        // Copying back only while the copy is shown keeps an old selection in it from overwriting
        // cmbSuffix.
        if (cmbSuffixNoLoop.visible) {
            cmbSuffix.selected = cmbSuffixNoLoop.selected;
            cmbSuffix.visible = true;
            cmbSuffixNoLoop.visible = false;
        }
    }
}

// Mirrors cmbPrefix_Click: the loop end swaps the prefix list for its no-loop copy.
void PlayOrderEntryModel::cmbSuffix_Click(int index) {
    if (index < 0 || index >= cmbSuffix.items.ListCount()) return;
    cmbSuffix.selected = index;
    if (cmbSuffix.items.List(index) == "End Loop") {
        cmbPrefixNoLoop.selected = cmbPrefix.selected;
        cmbPrefix.visible = false;
        cmbPrefixNoLoop.visible = true;
    } else if (cmbPrefixNoLoop.visible) {
        cmbPrefix.selected = cmbPrefixNoLoop.selected;
        cmbPrefix.visible = true;
        cmbPrefixNoLoop.visible = false;
    }
}

void PlayOrderEntryModel::cmbDelay_Change(const std::string& text) {
    const double low = limits_.minimum / 1000.0;
    const double high = limits_.maximum / 1000.0;
    // Text that is no number and values that are too low both become the minimum, but only the
    // latter bring a message; values that are too high become the maximum silently. With a maximum
    // of 10000 ms, "12" becomes "10".
    const std::optional<double> v = numberOf(text);
    if (!v) {
        cmbDelay = DelayText(low);
    } else if (*v < low) {
        cmbDelay = DelayText(low);
        MsgBox("Value must be in acceptable range: " + DelayText(low) + " - " + DelayText(high),
               vbOKOnly);
    } else if (*v > high) {
        cmbDelay = DelayText(high);
    } else {
        cmbDelay = text;
    }
}

// More than one point can be typed; leadingNumber stops at the second.
bool PlayOrderEntryModel::txtLoopTimes_KeyPress(char key) {
    return (key >= '0' && key <= '9') || key == '.' || key == '\b';
}

bool PlayOrderEntryModel::ValidateEntry() const {
    if (!txtEntryName.empty()) return true;
    MsgBox("Invalid Entry for File Name. It can not be zero length", vbCritical + vbOKOnly,
           "Validation Error!");
    return false;
}

std::int32_t PlayOrderEntryModel::codeOf(const EffectList& list) {
    return list.selected >= 0 && list.selected < list.items.ListCount()
               ? list.items.ItemData(list.selected)
               : 0;
}

// Each effect comes from the visible list of its pair, since the hidden one may hold an old
// selection.
void PlayOrderEntryModel::StoreEntry() {
    if (cmbPrefix.visible) {
        const std::int32_t code = codeOf(cmbPrefix);
        // The repeat count travels inside the code: "3" gives 20003, an empty text 20000, and
        // "2.5" rounds to the even 20002.
        edit_.lPrefix = code == kStartLoop ? static_cast<std::int32_t>(std::nearbyint(
                                                 leadingNumber(txtLoopTimes) + kStartLoop))
                                           : code;
    } else {
        edit_.lPrefix = codeOf(cmbPrefixNoLoop);
    }
    edit_.lSuffix = cmbSuffix.visible ? codeOf(cmbSuffix) : codeOf(cmbSuffixNoLoop);
    edit_.lDelay = numberOf(cmbDelay).value_or(0);
    edit_.sFName = txtEntryName;
}

bool PlayOrderEntryModel::cmdOk_Click() {
    // On failure the edit record stays as it was.
    if (!ValidateEntry()) return false;
    StoreEntry();
    edit_.bCancelled = false;
    return true;
}

void PlayOrderEntryModel::cmdCancel_Click() { edit_.bCancelled = true; }

}  // namespace lumi
