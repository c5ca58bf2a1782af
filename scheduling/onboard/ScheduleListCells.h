#pragma once

// What the schedule window's entry list shows: the nine cells of a row, the
// status and period texts, and which row a refill selects.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scheduling/onboard/Recurrence.h"

namespace lumi::onboard {

class clsScheduleAccess;

// "1-Loaded"; an unknown code gets nothing after the "-".
std::string statusText(int32_t code);

// Continuous (type 1): "from 08:00 AM on Jan-05-2006 to 05:30 PM  on Jan-31-2006";
// other types: "from 08:00 AM  to 05:00 PM  from Mar-01-2025 until Mar-31-2025".
std::string periodText(const ScheduleEntry& entry);

// ScheduleID, Target Display, Playfile Name, Scheduled Period, Recurrence,
// Status, Playfile Path, Priority, Special.
std::array<std::string, 9> rowCells(const clsScheduleAccess& store, int16_t i);

// The row a refill selects (0: none): the last clicked row, the last row
// when that one is gone, row 1 when none was clicked yet.
int16_t rowToSelect(int16_t iSelectedEntry, int16_t count);

// The text after the last full stop of the path's file-name part; empty when
// there is none or it ends the name ("archive.tar.gz" gives "gz").
std::string GetExtensionFromString(std::string_view path);

}  // namespace lumi::onboard
