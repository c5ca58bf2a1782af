#pragma once

// The schedule file a self-playing display reads ("SCHEDULE.DAT"): one line
// per entry (two for a window of the day that passes midnight), a strobe
// line before the entry's last line when its strobe is on.

#include <string>
#include <vector>

#include "scheduling/onboard/Recurrence.h"

namespace lumi::onboard {

// The file's text for the entries in their order (cancelled ones left out),
// each line ending in CR LF, and one more CR LF at the end. `stayFor` and
// `slice` are the strobe's seconds.
std::string scheduleFileText(const std::vector<ScheduleEntry>& entries, int stayFor, int slice);

}  // namespace lumi::onboard
