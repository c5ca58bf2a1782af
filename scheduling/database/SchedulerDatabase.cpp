/*
 * Runs the scheduler's SQL: display rows, queued playfile entries, user access, engine names and
 * the bookkeeping of an engine's passes. Public methods hand statements to the one SqlSession in
 * Impl, and the row readers turn result columns into structs by position, so the column macros and
 * the readers must change together. Writers mark a display's row as changed, with a time stamp and
 * a change number taken under the "marks" lock. An engine first claims its name with lockEngine,
 * takes a passMark, reads the displays and entries, sends them, and then clears the marks with
 * that same PassMark, so a change made during the pass stays marked for the next one.
 */
#include "scheduling/database/SchedulerDatabase.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QLockFile>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/Text.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/SqlSession.h"

namespace lumi {

namespace {

using Row = SqlSession::Row;

// The SignList columns every row reader selects, in SignListRow order.
#define SIGN_COLUMNS                                                                      \
    "s.DisplayID, s.Display_Type, s.Display_Height, s.Display_Width, s.Display_Address, " \
    "s.Display_Location, "                                                                \
    "s.ROM_Version, s.Max_Frame_Entries, s.Enabled, s.Display_Manager, s.ShowbyDefault, " \
    "s.Default_Message, "                                                                 \
    "s.Default_PlayFile, s.CommPort, s.IPAddress, s.Baud_Rate, s.Telephone, s.DMStatus, " \
    "s.Status, "                                                                          \
    "s.Schedule_Changed, CAST(s.LastUpdate AS TEXT), s.InstantMessage, s.IMonDisplay"

// The PlayFileRegistry columns, in PlayFileEntry order.
#define ENTRY_COLUMNS                                                                         \
    "p.ID, p.File_Name, p.Author, CAST(p.Date_Created AS TEXT), CAST(p.Start_Time AS TEXT), " \
    "CAST(p.Stop_Time AS TEXT), p.Reoccurance_Code, p.Display_Name, p.User_Action, "          \
    "CAST(p.Sent_Time AS TEXT), "                                                             \
    "CAST(p.Register_Time AS TEXT), p.OnDisplay, p.ReadyToGo, p.Play_Counter, "               \
    "p.PlayEntryNumber, " LUMI_ENTRY_OFFSETS
// Fifteen named columns (indices 0 to 14) and the two offsets that readEntryRow takes from 15 and
// 16. In a joined row the SignList columns therefore start at index 17, and a column added to
// ENTRY_COLUMNS must raise this number too.
constexpr int kEntryColumnCount = 17;

// Rows of the engine's enabled displays.
#define ENGINE_DISPLAYS "s.Enabled = 'Enabled' AND lower(s.Display_Manager) = lower(?)"
// An inner join, so an entry whose display has no SignList row drops out of every result built on
// it. Where two rows carry the same name in different letter case, the entry comes back once for
// each.
#define JOIN_ENTRIES \
    "FROM PlayFileRegistry p JOIN SignList s ON lower(s.DisplayID) = lower(p.Display_Name)"

// The two short forms used in nearly every bind list: one for text, one for 64-bit numbers. The
// cast names long long outright, because std::int64_t may be plain long on the platform, which C++
// treats as a different type when it chooses a constructor.
SqlValue T(const std::string& s) { return SqlSession::text(s); }
SqlValue I(std::int64_t n) { return SqlValue(static_cast<long long>(n)); }

// Fills `s` from the row's columns from `at` on (in place: a row read
// straight into the result, no copy).
void readSignRow(SignListRow& s, const SqlRow& r, int at = 0) {
    // Indices here are relative to `at`: 0 when the sign columns stand alone, 17 behind the entry
    // columns. With at = 17, txt(4) reads column 21, Display_Address.
    auto txt = [&](int i) { return r.cp1252(at + i); };
    auto time = [&](int i) { return r.time(at + i); };
    s.displayId = txt(0);
    s.displayType = txt(1);
    s.displayHeight = static_cast<int>(r.integer(at + 2));
    s.displayWidth = static_cast<int>(r.integer(at + 3));
    s.displayAddress = txt(4);
    s.displayLocation = txt(5);
    s.romVersion = txt(6);
    s.maxFrameEntries = static_cast<int>(r.integer(at + 7));
    s.enabled = txt(8);
    s.displayManager = txt(9);
    s.showByDefault = txt(10);
    s.defaultMessage = txt(11);
    s.defaultPlayFile = txt(12);
    s.commPort = txt(13);
    s.ipAddress = txt(14);
    s.baudRate = txt(15);
    s.telephone = txt(16);
    // Null and empty are told apart here because they mean different things to the queries:
    // awaitingEngine looks for DMStatus = '', the value engineStarted and displayTransmitted
    // write, and SQL does not match a null with that.
    s.dmStatusIsNull = r.isNull(at + 17);
    s.dmStatus = txt(17);
    s.status = txt(18);
    s.scheduleChanged = r.boolean(at + 19);
    s.lastUpdate = time(20);
    s.instantMessage = txt(21);
    s.imOnDisplay = r.boolean(at + 22);
}

// Fills `e` from the columns in the order of ENTRY_COLUMNS. It reads up to at + 16, so the select
// must carry the two offset columns even where their values are null.
void readEntryRow(PlayFileEntry& e, const SqlRow& r, int at = 0) {
    auto txt = [&](int i) { return r.cp1252(at + i); };
    auto time = [&](int i) { return r.time(at + i); };
    e.id = r.integer(at + 0);
    e.fileName = txt(1);
    e.author = txt(2);
    e.dateCreated = time(3);
    // A time in the hour that the clocks go back repeat is read as the pass
    // it was written in (its offset from UTC beside it).
    e.startTime = r.time(at + 4, at + 15);
    // Start and stop have an offset column each (15 and 16), since an entry may start before a
    // clock change and stop after it.
    e.stopTime = r.time(at + 5, at + 16);
    e.reoccuranceCode = static_cast<int>(r.integer(at + 6));
    e.displayName = txt(7);
    e.userAction = txt(8);
    e.sentTime = time(9);
    e.registerTime = time(10);
    e.onDisplay = r.boolean(at + 11);
    e.readyToGo = r.boolean(at + 12);
    e.playCounter = r.integer(at + 13);
    e.playEntryNumber = static_cast<std::int32_t>(r.integer(at + 14));
}

// "?, ?, ?" for n values.
std::string placeholders(size_t n) {
    // For n = 0 the text is empty and the callers' "IN (...)" would become "IN ()", which
    // PostgreSQL refuses. The callers therefore turn away an empty id list before they build the
    // statement.
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s;
}

// Connection values of an existing row: only those of the display's method.
// A network display keeps its port too: an engine without the display in its
// own display file reaches it through the row.
struct Connection {
    std::string commPort, ipAddress, baudRate, telephone;
};
// Method 2 keeps the port and the IP address and blanks baud rate and telephone. Method 3 keeps
// the port, baud rate and telephone and blanks the address. With other values the port and the
// baud rate remain. Blanking matters on an update, where the row may still hold the values of the
// method used before.
Connection byMethod(const SchedulerDisplayRecord& r) {
    const bool network = r.connectionMethod == 2;
    return {r.commPort, network ? r.ipAddress : "", network ? "" : r.baudRate,
            r.connectionMethod == 3 ? r.phoneNumber : ""};
}
// For rows being inserted: there is no earlier method whose leftovers could mislead, so each value
// of the record is stored as given.
Connection allFour(const SchedulerDisplayRecord& r) {
    return {r.commPort, r.ipAddress, r.baudRate, r.phoneNumber};
}

}  // namespace

namespace {

// A large result (the engine's read of every queued entry is tens of
// megabytes) asks for huge pages and has its fresh memory mapped in one call,
// instead of one fault per page, which costs more than reading the rows.
// Only hints: nothing changes where the system declines.
void adviseLarge(void* p, std::size_t bytes) {
    // 8 << 20 is 8,388,608 bytes. Below this the two system calls are not made and the pages are
    // faulted in as the rows are written.
    constexpr std::size_t kLarge = std::size_t{8} << 20;
    if (!p || bytes < kLarge) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise works on whole pages, so the range is rounded inwards: the start up, the end down.
    // With 4096-byte pages, a buffer at 0x10010 of 0x800000 bytes gives 0x11000 to 0x810000.
    // Rounding outwards would reach into memory that belongs to other allocations. The mask works
    // because a page size is a power of two.
    const auto from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
    if (to <= from) return;
    void* start = reinterpret_cast<void*>(from);
    (void)::madvise(start, to - from, MADV_HUGEPAGE);
    (void)::madvise(start, to - from, MADV_POPULATE_WRITE);
}

}  // namespace

namespace {

// The engine's claim beside an embedded file: a lock file, and beside it a
// heartbeat file whose count the holder raises every few seconds. A lock of
// a process of this machine that has gone is stale at once; one of another
// machine (sharing the file over a network) once its count has stood still
// for a while, measured on this machine's own steady clock.
constexpr auto kBeatEvery = std::chrono::seconds(3);
// Four beats of three seconds: a holder that misses one or two beats on a slow share is not taken
// for gone.
constexpr auto kBeatStale = std::chrono::seconds(12);

// Gives nullopt when the file cannot be opened, and an empty text when it opens but holds nothing.
// beatStopped relies on the difference: without a file it refuses a takeover at once, while an
// empty file can be watched like any other.
std::optional<std::string> readBeat(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// What the lock file at `path` says of its holder.
enum class LockNames { This, Other, Unknown };
// Reads the lock file directly instead of asking the QLockFile object, which knows only that it
// once took the lock, not that another machine has replaced the file since.
LockNames lockNames(const std::string& path) {
    std::error_code ec;
    // A lock file that is gone counts as another's, since the claim it stood for no longer exists.
    // If the question itself fails (ec set, as on a share that hangs), the answer is Unknown,
    // which does not give up the claim.
    if (!std::filesystem::exists(path, ec)) return ec ? LockNames::Unknown : LockNames::Other;
    std::ifstream in(path, std::ios::binary);
    // QLockFile writes the process id, the application name and the host name on the first three
    // lines, in this order. The name is read just to get to the host.
    std::string pid, app, host;
    if (!in || !std::getline(in, pid) || !std::getline(in, app) || !std::getline(in, host))
        return LockNames::Unknown;  // unreadable or half written: asked again at the next beat
    // Both must match, because two machines can have processes with the same id. The application
    // name plays no part in the comparison.
    const bool self =
        pid == std::to_string(::getpid()) && host == QSysInfo::machineHostName().toStdString();
    return self ? LockNames::This : LockNames::Other;
}

// Holds an engine's claim on an embedded database file for as long as the object lives. It owns
// the lock and a thread that renews the heartbeat. Once lost_ is set it is not reset, so a lost
// claim must be dropped and taken anew through lockEngine.
class EngineClaim {
  public:
    // Takes over a lock that is already held. The first beat is written here, before the thread
    // exists, so the heartbeat file is there as soon as the claim is, and count_ is not touched by
    // two threads at once.
    EngineClaim(std::unique_ptr<QLockFile> lock, std::string lockPath, std::string beatPath)
        : lock_(std::move(lock)), lockPath_(std::move(lockPath)), beatPath_(std::move(beatPath)) {
        beat();
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> hold(mutex_);
            // wait_for gives the value of the condition: true ends the loop because the claim is
            // being dropped, false means three seconds went by and a beat is due. Waiting on the
            // condition variable instead of sleeping lets the destructor end the thread without
            // sitting out the interval. A lost claim ends the loop too.
            while (!stop_.wait_for(hold, kBeatEvery, [this] { return stopping_; }) && !lost_)
                beat();
        });
    }
    // Stops the thread first and then decides what to leave on disk. The join has to come before
    // the look at lost_, as a beat still running may set it.
    ~EngineClaim() {
        {
            // stopping_ changes under the mutex so the thread cannot test it, find it false and
            // then miss the notification just before it starts to wait.
            const std::lock_guard<std::mutex> hold(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        thread_.join();
        // The file is read once more here because the name may have changed hands since the last
        // beat, up to three seconds ago.
        if (lost_ || lockNames(lockPath_) == LockNames::Other) {
            // Another machine holds the name now: its lock file and its
            // heartbeat stay. (Unlocking would remove the file.)
            (void)lock_.release();
            return;
        }
        // The heartbeat goes while the lock is still held. lock_ is destroyed after this body and
        // removes the lock file then, so a successor cannot yet have written a heartbeat that this
        // line would delete.
        std::error_code ec;
        std::filesystem::remove(beatPath_, ec);
    }
    EngineClaim(const EngineClaim&) = delete;
    EngineClaim& operator=(const EngineClaim&) = delete;

    // True once the lock file named another holder at a beat: a machine
    // that took the name after this one's beat had stood still (a machine
    // that slept, a share that hung).
    bool lost() const { return lost_; }
    // The same, looked at now (a machine that wakes may serve before its
    // next beat).
    bool lostNow() {
        // Only a clear answer that the lock is another's sets the flag. An unreadable or
        // half-written lock file leaves the claim as it was, to be asked again.
        if (!lost_ && lockNames(lockPath_) == LockNames::Other) lost_ = true;
        return lost_;
    }

  private:
    // Looks at the lock before writing. Without that check a machine waking from sleep would put
    // its own count over the heartbeat of the engine that had taken its place.
    void beat() {
        if (lockNames(lockPath_) == LockNames::Other) {
            lost_ = true;
            return;
        }
        // The beat is written to a side file and renamed over the real one, so a reader on another
        // machine does not open a file that was just truncated. Errors are not reported: the count
        // then stands still until a later beat gets through.
        const std::string tmp = beatPath_ + ".new";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            // The count makes each beat's text differ from the one before, "7" and then "8" above
            // the same host name. beatStopped compares the whole text, not the number.
            out << ++count_ << "\n" << QSysInfo::machineHostName().toStdString() << "\n";
        }
        std::error_code ec;
        std::filesystem::rename(tmp, beatPath_, ec);
    }

    // Owned for the life of the claim; destroying it unlocks and removes the lock file, which is
    // why the destructor releases it when the name belongs to another.
    std::unique_ptr<QLockFile> lock_;
    std::string lockPath_;
    std::string beatPath_;
    unsigned long long count_ = 0;
    // Guards stopping_ and goes with stop_. The thread holds it while it beats, so the destructor
    // may wait for a running beat to finish.
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    // Atomic because the beat thread sets it while the engine's thread reads it through lost() and
    // lostNow() without the mutex.
    std::atomic<bool> lost_{false};
    // Started in the constructor's body, when all the members it uses exist, and joined in the
    // destructor before any of them goes.
    std::thread thread_;
};

// True when the heartbeat beside a lock of another machine stands still
// (or was never written by a holder that beats) for kBeatStale.
bool beatStopped(const std::string& beatPath) {
    // Blocks the caller for up to twelve seconds. The text is compared with itself over time and
    // no clock of the other machine is consulted, so clocks that disagree do no harm.
    const auto first = readBeat(beatPath);
    if (!first) return false;  // a holder that does not beat: never taken over
    const auto until = std::chrono::steady_clock::now() + kBeatStale;
    // Looks about every 250 ms, some 48 times in all, and stops at the first difference. A live
    // holder beats every three seconds and so normally shows itself well before the end. A
    // heartbeat file that vanishes reads as nullopt, differs from the first text and also counts
    // as a sign of life.
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (readBeat(beatPath) != first) return false;
    }
    return true;
}

}  // namespace

// The private side of SchedulerDatabase: the session with its connection, the engine claim, and
// the steps that several public methods share. Most of the writing helpers open no transaction of
// their own and count on the caller's.
struct SchedulerDatabase::Impl {
    SqlSession session;
    // The location as given to open(). lockEngine builds the lock file's path from it, so it has
    // to match the open session.
    std::string location;
    std::unique_ptr<EngineClaim> engineLock;  // embedded files: the engine's claim

    // True when one of the displays awaits an engine (see anyAwaitingEngine).
    DbResult<bool> awaitingEngine(const std::vector<std::string>& names);
    // The status change of setEntriesStatus, inside the caller's transaction.
    DbStatus writeStatus(const std::vector<std::int64_t>& ids, const std::string& status);

    // Runs body with "now" read once from the database clock.
    // Stamps are taken under the shared "marks" lock, which passStart()
    // waits for (held to the end of the writer's transaction).
    DbStatus withNow(const std::function<DbStatus(const SqlValue&)>& body) {
        // The lock comes before the clock. Read the other way round, a stamp of 10:00:00 could
        // wait while a pass takes its mark at 10:00:01; the change would then look older than the
        // pass, and the clearing by time would wipe a mark the pass had not seen.
        DbStatus locked = session.lockNameShared("marks", "");
        if (!locked.ok()) return locked;
        auto t = session.now();
        if (!t.ok()) return t.status();
        return body(SqlSession::time(*t));
    }

    // A writer that marks displays changed: "now" and a change number, both
    // taken under the shared "marks" lock inside the writer's transaction.
    DbStatus withMark(const std::function<DbStatus(const SqlValue&, const SqlValue&)>& body) {
        return withNow([&](const SqlValue& now) -> DbStatus {
            auto n = session.takeChangeNumber();
            if (!n.ok()) return n.status();
            // Where the database hands out no number, a null is bound. The guard in
            // UNCHANGED_SINCE lets a null number through, which leaves the decision to the time
            // stamp.
            return body(now, *n ? SqlValue(static_cast<long long>(**n)) : SqlValue());
        });
    }

    // Rows the last read of each statement gave: the next read makes room
    // for as many at once (SQLite cannot tell the count before the last row).
    std::unordered_map<std::string, std::size_t> lastCounts;

    // The rows of `sql`, each filled in place by `read` while it is read.
    template <class T, class Read>
    DbResult<std::vector<T>> rowsOf(const char* sql, const Binds& binds, Read read) {
        std::vector<T> out;
        // The key is the text of the statement, so each query remembers its own size. The
        // reference stays valid while the rows are read, because an unordered_map does not move
        // its elements when it grows.
        std::size_t& last = lastCounts[sql];
        DbStatus s = session.query(
            sql, binds,
            [&](std::size_t count) {
                // Runs before the rows come in. Clearing here means that a statement started over
                // does not add its rows to those of a broken-off attempt.
                out.clear();
                // A count of 0 stands for "not told", and the size of the last read serves
                // instead. If the same query gave 5000 rows before, room for 5000 is made now and
                // the vector does not have to grow step by step.
                out.reserve(count ? count : last);
                // Has to stand between reserve and the first row: the memory exists by then but is
                // still untouched, which is the moment when mapping it in one go pays off.
                adviseLarge(out.data(), out.capacity() * sizeof(T));
            },
            [&](const SqlRow& r) { read(out.emplace_back(), r); });
        if (!s.ok()) return s;
        // Remembered after a complete read only, so a failed one does not spoil the estimate.
        last = out.size();
        return out;
    }

    DbResult<std::vector<SignListRow>> signRows(const char* sql, const Binds& binds) {
        return rowsOf<SignListRow>(sql, binds,
                                   [](SignListRow& s, const SqlRow& r) { readSignRow(s, r); });
    }

    DbResult<std::vector<PlayFileEntry>> entryRows(const char* sql, const Binds& binds) {
        return rowsOf<PlayFileEntry>(sql, binds,
                                     [](PlayFileEntry& e, const SqlRow& r) { readEntryRow(e, r); });
    }

    // Entries with their display rows.
    DbResult<std::vector<ScheduledEntry>> scheduledRows(const char* sql, const Binds& binds) {
        // One result row fills both halves: columns 0 to 16 go to the entry, 17 to 39 to its
        // display.
        return rowsOf<ScheduledEntry>(sql, binds, [](ScheduledEntry& e, const SqlRow& r) {
            readEntryRow(e.entry, r, 0);
            readSignRow(e.display, r, kEntryColumnCount);
        });
    }

    // Adds a display with fixed defaults for location, ROM version, frame limit, manager and blank
    // screen. Columns not listed, such as DMStatus and Schedule_Changed, take the table's own
    // defaults. It does not look for an existing row; callers check for or delete one first.
    DbStatus insertSignRow(const SchedulerDisplayRecord& r, const std::string& enabled) {
        const Connection c = allFour(r);
        return session.exec(
            "INSERT INTO SignList (DisplayID, Display_Type, Display_Height, Display_Width, "
            "Display_Address, "
            "Display_Location, ROM_Version, Max_Frame_Entries, Enabled, Display_Manager, "
            "ShowbyDefault, "
            "Default_Message, Default_PlayFile, CommPort, IPAddress, Baud_Rate, Telephone) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {T(r.name), T(r.displayType), r.height, r.width, T(r.displayIds), T(sched::kSomewhere),
             T(sched::kRomVersion), sched::kMaxFrameEntries, T(enabled), T(sched::kDefaultManager),
             T(sched::kBlankScreen), T(""), T(""), T(c.commPort), T(c.ipAddress), T(c.baudRate),
             T(c.telephone)});
    }

    // Deletes the row of a display a user dropped, unless entries of any
    // author that have not ended still need it (a second row of a listed
    // name goes in any case).
    DbStatus dropSignRow(const std::string& id, bool secondRow, DisplaySyncCounts& counts) {
        // No look at queued entries is needed here: the name is still on the list, so its entries
        // keep a display. The match is on the exact spelling, which spares a row of the same name
        // in other letter case.
        if (secondRow) {
            ++counts.deleted;
            return session.exec("DELETE FROM SignList WHERE DisplayID = ?", {T(id)});
        }
        // Under the display's lock, which queueing holds while it checks
        // that the row is there: an entry is queued before the row goes (and
        // keeps it), or refused after.
        DbStatus locked = session.lockName("display", id);
        if (!locked.ok()) return locked;
        auto t = session.now();
        if (!t.ok()) return t.status();
        // COALESCE turns a null User_Action into '', because NULL NOT IN (...) is null in SQL and
        // the entry would be overlooked. A null Stop_Time counts as not ended. One hit is enough,
        // hence LIMIT 1.
        auto live = session.select(
            "SELECT p.ID FROM PlayFileRegistry p WHERE lower(p.Display_Name) = lower(?) AND "
            "COALESCE(p.User_Action, '') NOT IN ('Deleted', 'Canceled') AND (p.Stop_Time IS "
            "NULL OR p.Stop_Time > ?) LIMIT 1",
            {T(id), SqlSession::time(*t)});
        if (!live.ok()) return live.status();
        // Keeping the row is a success, not an error. The name goes into counts.kept so that the
        // caller can tell the user, and counts.deleted stays as it was, which exportDisplayList
        // checks.
        if (!live->empty()) {
            counts.kept.push_back(id);
            return DbStatus::success();
        }
        ++counts.deleted;
        return session.exec("DELETE FROM SignList WHERE DisplayID = ?", {T(id)});
    }

    // Removes the scheduler user's access to this display and leaves the rows of other users
    // alone.
    DbStatus deleteUserRow(const std::string& displayName) {
        return session.exec(
            "DELETE FROM UserAccess WHERE lower(User_Name) = lower(?) AND lower(DisplayID) = "
            "lower(?)",
            {T(sched::kSchedulerUser), T(displayName)});
    }

    // A plain insert without a look for an existing row. exportDisplayList and registerDisplay
    // delete the old access row first, so the display is not listed twice.
    DbStatus insertUserRow(const std::string& displayName) {
        return session.exec("INSERT INTO UserAccess (User_Name, DisplayID) VALUES (?, ?)",
                            {T(sched::kSchedulerUser), T(displayName)});
    }

    // Refreshes an existing row (matched by its own DisplayID, exactly).
    // `rowKey` is the row's rowid on SQLite, else -1.
    DbStatus refreshSignRow(const std::string& rowId, long long rowKey,
                            const SchedulerDisplayRecord& r, const char* enabled) {
        // The row already exists, so the values of other connection methods are blanked. When
        // `enabled` is null the Enabled column is left out of the statement and keeps what a user
        // set there.
        const Connection c = byMethod(r);
#define REFRESH_SIGN_ROW                                                                  \
    "UPDATE SignList SET Display_Type = ?, Display_Height = ?, Display_Width = ?, "       \
    "Display_Address = ?, Display_Location = ?, ROM_Version = ?, Max_Frame_Entries = ?, " \
    "Display_Manager = ?, ShowbyDefault = ?, Default_Message = ?, Default_PlayFile = ?, " \
    "CommPort = ?, IPAddress = ?, Baud_Rate = ?, Telephone = ?"
        // Built in place: an initializer list would copy every text.
        Binds binds;
        // Fifteen values of the SET list, one for Enabled when it is given, and the row's key: 17
        // at most.
        binds.reserve(17);
        binds.push_back(T(r.displayType));
        binds.emplace_back(r.height);
        binds.emplace_back(r.width);
        binds.push_back(T(r.displayIds));
        binds.push_back(T(sched::kSomewhere));
        binds.push_back(T(sched::kRomVersion));
        binds.emplace_back(sched::kMaxFrameEntries);
        binds.push_back(T(sched::kDefaultManager));
        binds.push_back(T(sched::kBlankScreen));
        binds.push_back(T(""));
        binds.push_back(T(""));
        binds.push_back(T(c.commPort));
        binds.push_back(T(c.ipAddress));
        binds.push_back(T(c.baudRate));
        binds.push_back(T(c.telephone));
        // The order of the binds is the order of the question marks: this value belongs to ",
        // Enabled = ?", which follows the common list and precedes the key in WHERE.
        if (enabled) binds.push_back(T(enabled));
        // By rowid exactly one row is written. By DisplayID, as on PostgreSQL, every row with that
        // exact spelling is written at once.
        if (rowKey >= 0) {
            binds.emplace_back(rowKey);
            return session.exec(enabled ? REFRESH_SIGN_ROW ", Enabled = ? WHERE rowid = ?"
                                        : REFRESH_SIGN_ROW " WHERE rowid = ?",
                                binds);
        }
        binds.push_back(T(rowId));
        return session.exec(enabled ? REFRESH_SIGN_ROW ", Enabled = ? WHERE DisplayID = ?"
                                    : REFRESH_SIGN_ROW " WHERE DisplayID = ?",
                            binds);
#undef REFRESH_SIGN_ROW
    }

    // Walks SignList against the display list: `matched` for a row whose name
    // is on the list (each display matches once), `unmatched` for any other.
    // Returns the displays that no row matched.
    DbResult<std::vector<SchedulerDisplayRecord>> walkRows(
        const std::vector<SchedulerDisplayRecord>& records,
        const std::function<DbStatus(const std::string&, long long, const SchedulerDisplayRecord&)>&
            matched,
        const std::function<DbStatus(const std::string&)>& unmatched) {
        // All names are read before any callback runs. The callbacks update and delete in
        // SignList, which must not happen while the same table is still being read.
        std::vector<std::string> ids;
        // On SQLite each row's rowid comes along, so a row is written without
        // a search by name.
        const bool rowids = session.engine() == SchedulerDatabase::Engine::SQLite;
        // Runs parallel to ids: keys[n] is the rowid of ids[n], or -1 where the database has no
        // rowids, which sends refreshSignRow to its search by name.
        std::vector<long long> keys;
        DbStatus read = session.query(
            rowids ? "SELECT DisplayID, rowid FROM SignList ORDER BY lower(DisplayID), DisplayID"
                   : "SELECT DisplayID FROM SignList ORDER BY lower(DisplayID), DisplayID",
            {},
            [&](std::size_t) {
                ids.clear();
                keys.clear();
            },
            [&](const SqlRow& r) {
                ids.push_back(r.cp1252(0));
                keys.push_back(rowids ? r.integer(1) : -1);
            });
        if (!read.ok()) return read;
        // The records not yet matched, by name without regard to case, in list
        // order: the first of each name, and after each record the next one.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        // Maps a name in upper case to the first record still without a row. Together with `next`
        // it forms one chain per name, so a lookup does not search the whole list for every row.
        std::unordered_map<std::string, std::size_t> waiting;
        waiting.reserve(records.size());
        std::vector<std::size_t> next(records.size(), kNone);
        // Built from the back so that each chain starts with the earliest record. With the list
        // "A", "B", "a": i = 2 starts the chain of A, i = 1 that of B, and i = 0 sets next[0] = 2
        // and becomes the head of A. The first row named A then takes record 0, the second record
        // 2. The condition i-- > 0 ends the loop without the unsigned index running below zero.
        for (std::size_t i = records.size(); i-- > 0;) {
            auto [it, added] = waiting.try_emplace(toUpper(records[i].name), i);
            if (!added) {
                next[i] = it->second;
                it->second = i;
            }
        }
        std::vector<bool> taken(records.size(), false);
        // Rows of one name come together (they are read in name order), so a
        // name already matched is the run of rows just met.
        const std::string* run = nullptr;
        // Tells a repeated row of the same spelling from one that nobody wants. Such a repeat is
        // passed over, not reported: the callbacks delete by exact DisplayID, which would also
        // remove the row just refreshed.
        bool runMatched = false;
        for (std::size_t row = 0; row < ids.size(); ++row) {
            const std::string& id = ids[row];
            // Spelling counts here: "Lobby" and "LOBBY" are two runs, although both look up the
            // same chain.
            if (!run || *run != id) {
                run = &id;
                runMatched = false;
            }
            auto it = waiting.find(toUpper(id));
            DbStatus s;
            if (it != waiting.end() && it->second != kNone) {
                const std::size_t i = it->second;
                // The record is used up. The chain moves to the next record of that name, or to
                // kNone when there is none, and later rows of the name then count as surplus.
                it->second = next[i];
                s = matched(id, keys[row], records[i]);
                taken[i] = true;
                runMatched = true;
            } else if (!runMatched) {
                s = unmatched(id);
            }
            if (!s.ok()) return s;
        }
        // In list order. exportDisplayList inserts rows for these; refreshDisplayRows ignores
        // them.
        std::vector<SchedulerDisplayRecord> left;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (!taken[i]) left.push_back(records[i]);
        return left;
    }

    // The rows each entry meets (same playfile and display, letter case
    // ignored), looked up for the whole batch at once. Entries meeting the
    // same rows share one key (both names as the database lowers them).
    DbStatus existingRows(const std::vector<NewScheduleEntry>& entries,
                          std::vector<std::string>& keys,
                          std::unordered_map<std::string, std::vector<std::int64_t>>& rows) {
        // Each entry binds three values, so a statement carries 750 at most, which keeps it clear
        // of the databases' limits on bound values. 600 entries make three statements of 250, 250
        // and 100.
        constexpr std::size_t kChunk = 250;
        keys.assign(entries.size(), {});
        rows.clear();
        for (std::size_t from = 0; from < entries.size(); from += kChunk) {
            const std::size_t to = std::min(entries.size(), from + kChunk);
            std::string sql = "WITH b(k, f, d) AS (VALUES ";
            Binds binds;
            binds.reserve((to - from) * 3);
            for (std::size_t i = from; i < to; ++i) {
                sql += i == from ? "(CAST(? AS INTEGER), ?, ?)" : ", (CAST(? AS INTEGER), ?, ?)";
                // k is the entry's place in the whole batch, not in the chunk, so the result can
                // go straight into keys[k].
                binds.push_back(static_cast<long long>(i));
                binds.push_back(T(entries[i].fileName));
                binds.push_back(T(entries[i].displayName));
            }
            // The LEFT JOIN returns every entry at least once, with a null ID when nothing
            // matches, so each gets its key from the database's own lower(). Sorting by p.ID puts
            // the oldest id first in the list, the one that queueBatch treats as the row to
            // overwrite.
            sql +=
                ") SELECT b.k, lower(b.f), lower(b.d), p.ID FROM b LEFT JOIN PlayFileRegistry p "
                "ON lower(p.File_Name) = lower(b.f) AND lower(p.Display_Name) = lower(b.d) "
                "ORDER BY b.k, p.ID";
            DbStatus s = session.query(
                sql.c_str(), binds,
                [&](std::size_t) {
                    // On a first run these keys are still empty and nothing is erased. If the
                    // statement starts over, the ids gathered for this chunk are dropped before
                    // they are read again.
                    for (std::size_t i = from; i < to; ++i) rows.erase(keys[i]);
                },
                [&](const SqlRow& r) {
                    const auto k = static_cast<std::size_t>(r.integer(0));
                    if (k < from || k >= to) return;
                    std::string key(r.text(1));
                    // The separator keeps two pairs of names from running together: "ab" with "c"
                    // and "a" with "bc" would otherwise give the same key.
                    key += '\n';
                    key += r.text(2);
                    // Creates the list even when no row matched, so queueBatch finds an empty one
                    // under the key. Two entries of the batch with the same names return the same
                    // ids twice, and the test below stores each id once.
                    auto& ids = rows[key];
                    if (!r.isNull(3) &&
                        std::find(ids.begin(), ids.end(), r.integer(3)) == ids.end())
                        ids.push_back(r.integer(3));
                    keys[k] = std::move(key);
                });
            if (!s.ok()) return s;
        }
        return DbStatus::success();
    }

    // Writes the entries (see queueEntries) inside the running transaction;
    // ids[i] becomes the id of the (first) row entry i wrote. Marking the
    // displays changed is left to the caller.
    DbStatus queueBatch(const std::vector<NewScheduleEntry>& entries, QueueMode mode,
                        const SqlValue& now, std::vector<std::int64_t>& ids) {
        // Works through the batch in order. A name pair without a row gets an INSERT, one with
        // rows gets an UPDATE.
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::vector<std::int64_t>> existing;
        DbStatus s = existingRows(entries, keys, existing);
        if (!s.ok()) return s;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const NewScheduleEntry& e = entries[i];
            // A reference into the shared map, not a copy. If the batch holds the same playfile
            // and display twice, the first entry inserts a row and adds its id here, and the
            // second finds it and overwrites that row. Both then report the same id.
            std::vector<std::int64_t>& rows = existing[keys[i]];
            // The values stand in the order of both the INSERT and the UPDATE, so one list serves
            // the two. Date_Created becomes now and Sent_Time null even for an overwritten row,
            // which makes it a fresh, unsent entry. The recurrence code is cut to 16 bits: 65537
            // would be stored as 1.
            Binds values{T(e.fileName),
                         T(e.author),
                         now,
                         SqlSession::time(e.startTime),
                         SqlSession::time(e.stopTime),
                         static_cast<int>(static_cast<std::int16_t>(e.reoccuranceCode)),
                         T(e.displayName),
                         T(e.userAction),
                         SqlSession::nullTime()};
            // The times' offsets from UTC, where the database has their columns.
            const bool offsets = session.offsetColumns();
            // The offsets go behind Sent_Time, where the longer statements expect them, and must
            // be in place before the id is added at the end.
            if (offsets) {
                values.push_back(SqlSession::offsetOf(e.startTime));
                values.push_back(SqlSession::offsetOf(e.stopTime));
            }
            if (rows.empty()) {
                // The new row's id comes back from the insert itself.
                std::int64_t id = 0;
                bool returned = false;
                s = session.query(
                    offsets ? "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, "
                              "Start_Time, Stop_Time, Reoccurance_Code, Display_Name, User_Action, "
                              "Sent_Time, Start_Offset, Stop_Offset) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ID"
                            : "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, "
                              "Start_Time, Stop_Time, Reoccurance_Code, Display_Name, User_Action, "
                              "Sent_Time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ID",
                    values, [&](std::size_t) { returned = false; },
                    [&](const SqlRow& r) {
                        id = r.integer(0);
                        returned = true;
                    });
                if (!s.ok()) return s;
                // An insert that gives no row back would leave the caller with id 0, so it is
                // treated as a failure and the transaction does not go through.
                if (!returned)
                    return DbStatus::failure(DbErrorKind::Statement,
                                             "The scheduler database gave no id for a new entry.");
                rows.push_back(id);
                ids[i] = id;
                continue;
            }
            // The oldest row is the one reported to the caller, even when OverwriteAll rewrites
            // several.
            ids[i] = rows.front();
            const size_t count = mode == QueueMode::OverwriteAll ? rows.size() : 1;
            // Adds one slot at the end for the id in WHERE. The loop only exchanges that last
            // value, so the texts are not built again for each row.
            values.emplace_back();
            for (size_t n = 0; n < count; ++n) {
                values.back() = SqlValue(static_cast<long long>(rows[n]));
                s = session.exec(
                    offsets ? "UPDATE PlayFileRegistry SET File_Name = ?, Author = ?, "
                              "Date_Created = ?, Start_Time = ?, Stop_Time = ?, "
                              "Reoccurance_Code = ?, Display_Name = ?, User_Action = ?, "
                              "Sent_Time = ?, Start_Offset = ?, Stop_Offset = ? WHERE ID = ?"
                            : "UPDATE PlayFileRegistry SET File_Name = ?, Author = ?, "
                              "Date_Created = ?, Start_Time = ?, Stop_Time = ?, "
                              "Reoccurance_Code = ?, Display_Name = ?, User_Action = ?, "
                              "Sent_Time = ? WHERE ID = ?",
                    values);
                if (!s.ok()) return s;
            }
        }
        return DbStatus::success();
    }

    // Sets the flag that changedDisplays looks for and the stamps the guard compares. To be called
    // inside withMark, so that both stamps are taken under the "marks" lock.
    DbStatus markChanged(const std::string& name, const SqlValue& now, const SqlValue& number) {
        if (!session.changeColumn())  // an older database: marks as older programs write them
            return session.exec(
                "UPDATE SignList SET Schedule_Changed = TRUE, LastUpdate = ? WHERE "
                "lower(DisplayID) = lower(?)",
                {now, T(name)});
        return session.exec(
            "UPDATE SignList SET Schedule_Changed = TRUE, LastUpdate = ?, ChangeNumber = ? WHERE "
            "lower(DisplayID) = lower(?)",
            {now, number, T(name)});
    }

    // A clearing of Schedule_Changed under the guard (see UNCHANGED_SINCE):
    // `sql` ends with the guard, `binds` without its values.
    DbStatus clearGuarded(const char* withNumbers, const char* byTime, Binds binds,
                          const PassMark& pass);
};

// Creates the private side without a connection; open() or one of its two relatives has to come
// before any query.
SchedulerDatabase::SchedulerDatabase() : d_(std::make_unique<Impl>()) {}
SchedulerDatabase::~SchedulerDatabase() = default;

DbStatus SchedulerDatabase::open(const std::string& location, const OpenOptions& options) {
    // The claim belongs to the file opened before, as its lock lies beside that file. It goes
    // first, while the new location is not yet stored.
    d_->engineLock.reset();
    d_->location = location;
    return d_->session.open(location, options);
}

// An empty setting leads to the default file, which may be created. A setting that names a
// database must lead to an existing one: a mistyped path would otherwise yield a new, empty
// schedule. The two assignments override whatever createIfMissing the caller passed.
DbStatus SchedulerDatabase::openSetting(const std::string& setting, OpenOptions options) {
    if (!DatabaseLocation::isConfigured(setting)) {
        options.createIfMissing = true;
        return open(DatabaseLocation::defaultLocation(), options);
    }
    options.createIfMissing = false;
    if (!DatabaseLocation::exists(setting)) {
        // Drops a connection from an earlier open, so that a caller who ignores the failure does
        // not go on working in the former database.
        close();
        return DbStatus::failure(
            DbErrorKind::OpenFailed,
            "The scheduler database " + DatabaseLocation::describe(setting) +
                " does not exist. It is the one the setting AdminLocation (LumicueLite, "
                "Database) names; choose an existing database, or clear the setting to use " +
                DatabaseLocation::defaultLocation() + ".");
    }
    return open(setting, options);
}

DbStatus SchedulerDatabase::openShared(const OpenOptions& options) {
    return openSetting(DatabaseLocation::configuredLocation(), options);
}
// Gives up the engine's claim before the connection. Dropping the claim also ends its heartbeat
// thread.
void SchedulerDatabase::close() {
    d_->engineLock.reset();
    d_->session.close();
}
bool SchedulerDatabase::isOpen() const { return d_->session.isOpen(); }
bool SchedulerDatabase::connectionLost() const { return d_->session.connectionLost(); }
SchedulerDatabase::Engine SchedulerDatabase::engine() const { return d_->session.engine(); }
std::string SchedulerDatabase::describeLocation() const { return d_->session.description(); }
DbResult<DbTime> SchedulerDatabase::now() { return d_->session.now(); }

// The hook is kept by SqlSession for the class, not for this object, so it applies to every
// SchedulerDatabase in the process.
void SchedulerDatabase::setWaitHook(std::function<void()> hook) {
    SqlSession::setWaitHook(std::move(hook));
}

void SchedulerDatabase::setNetworkFileSystemProbe(std::function<bool(const std::string&)> probe) {
    // Saved at the first call, before anything is replaced, because a static is initialised once.
    // Passing an empty probe puts this original back.
    static const std::function<bool(const std::string&)> own = SqlSession::networkFileSystem();
    SqlSession::networkFileSystem() = probe ? std::move(probe) : own;
}

// The time part of passMark, for callers that need no change number.
DbResult<DbTime> SchedulerDatabase::passStart() {
    auto mark = passMark();
    if (!mark.ok()) return mark.status();
    return mark->at;
}

std::string SchedulerDatabase::passGuardNote() const {
    // No note when nothing is open or when the numbers work. Otherwise the text tells apart a
    // counter that exists but may not be read from one that is not there.
    if (!isOpen() || d_->session.readsChangeNumbers()) return {};
    if (d_->session.hasChangeCounter())
        return "The change counter of the database (the sequence changenumbers) cannot be read "
               "under this role: passes guard the change marks by time";
    return "The database has no change counter: passes guard the change marks by time";
}

// Taken at the start of a pass, before the displays and entries are read. The exclusive "marks"
// lock waits for every writer that holds it shared. Without it, a writer could have drawn number 7
// without having committed: the pass would read 7 as the last number, not see the change, and
// later clear its mark.
DbResult<PassMark> SchedulerDatabase::passMark() {
    PassMark mark;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        DbStatus locked = d_->session.lockName("marks", "");
        if (!locked.ok()) return locked;
        auto t = d_->session.now();
        if (!t.ok()) return t.status();
        auto n = d_->session.lastChangeNumber();
        if (!n.ok()) return n.status();
        // Without a number the mark carries just the time, and clearGuarded lets the number test
        // pass.
        mark = *n ? PassMark(*t, **n) : PassMark(*t);
        return DbStatus::success();
    });
    if (!s.ok()) return s;
    return mark;
}

// --- Displays ------------------------------------------------------------------

DbResult<std::vector<SignListRow>> SchedulerDatabase::displays() {
    return d_->signRows(
        "SELECT " SIGN_COLUMNS " FROM SignList s ORDER BY lower(s.DisplayID), s.DisplayID", {});
}

// Gives an empty optional when there is no such display. If several rows differ in letter case
// alone, one of them is returned, with no order promised.
DbResult<std::optional<SignListRow>> SchedulerDatabase::display(const std::string& name) {
    auto rows = d_->signRows(
        "SELECT " SIGN_COLUMNS " FROM SignList s WHERE lower(s.DisplayID) = lower(?)", {T(name)});
    if (!rows.ok()) return rows.status();
    if (rows->empty()) return std::optional<SignListRow>{};
    return std::optional<SignListRow>{rows->front()};
}

// The state must be spelled exactly 'Enabled', while the name may differ in letter case.
// queueEntries calls this under the display's lock, where the answer holds until the transaction
// ends.
DbResult<bool> SchedulerDatabase::isDisplayEnabled(const std::string& name) {
    auto rows = d_->session.select(
        "SELECT s.DisplayID FROM SignList s WHERE s.Enabled = 'Enabled' AND lower(s.DisplayID) = "
        "lower(?)",
        {T(name)});
    if (!rows.ok()) return rows.status();
    return !rows->empty();
}

DbResult<std::vector<SignListRow>> SchedulerDatabase::enabledDisplays() {
    return d_->signRows("SELECT " SIGN_COLUMNS
                        " FROM SignList s WHERE s.Enabled = 'Enabled' "
                        "ORDER BY lower(s.DisplayID), s.DisplayID",
                        {});
}

DbResult<std::vector<SignListRow>> SchedulerDatabase::engineDisplays(
    const std::string& engineName) {
    return d_->signRows("SELECT " SIGN_COLUMNS " FROM SignList s WHERE " ENGINE_DISPLAYS
                        " ORDER BY lower(s.DisplayID), s.DisplayID",
                        {T(engineName)});
}

namespace {

// Whether an export of `records` may delete the row `id` that matched none
// of them: a second row of a listed name, or a display named in `dropped`.
class DeletableRows {
  public:
    // Both lists are folded with toUpper, as walkRows does, so the two agree on which names are
    // equal.
    DeletableRows(const std::vector<SchedulerDisplayRecord>& records,
                  const std::vector<std::string>& dropped) {
        for (const auto& r : records) listed_.insert(toUpper(r.name));
        for (const auto& d : dropped) names_.insert(toUpper(d));
    }
    // A row in neither list belongs to a display this caller does not know, perhaps from another
    // installation on the same database, and is left alone.
    bool operator()(const std::string& id) const {
        return listed_.count(toUpper(id)) > 0 || names_.count(toUpper(id)) > 0;
    }
    // A second row of a listed name (not a display the user dropped).
    bool listed(const std::string& id) const { return listed_.count(toUpper(id)) > 0; }

  private:
    std::unordered_set<std::string> listed_, names_;
};

}  // namespace

DbResult<DisplaySyncCounts> SchedulerDatabase::refreshDisplayRows(
    const std::vector<SchedulerDisplayRecord>& records, const std::vector<std::string>& dropped) {
    const DeletableRows deletable(records, dropped);
    DisplaySyncCounts counts;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        // Reset inside the body, so that a transaction run a second time does not count its rows
        // twice.
        counts = {};
        DbStatus st = d_->session.lockName("table", "SignList");
        if (!st.ok()) return st;
        auto left = d_->walkRows(
            records,
            [&](const std::string& id, long long, const SchedulerDisplayRecord& r) {
                const Connection c = byMethod(r);
                ++counts.updated;
                counts.written.push_back(r.name);
                // Narrower than refreshSignRow: Enabled, the default message and playfile, ROM
                // version and blank-screen setting stay as they are in the row.
                return d_->session.exec(
                    "UPDATE SignList SET Display_Type = ?, Display_Height = ?, Display_Width = ?, "
                    "Display_Address = ?, Display_Manager = ?, CommPort = ?, IPAddress = ?, "
                    "Baud_Rate = ?, "
                    "Telephone = ? WHERE DisplayID = ?",
                    {T(r.displayType), r.height, r.width, T(r.displayIds),
                     T(sched::kDefaultManager), T(c.commPort), T(c.ipAddress), T(c.baudRate),
                     T(c.telephone), T(id)});
            },
            [&](const std::string& id) {
                if (!deletable(id)) return DbStatus::success();
                return d_->dropSignRow(id, deletable.listed(id), counts);
            });
        // The records without a row are dropped here on purpose of this method's narrower job: it
        // refreshes and deletes, and adding rows is left to exportDisplayList and
        // addMissingDisplays.
        return left.status();
    });
    if (!s.ok()) return s;
    return counts;
}

DbResult<DisplaySyncCounts> SchedulerDatabase::exportDisplayList(
    const std::vector<SchedulerDisplayRecord>& records, ExportEnabled enabled,
    const std::vector<std::string>& dropped) {
    const DeletableRows deletable(records, dropped);
    DisplaySyncCounts counts;
    const bool enableAll = enabled == ExportEnabled::EnableAll;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        counts = {};
        // Every method that rewrites the display table as a whole takes this lock, so two exports
        // cannot both find a name missing and insert it twice.
        DbStatus st = d_->session.lockName("table", "SignList");
        // The scheduler user's access to the listed displays is written anew,
        // and a dropped display's goes with its row; every other access row
        // stays.
        for (const SchedulerDisplayRecord& r : records)
            if (st.ok()) st = d_->deleteUserRow(r.name);
        if (!st.ok()) return st;
        auto left = d_->walkRows(
            records,
            [&](const std::string& id, long long rowKey, const SchedulerDisplayRecord& r) {
                ++counts.updated;
                counts.written.push_back(r.name);
                DbStatus u =
                    d_->refreshSignRow(id, rowKey, r, enableAll ? sched::kEnabled : nullptr);
                // The access row was deleted before the walk and is written again here. As a
                // record matches one row at most, it comes back once for each record.
                return u.ok() ? d_->insertUserRow(r.name) : u;
            },
            [&](const std::string& id) {
                if (!deletable(id)) return DbStatus::success();
                const bool second = deletable.listed(id);
                // dropSignRow reports success both for a deleted row and for one kept because of
                // live entries. Comparing the count before and after tells them apart: from 2 to 3
                // the access row goes too, at 2 still it stays with the display.
                const int deleted = counts.deleted;
                DbStatus d = d_->dropSignRow(id, second, counts);
                if (d.ok() && !second && counts.deleted > deleted) d = d_->deleteUserRow(id);
                return d;
            });
        if (!left.ok()) return left.status();
        // Displays that had no row yet. They are added as disabled unless the export enables
        // everything, while rows that existed keep their state in that case.
        for (const SchedulerDisplayRecord& r : *left) {
            st = d_->insertSignRow(r, enableAll ? sched::kEnabled : sched::kDisabled);
            if (st.ok()) st = d_->insertUserRow(r.name);
            if (!st.ok()) return st;
            ++counts.inserted;
            counts.written.push_back(r.name);
        }
        return DbStatus::success();
    });
    if (!s.ok()) return s;
    return counts;
}

// Adds rows for unknown names and changes nothing in existing ones. As the check runs against the
// database for each record, a name given twice finds the row just inserted and is passed over.
DbResult<int> SchedulerDatabase::addMissingDisplays(
    const std::vector<SchedulerDisplayRecord>& records) {
    int inserted = 0;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        inserted = 0;
        DbStatus st = d_->session.lockName("table", "SignList");
        if (!st.ok()) return st;
        for (const SchedulerDisplayRecord& r : records) {
            auto have = d_->session.select(
                "SELECT DisplayID FROM SignList WHERE lower(DisplayID) = lower(?)", {T(r.name)});
            if (!have.ok()) return have.status();
            if (!have->empty()) continue;
            st = d_->insertSignRow(r, sched::kEnabled);
            if (st.ok()) st = d_->insertUserRow(r.name);
            if (!st.ok()) return st;
            ++inserted;
        }
        return DbStatus::success();
    });
    if (!s.ok()) return s;
    return inserted;
}

// Replaces a display completely: rows in any letter case go, and one new row is written, so status
// and change marks start afresh. Access rows of all users for this display are removed, and only
// the scheduler user's is written again. Queued entries are not touched and attach to the new row
// by name.
DbStatus SchedulerDatabase::registerDisplay(const SchedulerDisplayRecord& record, bool enabled) {
    return d_->session.transaction([&]() -> DbStatus {
        DbStatus s = d_->session.lockName("table", "SignList");
        if (s.ok())
            s = d_->session.exec("DELETE FROM UserAccess WHERE lower(DisplayID) = lower(?)",
                                 {T(record.name)});
        if (s.ok())
            s = d_->session.exec("DELETE FROM SignList WHERE lower(DisplayID) = lower(?)",
                                 {T(record.name)});
        if (s.ok()) s = d_->insertSignRow(record, enabled ? sched::kEnabled : sched::kDisabled);
        if (s.ok()) s = d_->insertUserRow(record.name);
        return s;
    });
}

// The name is the link between the three tables, so all of them change in one transaction. Half a
// rename would leave entries whose display cannot be found by the join.
DbStatus SchedulerDatabase::renameDisplay(const std::string& oldName, const std::string& newName) {
    return d_->session.transaction([&]() -> DbStatus {
        DbStatus lock = d_->session.lockName("table", "SignList");
        if (!lock.ok()) return lock;
        // A change of letter case alone, "Lobby" to "LOBBY", would find its own row as a clash, so
        // the check is skipped for it.
        if (!iequals(oldName, newName)) {
            auto clash = d_->session.select(
                "SELECT DisplayID FROM SignList WHERE lower(DisplayID) = lower(?)", {T(newName)});
            if (!clash.ok()) return clash.status();
            if (!clash->empty())
                return DbStatus::failure(
                    DbErrorKind::Duplicate,
                    "The scheduler database already holds a display named " + newName + ".");
        }
        DbStatus s =
            d_->session.exec("UPDATE SignList SET DisplayID = ? WHERE lower(DisplayID) = lower(?)",
                             {T(newName), T(oldName)});
        if (s.ok())
            s = d_->session.exec(
                "UPDATE PlayFileRegistry SET Display_Name = ? WHERE lower(Display_Name) = lower(?)",
                {T(newName), T(oldName)});
        if (s.ok())
            s = d_->session.exec(
                "UPDATE UserAccess SET DisplayID = ? WHERE lower(DisplayID) = lower(?)",
                {T(newName), T(oldName)});
        return s;
    });
}

// Removes the display's row alone. Entries and access rows keep the name, and the joined queries
// no longer return them until a row of that name exists again.
DbStatus SchedulerDatabase::deleteDisplay(const std::string& name) {
    return d_->session.exec("DELETE FROM SignList WHERE lower(DisplayID) = lower(?)", {T(name)});
}

DbStatus SchedulerDatabase::setDisplayEnabled(const std::string& name, bool enabled) {
    return d_->session.transaction([&]() -> DbStatus {
        // Under the display's lock, which queueing holds while it checks
        // that the display is enabled: an entry is queued before the disable
        // (and taken off display by it), or refused after.
        DbStatus s = d_->session.lockName("display", name);
        if (!s.ok()) return s;
        s = d_->session.exec("UPDATE SignList SET Enabled = ? WHERE lower(DisplayID) = lower(?)",
                             {T(enabled ? sched::kEnabled : sched::kDisabled), T(name)});
        // Runs on disabling only. Enabling does not set OnDisplay back, as that is for
        // recordEntryShown to do when something has been sent.
        if (s.ok() && !enabled)
            s = d_->session.exec(
                "UPDATE PlayFileRegistry SET OnDisplay = FALSE WHERE lower(Display_Name) = "
                "lower(?)",
                {T(name)});
        return s;
    });
}

// All names get the same time and number, and either all are marked or none.
DbStatus SchedulerDatabase::markScheduleChanged(const std::vector<std::string>& names) {
    return d_->session.transaction([&]() -> DbStatus {
        return d_->withMark([&](const SqlValue& now, const SqlValue& number) -> DbStatus {
            for (const std::string& n : names) {
                DbStatus s = d_->markChanged(n, now, number);
                if (!s.ok()) return s;
            }
            return DbStatus::success();
        });
    });
}

DbResult<bool> SchedulerDatabase::anyAwaitingEngine(const std::vector<std::string>& names) {
    return d_->awaitingEngine(names);
}

// A display awaits an engine when its change mark is set and DMStatus is ''. After engineStopped
// the value is 'Turned OFF', so a change made with no engine running does not count. Asks name by
// name and stops at the first hit; an empty list gives false.
DbResult<bool> SchedulerDatabase::Impl::awaitingEngine(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        auto rows = session.select(
            "SELECT DisplayID FROM SignList WHERE Schedule_Changed = TRUE AND DMStatus = '' "
            "AND lower(DisplayID) = lower(?)",
            {T(n)});
        if (!rows.ok()) return rows.status();
        if (!rows->empty()) return true;
    }
    return false;
}

// True when a display's change mark has been cleared. Without a name, one such row anywhere is
// enough, including one that had no change at all.
DbResult<bool> SchedulerDatabase::anyChangeTakenUp(const std::optional<std::string>& name) {
    auto rows = name ? d_->session.select(
                           "SELECT DisplayID FROM SignList WHERE Schedule_Changed = FALSE "
                           "AND lower(DisplayID) = lower(?)",
                           {T(*name)})
                     : d_->session.select(
                           "SELECT DisplayID FROM SignList WHERE Schedule_Changed = FALSE", {});
    if (!rows.ok()) return rows.status();
    return !rows->empty();
}

// Lists the enabled displays a user has access to. An access row whose display has no SignList row
// falls out through the join.
DbResult<std::vector<UserDisplayRow>> SchedulerDatabase::userDisplays(const std::string& userName) {
    auto rows = d_->session.select(
        "SELECT s.DisplayID, s.DMStatus, s.InstantMessage FROM UserAccess u "
        "JOIN SignList s ON lower(s.DisplayID) = lower(u.DisplayID) "
        "WHERE s.Enabled = 'Enabled' AND lower(u.User_Name) = lower(?) ORDER BY "
        "lower(s.DisplayID), s.DisplayID",
        {T(userName)});
    if (!rows.ok()) return rows.status();
    std::vector<UserDisplayRow> out;
    for (const Row& r : *rows)
        out.push_back(
            {SqlSession::textOf(r[0]), SqlSession::textOf(r[1]), SqlSession::textOf(r[2])});
    return out;
}

// --- Engine names ---------------------------------------------------------------

DbResult<bool> SchedulerDatabase::engineNameExists(const std::string& engineName) {
    auto rows = d_->session.select("SELECT DMName FROM DMList WHERE lower(DMName) = lower(?)",
                                   {T(engineName)});
    if (!rows.ok()) return rows.status();
    return !rows->empty();
}

// The value tells whether the name was added; false with an ok status means it was there already.
// The table lock closes the gap between looking and inserting, in which another engine could add
// the same name.
DbResult<bool> SchedulerDatabase::registerEngineName(const std::string& engineName) {
    bool added = false;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        added = false;
        DbStatus st = d_->session.lockName("table", "DMList");
        if (!st.ok()) return st;
        auto rows = d_->session.select("SELECT DMName FROM DMList WHERE lower(DMName) = lower(?)",
                                       {T(engineName)});
        if (!rows.ok()) return rows.status();
        if (!rows->empty()) return DbStatus::success();
        st = d_->session.exec("INSERT INTO DMList (DMName) VALUES (?)", {T(engineName)});
        added = st.ok();
        return st;
    });
    if (!s.ok()) return s;
    return added;
}

// --- Engine state -----------------------------------------------------------------

namespace {

// The key of the engine name's lock: the one key routine of every lock of
// the database (the schema that holds the tables is part of it).
DbResult<std::uint64_t> engineKey(SqlSession& session, const std::string& engineName) {
    return static_cast<std::uint64_t>(session.lockKey("engine", engineName));
}

}  // namespace

// Answers who holds an engine's name on a PostgreSQL server, as the id of the server process. On
// an embedded database, or when nobody holds it, the optional is empty.
DbResult<std::optional<long long>> SchedulerDatabase::engineLockHolder(
    const std::string& engineName) {
    if (!isOpen())
        return DbStatus::failure(DbErrorKind::NotOpen, "The scheduler database is not open.");
    if (engine() != Engine::PostgreSQL) return std::optional<long long>{};
    // Must be the same key that lockEngine locks. For a key of 0x0000000500000007 the query looks
    // for classid 5 and objid 7. objsubid = 1 picks locks taken with one 64-bit key, as opposed to
    // those with two 32-bit keys, and the database is compared because advisory locks are separate
    // for each.
    const auto key = engineKey(d_->session, engineName);
    if (!key.ok()) return key.status();
    // A 64-bit advisory lock is listed as its high and low halves.
    auto rows = d_->session.select(
        "SELECT l.pid FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted "
        "AND l.objsubid = 1 AND l.classid::bigint = ? AND l.objid::bigint = ? "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())",
        {I(static_cast<std::int64_t>(*key >> 32)),
         I(static_cast<std::int64_t>(*key & 0xffffffffULL))});
    if (!rows.ok()) return rows.status();
    if (rows->empty() || rows->front().empty() || rows->front().front().isNull())
        return std::optional<long long>{};
    return std::optional<long long>{rows->front().front().number};
}

// The id under which this connection appears in engineLockHolder, so an engine can recognise its
// own lock. 0 stands for an embedded database, which has no sessions, and endSession ignores that
// value.
DbResult<long long> SchedulerDatabase::sessionId() {
    if (!isOpen())
        return DbStatus::failure(DbErrorKind::NotOpen, "The scheduler database is not open.");
    if (engine() != Engine::PostgreSQL) return 0LL;
    auto rows = d_->session.select("SELECT pg_backend_pid()", {});
    if (!rows.ok()) return rows.status();
    if (rows->empty() || rows->front().empty())
        return DbStatus::failure(DbErrorKind::Statement, "The server named no session.");
    return rows->front().front().number;
}

// A server reuses process ids, so the id together with this start time tells whether a session
// seen earlier is still the same. An empty text means that the session is gone, its start is not
// visible, or the database is embedded.
DbResult<std::string> SchedulerDatabase::sessionStart(long long id) {
    if (engine() != Engine::PostgreSQL) return std::string();
    auto rows = d_->session.select(
        "SELECT CAST(backend_start AS TEXT) FROM pg_stat_activity WHERE pid = ?", {I(id)});
    if (!rows.ok()) return rows.status();
    if (rows->empty() || rows->front().empty() || rows->front().front().isNull())
        return std::string();
    return rows->front().front().utf8;
}

// Ids of 0 and below are ignored, which covers sessionId's answer for an embedded database. An ok
// status says that the server ran the request; whether a session was really ended is not looked
// at.
DbStatus SchedulerDatabase::endSession(long long id) {
    if (engine() != Engine::PostgreSQL || id <= 0) return DbStatus::success();
    auto rows = d_->session.select("SELECT pg_terminate_backend(?)", {I(id)});
    return rows.status();
}

// Claims an engine's name for this connection. True means the name is held; false that another
// holds it; a failed status that the question could not be settled. On PostgreSQL the server keeps
// the lock for the session, on an embedded file an EngineClaim does.
DbResult<bool> SchedulerDatabase::lockEngine(const std::string& engineName) {
    if (!isOpen())
        return DbStatus::failure(DbErrorKind::NotOpen, "The scheduler database is not open.");
    const auto key = engineKey(d_->session, engineName);
    if (!key.ok()) return key.status();
    const std::uint64_t h = *key;
    if (engine() == Engine::PostgreSQL) {
        // The "try" form returns at once instead of waiting for the other engine to end. The lock
        // belongs to the session, not to a transaction, so it lasts until the connection closes.
        auto rows =
            d_->session.select("SELECT pg_try_advisory_lock(?)", {I(static_cast<std::int64_t>(h))});
        if (!rows.ok()) return rows.status();
        return !rows->empty() && !rows->front().empty() &&
               (rows->front().front().utf8 == "t" || rows->front().front().utf8 == "true");
    }
    // The claim is already there, so no second lock file is tried, which would fail against the
    // first. Once the claim is lost the answer stays false until open() or close() drops it.
    if (d_->engineLock) return !d_->engineLock->lost();
    // Sixteen hex digits and the closing zero. A key of 0x2a gives "000000000000002a", so each
    // engine name has its own lock file of fixed length beside the database.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    const std::string path = DatabaseLocation::localFile(d_->location) + ".engine-" + hex + ".lock";
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(path));
    lock->setStaleLockTime(0);  // stale only when its process is gone
    if (!lock->tryLock(0)) {
        // LockFailedError means that someone else holds the lock. Other errors, such as a folder
        // without write permission, are reported as failures, for otherwise the caller would look
        // for a second engine that does not exist.
        if (lock->error() != QLockFile::LockFailedError)
            return DbStatus::failure(DbErrorKind::OpenFailed,
                                     "The engine lock file beside the database cannot be written.");
        // A lock of another machine: taken over once its heartbeat stopped.
        qint64 pid = 0;
        QString host, app;
        // The order runs from quick to slow. A holder on this machine ends the test at once, as
        // tryLock has already dealt with a process that is gone. Only then comes the watch of
        // twelve seconds. The last tryLock may still fail when a third machine was faster, and the
        // name is then not ours.
        if (!lock->getLockInfo(&pid, &host, &app) || host == QSysInfo::machineHostName() ||
            !beatStopped(path + ".beat") || !lock->removeStaleLockFile() || !lock->tryLock(0))
            return false;
    }
    // From here the claim owns the lock, and its heartbeat shows other machines that this engine
    // is alive.
    d_->engineLock = std::make_unique<EngineClaim>(std::move(lock), path, path + ".beat");
    return true;
}

// False when there is no claim at all, as on PostgreSQL. The lock file is read at the time of the
// call, so an engine can ask just before it sends.
bool SchedulerDatabase::engineClaimLost() { return d_->engineLock && d_->engineLock->lostNow(); }

// The empty DMStatus tells the other programs that an engine is running; awaitingEngine looks for
// it. Disabled displays are left as they are.
DbStatus SchedulerDatabase::engineStarted(const std::string& engineName) {
    return d_->session.exec(
        "UPDATE SignList SET DMStatus = '', Status = 'Refreshing' "
        "WHERE Enabled = 'Enabled' AND lower(Display_Manager) = lower(?)",
        {T(engineName)});
}

// Unlike engineStarted this covers disabled displays as well, so that none of the engine's rows
// goes on looking served.
DbStatus SchedulerDatabase::engineStopped(const std::string& engineName) {
    return d_->session.exec(
        "UPDATE SignList SET DMStatus = 'Turned OFF' WHERE lower(Display_Manager) = lower(?)",
        {T(engineName)});
}

DbResult<std::vector<std::string>> SchedulerDatabase::changedDisplays(
    const std::string& engineName) {
    auto rows = d_->session.select(
        "SELECT s.DisplayID FROM SignList s WHERE s.Schedule_Changed = TRUE AND " ENGINE_DISPLAYS
        " ORDER BY lower(s.DisplayID)",
        {T(engineName)});
    if (!rows.ok()) return rows.status();
    std::vector<std::string> out;
    for (const Row& r : *rows) out.push_back(SqlSession::textOf(r[0]));
    return out;
}

// The guard of every clearing of Schedule_Changed: a change whose number lies
// above the pass's stays marked for the next pass, whatever the writers'
// clocks say; so does one stamped between the pass start and now (a writer
// that sets no number).
#define UNCHANGED_BY_TIME "(LastUpdate IS NULL OR LastUpdate < ? OR LastUpdate > ?)"
// With a pass mark of 10:00:00 and number 40, a change with number 41 stays marked even if its
// writer's clock said 09:59. A change without a number stamped 10:00:05 stays as well when the
// clearing runs at 10:00:20. A stamp later than now comes from a clock running ahead and is
// cleared if its number allows, since it would otherwise hold the mark up for a long time.
#define UNCHANGED_SINCE UNCHANGED_BY_TIME " AND (ChangeNumber IS NULL OR ChangeNumber <= ?)"

// The two statements differ in the guard alone. The values follow the question marks: the caller's
// name first, then the pass start, then now, then the number.
DbStatus SchedulerDatabase::Impl::clearGuarded(const char* withNumbers, const char* byTime,
                                               Binds binds, const PassMark& pass) {
    return withNow([&](const SqlValue& now) {
        binds.push_back(SqlSession::time(pass.at));
        binds.push_back(now);
        // An older database without the ChangeNumber column guards by time.
        if (!session.changeColumn()) return session.exec(byTime, binds);
        // A mark without a number binds the largest possible one. Every ChangeNumber is then below
        // it, and the time test decides alone.
        binds.push_back(SqlValue(static_cast<long long>(
            pass.change.value_or(std::numeric_limits<std::int64_t>::max()))));
        return session.exec(withNumbers, binds);
    });
}

#define CLEAR_ONE \
    "UPDATE SignList SET Schedule_Changed = FALSE WHERE lower(DisplayID) = lower(?) AND "
// The guard covers the whole statement, so a display changed during the pass keeps its old Status
// too and does not become 'Up' until a later pass.
#define CLEAR_ENGINE                                               \
    "UPDATE SignList SET Schedule_Changed = FALSE, Status = 'Up' " \
    "WHERE lower(Display_Manager) = lower(?) AND "
// Likewise, DMStatus and IMonDisplay stay as they are when the guard finds a newer change.
#define CLEAR_SENT                                                                      \
    "UPDATE SignList SET DMStatus = '', IMonDisplay = FALSE, Schedule_Changed = FALSE " \
    "WHERE lower(DisplayID) = lower(?) AND "

// For one display. The PassMark has to be the one taken before its entries were read; a later mark
// would cover changes that the pass did not see.
DbStatus SchedulerDatabase::clearScheduleChanged(const std::string& name,
                                                 const PassMark& passStart) {
    return d_->clearGuarded(CLEAR_ONE UNCHANGED_SINCE, CLEAR_ONE UNCHANGED_BY_TIME, {T(name)},
                            passStart);
}

// Closes a pass for all displays of the engine at once. Those changed since the mark stay flagged,
// and changedDisplays returns them next time if they are enabled.
DbStatus SchedulerDatabase::finishPass(const std::string& engineName, const PassMark& passStart) {
    return d_->clearGuarded(CLEAR_ENGINE UNCHANGED_SINCE, CLEAR_ENGINE UNCHANGED_BY_TIME,
                            {T(engineName)}, passStart);
}

DbStatus SchedulerDatabase::displayTransmitted(const std::string& name, const PassMark& passStart) {
    return d_->clearGuarded(CLEAR_SENT UNCHANGED_SINCE, CLEAR_SENT UNCHANGED_BY_TIME, {T(name)},
                            passStart);
}

DbStatus SchedulerDatabase::setDisplayStatus(const std::string& name, const std::string& status) {
    return d_->session.exec("UPDATE SignList SET Status = ? WHERE lower(DisplayID) = lower(?)",
                            {T(status), T(name)});
}

// --- Entries ------------------------------------------------------------------------

DbResult<std::vector<PlayFileEntry>> SchedulerDatabase::findEntries(
    const std::string& fileName, const std::string& displayName) {
    return d_->entryRows("SELECT " ENTRY_COLUMNS
                         " FROM PlayFileRegistry p WHERE lower(p.File_Name) = lower(?) "
                         "AND lower(p.Display_Name) = lower(?) ORDER BY p.ID",
                         {T(fileName), T(displayName)});
}

DbResult<std::int64_t> SchedulerDatabase::queueEntry(const NewScheduleEntry& e, QueueMode mode,
                                                     QueueCheck check) {
    // One entry in means one id out on success, so front() is valid once the status has been
    // checked.
    auto ids = queueEntries({e}, mode, check);
    if (!ids.ok()) return ids.status();
    return ids->front();
}

DbResult<std::vector<std::int64_t>> SchedulerDatabase::queueEntries(
    const std::vector<NewScheduleEntry>& entries, QueueMode mode, QueueCheck check) {
    std::vector<std::int64_t> ids;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        // Set anew on each run of the transaction and filled by queueBatch. ids[i] belongs to
        // entries[i], also when several entries share a row.
        ids.assign(entries.size(), 0);
        // Every writer takes the locks of several displays in one order.
        // (Names keep their own spelling for the statements below.)
        std::map<std::string, std::string> names;
        for (const NewScheduleEntry& e : entries)
            names.emplace(toLower(e.displayName), e.displayName);
        // The map is sorted by the lower-case name. Two writers queuing for A and B, given in
        // different order, both lock A first, so one waits instead of each holding what the other
        // needs.
        for (const auto& [lowered, name] : names) {
            DbStatus st = d_->session.lockName("display", name);
            if (!st.ok()) return st;
        }
        if (check == QueueCheck::EnabledDisplay)
            for (const auto& [lowered, name] : names) {
                // Asked after the locks are held. setDisplayEnabled takes the same lock, so the
                // display cannot be disabled between this answer and the insert.
                auto served = isDisplayEnabled(name);
                if (!served.ok()) return served.status();
                // One display that is not enabled refuses the whole batch, and nothing of it is
                // stored.
                if (!*served)
                    return DbStatus::failure(DbErrorKind::NotServed,
                                             "The display " + name +
                                                 " is not enabled in the scheduler's display "
                                                 "table, so no engine would send it.");
            }
        // Entries and change marks are written in the same transaction. An engine therefore does
        // not find a mark without its entry, nor an entry whose display was left unmarked.
        return d_->withMark([&](const SqlValue& now, const SqlValue& number) -> DbStatus {
            DbStatus st = d_->queueBatch(entries, mode, now, ids);
            if (!st.ok()) return st;
            // Each display once: every entry of the batch has the same time stamp.
            for (const auto& [lowered, name] : names) {
                DbStatus st = d_->markChanged(name, now, number);
                if (!st.ok()) return st;
            }
            return DbStatus::success();
        });
    });
    if (!s.ok()) return s;
    return ids;
}

DbResult<std::optional<PlayFileEntry>> SchedulerDatabase::entry(std::int64_t id) {
    auto rows =
        d_->entryRows("SELECT " ENTRY_COLUMNS " FROM PlayFileRegistry p WHERE p.ID = ?", {I(id)});
    if (!rows.ok()) return rows.status();
    if (rows->empty()) return std::optional<PlayFileEntry>{};
    return std::optional<PlayFileEntry>{rows->front()};
}

DbResult<std::vector<PlayFileEntry>> SchedulerDatabase::entriesOfDisplay(
    const std::string& displayName) {
    return d_->entryRows("SELECT " ENTRY_COLUMNS
                         " FROM PlayFileRegistry p WHERE lower(p.Display_Name) = lower(?) "
                         "ORDER BY p.Start_Time, p.ID",
                         {T(displayName)});
}

DbResult<std::vector<ScheduledEntry>> SchedulerDatabase::scheduleView(const ScheduleQuery& q) {
    // COALESCE is needed because a null User_Action compared with 'Deleted' gives null, and such
    // entries would vanish from the view.
    std::string sql = "SELECT " ENTRY_COLUMNS ", " SIGN_COLUMNS " " JOIN_ENTRIES
                      " WHERE s.Enabled = 'Enabled' AND COALESCE(p.User_Action, '') <> 'Deleted'";
    Binds binds;
    // Each filter adds its text and its value in the same step, which keeps the question marks and
    // the binds in one order whatever filters are set.
    if (q.author) {
        sql += " AND lower(p.Author) = lower(?)";
        binds.push_back(T(*q.author));
    }
    if (q.displayName) {
        sql += " AND lower(p.Display_Name) = lower(?)";
        binds.push_back(T(*q.displayName));
    }
    if (q.view == ScheduleView::CurrentlyPlaying) sql += " AND p.OnDisplay = TRUE";
    // Picks entries that are not on a display and have not ended by the database's clock. A null
    // OnDisplay counts as not shown. No upper limit is set, so entries that start on a later day
    // are included.
    if (q.view == ScheduleView::PendingToday) {
        auto now = d_->session.now();
        if (!now.ok()) return now.status();
        sql += " AND COALESCE(p.OnDisplay, FALSE) = FALSE AND p.Stop_Time >= ?";
        binds.push_back(SqlSession::time(*now));
    }
    sql += " ORDER BY lower(p.Display_Name), p.Start_Time, p.ID";
    return d_->scheduledRows(sql.c_str(), binds);
}

DbStatus SchedulerDatabase::setEntriesStatus(const std::vector<std::int64_t>& ids,
                                             const std::string& status) {
    // Without ids there is nothing to change, and the statement would end in an empty "IN ()".
    if (ids.empty()) return DbStatus::success();
    return d_->session.transaction([&]() -> DbStatus { return d_->writeStatus(ids, status); });
}

// Looks at the waiting displays and writes in one transaction. The value is true when the status
// was written (or there were no ids) and false when a change of a guarded display still waits for
// its engine.
DbResult<bool> SchedulerDatabase::setEntriesStatusUnlessAwaiting(
    const std::vector<std::int64_t>& ids, const std::string& status,
    const std::vector<std::string>& guardNames) {
    bool refused = false;
    DbStatus s = d_->session.transaction([&]() -> DbStatus {
        refused = false;
        DbStatus st = d_->session.lockName("table", "SignList");
        if (!st.ok()) return st;
        auto awaiting = d_->awaitingEngine(guardNames);
        if (!awaiting.ok()) return awaiting.status();
        // The refusal travels in the flag while the transaction ends normally, because a failed
        // status would read as a database error.
        if (*awaiting) {
            refused = true;
            return DbStatus::success();
        }
        return ids.empty() ? DbStatus::success() : d_->writeStatus(ids, status);
    });
    if (!s.ok()) return s;
    return !refused;
}

DbStatus SchedulerDatabase::Impl::writeStatus(const std::vector<std::int64_t>& ids,
                                              const std::string& status) {
    // The ids are bound three times over, to the entries, the counters and the displays, so they
    // are prepared once.
    Binds idBinds;
    for (auto id : ids) idBinds.push_back(I(id));
    const std::string in = "(" + placeholders(ids.size()) + ")";
    {
        return withMark([&](const SqlValue& now, const SqlValue& number) -> DbStatus {
            Binds binds{T(status)};
            binds.insert(binds.end(), idBinds.begin(), idBinds.end());
            DbStatus s = session.exec(
                ("UPDATE PlayFileRegistry SET User_Action = ?, Sent_Time = NULL WHERE ID IN " + in)
                    .c_str(),
                binds);
            // An empty status puts the entry back to normal, and then its counters get ClearMode 1
            // as well. With a status such as 'Deleted' or 'Canceled' they stay untouched.
            if (s.ok() && status.empty())
                s = session.exec(
                    ("UPDATE CounterVarRegistry SET ClearMode = 1 WHERE PlayFileID IN " + in)
                        .c_str(),
                    idBinds);
            if (!s.ok()) return s;
            const bool numbered = session.changeColumn();
            // Follows the order in the statement: the time, the number where the column exists,
            // then the ids.
            Binds mark{now};
            if (numbered) mark.push_back(number);
            mark.insert(mark.end(), idBinds.begin(), idBinds.end());
            // Finds the displays through the entries themselves, so the caller need not name them,
            // and each display is marked once however many of its entries are in the list.
            return session.exec(
                (std::string("UPDATE SignList SET Schedule_Changed = TRUE, LastUpdate = ?") +
                 (numbered ? ", ChangeNumber = ?" : "") +
                 " WHERE lower(DisplayID) IN "
                 "(SELECT lower(Display_Name) FROM PlayFileRegistry WHERE ID IN " +
                 in + ")")
                    .c_str(),
                mark);
        });
    }
}

// Removes the entries with their rows in the two tables that refer to them by PlayFileID, all or
// nothing. The displays are not marked as changed here; a caller that wants an engine to react
// uses markScheduleChanged.
DbStatus SchedulerDatabase::deleteEntries(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return DbStatus::success();
    Binds binds;
    for (auto id : ids) binds.push_back(I(id));
    const std::string in = "(" + placeholders(ids.size()) + ")";
    return d_->session.transaction([&]() -> DbStatus {
        DbStatus s =
            d_->session.exec(("DELETE FROM PlayFileRegistry WHERE ID IN " + in).c_str(), binds);
        if (s.ok())
            s = d_->session.exec(("DELETE FROM OLERegistry WHERE PlayFileID IN " + in).c_str(),
                                 binds);
        if (s.ok())
            s = d_->session.exec(
                ("DELETE FROM CounterVarRegistry WHERE PlayFileID IN " + in).c_str(), binds);
        return s;
    });
}

// Returns how many entries went. One with a null Stop_Time stays, since the comparison gives null
// for it, and so does one that stopped exactly at `before`.
DbResult<int> SchedulerDatabase::purgeEntriesEndedBefore(DbTime before) {
    int n = 0;
    DbStatus s = d_->session.exec("DELETE FROM PlayFileRegistry WHERE Stop_Time < ?",
                                  {SqlSession::time(before)}, &n);
    if (!s.ok()) return s;
    return n;
}

// --- Engine pass --------------------------------------------------------------------

DbStatus SchedulerDatabase::resetReadyToGo(const std::string& engineName) {
    return d_->session.exec(
        "UPDATE PlayFileRegistry SET ReadyToGo = FALSE WHERE lower(Display_Name) IN "
        "(SELECT lower(s.DisplayID) FROM SignList s WHERE " ENGINE_DISPLAYS ")",
        {T(engineName)});
}

DbResult<std::vector<ScheduledEntry>> SchedulerDatabase::engineEntries(
    const std::string& engineName) {
    return d_->scheduledRows("SELECT " ENTRY_COLUMNS ", " SIGN_COLUMNS " " JOIN_ENTRIES
                             " WHERE " ENGINE_DISPLAYS
                             " ORDER BY lower(p.Display_Name), p.Start_Time, p.ID",
                             {T(engineName)});
}

// The entries the pass skips: see the header.
#define PASS_ROWS "SELECT " ENTRY_COLUMNS ", " SIGN_COLUMNS ", lower(p.Display_Name), p.Start_Time "
#define PASS_FROM                                                               \
    "FROM SignList s CROSS JOIN PlayFileRegistry p WHERE lower(s.DisplayID) = " \
    "lower(p.Display_Name) AND " ENGINE_DISPLAYS " AND "
// PostgreSQL joins by its statistics, which lag behind a pass that settled
// many rows at once; a plan made for an empty class then reads all of that
// class for each display. Each display's rows are read through the index its
// ORDER BY names instead, whatever the statistics say.
#define PG_PASS_FROM(rows, order)                                                 \
    "FROM SignList s CROSS JOIN LATERAL (SELECT * FROM PlayFileRegistry p WHERE " \
    "lower(p.Display_Name) = lower(s.DisplayID) AND " rows " ORDER BY " order     \
    " OFFSET 0) p WHERE " ENGINE_DISPLAYS
// The times stand inside the subquery and the engine name after it, so the binds run time first,
// name second, the reverse of the SQLite form. OFFSET 0 in the subquery keeps PostgreSQL from
// merging it into the outer query, which would undo the fixed way of reading.
#define PG_PASS_SETTLED_LATER \
    PASS_ROWS PG_PASS_FROM(LUMI_PASS_SETTLED " AND p.Start_Time > ?", "p.Start_Time")
#define PG_PASS_SETTLED_ENDED                                                              \
    PASS_ROWS PG_PASS_FROM(LUMI_PASS_SETTLED " AND p.Start_Time <= ? AND p.Stop_Time < ?", \
                           "p.Stop_Time")
#define PG_PASS_MIXED PASS_ROWS PG_PASS_FROM(LUMI_PASS_MIXED, "lower(p.Display_Name)")
#define PG_PASS_IDLE PASS_ROWS PG_PASS_FROM(LUMI_PASS_IDLE " AND p.Stop_Time > ?", "p.Stop_Time")
// Asks for exactly the settled entries that passEntries leaves out: started by the first time and
// not ended before the second. The question marks take `until` first and `from` after it.
#define PASS_SETTLED_DUE                                                                 \
    "SELECT 1 FROM PlayFileRegistry p WHERE lower(p.Display_Name) = lower(s.DisplayID) " \
    "AND " LUMI_PASS_SETTLED " AND p.Stop_Time >= ? AND p.Start_Time <= ?"

DbResult<std::vector<PassDisplay>> SchedulerDatabase::passDisplays(const std::string& engineName,
                                                                   DbTime from, DbTime until) {
    // SIGN_COLUMNS fills indices 0 to 22, so the EXISTS answer is at 23. A column added to the
    // macro moves it.
    constexpr int kSignColumnCount = 23;
    return d_->rowsOf<PassDisplay>("SELECT " SIGN_COLUMNS ", EXISTS (" PASS_SETTLED_DUE
                                   ") FROM SignList s WHERE " ENGINE_DISPLAYS
                                   " ORDER BY lower(s.DisplayID), s.DisplayID",
                                   {SqlSession::time(until), SqlSession::time(from), T(engineName)},
                                   [](PassDisplay& d, const SqlRow& r) {
                                       readSignRow(d.row, r);
                                       // Tells the engine that the display has settled entries in
                                       // their playing time although passEntries does not return
                                       // them. Without this flag such a display would look as if
                                       // it had nothing to show.
                                       d.settledDue = r.boolean(kSignColumnCount);
                                   });
}

// Reads what a pass has to decide on and skips settled entries that simply go on. With from 10:00
// and until 10:05, a settled entry from 09:00 to 12:00 is skipped, one starting at 11:00 comes
// with the first part, and one from 09:00 to 10:03 with the second. Mixed entries all come, and
// idle ones if they stop after 10:00.
DbResult<std::vector<ScheduledEntry>> SchedulerDatabase::passEntries(const std::string& engineName,
                                                                     DbTime from, DbTime until) {
    // Each part is read display by display through its own index (the
    // displays first: SQLite keeps that order of a cross join); the parts do
    // not overlap.
    const SqlValue f = SqlSession::time(from);
    const SqlValue u = SqlSession::time(until);
    // Times are stored as local wall-clock text: within an hour of the clocks
    // going back, an idle entry whose stop lies in the repeated hour's other
    // pass compares an hour off, so idle entries are read from an hour
    // earlier then (the rules decide what is due).
    const auto offset = [](DbTime t) { return SqlSession::offsetOf(t).integer; };
    // Compares the offset from UTC an hour before with the one an hour after. Going from +2 to +1
    // hours the first is greater and the answer is true; in spring, from +1 to +2, it is false.
    const bool goesBack =
        offset(from - std::chrono::hours(1)) > offset(from + std::chrono::hours(1));
    const SqlValue idle = goesBack ? SqlSession::time(from - std::chrono::hours(1)) : f;
    // The binds follow the four parts in turn. Each part has its own question mark for the engine
    // name, so the name appears four times.
    if (engine() == Engine::PostgreSQL)
        return d_->scheduledRows(
            PG_PASS_SETTLED_LATER " UNION ALL " PG_PASS_SETTLED_ENDED " UNION ALL " PG_PASS_MIXED
                                  " UNION ALL " PG_PASS_IDLE " ORDER BY 41, 42, 1",
            {f, T(engineName), f, u, T(engineName), T(engineName), idle, T(engineName)});
    // An ORDER BY over a UNION ALL sorts by column position here. Seventeen entry columns and 23
    // sign columns make 40, so 41 and 42 are the lower-case display name and the start time that
    // PASS_ROWS adds, and 1 is the entry's id. A new column in either macro shifts these numbers.
    // The rows come grouped by display, as from engineEntries.
    return d_->scheduledRows(
        PASS_ROWS PASS_FROM LUMI_PASS_SETTLED
        " AND p.Start_Time > ? UNION ALL " PASS_ROWS PASS_FROM LUMI_PASS_SETTLED
        " AND p.Start_Time <= ? AND p.Stop_Time < ? UNION ALL " PASS_ROWS PASS_FROM LUMI_PASS_MIXED
        " UNION ALL " PASS_ROWS PASS_FROM LUMI_PASS_IDLE " AND p.Stop_Time > ? ORDER BY 41, 42, 1",
        {T(engineName), f, T(engineName), f, u, T(engineName), T(engineName), idle});
}

// The same rows as engineEntries for a single display. The enabled state and the manager are still
// checked, so a display of another engine gives an empty list, not an error.
DbResult<std::vector<ScheduledEntry>> SchedulerDatabase::engineEntriesOf(
    const std::string& engineName, const std::string& displayId) {
    return d_->scheduledRows("SELECT " ENTRY_COLUMNS ", " SIGN_COLUMNS " " JOIN_ENTRIES
                             " WHERE " ENGINE_DISPLAYS
                             " AND lower(s.DisplayID) = lower(?)"
                             " ORDER BY lower(p.Display_Name), p.Start_Time, p.ID",
                             {T(engineName), T(displayId)});
}

// Uses the database's clock through withNow, so that sent times written by several machines can be
// compared.
DbStatus SchedulerDatabase::markEntrySent(std::int64_t id) {
    return d_->withNow([&](const SqlValue& now) {
        return d_->session.exec("UPDATE PlayFileRegistry SET Sent_Time = ? WHERE ID = ?",
                                {now, I(id)});
    });
}

DbStatus SchedulerDatabase::setReadyToGo(std::int64_t id) {
    return d_->session.exec("UPDATE PlayFileRegistry SET ReadyToGo = TRUE WHERE ID = ?", {I(id)});
}

DbStatus SchedulerDatabase::clearOnDisplay(const std::string& displayName) {
    return d_->session.exec(
        "UPDATE PlayFileRegistry SET OnDisplay = FALSE WHERE lower(Display_Name) = lower(?)",
        {T(displayName)});
}

DbStatus SchedulerDatabase::setPlayEntryNumber(std::int64_t id, std::int32_t number) {
    return d_->session.exec("UPDATE PlayFileRegistry SET PlayEntryNumber = ? WHERE ID = ?",
                            {number, I(id)});
}

// Takes back an 'Xmit Error' from an earlier attempt. Other values of User_Action, such as
// 'Deleted', came from a user and stay.
DbStatus SchedulerDatabase::recordEntryShown(std::int64_t id) {
    return d_->session.exec(
        "UPDATE PlayFileRegistry SET OnDisplay = TRUE, User_Action = CASE WHEN User_Action = "
        "'Xmit Error' THEN '' ELSE User_Action END WHERE ID = ?",
        {I(id)});
}

// Overwrites User_Action whatever it held, and Register_Time then tells when the sending failed.
// recordEntryShown removes the error once a later attempt works.
DbStatus SchedulerDatabase::recordEntryFailed(std::int64_t id) {
    return d_->withNow([&](const SqlValue& now) {
        return d_->session.exec(
            "UPDATE PlayFileRegistry SET User_Action = 'Xmit Error', OnDisplay = FALSE, "
            "Register_Time = ? WHERE ID = ?",
            {now, I(id)});
    });
}

DbStatus SchedulerDatabase::stampShownEntries(const std::string& displayName) {
    return d_->withNow([&](const SqlValue& now) {
        return d_->session.exec(
            "UPDATE PlayFileRegistry SET Register_Time = ? WHERE lower(Display_Name) = lower(?) "
            "AND OnDisplay = TRUE",
            {now, T(displayName)});
    });
}

// Adds the full rounds to each entry on the display, then one more to those up to the current
// entry in the round under way. With passes = 3 and currentEntry = 2, entries 1 and 2 gain 4 and
// entry 3 gains 3. Both steps share a transaction, so no reader sees half the sum. A null counter
// starts from 0.
DbStatus SchedulerDatabase::addPlayCounts(const std::string& displayName, std::int64_t passes,
                                          std::int32_t currentEntry) {
    return d_->session.transaction([&]() -> DbStatus {
        DbStatus s = d_->session.exec(
            "UPDATE PlayFileRegistry SET Play_Counter = COALESCE(Play_Counter, 0) + ? "
            "WHERE OnDisplay = TRUE AND lower(Display_Name) = lower(?)",
            {I(passes), T(displayName)});
        if (s.ok())
            s = d_->session.exec(
                "UPDATE PlayFileRegistry SET Play_Counter = COALESCE(Play_Counter, 0) + 1 "
                "WHERE OnDisplay = TRUE AND lower(Display_Name) = lower(?) AND PlayEntryNumber <= "
                "?",
                {T(displayName), currentEntry});
        return s;
    });
}

// An entry that ended before `since` is still returned while its play counter is above 0, so plays
// not yet reported are not lost. resetPlayCounter or resetPlayCounters takes it off the list
// afterwards.
DbResult<std::vector<ScheduledEntry>> SchedulerDatabase::reportEntries(
    const std::string& engineName, DbTime since) {
    return d_->scheduledRows("SELECT " ENTRY_COLUMNS ", " SIGN_COLUMNS " " JOIN_ENTRIES
                             " WHERE " ENGINE_DISPLAYS
                             " AND (p.Stop_Time >= ? OR p.Play_Counter > 0) ORDER BY p.ID",
                             {T(engineName), SqlSession::time(since)});
}

DbStatus SchedulerDatabase::resetPlayCounter(std::int64_t id) {
    return d_->session.exec("UPDATE PlayFileRegistry SET Play_Counter = 0 WHERE ID = ?", {I(id)});
}

// --- Engine pass in batches ----------------------------------------------------------

namespace {
// Runs `sql` (ending in "IN ") once per slice of `ids`, the ids bound after `head`.
DbStatus execForIds(SqlSession& session, const std::string& sql, const Binds& head,
                    const std::vector<std::int64_t>& ids) {
    // 1200 ids make three statements of 500, 500 and 200. Since a list may need several, callers
    // wrap the call in a transaction, or an error in the second slice would leave the first one
    // written. An empty list runs no statement and succeeds.
    constexpr std::size_t kSlice = 500;
    for (std::size_t at = 0; at < ids.size(); at += kSlice) {
        const std::size_t n = std::min(kSlice, ids.size() - at);
        // Each slice starts from a fresh copy of `head`, because the ids are appended behind it
        // and those of the last slice must not stay.
        Binds binds = head;
        for (std::size_t i = 0; i < n; ++i) binds.push_back(I(ids[at + i]));
        DbStatus s = session.exec((sql + "(" + placeholders(n) + ")").c_str(), binds);
        if (!s.ok()) return s;
    }
    return DbStatus::success();
}
}  // namespace

DbStatus SchedulerDatabase::markDueEntries(const std::vector<std::int64_t>& sent,
                                           const std::vector<std::int64_t>& ready,
                                           const std::string& displayName,
                                           const PassMark& passStart) {
    // An empty displayName means that no change mark is to be cleared. With both lists empty as
    // well there is nothing to do, and the locks and the transaction are spared.
    if (sent.empty() && ready.empty() && displayName.empty()) return DbStatus::success();
    return d_->withNow([&](const SqlValue& now) {
        return d_->session.transaction([&]() -> DbStatus {
            DbStatus s = execForIds(
                d_->session, "UPDATE PlayFileRegistry SET Sent_Time = ? WHERE ID IN ", {now}, sent);
            if (s.ok())
                s = execForIds(d_->session,
                               "UPDATE PlayFileRegistry SET ReadyToGo = TRUE WHERE ID IN ", {},
                               ready);
            // The mark is cleared last and in the same transaction as the entries. If writing
            // those fails, the display stays marked and the next pass takes it up again.
            if (s.ok() && !displayName.empty()) {
                // The same values in the same order as in clearGuarded: the name, the pass start,
                // now, and below that the number where the column exists.
                Binds binds{T(displayName), SqlSession::time(passStart.at), now};
                if (!d_->session.changeColumn())
                    return d_->session.exec(CLEAR_ONE UNCHANGED_BY_TIME, binds);
                binds.push_back(SqlValue(static_cast<long long>(
                    passStart.change.value_or(std::numeric_limits<std::int64_t>::max()))));
                s = d_->session.exec(CLEAR_ONE UNCHANGED_SINCE, binds);
            }
            return s;
        });
    });
}

// Stores the result of a whole send in one transaction, with the same statements as
// recordEntryShown and recordEntryFailed. The failures are written second, so an id in both lists
// ends as an error.
DbStatus SchedulerDatabase::recordSendOutcome(const std::vector<std::int64_t>& shown,
                                              const std::vector<std::int64_t>& failed) {
    if (shown.empty() && failed.empty()) return DbStatus::success();
    return d_->withNow([&](const SqlValue& now) {
        return d_->session.transaction([&]() -> DbStatus {
            DbStatus s =
                execForIds(d_->session,
                           "UPDATE PlayFileRegistry SET OnDisplay = TRUE, User_Action = CASE WHEN "
                           "User_Action = 'Xmit Error' THEN '' ELSE User_Action END WHERE ID IN ",
                           {}, shown);
            if (s.ok())
                s = execForIds(d_->session,
                               "UPDATE PlayFileRegistry SET User_Action = 'Xmit Error', OnDisplay "
                               "= FALSE, Register_Time = ? WHERE ID IN ",
                               {now}, failed);
            return s;
        });
    });
}

// The batch counterpart of setReadyToGo in reverse: takes the flag from chosen entries, where
// resetReadyToGo does so for a whole engine.
DbStatus SchedulerDatabase::clearReadyToGo(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return DbStatus::success();
    return d_->session.transaction([&]() -> DbStatus {
        return execForIds(d_->session, "UPDATE PlayFileRegistry SET ReadyToGo = FALSE WHERE ID IN ",
                          {}, ids);
    });
}

// Either all the counters go to 0 or none, so a report is not left half settled when a slice
// fails.
DbStatus SchedulerDatabase::resetPlayCounters(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return DbStatus::success();
    return d_->session.transaction([&]() -> DbStatus {
        return execForIds(d_->session, "UPDATE PlayFileRegistry SET Play_Counter = 0 WHERE ID IN ",
                          {}, ids);
    });
}

}  // namespace lumi
