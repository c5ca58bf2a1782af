#pragma once

// The effect pick-lists of the playfile documents: entry and exit effects in
// a loop variant (ending in "Start Loop" / "End Loop") and a no-loop
// variant, with the newer effects once "NewEffects.ini" has been found in
// this run (a flag of the editor's, shared by every document).

#include "core/controldata/ControlInterfaces.h"

namespace lumi {
class SettingsInfoClass;
}

namespace lumi::editor {

// Sets the run's flag when the new-effects file is there.
void DetectNewEffectsFile();
// Clears and fills the lists given (loop variants).
void FillEffectListsFromIni(IListBox* entryList, IListBox* exitList);
// Brings one document's four lists up to date when the file has appeared
// since the run began (called when an effect editor opens).
void LoadNewEffects(IListBox* entryList, IListBox* exitList, IListBox* entryNoLoop,
                    IListBox* exitNoLoop);
// Fills a document's four effect lists as its load does.
void FillDocumentEffectLists(IListBox* entryList, IListBox* exitList, IListBox* entryNoLoop,
                             IListBox* exitNoLoop);

// A document's five pick-lists as its load builds them: the four effect
// lists, then the delay list from the settings' minimum, maximum and step.
void FillDocumentPickLists(IListBox* entryList, IListBox* exitList, IListBox* entryNoLoop,
                           IListBox* exitNoLoop, IListBox& delayList,
                           const SettingsInfoClass& settings);

bool NewEffectsFileFound();
void ResetNewEffectsFileFound();  // for tests

}  // namespace lumi::editor
