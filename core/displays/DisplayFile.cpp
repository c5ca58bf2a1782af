// Reading and writing the display file "Displays.dat": 48 lines a record,
// one field a line, texts in double quotes, flags as #TRUE# / #FALSE#.

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/displays/DisplayListSync.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace {
// Null until a handler is installed, and a save then skips the sync. Being atomic, the pointer can
// be set on one thread and read on another without a data race.
std::atomic<DisplayListSyncHandler> displayListSync{nullptr};
}  // namespace

// One slot only: a new handler replaces the earlier one, and null removes it.
void SetDisplayListSyncHandler(DisplayListSyncHandler handler) noexcept {
    displayListSync = handler;
}
DisplayListSyncHandler GetDisplayListSyncHandler() noexcept { return displayListSync; }

namespace {

constexpr const char* kDefaultFile = "Displays.dat";

// Collects the whole file in memory, so a text that is refused halfway through the list throws
// before anything on disk is touched.
class RecordWriter {
  public:
    // The format has no escape for these characters: a double quote would end the text early, and
    // a line feed would shift every later field by a line.
    void text(const std::string& v) {
        if (DisplayDatabaseClass::CheckStorableText(v))
            throw VbError(kErrInvalidCall,
                          "a display text holds a double quote, a carriage return or a line feed");
        out_ += "\"" + v + "\"\r\n";
    }
    void number(int32_t v) { out_ += std::to_string(v) + "\r\n"; }
    void flag(bool v) { out_ += v ? "#TRUE#\r\n" : "#FALSE#\r\n"; }
    const std::string& bytes() const { return out_; }

  private:
    std::string out_;
};

// A cursor over bytes it does not own, so the buffer must outlive the reader. Each field getter
// uses up exactly one line, which makes the order of the calls the only link between a line and
// its field.
class RecordReader {
  public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    // True when only line ends and blanks remain.
    bool atEnd() const {
        // Looks ahead without moving pos_. Blank lines after the last record therefore do not
        // start another one, while a blank line inside a record still counts as a field.
        for (size_t i = pos_; i < bytes_.size(); ++i)
            if (bytes_[i] != '\r' && bytes_[i] != '\n' && bytes_[i] != ' ' && bytes_[i] != '\t')
                return false;
        return true;
    }

    std::string text() {
        std::string line = next();
        std::string t = ltrim(line);
        if (!t.empty() && t.front() == '"') {
            size_t close = t.find('"', 1);
            // Takes what stands between the first two quotes and ignores the rest of the line: for
            // "Lobby",5 the closing quote is at index 6, so five characters are kept. Without a
            // closing quote the text runs to the end of the line.
            return storable(
                t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        }
        // An unquoted text ends at the first comma, or at the end of the line if there is none.
        return storable(rtrim(t.substr(0, t.find(','))));
    }
    // Characters dropped because the writer could not write them back.
    size_t dropped() const { return dropped_; }
    int16_t int16() {
        double v = number();
        // The check sees the rounded value: 32767.4 passes as 32767, but 32767.5 rounds to 32768
        // and overflows. It must come before the cast, which is undefined for a double out of
        // range.
        if (v < -32768.0 || v > 32767.0) throw VbError(kErrOverflow);
        return static_cast<int16_t>(v);
    }
    int32_t int32() {
        double v = number();
        if (v < -2147483648.0 || v > 2147483647.0) throw VbError(kErrOverflow);
        return static_cast<int32_t>(v);
    }
    bool flag() {
        std::string t = trim(next());
        // An empty line reads as false, but other text that is no boolean fails the load.
        if (t.empty() || iequals(t, "#FALSE#")) return false;
        if (iequals(t, "#TRUE#")) return true;
        if (auto b = parseBool(t)) return *b;
        throw VbError(kErrTypeMismatch);
    }

  private:
    std::string next() {
        // A file that stops in the middle of a record ends up here, and the exception makes the
        // load reject the whole file.
        if (pos_ >= bytes_.size()) throw VbError(kErrInputPastEnd);
        size_t nl = bytes_.find('\n', pos_);
        std::string line(
            bytes_.substr(pos_, nl == std::string_view::npos ? std::string_view::npos : nl - pos_));
        // A last line without a line feed is still returned; pos_ then equals the size, so the
        // next call throws. Removing one carriage return below lets files with either kind of line
        // end read alike.
        pos_ = nl == std::string_view::npos ? bytes_.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    // The number on the line, rounded; a line without one reads 0.
    double number() {
        std::string line = next();
        auto n = parseNumber(line);
        // Val is the fallback for lines parseNumber refuses. Halves go to the even neighbour: 2.5
        // gives 2 and 3.5 gives 4.
        return roundHalfEven(n ? *n : Val(line));
    }

    // What reads must also write: a double quote, CR or LF is dropped.
    std::string storable(std::string t) {
        size_t before = t.size();
        std::erase_if(t, [](char c) { return c == '"' || c == '\r' || c == '\n'; });
        // Summed over all texts of the file, so the load can report once. An unquoted 5" sign
        // becomes 5 sign and adds one.
        dropped_ += before - t.size();
        return t;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    size_t dropped_ = 0;
};

// The order of these calls is the file format: 36 single fields, then four periods of three lines,
// 48 in all. No line names its field, so a change here needs the same change in readRecord, and
// existing files would no longer line up.
void writeRecord(RecordWriter& w, const DisplayRecord& r) {
    w.text(r.DisplayName);
    w.number(r.DisplayType);
    w.number(r.DisplayHeight);
    w.number(r.DisplayWidth);
    w.flag(r.IsDisplayColor);
    w.text(r.DefaultColor);
    w.text(r.ColorsSupported);
    w.flag(r.SwitchOperated);
    w.flag(r.TempProbeInstalled);
    w.text(r.DisplayIDs);
    w.flag(r.DaylightSavingsTime);
    w.number(r.ScrollPauseDelay);
    w.number(r.TempProbeAdjust);
    w.number(r.TimeZoneAdjustment);
    w.number(r.ScrollingTextSpeed);
    w.flag(r.ResetOnGetParameters);
    w.number(r.BrightnessLevel);
    w.number(r.LightSensorMinimum);
    w.number(r.LightSensorMaximum);
    w.text(r.PhoneNumber);
    w.text(r.IPAddress);
    w.text(r.CommPort);
    w.text(r.BaudRate);
    w.number(r.ConnectionMethod);
    w.flag(r.LightSensorInstalled);
    w.number(r.FrameSize);
    w.number(r.Switch1);
    w.number(r.Switch2);
    w.number(r.BlinkRateShow);
    w.number(r.BlinkRateClear);
    w.text(r.AppDesc);
    w.text(r.BlinkBehavior);
    w.text(r.BlinkTimes);
    w.text(r.Reserved1);
    w.text(r.Reserved2);
    // Stands before the periods in the file, although the struct declares it after them.
    w.number(r.BrightnessScheduleDefaultBrightness);
    for (const auto& s : r.BrightnessSchedules) {
        w.number(s.Level);
        w.text(s.StartTime);
        w.text(s.StopTime);
    }
}

// Reads one record, with the corrections applied as each field arrives.
DisplayRecord readRecord(RecordReader& rd) {
    DisplayRecord r;
    r.DisplayName = rd.text();
    r.DisplayType = rd.int16();
    r.DisplayHeight = rd.int16();
    r.DisplayWidth = rd.int16();
    r.IsDisplayColor = rd.flag();
    r.DefaultColor = rd.text();
    r.ColorsSupported = rd.text();
    r.SwitchOperated = rd.flag();
    r.TempProbeInstalled = rd.flag();
    r.DisplayIDs = rd.text();
    r.DaylightSavingsTime = rd.flag();
    r.ScrollPauseDelay = rd.int32();
    r.TempProbeAdjust = rd.int16();
    r.TimeZoneAdjustment = rd.int16();
    r.ScrollingTextSpeed = rd.int16();
    r.ResetOnGetParameters = rd.flag();
    r.BrightnessLevel = rd.int16();
    r.LightSensorMinimum = rd.int16();
    r.LightSensorMaximum = rd.int16();
    // Zero is replaced first, then the minimum applies. With minimum 5 and maximum 0 the result is
    // 9; in the opposite order it would be 5.
    if (r.LightSensorMaximum == 0) r.LightSensorMaximum = 9;
    if (r.LightSensorMaximum < r.LightSensorMinimum) r.LightSensorMaximum = r.LightSensorMinimum;
    r.PhoneNumber = rd.text();
    r.IPAddress = rd.text();
    r.CommPort = rd.text();
    r.BaudRate = rd.text();
    r.ConnectionMethod = rd.int16();
    // Has to wait until the connection method is known, which comes two lines after the port. For
    // a network display, a port text without a positive leading number is replaced.
    if (r.ConnectionMethod == 2 && !(Val(r.CommPort) > 0)) r.CommPort = "3001";
    r.LightSensorInstalled = rd.flag();
    r.FrameSize = rd.int32();
    r.Switch1 = rd.int16();
    r.Switch2 = rd.int16();
    r.BlinkRateShow = rd.int16();
    // A stored 0 never survives a load, here or for the clear rate below; the next save writes the
    // replacement.
    if (r.BlinkRateShow == 0) r.BlinkRateShow = 600;
    r.BlinkRateClear = rd.int16();
    if (r.BlinkRateClear == 0) r.BlinkRateClear = 400;
    r.AppDesc = rd.text();
    r.BlinkBehavior = rd.text();
    r.BlinkTimes = rd.text();
    r.Reserved1 = rd.text();
    r.Reserved2 = rd.text();
    r.BrightnessScheduleDefaultBrightness = rd.int16();
    for (auto& s : r.BrightnessSchedules) {
        s.Level = rd.int16();
        s.StartTime = rd.text();
        s.StopTime = rd.text();
    }
    return r;
}

// An empty name selects the default file, and the result is based on the program folder.
std::string composePath(const std::string& sFileName) {
    return joinPath(GetAppPath(), toLocalPath(sFileName.empty() ? kDefaultFile : sFileName));
}

// The runtime's error number for a failed save: access rights give the
// path/file access error, other causes their own.
int saveErrorNumber(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTEMPTY:
        case EEXIST:
            return kErrPathFileAccess;
        case ENOSPC:
        case EDQUOT:
            return kErrDiskFull;
        case ENOENT:
        case ENOTDIR:
            return kErrPathNotFound;
        default:
            // Also the result when errno is still 0, that is, when the save failed without setting
            // a cause.
            return kErrDeviceIO;
    }
}

void showWriteError(int number, const std::string& description, const std::string& path) {
    std::string text =
        number == kErrPathFileAccess
            ? description + "\r\nCheck if you have read/write rights to Lumicue Folder " +
                  GetPathFromString(path)
            : std::to_string(number) + description + " while writing Display data to disk";
    MsgBox(text, vbCritical, "Error Occurred");
}

}  // namespace

bool DisplayDatabaseClass::WriteAllDisplaysToDisk() {
    // A local copy, because the overload writes the resolved path back into its argument.
    std::string name = kDefaultFile;
    return WriteAllDisplaysToDisk(name);
}

bool DisplayDatabaseClass::WriteAllDisplaysToDisk(std::string& sFileName) {
    // Declared outside the try block so that the handlers below can name it; it is still empty if
    // composing the path throws.
    std::string path;
    try {
        path = composePath(sFileName);
        sFileName = path;
        // Set by a failed load, which leaves one blank record in memory. It blocks saving under
        // any name until a later load succeeds or finds no file.
        if (unreadableFile_) {
            // The list in memory lost what the file holds; keep the file.
            lastFileError_ = "The display list could not be read from " + unreadablePath_ +
                             ", so it was not written; that file keeps its displays.";
            MsgBox(lastFileError_, vbCritical, "Error Occurred");
            return false;
        }
        // The next load takes its path from this value in preference to the name it is given.
        SetRegValue("LumicueLite", "Preview", "DisplayDataFile", path);
        RecordWriter w;
        int16_t total = TotalDisplays();
        for (int16_t i = 1; i <= total; ++i) writeRecord(w, records_[static_cast<size_t>(i - 1)]);
        std::string error;
        // Cleared so that a leftover from an earlier call is not taken for the cause. It is read
        // first thing after the failure, before other calls can change it.
        errno = 0;
        if (!saveFileAtomically(path, w.bytes(), &error)) {
            const int number = saveErrorNumber(errno);
            lastFileError_ = error;
            ErrorReport::report("DisplayDatabaseClass.WriteAllDisplaysToDisk", number, error);
            // A link names the program folder; the folder written is its target's.
            std::error_code ec;
            const std::filesystem::path target = linkTarget(path);
            const std::filesystem::path written =
                target.empty() ? std::filesystem::path(path)
                               : std::filesystem::weakly_canonical(target, ec);
            // Without a link, ec stays clear and the path itself is used; a target that cannot be
            // resolved is shown as it stands.
            showWriteError(number, vbErrorText(number), ec ? target.string() : written.string());
            return false;
        }
        // The new file is already in place here, so a handler that throws turns the result into
        // false without undoing the save.
        if (GetRegValue("Lumicue3", "Settings", "SyncPCScheduler", "False") == "True") {
            if (const DisplayListSyncHandler sync = GetDisplayListSyncHandler()) sync();
        }
        lastFileError_.clear();
        return true;
    } catch (const VbError& e) {
        lastFileError_ = e.description();
        showWriteError(e.number(), e.description(), path);
    } catch (const std::exception& e) {
        lastFileError_ = e.what();
        showWriteError(0, e.what(), path);
    }
    return false;
}

bool DisplayDatabaseClass::RetrieveAllDisplayInfoFromDisk() {
    std::string name = kDefaultFile;
    return RetrieveAllDisplayInfoFromDisk(name);
}

// A missing file and an unreadable one both return false and leave one blank record, but only the
// unreadable one blocks later saves. On return sFileName holds the path that was tried.
bool DisplayDatabaseClass::RetrieveAllDisplayInfoFromDisk(std::string& sFileName) {
    std::string path;
    try {
        // The stored setting wins; the caller's name only serves as the default when there is
        // none.
        path = toLocalPath(
            GetRegValue("LumicueLite", "Preview", "DisplayDataFile", composePath(sFileName)));
        sFileName = path;
        auto file = findFile(path);
        if (!file) {
            records_.assign(1, DisplayRecord{});
            unreadableFile_ = false;
            lastFileError_ = "File not found: " + path;
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*file, ec))
            throw VbError(kErrPathFileAccess, "not a file");
        std::string error;
        auto bytes = loadFile(*file, &error);
        if (!bytes) throw VbError(kErrPathFileAccess, error);
        RecordReader rd(*bytes);
        // A file of nothing but blanks counts as read, and records_ keeps what it held before the
        // call.
        if (rd.atEnd()) {
            unreadableFile_ = false;
            lastFileError_.clear();
            return true;
        }
        std::vector<DisplayRecord> records;
        // Any text left after a record is taken as the start of another. A 49th line therefore
        // begins a second record, which runs out of input and fails the whole load.
        while (!rd.atEnd()) {
            if (records.size() == 32767) throw VbError(kErrOverflow, "more than 32767 displays");
            records.push_back(readRecord(rd));
        }
        // The list is replaced only once every record has been read, so no partly read list is
        // ever kept.
        records_ = std::move(records);
        unreadableFile_ = false;
        lastFileError_.clear();
        // Dropped characters do not fail the load; they are only reported.
        if (rd.dropped() > 0)
            ErrorReport::report("DisplayDatabaseClass.RetrieveAllDisplayInfoFromDisk", 0,
                                std::to_string(rd.dropped()) +
                                    " double quote, carriage return or line feed characters in " +
                                    path + " cannot be stored in a display text and were dropped");
        return true;
    } catch (const std::exception& e) {
        records_.assign(1, DisplayRecord{});
        unreadableFile_ = true;
        // Kept for the message that a refused save shows.
        unreadablePath_ = path;
        lastFileError_ = "The display file " + path + " could not be read: " + e.what();
        ErrorReport::report("DisplayDatabaseClass.RetrieveAllDisplayInfoFromDisk", 0,
                            lastFileError_);
        return false;
    }
}

}  // namespace lumi
