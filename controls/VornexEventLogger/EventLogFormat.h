#pragma once

// The event log file's text: one line per event, the local time stamp
// between # signs and the event text between double quotes, joined by a
// comma and ended by CR LF:
//     #2026-12-17 14:05:09#,"Sent ""Promo"" to Lobby"
// A double quote inside the text is doubled; a text may span lines.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

// A local date and time to the second, ordered by its fields.
struct LogTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    static LogTime fromTm(const std::tm& t);
    std::tm toTm() const;
    auto operator<=>(const LogTime&) const = default;
};

struct LogEntry {
    LogTime time;
    std::string text;
    bool operator==(const LogEntry&) const = default;
};

// "#yyyy-mm-dd hh:nn:ss#", or "#yyyy-mm-dd#" exactly at midnight.
std::string logStamp(const LogTime& t);
// One whole line with its CR LF.
std::string logLine(const LogTime& t, std::string_view text);

// The general date form of the list and of NewLog: "m/d/yyyy h:nn:ss AM",
// or only "m/d/yyyy" exactly at midnight.
std::string generalDate(const LogTime& t);

// Every entry of a whole log file. One damaged line (no time stamp, a bad
// date, no quoted text, a text left open, as a line cut short leaves it) is
// passed over; nullopt when more are damaged. Empty lines are passed over.
std::optional<std::vector<LogEntry>> parseLog(std::string_view content);

// Archive name: `fileName` less its last four characters (all of it when
// shorter), a blank, "mmm-dd-yyyy hhnn", `letter` (none when 0) and ".log".
std::string archiveName(std::string_view fileName, const LogTime& t, char letter);

}  // namespace lumi
