/*
 * Turns a schedule entry into the strings the list shows. rowCells reads the entry and its
 * priority from the store under the same index and hands the entry to the period, recurrence and
 * status helpers. Nothing here changes the store or keeps state between calls.
 */
#include "scheduling/onboard/ScheduleListCells.h"

#include <cstdio>

#include "platform/DateTime.h"
#include "platform/FileRoutines.h"
#include "scheduling/onboard/clsScheduleAccess.h"

namespace lumi::onboard {

namespace {

// "HH:MM AMPM " with the trailing blank.
std::string timeText(Date d) {
    const DateParts p = splitDate(d);
    // The clock shows hours 0 and 12 as 12, while AM or PM comes from the 24-hour value: 00:05
    // gives "12:05 AM " and 13:30 gives "01:30 PM ".
    int hour = p.hour % 12;
    if (hour == 0) hour = 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d %s ", hour, p.minute, p.hour < 12 ? "AM" : "PM");
    return buf;
}

// "MMM-DD-YYYY".
std::string dateText(Date d) {
    const DateParts p = splitDate(d);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.3s-%02d-%04d", monthName(p.month), p.day, p.year);
    return buf;
}

}  // namespace

std::string statusText(int32_t code) {
    static const char* const kWords[] = {"Active", "Loaded", "Cancel Req. by User",
                                         "Canceled from Schedule"};
    std::string text = std::to_string(code) + "-";
    // The range check guards the array index: code 4 gives "4-" and code -1 gives "-1-".
    if (code >= 0 && code <= 3) text += kWords[code];
    return text;
}

std::string periodText(const ScheduleEntry& e) {
    if (e.PatternType == kPatternDaily)
        return "from " + timeText(e.StartTime) + "on " + dateText(e.StartDate) + " to " +
               timeText(e.stopTime) + " on " + dateText(e.stopDate);
    return "from " + timeText(e.StartTime) + " to " + timeText(e.stopTime) + " from " +
           dateText(e.StartDate) + " until " + dateText(e.stopDate);
}

std::array<std::string, 9> rowCells(const clsScheduleAccess& store, int16_t i) {
    const ScheduleEntry& e = store.entry(i);
    return {std::to_string(e.ScheduleID),
            e.TargetDisplay,
            GetFileNameFromString(e.PlayfileName),
            periodText(e),
            recurrenceDescription(e),
            statusText(e.StatusCode),
            GetPathFromString(e.PlayfileName),
            std::to_string(store.Priority(i)),
            e.StrobeOn ? "Strobe On" : ""};
}

int16_t rowToSelect(int16_t iSelectedEntry, int16_t count) {
    if (count <= 0) return 0;
    if (iSelectedEntry <= 0) return 1;
    // With 5 rows left, a last click on row 7 selects row 5.
    return iSelectedEntry > count ? count : iSelectedEntry;
}

std::string GetExtensionFromString(std::string_view path) {
    // The folders are cut off first, so that a full stop in a folder name is not taken for the
    // start of an extension.
    const std::string name = GetFileNameFromString(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return name.substr(dot + 1);
}

}  // namespace lumi::onboard
