/*
 * Interprets an entry's pattern type and packed pattern data, once as readable text and once as a
 * yes or no for a moment. Both functions unpack alike: one bit per weekday for weekly, the day in
 * the low byte for monthly and yearly, and the month above it for yearly. Both treat type 0 as
 * daily.
 */
#include "scheduling/onboard/Recurrence.h"

#include "platform/DateTime.h"

namespace lumi::onboard {

std::string recurrenceDescription(const ScheduleEntry& entry) {
    const int32_t data = entry.PatternData;
    switch (entry.PatternType) {
        case 0:
        case kPatternDaily:
            return "Daily: All day continuous";
        case kPatternWeekly: {
            static const char* const kLetters[7] = {"S ", "M ", "T ", "W ", "R ", "F ", "S "};
            std::string text = "Weekly: ";
            // Bit 0 is Sunday and bit 6 Saturday, so data 62 sets bits 1 to 5, Monday to Friday.
            for (int bit = 0; bit < 7; ++bit) text += (data >> bit) & 1 ? kLetters[bit] : "- ";
            return text;
        }
        case kPatternMonthly:
            return "Monthly: Every month on the " + std::to_string(data & 0xFF);
        case kPatternYearly: {
            // The data is month * 256 + day: 25 December is 12 * 256 + 25 = 3097. The first valid
            // value is 257, 1 January.
            if (data <= 256) return "Invalid yearly pattern data";
            const int month = (data & ~0xFF) / 256;
            // Only a damaged row holds a month outside the year.
            if (month < 1 || month > 12) return "Invalid yearly pattern data";
            return std::string("Yearly: Every ") + monthName(month) + " " +
                   std::to_string(data & 0xFF);
        }
        default:
            return {};
    }
}

bool scheduledAt(const ScheduleEntry& entry, Date t) {
    // All the compared values are rebuilt by the same function with seconds at 0, so equal minutes
    // give equal doubles and the comparisons are exact.
    const Date at = minuteOf(t);
    const Date start = combineDayAndMinute(entry.StartDate, entry.StartTime);
    const Date stop = combineDayAndMinute(entry.stopDate, entry.stopTime);
    // The stop minute is excluded: an entry that stops at 17:00 still plays at 16:59 but not at
    // 17:00.
    if (!(start <= at && at < stop)) return false;
    const DateParts p = splitDate(at);
    const int32_t data = entry.PatternData;
    switch (entry.PatternType) {
        case 0:
        case kPatternDaily:
            return true;
        case kPatternWeekly: {
            // Weekly entries also have to lie within the start and stop times on the day itself;
            // the other patterns run through the whole matching day inside the overall period.
            const Date from = combineDayAndMinute(at, entry.StartTime);
            const Date to = combineDayAndMinute(at, entry.stopTime);
            if (!(from <= at && at < to)) return false;
            return ((data >> (p.weekday - 1)) & 1) != 0;
        }
        case kPatternMonthly:
            return p.day == (data & 0xFF);
        case kPatternYearly:
            return p.day == (data & 0xFF) && p.month == (data & ~0xFF) / 256;
        default:
            return false;
    }
}

}  // namespace lumi::onboard
