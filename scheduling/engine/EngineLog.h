#pragma once

// The engine's one logging routine: keeps the last 2001 lines for the
// event-log window and, when asked, appends them to the log file through the
// event log file of the logger control.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "controls/VornexEventLogger/EventLogFile.h"

namespace lumi::engine {

class EngineLog {
  public:
    static constexpr std::size_t kMaxLines = 2001;
    // Moved-aside copies of the log file kept (the oldest go first).
    static constexpr std::size_t kMaxArchives = 10;

    EngineLog();

    // The log file (a path) and its size limit in kilobytes.
    void setFile(const std::string& path, double maxLengthKb);
    const std::string& fileName() const { return file_.FileName(); }
    void setFileEnabled(bool on) { fileEnabled_ = on; }
    bool fileEnabled() const { return fileEnabled_; }

    // One line: "mm/dd/yyyy hh:nn:ss AMPM", a blank, the text.
    void LogEvent(const std::string& text, int level);

    const std::deque<std::string>& lines() const { return lines_; }
    // Following: new lines move the selection to the last line; holding: not.
    bool following() const { return following_; }
    void hold() { following_ = false; }
    void follow() { following_ = true; }
    // The selected line (-1 for none).
    long selected() const { return selected_; }
    void select(long index) { selected_ = index; }

    // Empties the list and deletes the log file and the names the file was
    // moved aside to; nothing else in the folder.
    void Clear();

    // Called after every new line (the window refreshes).
    void setListener(std::function<void()> f) { listener_ = std::move(f); }
    // The last failure of the log file ("" when none).
    std::string fileError() const;

  private:
    void addLine(const std::string& line);
    void writeFile(const std::string& line);
    void pruneArchives();

    // The file is written by the thread that logs, so that a line is on disk
    // before what it reports is recorded elsewhere.
    mutable std::mutex fileMutex_;
    EventLogFile file_;
    std::atomic<bool> fileEnabled_{false};
    std::deque<std::string> lines_;
    bool following_ = true;
    long selected_ = -1;
    std::function<void()> listener_;
    std::string fileError_;
};

// The process's engine log.
EngineLog& engineLog();
inline void LogEvent(const std::string& text, int level) { engineLog().LogEvent(text, level); }

// Waits while window events run.
void Delay(int milliseconds);

}  // namespace lumi::engine
