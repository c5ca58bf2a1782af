/*
 * Fills the appear and disappear pick-lists from one table of effects, storing the effect code
 * with each name. Effects with a key are offered only when the caller's options allow newer
 * effects and the ini file does not turn them off. LoadNewEffects looks for that file and sets a
 * flag, which FillEffectListsFromIni turns into the option for later fills.
 */
#include "core/controldata/EffectLists.h"

#include <array>
#include <cstdint>

#include "platform/Paths.h"
#include "platform/PrivateIni.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {

struct Effect {
    int32_t appearCode;
    int32_t disappearCode;
    const char* appearName;
    const char* disappearName;  // nullptr: appear list only
    const char* key;            // nullptr: always listed
};

// Rows appear in the lists in this order. The eleven rows without a key must stay in front,
// because FillEffectLists places the overlay item by the row index kBuiltIn.
constexpr std::array<Effect, 27> kEffects{{
    {0, 0, "No Effects", "No Effects", nullptr},
    {5001, 5001, "Scroll Left to Right", "Scroll Left to Right", nullptr},
    {5000, 5000, "Scroll Right to Left", "Scroll Right to Left", nullptr},
    {5003, 5003, "Scroll Top to Bottom", "Scroll Top to Bottom", nullptr},
    {5002, 5002, "Scroll Bottom to Top", "Scroll Bottom to Top", nullptr},
    {12005, 12005, "Twinkle On", "Twinkle Off", nullptr},
    {5, 10, "Reveal from Middle", "Reveal to Middle", nullptr},
    {11006, 11006, "Fade In", "Fade Out", nullptr},
    {10000, 10000, "Horizontal Line Drop", "Horizontal Line Drop", nullptr},
    {2000, 2000, "Wipe On", "Wipe Off", nullptr},
    {1000, 1000, "Jump On", "Jump Off", nullptr},
    {114, 114, "Checker Board On", "Checker Board Off", "CHECKER"},
    {115, 115, "Drop On", "Drop Off", "DROP"},
    {116, 116, "Open from Middle On", "Open from Middle Off", "OPEN"},
    {117, 117, "Jaws On", "Jaws Off", "JAWS"},
    {118, 118, "Scan Horizontal On", "Scan Horizontal Off", "SCANHORZ"},
    {119, 119, "Paint On", "Paint Off", "PAINT"},
    {120, 120, "Shoot On", "Shoot Off", "SHOOT"},
    {121, 121, "Venetian Blinds On", "Venetian Blinds Off", "VENETIAN"},
    {122, 122, "Vertical Blinds On", "Vertical Blinds Off", "VERTICAL"},
    {123, 123, "Scan Vertical On", "Scan Vertical Off", "SCANVERT"},
    {124, 124, "Pulse On", "Pulse Off", "PULSE"},
    {125, 125, "Marquee Border On", "Marquee Border Off", "MARQUEE"},
    {126, 126, "Line Wipe On", "Line Wipe Off", "LINEWIPE"},
    {127, 0, "Border", nullptr, "BORDER"},
    {128, 128, "Barrel Vertical On", "Barrel Vertical Off", "BRLVERT"},
    {129, 129, "Barrel Horizontal On", "Barrel Horizontal Off", "BRLHORZ"},
}};

// The flag is thread_local, so each thread starts with false and a file found on one thread does
// not enable the newer effects on another.
bool& effectListFound() {
    thread_local bool found = false;
    return found;
}

std::string effectListPath() { return GetAppPath() + "NewEffects.ini"; }

void addItem(IListBox& list, const char* name, int32_t code) {
    list.AddItem(name);
    // NewIndex gives the place of the item just added, so the code lands on it wherever the list
    // put it.
    list.ItemData(list.NewIndex(), code);
}

}  // namespace

void FillEffectLists(IListBox* appearList, IListBox* disappearList, EffectListOptions options) {
    constexpr std::size_t kBuiltIn = 11;
    if (appearList) {
        appearList->Clear();
        if (options.newEffects) PrivIniRegister("Effects", effectListPath());
        for (std::size_t i = 0; i < kEffects.size(); ++i) {
            const auto& e = kEffects[i];
            // Tested before the key check of row 11, so the overlay item is added even when the
            // newer effects are off. The list then has 11 effects, the overlay and the loop
            // marker, 13 items.
            if (i == kBuiltIn && options.withOverlay)
                addItem(*appearList, "Overlay Frame with Text", 15);
            // The default "TRUE" enables an effect whose key is missing, while any other text,
            // "true" included, leaves it out. The ini is not asked when newEffects is off, as it
            // was not registered then.
            if (e.key && (!options.newEffects || PrivGetString(e.key, "TRUE") != "TRUE")) continue;
            addItem(*appearList, e.appearName, e.appearCode);
        }
        addItem(*appearList, "Start Loop", 20000);
    }
    if (disappearList) {
        disappearList->Clear();
        // Registered again: another module may have registered its own ini
        // since, and its keys must not decide these effects.
        if (options.newEffects) PrivIniRegister("Effects", effectListPath());
        for (const auto& e : kEffects) {
            // Skips "Border", which has no disappear form.
            if (!e.disappearName) continue;
            if (e.key && (!options.newEffects || PrivGetString(e.key, "TRUE") != "TRUE")) continue;
            addItem(*disappearList, e.disappearName, e.disappearCode);
        }
        addItem(*disappearList, "End Loop", 20001);
    }
}

void FillEffectListsFromIni(IListBox* appearList, IListBox* disappearList) {
    FillEffectLists(appearList, disappearList, {effectListFound(), false});
}

bool NewEffectsFilePresent() { return fileExists(effectListPath()); }

bool LoadNewEffects(IListBox* appearList, IListBox* disappearList, IListBox* appearListNoLoop,
                    IListBox* disappearListNoLoop) {
    if (effectListFound()) return false;
    if (!NewEffectsFilePresent()) return false;
    // Must be set before the fills below, because FillEffectListsFromIni reads the flag to decide
    // on the newer effects.
    effectListFound() = true;
    FillEffectListsFromIni(appearList, disappearList);
    FillEffectListsFromIni(appearListNoLoop, disappearListNoLoop);
    // FillEffectLists adds the loop marker last, so removing the last item removes the marker. An
    // item added after it there would be removed instead.
    if (appearListNoLoop && appearListNoLoop->ListCount() > 0)
        appearListNoLoop->RemoveItem(appearListNoLoop->ListCount() - 1);
    if (disappearListNoLoop && disappearListNoLoop->ListCount() > 0)
        disappearListNoLoop->RemoveItem(disappearListNoLoop->ListCount() - 1);
    return true;
}

void ResetNewEffectsFound() { effectListFound() = false; }

}  // namespace lumi
