#include "controls/VornexEventLogger/EventLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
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
    // Without waiting: a pipe in the log's place reads as empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    // A drive path follows the program folder, which may move; any other
    // name gives the same path every time.
    if (fileName_ == localOf_ && !localPath_.empty()) return localPath_;
    std::string p = toLocalPath(fileName_);
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
        p[2] == '/')
        return joinPath(GetAppPath(), p.substr(3));
    localOf_ = fileName_;
    localPath_ = p;
    return p;
}

EventLogFile::~EventLogFile() { closeKept(); }

EventLogFile::EventLogFile(const EventLogFile& o)
    : fileName_(o.fileName_),
      maxLength_(o.maxLength_),
      entries_(o.entries_),
      listCount_(o.listCount_),
      listIndex_(o.listIndex_),
      error_(o.error_) {}

EventLogFile& EventLogFile::operator=(const EventLogFile& o) {
    if (this != &o) {
        closeKept();
        fileName_ = o.fileName_;
        maxLength_ = o.maxLength_;
        entries_ = o.entries_;
        listCount_ = o.listCount_;
        listIndex_ = o.listIndex_;
        error_ = o.error_;
    }
    return *this;
}

EventLogFile::EventLogFile(EventLogFile&& o) noexcept
    : fileName_(std::move(o.fileName_)),
      maxLength_(o.maxLength_),
      entries_(std::move(o.entries_)),
      listCount_(o.listCount_),
      listIndex_(o.listIndex_),
      error_(std::move(o.error_)),
      fd_(std::exchange(o.fd_, -1)),
      fdPath_(std::move(o.fdPath_)),
      devMajor_(o.devMajor_),
      devMinor_(o.devMinor_),
      ino_(o.ino_) {}

EventLogFile& EventLogFile::operator=(EventLogFile&& o) noexcept {
    if (this != &o) {
        closeKept();
        fileName_ = std::move(o.fileName_);
        maxLength_ = o.maxLength_;
        entries_ = std::move(o.entries_);
        listCount_ = o.listCount_;
        listIndex_ = o.listIndex_;
        error_ = std::move(o.error_);
        fd_ = std::exchange(o.fd_, -1);
        fdPath_ = std::move(o.fdPath_);
        devMajor_ = o.devMajor_;
        devMinor_ = o.devMinor_;
        ino_ = o.ino_;
    }
    return *this;
}

void EventLogFile::closeKept() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fdPath_.clear();
}

namespace {
// The identity and length of the file at `path` (or of `fd` when `path` is
// empty). Only these are asked for: a look at the file's times would make
// the next write stamp a fine-grained time into the inode.
bool identify(int fd, const char* path, struct statx& sx) {
    const unsigned mask = STATX_INO | STATX_SIZE;
    const int rc =
        *path ? ::statx(AT_FDCWD, path, 0, mask, &sx) : ::statx(fd, "", AT_EMPTY_PATH, mask, &sx);
    return rc == 0 && (sx.stx_mask & mask) == mask;
}
}  // namespace

bool EventLogFile::append(const std::string& path, const std::string& line, off_t* size) {
    struct statx sx {};
    // The file held is used only while the path still names it; one look
    // at the path costs less than an open and a close, and gives the length
    // the line is appended to.
    bool measured = false;
    if (fd_ >= 0) {
        measured = path == fdPath_ && identify(-1, path.c_str(), sx) &&
                   sx.stx_dev_major == devMajor_ && sx.stx_dev_minor == devMinor_ &&
                   sx.stx_ino == ino_;
        if (!measured) closeKept();
    }
    if (fd_ < 0) {
        // By the rules of every save: no link another user planted, no
        // pipe or other non-plain file.
        std::string why;
        fd_ = openForAppend(path, 0666, &why);
        if (fd_ < 0) return fail("Cannot open the log file " + path + ": " + why);
        fdPath_ = path;
        // A file just opened: its identity and length from the open file.
        if (!identify(fd_, "", sx)) {
            const int measureError = errno;
            closeKept();
            return fail("Cannot measure the log file " + path + ": " + std::strerror(measureError));
        }
        devMajor_ = sx.stx_dev_major;
        devMinor_ = sx.stx_dev_minor;
        ino_ = sx.stx_ino;
    }
    const off_t before = static_cast<off_t>(sx.stx_size);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int writeError = n < 0 ? errno : ENOSPC;
            // A line cut short (a full disk) would damage the log: the file
            // goes back to what it held before this event, unless another
            // writer has appended since (its line is not cut away).
            struct stat st {};
            const bool lastInFile =
                ::fstat(fd_, &st) == 0 && st.st_size == before + static_cast<off_t>(done);
            if (done > 0 && lastInFile && ::ftruncate(fd_, before) != 0) {
                const int cutError = errno;
                closeKept();
                return fail("Cannot write the log file " + path + ": " + std::strerror(writeError) +
                            "; the part written stays: " + std::strerror(cutError));
            }
            closeKept();
            return fail("Cannot write the log file " + path + ": " + std::strerror(writeError));
        }
        done += static_cast<std::size_t>(n);
    }
    *size = before + static_cast<off_t>(line.size());
    return true;
}

bool EventLogFile::EventLog(std::string_view text, std::string* newLog) {
    const std::string path = localPath();
    const LogTime t = now();
    off_t size = 0;
    if (!append(path, logLine(t, text), &size)) return false;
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
    // The file moves aside: the next event opens the new one.
    closeKept();
    fs::rename(path, target, ec);
    if (ec) return fail("Cannot move the log file " + path + " to " + target + ": " + ec.message());
    return true;
}

bool EventLogFile::ClearLog() {
    const std::string path = localPath();
    // A whole save: through no link another user planted, and the old log
    // stays whole when the new one cannot be written.
    closeKept();
    std::string why;
    if (!saveFileAtomically(path, logLine(now(), "Log Restarted"), &why))
        return fail("Cannot write the log file " + path + ": " + why);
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
