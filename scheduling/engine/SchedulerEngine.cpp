#include "scheduling/engine/SchedulerEngine.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/SchedulerEngineShared.h"
#include "scheduling/sync/SchedulerSync.h"

namespace lumi::engine {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using detail::errorNumber;
using detail::fileIn;
using detail::now;
using detail::retryDelay;

namespace {

constexpr const char* kInvalidDatabase =
    "Invalid Display Database! Please make sure you have chosen a valid one.";
constexpr const char* kInvalidDatabaseTitle = "Bad Data base - Current dataset now closed";

// A deadline for the engine's statements other than the default (tests).
std::optional<std::chrono::milliseconds>& statementDeadline() {
    static std::optional<std::chrono::milliseconds> d;
    return d;
}

// The engine's connection: a statement another program's lock holds back is
// tried twice (about seven seconds in all), not for a minute; a failed pass
// step is logged and the main timer goes on with the next tick.
OpenOptions engineOpenOptions() {
    OpenOptions o;
    if (statementDeadline()) o.statementTimeout = *statementDeadline();
    o.createIfMissing = false;
    o.retry.attempts = 2;
    o.retry.delay = 1000ms;
    o.retry.wait = [](std::chrono::milliseconds d) { Delay(static_cast<int>(d.count())); };
    return o;
}

// The engine whose hook serves this thread's waits on the database.
SchedulerEngine*& waitHookOwner() {
    thread_local SchedulerEngine* owner = nullptr;
    return owner;
}

}  // namespace

// A thread that serves one display at a time, with its own database
// connection and link. Turns run one after another in the order given.
class SchedulerEngine::DisplayWorker {
  public:
    using Job = std::function<void(SchedulerDatabase&, DisplayLink&, bool)>;

    DisplayWorker(std::unique_ptr<DisplayLink> link, std::string setting)
        : link_(std::move(link)), setting_(std::move(setting)), owner_(QThread::currentThread()) {
        context_.moveToThread(&thread_);
        thread_.start();
    }
    // Waits for the turn under way; the connection closes on its own thread.
    ~DisplayWorker() {
        QMetaObject::invokeMethod(
            &context_, [this] { finish(); }, Qt::QueuedConnection);
        thread_.wait();
    }

    // `job` gets the database (false when it could not be opened) and the link.
    void post(Job job) {
        QMetaObject::invokeMethod(
            &context_,
            [this, job = std::move(job)] {
                running_ = true;
                // A server restarted while this connection idled shows only
                // at its next statement: asked first, and opened anew.
                if (db_ && db_->engine() == SchedulerDatabase::Engine::PostgreSQL &&
                    !db_->now().ok() && db_->connectionLost())
                    db_.reset();
                if (!db_ || !db_->isOpen() || db_->connectionLost()) {
                    db_ = std::make_unique<SchedulerDatabase>();
                    const DbStatus s = db_->openSetting(setting_, engineOpenOptions());
                    if (!s.ok()) {
                        LogEvent(
                            "Error opening database in -" + s.text() + "[" + errorNumber(s) + "]",
                            1);
                        db_.reset();
                    }
                }
                if (db_) {
                    job(*db_, *link_, true);
                } else {
                    SchedulerDatabase none;
                    job(none, *link_, false);
                }
                running_ = false;
            },
            Qt::QueuedConnection);
    }

  private:
    // A turn waiting on its link lets events in: the end waits for it.
    void finish() {
        if (running_) {
            QMetaObject::invokeMethod(
                &context_, [this] { finish(); }, Qt::QueuedConnection);
            return;
        }
        db_.reset();
        link_.reset();
        context_.moveToThread(owner_);
        QThread::currentThread()->quit();
    }

    std::unique_ptr<DisplayLink> link_;
    std::string setting_;
    bool running_ = false;
    QThread* owner_;
    QThread thread_;
    QObject context_;
    std::unique_ptr<SchedulerDatabase> db_;
};

SchedulerEngine::SchedulerEngine(std::unique_ptr<DisplayLink> link, QObject* parent)
    : QObject(parent), link_(std::move(link)) {
    mainTimer_.setSingleShot(true);
    connect(&mainTimer_, &QTimer::timeout, this, [this] { TimerNextEvent_Timer(); });
    loadTimer_.setInterval(10000);
    connect(&loadTimer_, &QTimer::timeout, this, [this] { tmrLoadSchedule_Timer(); });
    // While the database keeps this thread waiting, the windows are drawn
    // and answer the desktop; what would use the database again waits.
    waitHookOwner() = this;
    SchedulerDatabase::setWaitHook([this] {
        if (servingEvents_) return;
        servingEvents_ = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers);
        servingEvents_ = false;
    });
}

SchedulerEngine::~SchedulerEngine() {
    if (waitHookOwner() == this) {
        SchedulerDatabase::setWaitHook(nullptr);
        waitHookOwner() = nullptr;
    }
    stopWorkers();
}

void SchedulerEngine::stopWorkers() {
    waiting_.clear();
    workers_.clear();  // each waits for its turn under way
    // What the threads left to log or report comes in now.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::sendPostedEvents(app);
    }
    idleWorkers_.clear();
    inFlight_.clear();
    skippedInFlight_.clear();
}

std::string SchedulerEngine::remoteFolder() const { return joinPath(dataFolder_, "Remote"); }

void SchedulerEngine::tray(TrayIcon icon, bool on) {
    if (hooks_.tray) hooks_.tray(icon, on);
}

void SchedulerEngine::changed() {
    if (hooks_.stateChanged) hooks_.stateChanged();
}

// Logs a refused statement; true when it went through.
// A failure other than a held lock is logged once per back-off period while
// it keeps coming with the same text.
bool SchedulerEngine::check(const DbStatus& s) {
    if (s.ok()) return true;
    if (s.kind() == DbErrorKind::Busy) {
        busyInPass_ = true;
    } else {
        failedInPass_ = true;
        const DbTime at = now();
        if (s.text() == failedText_ && at < failedAgain_) return false;
        failedPeriod_ =
            s.text() == failedText_ ? std::min<std::chrono::seconds>(failedPeriod_ * 2, 300s) : 5s;
        failedText_ = s.text();
        failedAgain_ = at + failedPeriod_;
    }
    LogEvent("Error occurred when querying data-" + s.text() + "[" + errorNumber(s) + "]", 4);
    if (s.kind() == DbErrorKind::Busy)
        LogEvent("Database Error " + errorNumber(s) + " " + s.text(), 1);
    else
        LogEvent("Error " + errorNumber(s) + " " + s.text(), 1);
    return false;
}

bool SchedulerEngine::checkIn(Serving& s, const DbStatus& st) {
    if (!s.onWorker) {
        const bool ok = check(st);
        s.busy = s.busy || busyInPass_;
        return ok;
    }
    if (st.ok()) return true;
    if (st.kind() == DbErrorKind::Busy) s.busy = true;
    LogEvent("Error occurred when querying data-" + st.text() + "[" + errorNumber(st) + "]", 4);
    LogEvent((st.kind() == DbErrorKind::Busy ? "Database Error " : "Error ") + errorNumber(st) +
                 " " + st.text(),
             1);
    return false;
}

void SchedulerEngine::setStatus(Serving& s, const std::string& text) {
    if (s.onWorker)
        QMetaObject::invokeMethod(
            this, [this, text] { status_ = text; }, Qt::QueuedConnection);
    else
        status_ = text;
}

// --- Start-up ----------------------------------------------------------------------------

bool SchedulerEngine::findAdminDatabase() {
    std::string path = GetRegValue("LumicueLite", "Database", "AdminLocation", "");
    usesDefaultDatabase_ = false;
    if (!DatabaseLocation::isConfigured(path)) {
        // The default database, made at the first open.
        path = DatabaseLocation::defaultLocation();
        usesDefaultDatabase_ = true;
    } else if (!DatabaseLocation::exists(path)) {
        // A configured database that is missing is never replaced by another.
        const std::string why = "The scheduler database " + DatabaseLocation::describe(path) +
                                " named by the setting AdminLocation does not exist.";
        LogEvent(why, 1);
        MsgBox(why, vbExclamation, kInvalidDatabaseTitle);
    }
    while (!usesDefaultDatabase_) {
        if (!path.empty() && DatabaseLocation::exists(path)) break;
        const std::string chosen = hooks_.chooseDatabase ? hooks_.chooseDatabase() : std::string();
        if (chosen.empty()) {
            path.clear();
            break;
        }
        path = joinPath(fs::path(toLocalPath(chosen)).parent_path().string(), "admin.mdb");
        if (!DatabaseLocation::exists(path)) path.clear();
        if (path.empty()) continue;
        break;
    }
    adminPath_ = path;
    if (DatabaseLocation::isPostgres(path))
        dataFolder_ = GetAppPath();  // a connection string names no folder
    else if (!path.empty())
        dataFolder_ = fs::path(DatabaseLocation::localFile(path)).parent_path().string();
    return !path.empty();
}

void SchedulerEngine::openDatabase() {
    if (adminPath_.empty()) {
        MsgBox(kInvalidDatabase, vbInformation, kInvalidDatabaseTitle);
        return;
    }
    const DbStatus s =
        db_.openSetting(usesDefaultDatabase_ ? std::string() : adminPath_, engineOpenOptions());
    if (!s.ok()) {
        // Unattended: no box; the main timer opens it again.
        LogEvent("Error opening database in -" + s.text() + "[" + errorNumber(s) + "] -Main Load",
                 1);
        dbDown_ = true;
        dbBackoff_ = 1s;
        dbRetryAt_ = now() + dbBackoff_;
    }
}

void SchedulerEngine::setStatementDeadline(std::optional<std::chrono::milliseconds> deadline) {
    statementDeadline() = deadline;
}

bool SchedulerEngine::claimEngine() { return claimName() != Claim::Elsewhere; }

// The name's lock on the connection now open. A server may still keep this
// engine's own earlier session (a connection given up while its server
// process stalled), which holds the lock: that session is ended and the
// claim is tried again later; only another session is another engine.
SchedulerEngine::Claim SchedulerEngine::claimName() {
    claimed_ = false;
    const auto held = db_.lockEngine(settings_.DMName);
    if (!held.ok()) {
        LogEvent("Error locking the engine name in -" + held.error() + "[" +
                     errorNumber(held.status()) + "] -Main Load",
                 1);
        return Claim::Held;  // not known to be served elsewhere
    }
    if (*held) {
        claimed_ = true;
        const auto id = db_.sessionId();
        const auto began = id.ok() ? db_.sessionStart(*id) : DbResult<std::string>(id.status());
        if (began.ok() && !began->empty()) claimSessions_[*id] = *began;
        return Claim::Held;
    }
    const auto holder = db_.engineLockHolder(settings_.DMName);
    const auto own = holder.ok() && *holder ? claimSessions_.find(**holder) : claimSessions_.end();
    const auto began = own != claimSessions_.end() ? db_.sessionStart(own->first)
                                                   : DbResult<std::string>(std::string());
    if (own != claimSessions_.end() && began.ok() && *began == own->second) {
        const DbStatus ended = db_.endSession(**holder);
        const std::string text = "The engine's own earlier database session (" +
                                 std::to_string(**holder) + ") still holds " + settings_.DMName +
                                 "; it is ended and the name claimed again";
        if (text != claimWaitText_) {
            claimWaitText_ = text;
            LogEvent(text, 1);
        }
        if (!ended.ok()) (void)check(ended);
        return Claim::OwnEarlierSession;
    }
    LogEvent("Another engine serves " + settings_.DMName + " on this database", 1);
    return Claim::Elsewhere;
}

// Another engine took the name meanwhile: this one ends without touching
// its rows.
void SchedulerEngine::yieldName() {
    claimed_ = false;
    db_.close();
    tray(TrayIcon::Normal, false);
    loadTimer_.stop();
    mainTimer_.stop();
    ended_ = true;
    if (hooks_.quit) hooks_.quit();
}

bool SchedulerEngine::ensureDatabase() {
    if (db_.isOpen() && db_.engineClaimLost()) {
        // Beside a shared file: another machine took the name while this
        // one's heartbeat stood still (a machine that slept, a share that
        // hung), and serves the displays now.
        LogEvent("Another machine took the engine name " + settings_.DMName +
                     " on this database while this engine stood still; this engine stops "
                     "serving",
                 1);
        yieldName();
        return false;
    }
    const bool usable = db_.isOpen() && !db_.connectionLost();
    if (!dbDown_ && usable && !claimPending_) return true;
    if (!dbDown_ && !claimPending_) {
        LogEvent("Database connection lost - " + db_.describeLocation(), 1);
        dbDown_ = true;
        dbBackoff_ = 1s;
        dbRetryAt_ = now();
    }
    if (now() < dbRetryAt_) return false;
    if (dbDown_ || !usable) {
        db_.close();
        const DbStatus s =
            db_.openSetting(usesDefaultDatabase_ ? std::string() : adminPath_, engineOpenOptions());
        if (!s.ok()) {
            dbDown_ = true;
            dbBackoff_ = std::min<std::chrono::seconds>(dbBackoff_ * 2, 60s);
            dbRetryAt_ = now() + dbBackoff_;
            return false;
        }
        dbDown_ = false;
        LogEvent("Database connection restored", 1);
    }
    const Claim claim = claimName();
    if (claim == Claim::OwnEarlierSession) {
        // Served again once the server has ended that session.
        if (!claimPending_) dbBackoff_ = 1s;
        claimPending_ = true;
        dbBackoff_ = std::min<std::chrono::seconds>(dbBackoff_ * 2, 30s);
        dbRetryAt_ = now() + dbBackoff_;
        return false;
    }
    claimPending_ = false;
    claimWaitText_.clear();
    if (claim == Claim::Elsewhere) {
        yieldName();
        return false;
    }
    if (!startMarked_) {
        const DbStatus m = db_.engineStarted(settings_.DMName);
        startMarked_ = m.ok();
        if (!m.ok())
            LogEvent(
                "Error opening database in -" + m.text() + "[" + errorNumber(m) + "] -Main Load",
                1);
    }
    nextCheck_ = now() + 1s;
    return true;
}

bool SchedulerEngine::start() { return startWith(ReadEngineSettings(), true); }

bool SchedulerEngine::startWith(const EngineSettings& settings, bool armTimers) {
    settings_ = settings;
    settings_.XmitRetry = std::max(1.0, settings_.XmitRetry);
    tray(TrayIcon::Normal, true);
    const bool found = findAdminDatabase();
    settings_.AdminPath = adminPath_;
    // The log file first, so that a failed open reaches it.
    engineLog().setFile(joinPath(dataFolder_, "dm.log"), settings_.LogSize);
    engineLog().setFileEnabled(settings_.LogEventEnabled);
    if (found) openDatabase();
    while (found && settings_.DMName.empty()) {
        const std::string name = InputBox("Enter Display Manager Name", "Display Manager");
        if (name.empty()) {
            if (!db_.isOpen()) break;  // nowhere to enter a name
            continue;
        }
        const auto added = db_.registerEngineName(name);
        if (!check(added.status())) break;
        if (*added)
            settings_.DMName = name;
        else
            MsgBox("This Display Manager already exists", vbExclamation);
    }
    if (!found) {
        MsgBox(kInvalidDatabase, vbInformation, kInvalidDatabaseTitle);
        tray(TrayIcon::Normal, false);
        return false;
    }
    if (db_.isOpen() && !claimEngine()) {
        tray(TrayIcon::Normal, false);
        ended_ = true;
        return false;
    }
    LogEvent("Application Started", 4);
    sNextTransmission_.clear();
    nextCheck_ = now() + 1s;
    const DbStatus s = db_.isOpen() ? db_.engineStarted(settings_.DMName)
                                    : DbStatus::failure(DbErrorKind::NotOpen, "not open");
    startMarked_ = s.ok();
    if (!s.ok() && db_.isOpen())
        LogEvent("Error opening database in -" + s.text() + "[" + errorNumber(s) + "] -Main Load",
                 1);
    armed_ = armTimers;
    if (armTimers) {
        mainTimer_.start(5);
        loadTimer_.start();
    }
    changed();
    return true;
}

// --- Main timer -----------------------------------------------------------------------------

void SchedulerEngine::TimerNextEvent_Timer() {
    if (ended_) return;
    if (servingEvents_) {  // a tick fired while the database keeps the engine waiting
        mainTimer_.start(500);
        return;
    }
    mainTimer_.stop();
    inTick_ = true;
    if (!ensureDatabase()) {
        closeOnRequest();
        return;
    }
    const DbTime t = now();
    const std::tm tm = localTime(t);
    const long long today = (tm.tm_year + 1900) * 10000LL + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    if (!lastDay_ || *lastDay_ != today) {
        dailyReport();
        Verify();
        lastDay_ = today;
    } else if (reportRetry_ && *reportRetry_ <= t) {
        dailyReport();
    }
    const auto marked = db_.changedDisplays(settings_.DMName);
    if (!marked.ok()) {
        logFailedRead(marked.error() + "[" + errorNumber(marked.status()) +
                      "] when accessing database - t.n.e.");
        closeOnRequest();
        return;
    }
    readErrorText_.clear();
    if (marked->empty()) {
        if (!verifying_ && nextCheck_ && *nextCheck_ <= now()) Verify();
    } else if (!readRetryAt_ || *readRetryAt_ <= now()) {
        LogEvent("Change Detected in Database", 4);
        Verify();
    }
    closeOnRequest();
}

// A read that keeps failing is logged once per back-off period (5 seconds,
// doubling up to 5 minutes), and at once when its text changes.
void SchedulerEngine::logFailedRead(const std::string& text) {
    const DbTime at = now();
    if (text == readErrorText_ && at < readErrorAgain_) return;
    readErrorPeriod_ =
        text == readErrorText_ ? std::min<std::chrono::seconds>(readErrorPeriod_ * 2, 300s) : 5s;
    readErrorText_ = text;
    readErrorAgain_ = at + readErrorPeriod_;
    LogEvent(text, 1);
}

// The end of a tick: the registry's close request, then the timer again.
void SchedulerEngine::closeOnRequest() {
    if (exitRequested_ && !ended_) {
        inTick_ = false;
        Main_exit();
        return;
    }
    if (iequals(GetRegValue("Lumicue3", "PCScheduler", "Action", ""), "CLOSE")) {
        SetRegValue("Lumicue3", "PCScheduler", "Action", "Off");
        inTick_ = false;
        Main_exit();
        return;
    }
    inTick_ = false;
    if (armed_ && !ended_) mainTimer_.start(500);
    changed();
}

void SchedulerEngine::dailyReport() {
    reportRetry_.reset();
    if (!settings_.CreateDailyReport || fileIn(remoteFolder(), dailyReportName())) return;
    LogEvent("Reading Play Counter Info", 4);
    CollectFromAllDisplay();
    LogEvent("Creating Play Counter Daily Report", 4);
    if (WriteDailyPlayCounterReport())
        LogEvent("Play Counter Daily Report Done", 4);
    else
        reportRetry_ = now() + std::chrono::minutes(10);  // whole or absent: tried again
}

void SchedulerEngine::tmrLoadSchedule_Timer() {
    if (ended_ || servingEvents_ || dbDown_ || !db_.isOpen() || db_.connectionLost()) return;
    if (settings_.DisplayOnByDefault) (void)UpdateDispTableEnable();
    ImportRemoteSchedules();
    PurgeOldScheduleEntries();
}

// Records of sends that a lost connection kept back are written before the
// engine ends (else the next start sends again what the displays show); the
// connection is opened again for them when it was lost.
// They and "Turned OFF" are written only under the engine name's claim: an
// engine that took the name meanwhile owns those rows now.
void SchedulerEngine::writeKeptRecords() {
    if (unwritten_.empty()) return;
    if (dbDown_ || !db_.isOpen() || db_.connectionLost()) {
        db_.close();
        claimed_ = false;
        const DbStatus s =
            db_.openSetting(usesDefaultDatabase_ ? std::string() : adminPath_, engineOpenOptions());
        if (s.ok()) dbDown_ = false;
    }
    // The engine's own earlier session may take a while to end (the server
    // ends it once its process runs again): the claim is asked again until
    // it is had, another engine holds the name, or a minute has passed.
    const DbTime until = now() + kOwnSessionWait;
    Claim c = Claim::Held;
    while (db_.isOpen() && !claimed_) {
        c = claimName();
        if (claimed_ || c != Claim::OwnEarlierSession || now() >= until) break;
        Delay(1000);
    }
    const std::size_t kept = unwritten_.size();
    if (db_.isOpen() && !claimed_) {
        const std::string why =
            c == Claim::OwnEarlierSession
                ? "the engine's own earlier database session still holds " + settings_.DMName +
                      "; the next start may send those displays again"
            : c == Claim::Elsewhere
                ? "another engine serves " + settings_.DMName + " on this database now"
                : "the engine name " + settings_.DMName + " could not be claimed";
        LogEvent(std::to_string(kept) + " records of sends are not written: " + why, 1);
        unwritten_.clear();
        return;
    }
    if (db_.isOpen() && writeUnwritten()) return;
    LogEvent(std::to_string(unwritten_.size()) + " of " + std::to_string(kept) +
                 " records of sends could not be written to the database; the next start may "
                 "send those displays again",
             1);
    unwritten_.clear();
}

void SchedulerEngine::Main_exit() {
    // No tick runs a pass while the engine closes (its waits serve events).
    armed_ = false;
    loadTimer_.stop();
    mainTimer_.stop();
    stopWorkers();  // the sends under way end first
    tray(TrayIcon::Normal, false);
    writeKeptRecords();
    if (claimed_) {
        const DbStatus s = db_.engineStopped(settings_.DMName);
        if (!s.ok())
            LogEvent(
                "Error opening database in -" + s.text() + "[" + errorNumber(s) + "] -Main_Exit",
                1);
    }
    LogEvent("Application Closed", 4);
    loadTimer_.stop();
    mainTimer_.stop();
    ended_ = true;
    if (hooks_.quit) hooks_.quit();
}

std::string SchedulerEngine::nextCheckText() const {
    if (verifying_) return "0:0:0";
    return nextCheck_ ? longTime(*nextCheck_) : std::string();
}

void SchedulerEngine::TransmitSoon() {
    nextCheck_ = now() + 1s;
    changed();
}

void SchedulerEngine::TransmitManually(const std::string& display) {
    manual_ = true;
    manualDisplay_ = display;
    if (manualDisplay_.empty()) {
        const auto rows = db_.engineDisplays(settings_.DMName);
        if (rows.ok() && !rows->empty()) manualDisplay_ = rows->front().displayId;
    }
    Verify();
}

void SchedulerEngine::retryLater() {
    nextCheck_ = now() + retryDelay(settings_.XmitRetry);
    sNextTransmission_ = longTime(*nextCheck_);
}

void SchedulerEngine::requestExit() {
    if (ended_) return;
    if (running_ || inTick_)
        exitRequested_ = true;  // once the pass has written its rows
    else
        Main_exit();
}
bool SchedulerEngine::serve(Turn turn) {
    if (inFlight_.count(turn.upper)) {  // never served twice at once
        skippedInFlight_.insert(turn.upper);
        return true;
    }
    DisplayWorker* worker = nullptr;
    if (workersUsable_) {
        if (!idleWorkers_.empty()) {
            worker = idleWorkers_.back();
            idleWorkers_.pop_back();
        } else if (workers_.size() < kDisplayThreads) {
            if (auto own = link_->forWorker()) {
                workers_.push_back(std::make_unique<DisplayWorker>(
                    std::move(own), usesDefaultDatabase_ ? std::string() : adminPath_));
                worker = workers_.back().get();
            } else {
                workersUsable_ = false;
            }
        }
    }
    if (!workersUsable_) {
        // Here, in turn: a busy statement ends the pass.
        if (turn.marks) {
            (void)check(db_.markDueEntries(turn.sent, turn.ready, turn.markedName, verifyStart_));
            if (busyInPass_) return false;
        }
        if (!turn.send) return true;
        if (!turn.announce.empty()) LogEvent(turn.announce, 4);
        if (!sendDisplay(turn.name, std::move(turn.local), std::move(turn.remote))) retryLater();
        return true;
    }
    // On a thread of its own: the pass goes on with the next display. With
    // every thread taken it waits for the first one free.
    inFlight_.insert(turn.upper);
    Queued q{std::move(turn), settings_, verifyStart_};
    if (worker)
        startTurn(*worker, std::move(q));
    else
        waiting_.push_back(std::move(q));
    return true;
}

void SchedulerEngine::startTurn(DisplayWorker& worker, Queued q) {
    DisplayWorker* w = &worker;
    worker.post([this, w, q = std::move(q)](SchedulerDatabase& db, DisplayLink& link, bool opened) {
        Serving s{db, link, q.settings, q.passStart, true};
        bool ok = false;
        if (!opened)
            s.busy = true;
        else
            ok = runTurn(s, q.turn);
        const std::string upper = q.turn.upper;
        const bool sent = q.turn.send, busy = s.busy, retry = s.markedFailed;
        QMetaObject::invokeMethod(
            this,
            [this, w, upper, sent, ok, busy, retry, unwritten = std::move(s.unwritten)]() mutable {
                served(w, upper, sent, ok, busy, retry, std::move(unwritten));
            },
            Qt::QueuedConnection);
    });
}

bool SchedulerEngine::runTurn(Serving& s, const Turn& turn) {
    if (turn.marks) {
        (void)checkIn(s, s.db.markDueEntries(turn.sent, turn.ready, turn.markedName, s.passStart));
        if (s.busy) return false;
    }
    if (!turn.send) return true;
    if (!turn.announce.empty()) LogEvent(turn.announce, 4);
    return transmit(s, turn.name, turn.local, turn.remote);
}

void SchedulerEngine::serveDefault(const std::string& name, std::set<std::string>& sentList) {
    Turn turn;
    turn.name = name;
    turn.upper = toUpper(name);
    sentList.insert(turn.upper);
    (void)serve(std::move(turn));
}

void SchedulerEngine::served(DisplayWorker* worker, const std::string& upper, bool sent, bool ok,
                             bool busy, bool retry, std::vector<Write> unwritten) {
    inFlight_.erase(upper);
    for (auto& w : unwritten) unwritten_.push_back(std::move(w));
    if (ended_) return;
    // The thread takes the turn that waited longest, or waits for one.
    if (!waiting_.empty()) {
        Queued next = std::move(waiting_.front());
        waiting_.pop_front();
        startTurn(*worker, std::move(next));
    } else {
        idleWorkers_.push_back(worker);
    }
    const auto atMost = [this](DbTime at) {
        if (nextCheck_ && *nextCheck_ <= at) return;
        nextCheck_ = at;
        sNextTransmission_ = longTime(at);
    };
    // A pass went by while it was being served: its rows are read again.
    if (skippedInFlight_.erase(upper)) atMost(now() + 1s);
    if (!unwritten_.empty()) atMost(now() + 1s);
    if (busy) {
        // Its marks or rows wait on another program's lock: it alone waits.
        LogEvent("Database busy - " + upper + " is served again in 5 seconds", 1);
        atMost(now() + 5s);
    } else if (sent && ok) {
        failedDisplays_.erase(upper);
        // An entry that could not be loaded is tried again after the delay.
        if (retry) atMost(now() + retryDelay(settings_.XmitRetry));
    } else if (sent) {
        failedDisplays_.insert(upper);
        atMost(now() + retryDelay(settings_.XmitRetry));
    }
    changed();
}

// --- Display table ---------------------------------------------------------------------------

int SchedulerEngine::UpdateDispTableEnable() {
    SchedulerDatabase own;
    const DbStatus s = own.openShared();
    if (!s.ok()) {
        // Shown once until an open succeeds again, not every tick.
        if (!syncMessageShown_) {
            syncMessageShown_ = true;
            MsgBox("Error Opening Database - " + s.text(), vbCritical, "Opening Database");
        }
        return 0;
    }
    syncMessageShown_ = false;
    DisplayDatabaseClass list;
    if (!list.RetrieveAllDisplayInfoFromDisk()) return 0;
    (void)check(own.addMissingDisplays(SchedulerDisplayRecords(list)).status());
    return 0;
}

}  // namespace lumi::engine
