#include "controls/VornexEventLogger/EventLogFormat.h"

#include <cstdio>

#include "platform/DateTime.h"

namespace lumi {

LogTime LogTime::fromTm(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::tm LogTime::toTm() const {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    // Weekday and day of the year for patterns that ask for them.
    std::tm copy = t;
    if (std::mktime(&copy) != -1) {
        t.tm_wday = copy.tm_wday;
        t.tm_yday = copy.tm_yday;
    }
    return t;
}

namespace {

bool atMidnight(const LogTime& t) { return t.hour == 0 && t.minute == 0 && t.second == 0; }

bool validDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Digits s[at..at+n) as a number; -1 when one is not a digit.
int digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// The stamp exactly as the log writes it ("yyyy-mm-dd" or
// "yyyy-mm-dd hh:nn:ss"), read without the general scanner.
std::optional<LogTime> writtenStamp(std::string_view s) {
    if (s.size() != 10 && s.size() != 19) return std::nullopt;
    if (s[4] != '-' || s[7] != '-') return std::nullopt;
    LogTime t;
    t.year = digits(s, 0, 4);
    t.month = digits(s, 5, 2);
    t.day = digits(s, 8, 2);
    if (s.size() == 19) {
        if (s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
        t.hour = digits(s, 11, 2);
        t.minute = digits(s, 14, 2);
        t.second = digits(s, 17, 2);
    }
    if (t.year < 0 || t.month < 0 || t.day < 0 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return std::nullopt;
    return t;
}

// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" as written between the # signs.
std::optional<LogTime> parseStamp(std::string_view s) {
    if (auto w = writtenStamp(s)) {
        const LogTime& t = *w;
        if (!validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
            return std::nullopt;
        return w;
    }
    LogTime t;
    char tail = 0;
    const std::string text(s);
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day,
                        &t.hour, &t.minute, &t.second, &tail);
    if (n == 3) {
        t.hour = t.minute = t.second = 0;
        if (text.size() != 10) return std::nullopt;
    } else if (n != 6) {
        return std::nullopt;
    }
    if (!validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

}  // namespace

namespace {
// Two digits of a field known to lie in 0..99.
char* put2(char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
    return p + 2;
}
bool inRange(int v, int hi) { return v >= 0 && v <= hi; }
}  // namespace

std::string logStamp(const LogTime& t) {
    char buf[32];
    const bool midnight = atMidnight(t);
    if (inRange(t.year, 9999) && inRange(t.month, 99) && inRange(t.day, 99) &&
        inRange(t.hour, 99) && inRange(t.minute, 99) && inRange(t.second, 99)) {
        // The common case, without a format to read.
        char* p = buf;
        *p++ = '#';
        p = put2(put2(p, t.year / 100), t.year % 100);
        *p++ = '-';
        p = put2(p, t.month);
        *p++ = '-';
        p = put2(p, t.day);
        if (!midnight) {
            *p++ = ' ';
            p = put2(p, t.hour);
            *p++ = ':';
            p = put2(p, t.minute);
            *p++ = ':';
            p = put2(p, t.second);
        }
        *p++ = '#';
        return std::string(buf, p);
    }
    if (midnight)
        std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d#", t.year, t.month, t.day);
    else
        std::snprintf(buf, sizeof buf, "#%04d-%02d-%02d %02d:%02d:%02d#", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
    return buf;
}

std::string logLine(const LogTime& t, std::string_view text) {
    std::string line = logStamp(t);
    line.reserve(line.size() + text.size() + 6);
    line += ",\"";
    // Quotes doubled; the runs between them appended at once.
    for (std::size_t at = 0;;) {
        const std::size_t q = text.find('"', at);
        if (q == std::string_view::npos) {
            line.append(text.substr(at));
            break;
        }
        line.append(text.substr(at, q + 1 - at));
        line += '"';
        at = q + 1;
    }
    line += "\"\r\n";
    return line;
}

std::string generalDate(const LogTime& t) {
    const std::tm tm = t.toTm();
    return formatDate(tm, atMidnight(t) ? "m/d/yyyy" : "m/d/yyyy h:nn:ss AM/PM");
}

std::optional<std::vector<LogEntry>> parseLog(std::string_view c) {
    std::vector<LogEntry> out;
    size_t i = 0;
    const size_t n = c.size();
    constexpr size_t npos = std::string_view::npos;
    int damaged = 0;
    auto blanksFrom = [&](size_t k) {
        while (k < n && (c[k] == ' ' || c[k] == '\t')) ++k;
        return k;
    };
    auto atLineEnd = [&](size_t k) {
        k = blanksFrom(k);
        return k >= n || c[k] == '\r' || c[k] == '\n';
    };
    auto nextLine = [&](size_t k) {
        if (k < n && c[k] == '\r') ++k;
        if (k < n && c[k] == '\n') ++k;
        return k;
    };
    // The position after the quote that opens the text of a record whose
    // time stamp starts at k (the stamp into *stamp); npos when no record
    // starts there.
    auto textAfterHead = [&](size_t k, LogTime* stamp) -> size_t {
        if (k >= n || c[k] != '#') return npos;
        const size_t close = c.find('#', k + 1);
        if (close == npos) return npos;
        auto t = parseStamp(c.substr(k + 1, close - k - 1));
        if (!t) return npos;
        k = blanksFrom(close + 1);
        if (k >= n || c[k] != ',') return npos;
        k = blanksFrom(k + 1);
        if (k >= n || c[k] != '"') return npos;
        if (stamp) *stamp = *t;
        return k + 1;
    };
    // Where the next whole record starts after a damaged one that began at
    // k: a record head later in the same line (a line cut short and the next
    // event written after it), else the next line.
    auto nextRecord = [&](size_t k) {
        for (size_t h = c.find_first_of("#\r\n", k + 1); h != npos;
             h = c.find_first_of("#\r\n", h + 1)) {
            if (c[h] != '#') return nextLine(h);
            if (textAfterHead(h, nullptr) != npos) return h;
        }
        return n;
    };
    while (i < n) {
        i = blanksFrom(i);
        if (i < n && (c[i] == '\r' || c[i] == '\n')) {
            ++i;
            continue;
        }
        if (i >= n) break;
        const size_t recordStart = i;
        size_t resume = npos;  // where reading goes on after a cut line
        bool closed = false;
        LogTime stamp{};
        std::string text;
        i = textAfterHead(i, &stamp);
        while (i != npos && i < n) {
            const char ch = c[i];
            if (ch == '\r' || ch == '\n' || ch == '#') {
                // A line cut short (a full disk) runs into the next record,
                // on the next line or on the same one: the cut line ends there.
                const size_t next = ch == '#' ? i : nextLine(i);
                if (textAfterHead(next, nullptr) != npos) {
                    resume = next;
                    break;
                }
                const size_t to = ch == '#' ? i + 1 : next;
                text.append(c.data() + i, to - i);
                i = to;
                continue;
            }
            if (ch != '"') {
                // The run up to the next quote, line end or '#' at once.
                std::size_t stop = c.find_first_of("\"\r\n#", i);
                if (stop == npos) stop = n;
                text.append(c.data() + i, stop - i);
                i = stop;
                continue;
            }
            if (i + 1 < n && c[i + 1] == '"') {
                text += '"';
                i += 2;
            } else if (atLineEnd(i + 1)) {
                ++i;
                closed = true;
                break;
            } else {
                text += c[i++];  // a lone quote inside the text, as older logs hold them
            }
        }
        if (!closed) {
            // One damaged line is passed over; more make the log damaged.
            if (++damaged > 1) return std::nullopt;
            i = resume != npos ? resume : nextRecord(recordStart);
            continue;
        }
        i = nextLine(blanksFrom(i));
        out.push_back({stamp, std::move(text)});
    }
    return out;
}

std::string archiveName(std::string_view fileName, const LogTime& t, char letter) {
    std::string stem(fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : fileName);
    std::string name = stem + " " + formatDate(t.toTm(), "mmm-dd-yyyy hhnn");
    if (letter) name += letter;
    return name + ".log";
}

}  // namespace lumi
