/*
 * Fills a playfile document's effect and delay pick-lists and keeps one flag for the whole run:
 * whether the new-effects file has been seen. Once set, the flag stays set until it is reset, and
 * it decides what a fill puts into the effect lists. The no-loop lists get the same fill as the
 * loop ones and then lose their last entry.
 */
#include "editor/PickLists.h"

#include "core/controldata/DelayList.h"
#include "core/controldata/EffectLists.h"

namespace lumi::editor {
namespace {

bool& found() {
    static bool flag = false;
    return flag;
}

void dropLast(IListBox* list) {
    if (list && list->ListCount() > 0) list->RemoveItem(list->ListCount() - 1);
}

}  // namespace

void DetectNewEffectsFile() {
    if (!found() && NewEffectsFilePresent()) found() = true;
}

void FillEffectListsFromIni(IListBox* entryList, IListBox* exitList) {
    FillEffectLists(entryList, exitList, {found(), true});
}

void LoadNewEffects(IListBox* entryList, IListBox* exitList, IListBox* entryNoLoop,
                    IListBox* exitNoLoop) {
    // Does nothing once the flag is set; the four lists are refilled on the call that first sees
    // the file.
    if (found() || !NewEffectsFilePresent()) return;
    found() = true;
    editor::FillEffectListsFromIni(entryList, exitList);
    editor::FillEffectListsFromIni(entryNoLoop, exitNoLoop);
    // Must follow the fill, which puts the loop entry back.
    dropLast(entryNoLoop);
    dropLast(exitNoLoop);
}

void FillDocumentEffectLists(IListBox* entryList, IListBox* exitList, IListBox* entryNoLoop,
                             IListBox* exitNoLoop) {
    DetectNewEffectsFile();
    editor::FillEffectListsFromIni(entryList, exitList);
    editor::FillEffectListsFromIni(entryNoLoop, exitNoLoop);
    dropLast(entryNoLoop);
    dropLast(exitNoLoop);
}

void FillDocumentPickLists(IListBox* entryList, IListBox* exitList, IListBox* entryNoLoop,
                           IListBox* exitNoLoop, IListBox& delayList,
                           const SettingsInfoClass& settings) {
    FillDocumentEffectLists(entryList, exitList, entryNoLoop, exitNoLoop);
    FillDelayList(delayList, settings);
}

bool NewEffectsFileFound() { return found(); }
void ResetNewEffectsFileFound() { found() = false; }

}  // namespace lumi::editor
