/*
 * Stamps each log text with the local time, appends it to the log file when that is switched on,
 * and adds it to a bounded list in memory. The file is written on the calling thread under a
 * mutex, while the list, selection and listener have no lock: lines from other threads are queued
 * to the application's thread, and Clear must run there too. Archives of the file are recognised
 * by name alone, and both pruning and clearing rely on that match.
 */
#include "scheduling/engine/EngineLog.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/Wait.h"

namespace lumi::engine {

namespace fs = std::filesystem;

EngineLog::EngineLog() : file_("dm.log", 1024) {}

void EngineLog::setFile(const std::string& path, double maxLengthKb) {
    const std::lock_guard<std::mutex> hold(fileMutex_);
    file_.FileName(path);
    file_.MaxLength(maxLengthKb);
}

namespace {

// A moved-aside copy of the log: "<stem> Mmm-dd-yyyy hhmm[letter].log".
bool isArchiveOf(const fs::path& file, const std::string& name) {
    // The blank belongs to the stem, so for "dm.log" a file named "dmx ..." does not match. What
    // remains between the stem and ".log" must be the 16 characters of the form, or 17 with the
    // letter.
    const std::string stem = file.stem().string() + " ";
    if (name.size() < stem.size() + 4 || !iequals(name.substr(0, stem.size()), stem) ||
        !iequals(name.substr(name.size() - 4), ".log"))
        return false;
    const std::string mid = name.substr(stem.size(), name.size() - stem.size() - 4);
    static constexpr const char* kForm = "Aaa-00-0000 0000";  // then an optional letter
    if (mid.size() != 16 && mid.size() != 17) return false;
    for (std::size_t i = 0; i < mid.size(); ++i) {
        // The character tests are undefined for negative values, which a plain char can hold for
        // bytes above 127.
        const auto c = static_cast<unsigned char>(mid[i]);
        const char f = i < 16 ? kForm[i] : 'a';
        if ((f == 'A' || f == 'a') ? !std::isalpha(c) : f == '0' ? !std::isdigit(c) : c != f)
            return false;
    }
    return true;
}

}  // namespace

void EngineLog::LogEvent(const std::string& text, int /*level*/) {
    const std::string line = formatDate(localNow(), "mm/dd/yyyy hh:nn:ss AM/PM") + " " + text;
    if (fileEnabled_) writeFile(line);
    // Lines of a display served on another thread join the list on the main
    // thread, in the order each thread gave them.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The lambda owns a copy of the line, since the caller's text may be gone when the main
        // thread runs it.
        QMetaObject::invokeMethod(
            app, [this, line] { addLine(line); }, Qt::QueuedConnection);
        return;
    }
    addLine(line);
}

void EngineLog::addLine(const std::string& line) {
    if (lines_.size() >= kMaxLines) {
        lines_.pop_front();
        // Dropping the front line shifts every index down by one, so this keeps the same line
        // selected. A selection of 0 stays at 0, and -1 stays none.
        if (selected_ > 0) --selected_;
    }
    lines_.push_back(line);
    if (following_) selected_ = static_cast<long>(lines_.size()) - 1;
    if (listener_) listener_();
}

void EngineLog::writeFile(const std::string& line) {
    const std::lock_guard<std::mutex> hold(fileMutex_);
    std::error_code ec;
    const fs::path file = file_.localPath();
    if (!file_.EventLog(line)) {
        // No archive name left: older archives go, then the file moves aside.
        pruneArchives();
        if (!file_.Archive()) fileError_ = file_.lastError();
    } else if (!fs::exists(file, ec)) {
        pruneArchives();  // just moved aside
    }
}

std::string EngineLog::fileError() const {
    const std::lock_guard<std::mutex> hold(fileMutex_);
    return fileError_;
}

void EngineLog::pruneArchives() {
    const fs::path file = file_.localPath();
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> archives;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
        if (isArchiveOf(file, e.path().filename().string()))
            archives.emplace_back(e.last_write_time(ec), e.path());
    if (archives.size() <= kMaxArchives) return;
    std::sort(archives.begin(), archives.end());
    // With 12 archives, i takes 0 and 1, so the two oldest go and ten stay; equal write times are
    // ordered by path.
    for (std::size_t i = 0; i + kMaxArchives < archives.size(); ++i)
        fs::remove(archives[i].second, ec);
}

void EngineLog::Clear() {
    lines_.clear();
    selected_ = -1;
    {
        // The lock ends with this block, before the listener runs: a listener that asks for
        // fileError() would otherwise block on the same mutex.
        const std::lock_guard<std::mutex> hold(fileMutex_);
        const fs::path file = file_.localPath();
        std::error_code ec;
        fs::remove(file, ec);
        for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
            if (isArchiveOf(file, e.path().filename().string())) fs::remove(e.path(), ec);
    }
    if (listener_) listener_();
}

EngineLog& engineLog() {
    static EngineLog log;
    return log;
}

void Delay(int milliseconds) { waitMilliseconds(milliseconds); }

}  // namespace lumi::engine
