/*
 * Writes schedule entries as the text lines of a schedule file, leaving out those with a cancelled
 * status. Each line holds a file name, the date period, a time span, the pattern and the priority,
 * separated by commas and ended by CR LF. patternField() supplies the pattern and also decides
 * whether a span that crosses midnight may be split in two.
 */
#include "scheduling/onboard/ScheduleFile.h"

#include <cmath>
#include <cstdio>

namespace lumi::onboard {

namespace {

std::string slashDate(Date d) {
    const DateParts p = splitDate(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.month, p.day, p.year);
    return buf;
}

// The time of day `extraSeconds` later, wrapped past midnight.
std::string clockText(Date d, int extraSeconds = 0) {
    const DateParts p = splitDate(d);
    // The time wraps within the day: 23:59:55 plus 10 seconds is 86405, which leaves 5 and prints
    // as 00:00:05. The date does not move with it.
    long seconds = (p.hour * 3600L + p.minute * 60L + p.second + extraSeconds) % 86400L;
    if (seconds < 0) seconds += 86400L;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

// Weekly data 62 gives "w:0111110", Sunday first, and yearly data 3097 gives "y12m25". Other
// types, and yearly data of 256 or less, are written as daily "d" and are not splittable.
std::string patternField(const ScheduleEntry& e, bool& splittable) {
    splittable = true;
    switch (e.PatternType) {
        case kPatternWeekly: {
            std::string days = "w:";
            for (int bit = 0; bit < 7; ++bit) days += (e.PatternData >> bit) & 1 ? '1' : '0';
            return days;
        }
        case kPatternMonthly:
            return "m" + std::to_string(e.PatternData & 0xFF);
        case kPatternYearly:
            if (e.PatternData > 256)
                return "y" + std::to_string((e.PatternData & ~0xFF) / 256) + "m" +
                       std::to_string(e.PatternData & 0xFF);
            break;
        default:
            break;
    }
    splittable = false;
    return "d";
}

}  // namespace

std::string scheduleFileText(const std::vector<ScheduleEntry>& entries, int stayFor, int slice) {
    std::string text;
    for (const ScheduleEntry& e : entries) {
        if (e.StatusCode == Status_Canceled || e.StatusCode == Status_Cancel_Loaded) continue;
        bool splittable = false;
        const std::string pattern = patternField(e, splittable);
        const std::string period = slashDate(e.StartDate) + "-" + slashDate(e.stopDate);
        const std::string tail = "," + pattern + ",p" + std::to_string(e.Priority) + "\r\n";
        const auto line = [&](const std::string& name, const std::string& span) {
            return name + "," + period + "," + span + tail;
        };
        // Both texts are zero-padded to the same width, so comparing them as strings below orders
        // them by time.
        const std::string start = clockText(e.StartTime), stop = clockText(e.stopTime);
        const std::string strobe =
            e.StrobeOn ? line("STROBE.INI", start + "-" + clockText(e.StartTime, slice)) : "";
        // A span from 22:00:00 to 06:00:00 becomes "00:00:00-06:00:00" and "22:00:00-23:59:59", so
        // neither line crosses midnight. Daily entries keep their single span even then.
        if (splittable && start > stop) {
            text += line(e.PlayOrderFileName, "00:00:00-" + stop);
            text += strobe;
            text += line(e.PlayOrderFileName, start + "-23:59:59");
        } else {
            text += strobe;
            // With the strobe on, the play-order file starts stayFor seconds later: a start of
            // 08:00:00 and a stayFor of 10 give 08:00:10.
            text += line(e.PlayOrderFileName,
                         (e.StrobeOn ? clockText(e.StartTime, stayFor) : start) + "-" + stop);
        }
    }
    // The text ends with an extra empty line, which is also the whole result when no entry is
    // written.
    return text + "\r\n";
}

}  // namespace lumi::onboard
