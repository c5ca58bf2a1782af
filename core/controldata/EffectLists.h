#pragma once

// The effect pick-lists: appear and disappear effect names with their codes
// as ItemData. Eleven built-in effects, then the newer effects that
// "NewEffects.ini" (section "Effects", value "TRUE" or a missing key) enables
// once LoadNewEffects has found that file in this process, then the loop
// marker ("Start Loop" 20000, "End Loop" 20001).

#include "core/controldata/ControlInterfaces.h"

namespace lumi {

// Clears and fills each list that is given (nullptr leaves it alone).
void FillEffectListsFromIni(IListBox* appearList, IListBox* disappearList);

// On the first call of the process that finds "NewEffects.ini" in the program
// folder: fills both pairs, takes the loop marker out of the second pair and
// returns true. Otherwise returns false and leaves the lists alone; the
// caller then fills them with FillEffectListsFromIni.
bool LoadNewEffects(IListBox* appearList, IListBox* disappearList, IListBox* appearListNoLoop,
                    IListBox* disappearListNoLoop);

// The lists as FillEffectListsFromIni fills them, with the newer effects
// offered when `newEffects` says so (instead of this process's flag) and,
// when `withOverlay`, "Overlay Frame with Text" (15) after the built-in
// appear effects, as the editor's pick-lists have it.
struct EffectListOptions {
    bool newEffects = false;
    bool withOverlay = false;
};
void FillEffectLists(IListBox* appearList, IListBox* disappearList, EffectListOptions options);

// True when "NewEffects.ini" lies in the program folder as a file.
bool NewEffectsFilePresent();

// Forgets that the effect list was found (for tests).
void ResetNewEffectsFound();

}  // namespace lumi
