#pragma once

// The event log without a window: appends one dated line per event, moves
// the file aside under a dated archive name once it grows past its size
// limit, reads it back into a list and finds the entry at a date. The file
// stays open between events for appending, and is opened again whenever its
// path no longer names the file held (moved aside, deleted or replaced by
// anyone, or another name set); times come from the suite's clock.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/VornexEventLogger/EventLogFormat.h"

namespace lumi {

class EventLogFile {
  public:
    // `fileName` may be a Windows path; see localPath().
    explicit EventLogFile(std::string fileName = "c:\\default.log", double maxLengthKb = 256);
    ~EventLogFile();
    // A copy opens the file anew; a move takes the open file along.
    EventLogFile(const EventLogFile& o);
    EventLogFile& operator=(const EventLogFile& o);
    EventLogFile(EventLogFile&& o) noexcept;
    EventLogFile& operator=(EventLogFile&& o) noexcept;

    const std::string& FileName() const { return fileName_; }
    void FileName(std::string v) {
        fileName_ = std::move(v);
        closeKept();
    }
    // Size limit in kilobytes of 1024 bytes.
    double MaxLength() const { return maxLength_; }
    void MaxLength(double v) { maxLength_ = v; }

    // Appends a line with the current time and `text`, then archives the
    // file when it is longer than the limit. On success *newLog (when
    // given) receives the general date, a blank and the text. False when the
    // file cannot be written or archived (lastError() says why; a line
    // written before a failed archive stays written).
    [[nodiscard]] bool EventLog(std::string_view text, std::string* newLog = nullptr);
    // Empties the file to one "Log Restarted" line; ListCount becomes 0.
    [[nodiscard]] bool ClearLog();
    // Reads the file into the list (a missing or empty file gives none). A
    // damaged file is archived and the log restarted. False only when that
    // handling fails.
    [[nodiscard]] bool ReadLog();
    // Moves the file to its archive name now. False when the rename fails.
    [[nodiscard]] bool Archive();
    // Bisects the list by time stamp and sets ListIndex; an empty list
    // gives 0.
    void MoveToDate(const LogTime& newDate);

    long ListCount() const { return listCount_; }
    long ListIndex() const { return listIndex_; }
    // Entry `index` as "general date, blank, text"; an empty text for
    // index ListCount and for indexes outside the list.
    std::string List(long index) const;
    const std::vector<LogEntry>& entries() const { return entries_; }

    const std::string& lastError() const { return error_; }

    // The file on this machine: backslashes become '/', and a path that
    // starts with a drive ("c:\...") lies in the program folder.
    std::string localPath() const;

  private:
    bool fail(std::string what);
    // Appends `line` to the file at `path`; its length afterwards in *size.
    bool append(const std::string& path, const std::string& line, off_t* size);
    void closeKept();

    std::string fileName_;
    double maxLength_;
    std::vector<LogEntry> entries_;
    long listCount_ = 0;
    long listIndex_ = 0;
    std::string error_;
    // localPath() of the name in localOf_ (names without a drive only).
    mutable std::string localOf_, localPath_;
    // The file held open for appending, the path it was opened by and its
    // identity there.
    int fd_ = -1;
    std::string fdPath_;
    std::uint32_t devMajor_ = 0, devMinor_ = 0;
    std::uint64_t ino_ = 0;
};

}  // namespace lumi
