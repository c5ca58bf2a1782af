#include "controls/VornexEventLogger/EventLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {
LogTime now() { return LogTime::fromTm(localNow()); }

// The whole file in one buffer; false when it cannot be opened or read.
bool readWhole(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}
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
    const std::string line = logLine(t, text);
    // One open, one write and one close; the size is read from the open file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return fail("Cannot open the log file " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return fail("Cannot write the log file " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    struct stat st {};
    const bool measured = ::fstat(fd, &st) == 0;
    const int measureError = errno;
    if (::close(fd) != 0) return fail("Cannot write the log file " + path);
    if (!measured)
        return fail("Cannot measure the log file " + path + ": " + std::strerror(measureError));
    if (static_cast<double>(st.st_size) > maxLength_ * 1024.0 && !Archive()) return false;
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
    std::optional<std::vector<LogEntry>> parsed;
    std::string all;
    if (readWhole(path, all)) parsed = parseLog(all);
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
