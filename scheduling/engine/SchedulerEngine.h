#pragma once

// The scheduler engine without its windows: start-up, the main timer and the
// schedule-load timer, the due-entry pass, the transmission of due playfiles,
// play counters, the remote import, the daily report and the display table
// synchronisation. Runs on the thread that owns it; the timers are QTimers
// and every time comes from the suite's clock.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/engine/EngineSettings.h"

namespace lumi {
class DisplayDatabaseClass;
class FrameInfoClass;
}  // namespace lumi

namespace lumi::engine {

struct EngineIdentity;

// How the engine reaches a display (the transmission class in the program).
class DisplayLink {
  public:
    virtual ~DisplayLink() = default;
    // Sends the playfile to the current display of `list`.
    virtual bool transfer(DisplayDatabaseClass& list, FrameInfoClass& playfile,
                          bool showStatus) = 0;
    // Reads and clears the play count of the current display (0..65535, or
    // negative on failure) and gives its current play-order entry.
    virtual std::int32_t playCounter(DisplayDatabaseClass& list, std::int16_t& currentEntry) = 0;
    // A link of its own for a display served on another thread; null when
    // sends must stay on the thread that owns the engine.
    virtual std::unique_ptr<DisplayLink> forWorker() { return nullptr; }
};

// The dialogs library's transmission class.
std::unique_ptr<DisplayLink> makeTransmitFormLink();

enum class TrayIcon { Normal, Transmitting, Error };

struct EngineHooks {
    // Shows or hides one of the three tray icons.
    std::function<void(TrayIcon, bool)> tray;
    // The main window and the tray follow the engine's state.
    std::function<void()> stateChanged;
    // Ends the program (after Main_exit).
    std::function<void()> quit;
    // Asks for the database file when none is found; "" when cancelled.
    std::function<std::string()> chooseDatabase;
};

class SchedulerEngine : public QObject {
    Q_OBJECT

  public:
    explicit SchedulerEngine(std::unique_ptr<DisplayLink> link, QObject* parent = nullptr);
    ~SchedulerEngine() override;

    void setHooks(EngineHooks hooks) { hooks_ = std::move(hooks); }

    // Start-up after the single-instance test: settings, database, log,
    // displays marked "Refreshing", timers armed. False when there is no
    // database and the program must end.
    bool start();
    // The same with settings given (no dm.ini read) and timers left off.
    bool startWith(const EngineSettings& settings, bool armTimers);

    EngineSettings& settings() { return settings_; }
    const EngineSettings& settings() const { return settings_; }
    SchedulerDatabase& db() { return db_; }
    const std::string& adminPath() const { return adminPath_; }
    // Where the log, "Remote" and the reports live.
    const std::string& dataFolder() const { return dataFolder_; }
    std::string remoteFolder() const;

    // --- Timers ----------------------------------------------------------------
    void TimerNextEvent_Timer();
    void tmrLoadSchedule_Timer();
    QTimer& mainTimer() { return mainTimer_; }
    QTimer& loadTimer() { return loadTimer_; }

    // --- Pass and transmission ----------------------------------------------------
    void Verify();
    bool TransmitViaLumicue3Interface(const std::string& name, std::vector<std::string> local,
                                      std::vector<std::string> remote);
    // Manual transmission: the first enabled display of this engine (or the
    // one named) is sent in the next pass even without a change; the pass
    // runs now and manual mode ends with it.
    void TransmitManually(const std::string& display = {});
    // Brings the next check time to now plus one second.
    void TransmitSoon();

    // --- Play counters, report, remote files, display table -------------------
    bool CollectPlayCounter(DisplayDatabaseClass& list);
    void CollectFromAllDisplay();
    // False when no report was written (it is then tried again later).
    bool WriteDailyPlayCounterReport();
    std::string dailyReportName() const;
    void ImportRemoteSchedules();
    int RegisterRemoteEntry(const std::string& destination, const std::string& file, DbTime start,
                            DbTime stop, int code);
    void PurgeOldScheduleEntries();
    int UpdateDispTableEnable();

    void Main_exit();
    // Main_exit now, or at the end of the running pass or tick (the system
    // asks the program to end).
    void requestExit();
    bool ended() const { return ended_; }
    // Events are served while the database keeps the engine waiting.
    bool servingEvents() const { return servingEvents_; }

    // --- State the windows show ----------------------------------------------------
    std::optional<DbTime> nextCheck() const { return nextCheck_; }
    void setNextCheck(std::optional<DbTime> t) { nextCheck_ = t; }
    bool verifying() const { return verifying_; }
    // "0:0:0" while a pass starts, else the next check time as a long time.
    std::string nextCheckText() const;
    const std::string& sNextTransmission() const { return sNextTransmission_; }
    const std::string& statusMessage() const { return status_; }
    bool manualTransmit() const { return manual_; }
    bool running() const { return running_; }

    // Test seam: the deadline of each statement on the engine's connections
    // (nullopt: the database's default).
    static void setStatementDeadline(std::optional<std::chrono::milliseconds> deadline);

    // Test seam: the pass reads every entry, as the reference the pass by
    // change is checked against.
    void setPassReadsAll(bool on) { passReadsAll_ = on; }

    // Displays being served on a thread of their own (names in capitals).
    const std::set<std::string>& displaysInService() const { return inFlight_; }

  private:
    struct SendList;
    // A record of a send, written to the database.
    using Write = std::function<DbStatus(SchedulerDatabase&)>;
    // The database and link one display is served with, on this thread or
    // on the display's own.
    struct Serving {
        SchedulerDatabase& db;
        DisplayLink& link;
        EngineSettings settings;
        PassMark passStart;
        bool onWorker = false;
        bool busy = false;          // a statement met another program's lock
        bool markedFailed = false;  // an entry was marked "Xmit Error"
        // Records of what the display now shows that a lost connection kept
        // out of the database; written before the next pass reads it.
        std::vector<Write> unwritten{};
    };
    // One display's turn in a pass: its due marks, then its send.
    struct Turn {
        std::string name, upper;
        bool marks = false;
        std::vector<std::int64_t> sent, ready;
        std::string markedName;  // the display whose Schedule_Changed is cleared
        bool send = true;
        std::string announce;  // logged just before the send
        std::vector<std::string> local, remote;
    };
    class DisplayWorker;
    // Serves a display now (false: a statement was busy and the pass must
    // stop), or hands it to its own thread when the link allows.
    bool serve(Turn turn);
    // On the display's thread or here: true when the send went through.
    bool runTurn(Serving& s, const Turn& turn);
    // A send without due entries: the display's default action.
    void serveDefault(const std::string& name, std::set<std::string>& sentList);
    struct Queued {
        Turn turn;
        EngineSettings settings;
        PassMark passStart;
    };
    void startTurn(DisplayWorker& worker, Queued q);
    // Back on this thread once a display's thread has served it.
    void served(DisplayWorker* worker, const std::string& upper, bool sent, bool ok, bool busy,
                bool retry, std::vector<Write> unwritten);
    // Writes a record of a send, or keeps it (and every later one) when the
    // connection is lost.
    void record(Serving& s, const Write& write);
    // The kept records, in order; false when one could not be written yet.
    bool writeUnwritten();
    void writeKeptRecords();
    void stopWorkers();
    bool checkIn(Serving& s, const DbStatus& st);
    void setStatus(Serving& s, const std::string& text);
    bool passReadingAll(const EngineIdentity& who, const std::string& chosen);
    bool passByChange(const EngineIdentity& who, const std::string& chosen);
    void finishByEntries(const std::vector<ScheduledEntry>& after, DbTime t,
                         const EngineIdentity& who, std::set<std::string>& sentList);
    bool check(const DbStatus& s);
    bool findAdminDatabase();
    void openDatabase();
    // False while the database cannot be used; a failed open or a lost
    // server connection is opened again on later ticks, with a back-off.
    bool ensureDatabase();
    void closeOnRequest();
    void logFailedRead(const std::string& text);
    // Takes the engine name's lock in the database; false when another
    // engine serves it there.
    bool claimEngine();
    enum class Claim { Held, OwnEarlierSession, Elsewhere };
    Claim claimName();
    void yieldName();
    // How long a closing engine waits for its own earlier session to end.
    static constexpr std::chrono::seconds kOwnSessionWait{60};
    void postponeBusyPass();
    // A read the pass needs failed (for any reason): the pass stops before
    // it clears change marks or sends what it could not read, and runs
    // again soon.
    bool readFailed();
    // How soon a pass runs again after failed reads: 5 seconds, doubling
    // with each failed pass in a row, at most the retry delay.
    std::chrono::seconds failedReadDelay();
    // The pass did its work but could not read what the next check follows.
    void checkSoonAfterFailedRead();
    void retryLater();
    void tray(TrayIcon icon, bool on);
    void changed();
    bool sendDisplay(const std::string& name, std::vector<std::string> local,
                     std::vector<std::string> remote);
    bool transmit(Serving& s, const std::string& name, std::vector<std::string> local,
                  std::vector<std::string> remote);
    bool collectPlayCounter(Serving& s, DisplayDatabaseClass& list);
    bool defaultAction(Serving& s, DisplayDatabaseClass& list, const std::string& name,
                       bool& failedStep);
    bool transfer(Serving& s, DisplayDatabaseClass& list, FrameInfoClass& playfile);
    void dailyReport();
    void importFile(const std::string& path, bool withDestination);
    // The display file; `usable` false when it could not be read or is empty.
    bool loadDisplays(DisplayDatabaseClass& list);
    // Adds the display's row to `list` when it tells how to reach it: its
    // number there, else 0 (`readFailed` when the row could not be read).
    int displayFromRow(Serving& s, DisplayDatabaseClass& list, const std::string& name,
                       bool& readFailed);
    void unreachableDisplay(Serving& s, const std::string& name,
                            const std::vector<std::string>& ids);

    std::unique_ptr<DisplayLink> link_;
    EngineHooks hooks_;
    EngineSettings settings_;
    SchedulerDatabase db_;
    std::string adminPath_;
    bool usesDefaultDatabase_ = false;  // no setting names one: the default file
    std::string dataFolder_;
    QTimer mainTimer_;
    QTimer loadTimer_;

    std::optional<DbTime> nextCheck_;
    bool verifying_ = false;
    std::string sNextTransmission_;
    std::string status_ = "Transmiting ...";
    std::optional<long long> lastDay_;
    bool inTick_ = false;
    bool servingEvents_ = false;
    bool armed_ = false;  // the timers run (not in tests that tick by hand)
    bool running_ = false;
    bool manual_ = false;
    bool passReadsAll_ = false;
    std::string manualDisplay_;
    PassMark verifyStart_{};  // on the database's clock, with its change number
    // How far the database's clock runs ahead of this one at the pass start.
    std::chrono::seconds dbAhead_{0};
    std::vector<Write> unwritten_;
    bool ended_ = false;
    bool exitRequested_ = false;
    bool busyInPass_ = false;        // a statement of this pass met another program's lock
    bool readFailedInPass_ = false;  // a read of this pass failed otherwise
    bool failedInPass_ = false;      // a statement of this pass failed otherwise
    // The statement failure logged last, and when it is logged again.
    std::string failedText_;
    DbTime failedAgain_{};
    std::chrono::seconds failedPeriod_{5};
    int failedReadPasses_ = 0;  // passes in a row whose reads failed
    // After failed reads a change mark brings the next pass no sooner.
    std::optional<DbTime> readRetryAt_;
    bool syncMessageShown_ = false;
    // The tick's read that failed last, and when it is logged again.
    std::string readErrorText_;
    DbTime readErrorAgain_{};
    std::chrono::seconds readErrorPeriod_{5};
    // The database is being opened again from this time on.
    bool dbDown_ = false;
    DbTime dbRetryAt_{};
    std::chrono::seconds dbBackoff_{1};
    // The engine name is claimed on the connection now open.
    bool claimed_ = false;
    // The claim waits for the server to end the engine's own earlier session.
    bool claimPending_ = false;
    std::string claimWaitText_;
    // Why passes guard by time alone, as logged (once).
    std::string guardNoteSaid_;
    // The server sessions the name was claimed on (PostgreSQL process ids,
    // with when each began).
    std::map<long long, std::string> claimSessions_;
    // The engine's displays were marked at start (else done once it opens).
    bool startMarked_ = false;
    // Displays (upper case) whose last send failed; served last in a pass.
    std::set<std::string> failedDisplays_;
    // A daily report that could not be written is tried again from then on.
    std::optional<DbTime> reportRetry_;
    // Threads that serve displays side by side, each with a database
    // connection of its own (so at most this many besides the engine's).
    static constexpr std::size_t kDisplayThreads = 8;
    std::vector<std::unique_ptr<DisplayWorker>> workers_;
    std::vector<DisplayWorker*> idleWorkers_;
    std::deque<Queued> waiting_;  // turns waiting for a free thread
    bool workersUsable_ = true;   // false once the link keeps sends here
    // Displays with a turn under way or waiting; never served twice at once.
    std::set<std::string> inFlight_;
    std::set<std::string> skippedInFlight_;  // a pass went by while they were served
    // Remote files by name: size and time seen at the previous tick.
    std::map<std::string, std::pair<std::uintmax_t, long long>> remoteSeen_;
    // Displays logged as unreachable (upper case), on any thread.
    std::mutex invalidMutex_;
    std::set<std::string> invalidLogged_;
};

}  // namespace lumi::engine
