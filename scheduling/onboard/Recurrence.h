#pragma once

// One schedule entry and what its recurrence pattern means: the readable
// pattern text and whether the entry plays at a moment. The store, the
// schedule window and the preview share these.

#include <cstdint>
#include <string>

#include "scheduling/onboard/ScheduleDate.h"

namespace lumi::onboard {

enum Status_Codes : int32_t {
    Status_Active = 0,
    Status_Loaded = 1,
    Status_Canceled = 2,
    Status_Cancel_Loaded = 3,
};

enum PatternTypes : int32_t {
    kPatternDaily = 1,
    kPatternWeekly = 2,
    kPatternMonthly = 4,
    kPatternYearly = 8,
};

// All fields neutral: what an index outside the store's list reads as.
struct ScheduleEntry {
    int32_t ScheduleID = 0;
    std::string TargetDisplay;
    std::string PlayfileName;
    std::string PlayOrderFileName;
    std::string ScheduleComment;
    Date StartDate = 0, stopDate = 0, StartTime = 0, stopTime = 0;
    int32_t PatternType = 0;
    int32_t PatternData = 0;
    int32_t StatusCode = 0;
    std::string Creator;
    int32_t Priority = 0;
    bool StrobeOn = false;
};

// "Daily: All day continuous", "Weekly: - M T W R F - ", "Monthly: Every
// month on the 15", "Yearly: Every December 25"; empty for an unknown type.
std::string recurrenceDescription(const ScheduleEntry& entry);

// True when the entry plays at moment t (compared by the minute).
bool scheduledAt(const ScheduleEntry& entry, Date t);

}  // namespace lumi::onboard
