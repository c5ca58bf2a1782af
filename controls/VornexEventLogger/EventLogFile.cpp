#include "controls/VornexEventLogger/EventLogFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {
LogTime now() { return LogTime::fromTm(localNow()); }
}  // namespace

EventLogFile::EventLogFile(std::string fileName, double maxLengthKb)
    : fileName_(std::move(fileName)), maxLength_(maxLengthKb) {}

bool EventLogFile::fail(std::string what) {
    error_ = std::move(what);
    return false;
}

std::string EventLogFile::localPath() const {
    std::string p = toLocalPath(fileName_);
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
        p[2] == '/')
        return joinPath(GetAppPath(), p.substr(3));
    return p;
}

bool EventLogFile::EventLog(std::string_view text, std::string* newLog) {
    const std::string path = localPath();
    const LogTime t = now();
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out) return fail("Cannot open the log file " + path + ": " + std::strerror(errno));
        out << logLine(t, text);
        out.close();
        if (!out) return fail("Cannot write the log file " + path);
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return fail("Cannot measure the log file " + path + ": " + ec.message());
    if (static_cast<double>(size) > maxLength_ * 1024.0 && !Archive()) return false;
    if (newLog) *newLog = generalDate(t) + " " + std::string(text);
    return true;
}

bool EventLogFile::Archive() {
    const std::string path = localPath();
    // A name already taken in this minute gets the letter a, then b, and so on.
    std::string target = archiveName(path, now(), 0);
    std::error_code ec;
    for (int letter = 'a'; fs::exists(target, ec); ++letter) {
        if (letter > 'z') return fail("No free archive name for " + path);
        target = archiveName(path, now(), static_cast<char>(letter));
    }
    fs::rename(path, target, ec);
    if (ec) return fail("Cannot move the log file " + path + " to " + target + ": " + ec.message());
    return true;
}

bool EventLogFile::ClearLog() {
    const std::string path = localPath();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail("Cannot open the log file " + path + ": " + std::strerror(errno));
    out << logLine(now(), "Log Restarted");
    out.close();
    if (!out) return fail("Cannot write the log file " + path);
    listCount_ = 0;
    return true;
}

bool EventLogFile::ReadLog() {
    entries_.clear();
    listCount_ = 0;
    const std::string path = localPath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::optional<std::vector<LogEntry>> parsed;
    if (in) {
        std::ostringstream all;
        all << in.rdbuf();
        parsed = parseLog(all.str());
    }
    in.close();
    if (parsed) {
        entries_ = std::move(*parsed);
        listCount_ = static_cast<long>(entries_.size());
        return true;
    }
    // A damaged log is kept under its archive name and a new one begins.
    return Archive() && ClearLog();
}

void EventLogFile::MoveToDate(const LogTime& newDate) {
    if (listCount_ <= 0) {
        listIndex_ = 0;
        return;
    }
    long upper = listCount_, lower = 0;
    for (;;) {
        const long mid = (upper + lower) / 2;
        const LogTime& d = entries_[static_cast<size_t>(mid)].time;
        if (d == newDate) {
            listIndex_ = mid;
            return;
        }
        if (d >= newDate)
            upper = mid;
        else
            lower = mid;
        if (upper - lower <= 1) {
            listIndex_ = upper;
            return;
        }
    }
}

std::string EventLogFile::List(long index) const {
    if (index < 0 || index >= listCount_ || static_cast<size_t>(index) >= entries_.size())
        return {};
    const LogEntry& e = entries_[static_cast<size_t>(index)];
    return generalDate(e.time) + " " + e.text;
}

}  // namespace lumi
