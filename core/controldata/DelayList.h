#pragma once

// The delay pick-list: delays in seconds as text, from the smallest delay to
// the largest in steps that grow with the value once the list would pass 500
// entries. Milliseconds in, seconds out.

#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"

namespace lumi {

class SettingsInfoClass;

// The entries for `minimumMs` to `maximumMs` by `stepMs`. A step of 0 counts
// as 1 ms and a negative step as 500 ms, so the list always ends.
std::vector<std::string> DelayListEntries(double minimumMs, double maximumMs, double stepMs);

// Clears `list` and fills it from the settings' DelayMinimum, DelayMaximum
// and DelayStep.
void FillDelayList(IListBox& list, const SettingsInfoClass& settings);

}  // namespace lumi
