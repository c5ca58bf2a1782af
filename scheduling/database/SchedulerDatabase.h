#pragma once

// The scheduler database: the one store that the PC schedule editor, the
// scheduler engines and the display dialogs share. Every program reaches it
// through this class; nobody else writes SQL against it.
//
// Two engines sit behind one code path: an embedded SQLite file (the default)
// and a PostgreSQL server when the setting holds a connection string. Tables
// and columns are created when missing, and an older database gets the
// columns LastUpdate and PlayEntryNumber once. Every value goes into a
// statement as a bound parameter. Display, user, engine and file names are
// compared without regard to letter case ("lobby" finds "Lobby"; letters
// outside ASCII fold only on PostgreSQL, as its locale says). When another
// program holds a lock,
// a statement is tried again a few times (RetryPolicy) and then fails with
// DbErrorKind::Busy. Times that decide whether a change happened ("now" in
// every write and in now()) come from one clock: the server's with
// PostgreSQL, the suite's clock (platform/Clock.h) with SQLite.
//
// One object holds at most one connection and is used from one thread.
// Failures never throw; they come back as DbStatus / DbResult with a text
// that never holds a password.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/DbResult.h"
#include "scheduling/database/SchedulerRecords.h"

namespace lumi {

struct RetryPolicy {
    int attempts = 5;                      // tries in all, at least 1
    std::chrono::milliseconds delay{500};  // wait before the 2nd try; doubles, at most 4 s
    // How to wait; empty: the suite's clock (clock().sleepFor). A window
    // program may pass a wait that keeps its message loop running.
    std::function<void(std::chrono::milliseconds)> wait;
};

struct OpenOptions {
    bool createIfMissing = true;  // an embedded file that does not exist is created
    RetryPolicy retry;
    // How long one statement waits for another program's lock before it
    // counts as a conflict (and the retry policy takes over).
    std::chrono::milliseconds lockTimeout{3000};
    // PostgreSQL: how long one statement may take before the server counts
    // as gone (the statement is cancelled and the connection is lost), and
    // how long the connection may take to open.
    std::chrono::milliseconds statementTimeout{60000};
    std::chrono::seconds connectTimeout{15};
    // The database settings; read when a PostgreSQL server asks for the
    // password setting and none are given.
    std::optional<DatabaseSettings> settings;
};

// Which master-schedule rows to show.
enum class ScheduleView { AnyStatus, CurrentlyPlaying, PendingToday };

struct ScheduleQuery {
    std::optional<std::string> author;       // only entries of this author
    std::optional<std::string> displayName;  // only entries of this display
    ScheduleView view = ScheduleView::AnyStatus;
};

// How a queued entry meets an existing entry for the same playfile and display.
enum class QueueMode {
    OverwriteAll,    // every matching row is overwritten (schedule editor)
    OverwriteFirst,  // the first matching row is overwritten (remote import)
};

// What queueing checks under the display's lock before it writes.
enum class QueueCheck {
    None,
    // Refused (DbErrorKind::NotServed) unless the display has an enabled row.
    EnabledDisplay,
};

// What an export of the display list writes into Enabled.
enum class ExportEnabled {
    KeepExistingNewDisabled,  // schedule editor: existing rows keep theirs, new rows "Disabled"
    EnableAll,                // display chooser: every row "Enabled"
};

struct DisplaySyncCounts {
    int updated = 0;
    int inserted = 0;
    int deleted = 0;
    // The names of the rows the export inserted or updated, and of the rows
    // of dropped displays it kept because they still have entries that have
    // not ended (of any author).
    std::vector<std::string> written{};
    std::vector<std::string> kept{};
};

// The start of an engine pass: the database's time, and the change number
// every mark written before the pass carries at most. A pass clears only
// marks at or below that number (and outside the time guard); without a
// number the time alone guards (a start given as a time).
struct PassMark {
    DbTime at{};
    std::optional<std::int64_t> change{};
    PassMark() = default;
    PassMark(DbTime t) : at(t) {}  // NOLINT: a time alone is a start too
    PassMark(DbTime t, std::int64_t n) : at(t), change(n) {}
};

class SchedulerDatabase {
  public:
    enum class Engine { None, SQLite, PostgreSQL };

    SchedulerDatabase();
    ~SchedulerDatabase();
    SchedulerDatabase(const SchedulerDatabase&) = delete;
    SchedulerDatabase& operator=(const SchedulerDatabase&) = delete;

    // --- Connection ----------------------------------------------------------

    // Closes any open connection, then opens `location` (a file path or a
    // PostgreSQL connection string, see DatabaseLocation) and creates or
    // upgrades the tables. On failure the object stays without a connection.
    DbStatus open(const std::string& location, const OpenOptions& options = {});
    // Opens the database a scheduler database setting (AdminLocation) leads
    // to, by the one rule of the suite: with no database configured, the
    // default file (DatabaseLocation::defaultLocation) is opened, and made
    // with its tables when it does not exist yet; a configured location is
    // never made, so a file that is missing fails with OpenFailed and the
    // reason (`options.createIfMissing` is not used).
    DbStatus openSetting(const std::string& setting, OpenOptions options = {});
    // openSetting with the stored setting.
    DbStatus openShared(const OpenOptions& options = {});
    void close();
    bool isOpen() const;
    // True when an open server connection has broken (a server restart);
    // close and open again to go on.
    bool connectionLost() const;
    Engine engine() const;
    // The opened location for logs (no password).
    std::string describeLocation() const;

    // Test seam: which database files count as lying on a network file
    // system (nullptr: the file system's type decides).
    static void setNetworkFileSystemProbe(std::function<bool(const std::string&)> probe);
    // Called now and then on the calling thread while a PostgreSQL open or
    // statement of that thread waits for the server (to serve the thread's
    // events, say); never while it runs already. Null: none.
    static void setWaitHook(std::function<void()> hook);

    // The database's current time (see the class comment).
    DbResult<DbTime> now();
    // The database's current time once every writer that has stamped a
    // change mark has ended its transaction: a pass that starts then reads
    // what every mark stamped before it stands for.
    DbResult<DbTime> passStart();
    // The same with the change number read under the same lock: each writer
    // takes its number after it has taken that lock, so every number up to
    // this one belongs to a committed (or abandoned) transaction.
    DbResult<PassMark> passMark();
    // Why passes on this connection guard by time alone (the database has
    // no change counter, or this role may not read it); empty when they
    // read change numbers.
    std::string passGuardNote() const;

    // --- Displays: SignList and UserAccess ----------------------------------

    // Every SignList row, ordered by DisplayID.
    DbResult<std::vector<SignListRow>> displays();
    // The row of one display; nullopt when it has none.
    DbResult<std::optional<SignListRow>> display(const std::string& name);
    // True when the display has a row whose Enabled is "Enabled".
    DbResult<bool> isDisplayEnabled(const std::string& name);
    // The enabled rows (all engines), ordered by DisplayID.
    DbResult<std::vector<SignListRow>> enabledDisplays();
    // The enabled rows that `engineName` serves, ordered by DisplayID.
    DbResult<std::vector<SignListRow>> engineDisplays(const std::string& engineName);

    // The database is shared by users whose display files differ: a list
    // speaks only for its own displays. The rows deleted besides the ones
    // updated are those named in `dropped` (the displays the list's user has
    // removed since the last export, see SchedulerSync.h) and second rows of
    // a listed name; rows of every other name stay.

    // Display-file synchronisation of the core classes: each row whose
    // DisplayID names a display of `records` gets that display's type, size,
    // addresses, connection values (by connection method) and the default
    // engine name; rows named in `dropped` are deleted; no row is added.
    DbResult<DisplaySyncCounts> refreshDisplayRows(
        const std::vector<SchedulerDisplayRecord>& records,
        const std::vector<std::string>& dropped = {});
    // Export of the display list (schedule editor and display chooser):
    // existing rows refreshed with the fixed values, rows named in `dropped`
    // deleted, missing displays inserted with all four connection values, and
    // the scheduler user's UserAccess rows of these displays written anew
    // (one per display; those of dropped displays deleted, every other row
    // kept); Enabled as `enabled` says. One transaction.
    DbResult<DisplaySyncCounts> exportDisplayList(
        const std::vector<SchedulerDisplayRecord>& records, ExportEnabled enabled,
        const std::vector<std::string>& dropped = {});
    // Engine side: inserts every display of `records` that has no row,
    // "Enabled", with its UserAccess row; never changes a row. Count inserted.
    DbResult<int> addMissingDisplays(const std::vector<SchedulerDisplayRecord>& records);
    // Display setup wizard: removes every UserAccess row and the SignList row
    // of the name, then enters both afresh (Enabled as given).
    DbStatus registerDisplay(const SchedulerDisplayRecord& record, bool enabled);
    // Renames a display in SignList, PlayFileRegistry and UserAccess.
    // Fails with Duplicate when another display already has the new name.
    DbStatus renameDisplay(const std::string& oldName, const std::string& newName);
    // Deletes the SignList row of the name (its entries stay).
    DbStatus deleteDisplay(const std::string& name);
    // Engine display table: sets Enabled; disabling also takes every entry of
    // the display off display (OnDisplay false).
    DbStatus setDisplayEnabled(const std::string& name, bool enabled);
    // Marks displays as changed: Schedule_Changed true, LastUpdate now.
    DbStatus markScheduleChanged(const std::vector<std::string>& names);
    // True when one of the displays has Schedule_Changed true and an empty
    // (not missing) DMStatus: an engine has not yet taken up an earlier change.
    DbResult<bool> anyAwaitingEngine(const std::vector<std::string>& names);
    // True when a row (of the display, or any row when nullopt) has
    // Schedule_Changed false.
    DbResult<bool> anyChangeTakenUp(const std::optional<std::string>& name);
    // Displays that `userName` may schedule on: UserAccess joined with the
    // enabled SignList rows.
    DbResult<std::vector<UserDisplayRow>> userDisplays(const std::string& userName);

    // --- Engine names: DMList -------------------------------------------------

    // Enters an engine name; false (and nothing written) when it is listed.
    DbResult<bool> registerEngineName(const std::string& engineName);
    DbResult<bool> engineNameExists(const std::string& engineName);

    // --- Engine state on SignList ---------------------------------------------

    // Claims the engine name on this database for this object until it is
    // closed: an advisory lock on a server, a lock file beside an embedded
    // file. False when another engine (another process or object) holds it.
    // Beside an embedded file the claim is looked at with each heartbeat:
    // once its lock file names another holder (another machine took the
    // name while this one's heartbeat stood still) the claim is lost, the
    // heartbeat stops, and neither file is removed at the end.
    DbResult<bool> lockEngine(const std::string& engineName);
    // True when the claim of lockEngine was lost (see there); the lock file
    // is looked at now.
    bool engineClaimLost();
    // The server session that holds the engine name's lock (its process id),
    // nullopt when none does or the database is an embedded file.
    DbResult<std::optional<long long>> engineLockHolder(const std::string& engineName);
    // This connection's server session (process id); 0 on an embedded file.
    DbResult<long long> sessionId();
    // When a server session began ("" when there is none of that id): with
    // the id it tells a session from a later one that reuses the id.
    DbResult<std::string> sessionStart(long long id);
    // Ends a server session of this role (an earlier connection of this
    // program that the server still keeps).
    DbStatus endSession(long long id);

    // At engine start: DMStatus "" and Status "Refreshing" on its enabled rows.
    DbStatus engineStarted(const std::string& engineName);
    // At engine end: DMStatus "Turned OFF" on all its rows.
    DbStatus engineStopped(const std::string& engineName);
    // Enabled displays of the engine with Schedule_Changed true.
    DbResult<std::vector<std::string>> changedDisplays(const std::string& engineName);
    // Clears Schedule_Changed of one display unless its change number lies
    // above the pass's or LastUpdate lies between `passStart` and now (a
    // change written during the pass stays marked).
    DbStatus clearScheduleChanged(const std::string& name, const PassMark& passStart);
    // End of a pass: the same guarded clearing on every row of the engine,
    // with Status "Up".
    DbStatus finishPass(const std::string& engineName, const PassMark& passStart);
    // After a transmission: DMStatus "", IMonDisplay false, Schedule_Changed
    // false, with the same guard.
    DbStatus displayTransmitted(const std::string& name, const PassMark& passStart);
    DbStatus setDisplayStatus(const std::string& name, const std::string& status);

    // --- Entries: PlayFileRegistry ----------------------------------------

    // The entries for one playfile on one display.
    DbResult<std::vector<PlayFileEntry>> findEntries(const std::string& fileName,
                                                     const std::string& displayName);
    // Writes an entry (overwriting as `mode` says, else inserting) with
    // Date_Created now and Sent_Time empty, and marks its display changed, in
    // one transaction. The id of the (first) row written.
    DbResult<std::int64_t> queueEntry(const NewScheduleEntry& entry, QueueMode mode,
                                      QueueCheck check = QueueCheck::None);
    // Several entries as queueEntry writes each, all in one transaction (one
    // time stamp); the ids in the order of `entries`. Nothing is written when
    // one fails.
    DbResult<std::vector<std::int64_t>> queueEntries(const std::vector<NewScheduleEntry>& entries,
                                                     QueueMode mode,
                                                     QueueCheck check = QueueCheck::None);
    DbResult<std::optional<PlayFileEntry>> entry(std::int64_t id);
    // Every entry of one display, ordered by Start_Time.
    DbResult<std::vector<PlayFileEntry>> entriesOfDisplay(const std::string& displayName);
    // Master schedule: entries of enabled displays that are not "Deleted",
    // ordered by display name, then Start_Time.
    DbResult<std::vector<ScheduledEntry>> scheduleView(const ScheduleQuery& query);
    // Re-activates (empty status) or cancels entries: User_Action, Sent_Time
    // empty, ClearMode 1 on their counter rows when re-activated, and their
    // displays marked changed. One transaction.
    DbStatus setEntriesStatus(const std::vector<std::int64_t>& ids, const std::string& status);
    // The same change, refused (false, nothing written) when one of
    // `guardNames` awaits an engine (see anyAwaitingEngine); the check and the
    // change are one transaction.
    DbResult<bool> setEntriesStatusUnlessAwaiting(const std::vector<std::int64_t>& ids,
                                                  const std::string& status,
                                                  const std::vector<std::string>& guardNames);
    // Deletes entries with their OLERegistry and CounterVarRegistry rows.
    DbStatus deleteEntries(const std::vector<std::int64_t>& ids);
    // Deletes entries whose Stop_Time is before `before`, for every display.
    DbResult<int> purgeEntriesEndedBefore(DbTime before);

    // --- Engine pass --------------------------------------------------------

    // ReadyToGo false on every entry of the engine's enabled displays.
    DbStatus resetReadyToGo(const std::string& engineName);
    // Every entry of the engine's enabled displays with its display row,
    // ordered by display name (letter case ignored), then Start_Time.
    DbResult<std::vector<ScheduledEntry>> engineEntries(const std::string& engineName);
    DbStatus markEntrySent(std::int64_t id);  // Sent_Time now
    DbStatus setReadyToGo(std::int64_t id);
    DbStatus clearOnDisplay(const std::string& displayName);
    DbStatus setPlayEntryNumber(std::int64_t id, std::int32_t number);
    // A successful send of a loaded entry: OnDisplay true; User_Action
    // becomes empty when it was "Xmit Error".
    DbStatus recordEntryShown(std::int64_t id);
    // A failed send: "Xmit Error", OnDisplay false, Register_Time now.
    DbStatus recordEntryFailed(std::int64_t id);
    // Register_Time now on the display's entries that are on display.
    DbStatus stampShownEntries(const std::string& displayName);
    // Play counters read from a display: + passes on every entry on display,
    // + 1 more on those whose PlayEntryNumber is at most `currentEntry`.
    DbStatus addPlayCounts(const std::string& displayName, std::int64_t passes,
                           std::int32_t currentEntry);
    // Daily report: entries of the engine's enabled displays whose Stop_Time
    // is not before `since` or whose Play_Counter is above 0.
    DbResult<std::vector<ScheduledEntry>> reportEntries(const std::string& engineName,
                                                        DbTime since);
    DbStatus resetPlayCounter(std::int64_t id);

    // --- Engine pass by change ---------------------------------------------
    // The pass reads what may be due or changing. With `from` at or before
    // the start of the day before the pass and `until` at or after the end of
    // the day after it, a settled entry started by `from` and stopping at or
    // after `until` is due and shown all through the pass, and an idle entry
    // that stopped by `from` (or has no stop) is neither due nor shown.

    // The engine's enabled displays in engineDisplays' order, each with
    // whether it has such a settled entry.
    DbResult<std::vector<PassDisplay>> passDisplays(const std::string& engineName, DbTime from,
                                                    DbTime until);
    // engineEntries without those settled and idle entries, in the same order.
    DbResult<std::vector<ScheduledEntry>> passEntries(const std::string& engineName, DbTime from,
                                                      DbTime until);
    // engineEntries of one display.
    DbResult<std::vector<ScheduledEntry>> engineEntriesOf(const std::string& engineName,
                                                          const std::string& displayId);
    // ReadyToGo false on every entry of `ids` (one transaction).
    DbStatus clearReadyToGo(const std::vector<std::int64_t>& ids);

    // --- Engine pass in batches (one transaction each) ---------------------

    // The due marks of one display in a pass: Sent_Time now on `sent`,
    // ReadyToGo true on `ready`, then Schedule_Changed cleared on the display
    // as clearScheduleChanged does (skipped when `displayName` is empty).
    DbStatus markDueEntries(const std::vector<std::int64_t>& sent,
                            const std::vector<std::int64_t>& ready, const std::string& displayName,
                            const PassMark& passStart);
    // The outcome of one transmission: recordEntryShown on `shown`,
    // recordEntryFailed on `failed`.
    DbStatus recordSendOutcome(const std::vector<std::int64_t>& shown,
                               const std::vector<std::int64_t>& failed);
    // Play_Counter 0 on every entry of `ids`.
    DbStatus resetPlayCounters(const std::vector<std::int64_t>& ids);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace lumi
