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
#include "scheduling/sync/SchedulerSync.h"

namespace lumi::engine {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kInvalidDatabase =
    "Invalid Display Database! Please make sure you have chosen a valid one.";
constexpr const char* kInvalidDatabaseTitle = "Bad Data base - Current dataset now closed";

DbTime now() { return clock().now(); }

std::string errorNumber(const DbStatus& s) { return std::to_string(static_cast<int>(s.kind())); }

std::chrono::seconds retryDelay(double minutesValue) {
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::duration<double, std::ratio<60>>(minutesValue));
}

// The file of `name` in `folder`, whatever its letter case.
std::optional<fs::path> fileIn(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && iequals(e.path().filename().string(), name)) return e.path();
    return std::nullopt;
}

// The engine's connection: a statement another program's lock holds back is
// tried twice (about seven seconds in all), not for a minute; a failed pass
// step is logged and the main timer goes on with the next tick.
OpenOptions engineOpenOptions() {
    OpenOptions o;
    o.createIfMissing = false;
    o.retry.attempts = 2;
    o.retry.delay = 1000ms;
    o.retry.wait = [](std::chrono::milliseconds d) { Delay(static_cast<int>(d.count())); };
    return o;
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
}

SchedulerEngine::~SchedulerEngine() { stopWorkers(); }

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
bool SchedulerEngine::check(const DbStatus& s) {
    if (s.ok()) return true;
    if (s.kind() == DbErrorKind::Busy) busyInPass_ = true;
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

bool SchedulerEngine::claimEngine() {
    const auto held = db_.lockEngine(settings_.DMName);
    if (!held.ok()) {
        LogEvent("Error locking the engine name in -" + held.error() + "[" +
                     errorNumber(held.status()) + "] -Main Load",
                 1);
        return true;  // not known to be served elsewhere
    }
    if (*held) return true;
    LogEvent("Another engine serves " + settings_.DMName + " on this database", 1);
    return false;
}

bool SchedulerEngine::ensureDatabase() {
    if (!dbDown_ && db_.isOpen() && !db_.connectionLost()) return true;
    if (!dbDown_) {
        LogEvent("Database connection lost - " + db_.describeLocation(), 1);
        dbDown_ = true;
        dbBackoff_ = 1s;
        dbRetryAt_ = now();
    }
    if (now() < dbRetryAt_) return false;
    db_.close();
    const DbStatus s =
        db_.openSetting(usesDefaultDatabase_ ? std::string() : adminPath_, engineOpenOptions());
    if (!s.ok()) {
        dbBackoff_ = std::min<std::chrono::seconds>(dbBackoff_ * 2, 60s);
        dbRetryAt_ = now() + dbBackoff_;
        return false;
    }
    dbDown_ = false;
    LogEvent("Database connection restored", 1);
    if (!claimEngine()) {
        // Another engine took the displays over meanwhile: end without
        // touching its rows.
        db_.close();
        tray(TrayIcon::Normal, false);
        loadTimer_.stop();
        mainTimer_.stop();
        ended_ = true;
        if (hooks_.quit) hooks_.quit();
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
        LogEvent(marked.error() + "[" + errorNumber(marked.status()) +
                     "] when accessing database - t.n.e.",
                 1);
    } else if (marked->empty()) {
        if (!verifying_ && nextCheck_ && *nextCheck_ <= now()) Verify();
    } else if (!readRetryAt_ || *readRetryAt_ <= now()) {
        LogEvent("Change Detected in Database", 4);
        Verify();
    }
    closeOnRequest();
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
    if (ended_ || dbDown_ || !db_.isOpen() || db_.connectionLost()) return;
    if (settings_.DisplayOnByDefault) (void)UpdateDispTableEnable();
    ImportRemoteSchedules();
    PurgeOldScheduleEntries();
}

void SchedulerEngine::Main_exit() {
    stopWorkers();  // the sends under way end first
    tray(TrayIcon::Normal, false);
    const DbStatus s = db_.engineStopped(settings_.DMName);
    if (!s.ok())
        LogEvent("Error opening database in -" + s.text() + "[" + errorNumber(s) + "] -Main_Exit",
                 1);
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

// --- The pass --------------------------------------------------------------------------------

void SchedulerEngine::Verify() {
    if (running_) {
        LogEvent("Done.", 4);
        LogEvent("", 4);
        return;
    }
    running_ = true;
    // The change marks are stamped by the database's clock (the server's):
    // the pass start that guards their clearing is read from it too, once
    // the writers that stamped before it have committed what they marked.
    const DbTime here = now();
    auto there = db_.passStart();
    if (!there.ok()) there = db_.now();
    verifyStart_ = there.ok() ? *there : here;
    dbAhead_ = there.ok() ? std::chrono::duration_cast<std::chrono::seconds>(*there - here) : 0s;
    mainTimer_.stop();
    verifying_ = true;
    status_ = "Verifying ...";
    changed();
    const EngineIdentity who{settings_.DMName, settings_.XmitRetry, dbAhead_};
    const std::string chosen = manual_ ? toUpper(manualDisplay_) : std::string();

    busyInPass_ = false;
    readFailedInPass_ = false;
    // What the displays were last sent goes in before the pass reads it.
    if (!writeUnwritten()) return postponeBusyPass();
    const bool done = passReadsAll_ ? passReadingAll(who, chosen) : passByChange(who, chosen);
    if (!done) return postponeBusyPass();
    if (!readFailedInPass_) {
        failedReadPasses_ = 0;
        readRetryAt_.reset();
    }
    manual_ = false;
    manualDisplay_.clear();
    LogEvent("Done.", 4);
    LogEvent("", 4);
    running_ = false;
    if (exitRequested_ && !inTick_ && !ended_) {
        Main_exit();
        return;
    }
    if (armed_ && !inTick_ && !ended_) mainTimer_.start(500);
    changed();
}

// The pass over every entry of the engine's displays; the pass by change
// must select, mark and send exactly as this one does.
bool SchedulerEngine::passReadingAll(const EngineIdentity& who, const std::string& chosen) {
    (void)check(db_.resetReadyToGo(settings_.DMName));
    if (busyInPass_) return false;
    const DbTime t = now();
    auto all = db_.engineEntries(settings_.DMName);
    if (!check(all.status())) return readFailed();
    verifying_ = false;
    nextCheck_.reset();

    // On-display counts of every display, and the first display's changed test
    // over rows that are not due.
    std::map<std::string, int> onDisplay;
    std::set<std::string> unsent;
    for (const auto& s : all.value()) {
        const std::string up = toUpper(s.entry.displayName);
        if (s.entry.onDisplay) {
            ++onDisplay[up];
            if (!s.entry.sentTime) unsent.insert(up);
        }
    }

    struct Group {
        std::string name, upper, instantMessage;
        int due = 0;
        bool changed = false;
        std::vector<std::string> local, remote;
        std::vector<std::int64_t> sent, ready;
    };
    std::vector<Group> groups;
    for (const auto& s : all.value()) {
        if (!isDue(s, t, who)) continue;
        const std::string up = toUpper(s.entry.displayName);
        if (groups.empty() || groups.back().upper != up) {
            Group g;
            g.name = s.entry.displayName;
            g.upper = up;
            g.instantMessage = s.display.instantMessage;
            g.changed = groups.empty() && unsent.count(up) > 0;
            groups.push_back(std::move(g));
        }
        Group& g = groups.back();
        const auto id = std::to_string(s.entry.id);
        if (s.entry.author == sched::kRemoteAuthor && settings_.CombineDistribution != 3)
            g.remote.push_back(id);
        else
            g.local.push_back(id);
        ++g.due;
        if (s.entry.userAction == sched::kXmitError || !s.entry.onDisplay || !s.entry.sentTime) {
            g.changed = true;
            g.sent.push_back(s.entry.id);
        }
        g.ready.push_back(s.entry.id);
    }

    // Displays whose last send failed come last, so that a silent display
    // holds back only its own entries (each display's rows keep their order).
    std::stable_partition(groups.begin(), groups.end(),
                          [this](const Group& g) { return failedDisplays_.count(g.upper) == 0; });

    std::set<std::string> sentList;
    bool chosenSent = false;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        Group& g = groups[gi];
        if (inFlight_.count(g.upper)) {
            sentList.insert(g.upper);  // its own thread is still at it
            skippedInFlight_.insert(g.upper);
            continue;
        }
        // The marks of one display in one transaction, written before its send.
        (void)check(db_.markDueEntries(g.sent, g.ready, g.upper, verifyStart_));
        if (busyInPass_) return false;
        if (!g.instantMessage.empty()) continue;
        const bool isChosen = manual_ && g.upper == chosen;
        if (g.changed || g.due < onDisplay[g.upper] || isChosen) {
            Turn turn;
            turn.name = g.name;
            turn.upper = g.upper;
            if (gi + 1 == groups.size())
                turn.announce = "Detected Transmission to Display " + g.upper;
            turn.local = g.local;
            turn.remote = g.remote;
            (void)serve(std::move(turn));
            sentList.insert(g.upper);
            chosenSent = chosenSent || isChosen;
        }
    }
    // A chosen display without due entries gets its default action.
    if (manual_ && !chosen.empty() && !chosenSent && !sentList.count(chosen))
        serveDefault(manualDisplay_, sentList);

    // Refresh: displays marked "Refreshing" without due entries (automatic mode).
    if (!manual_) {
        std::set<std::string> withDue;
        for (const auto& g : groups) withDue.insert(g.upper);
        const auto rows = db_.engineDisplays(settings_.DMName);
        if (!check(rows.status())) return readFailed();
        for (const auto& d : *rows) {
            const std::string up = toUpper(d.displayId);
            if (d.status != sched::kRefreshing || d.imOnDisplay || withDue.count(up)) continue;
            if (sentList.count(up)) continue;
            serveDefault(d.displayId, sentList);
        }
    }

    (void)check(db_.finishPass(settings_.DMName, verifyStart_));
    if (status_ == "Verifying ...") status_ = "Done";

    // Next check time and cleanup over the entries as the sends left them.
    auto after = db_.engineEntries(settings_.DMName);
    if (check(after.status()))
        finishByEntries(*after, t, who, sentList);
    else
        checkSoonAfterFailedRead();
    return true;
}

// The next check time and the cleanup of stale entries on display.
void SchedulerEngine::finishByEntries(const std::vector<ScheduledEntry>& after, DbTime t,
                                      const EngineIdentity& who, std::set<std::string>& sentList) {
    const auto next = nextCheckTime(after, t, nextCheck_, who);
    if (next) {
        nextCheck_ = next;
        sNextTransmission_ = longTime(*next);
    }
    const DbTime cleanupNow = now();
    const std::tm nowTm = localTime(cleanupNow);
    const int nowTod = nowTm.tm_hour * 3600 + nowTm.tm_min * 60 + nowTm.tm_sec;
    for (const auto& s : after) {
        const PlayFileEntry& e = s.entry;
        if (!e.onDisplay || !s.display.instantMessage.empty()) continue;
        bool stale = !e.sentTime || e.userAction == sched::kCanceled ||
                     (e.stopTime && *e.stopTime <= cleanupNow);
        if (!stale && !isOnceCode(e.reoccuranceCode) && e.stopTime) {
            const std::tm st = localTime(*e.stopTime);
            stale = st.tm_hour * 3600 + st.tm_min * 60 + st.tm_sec <= nowTod;
        }
        const std::string up = toUpper(e.displayName);
        if (!stale || sentList.count(up)) continue;
        serveDefault(e.displayName, sentList);  // once per pass
    }
}

// The pass over the entries that may be due or changing (see passEntries):
// a display's skipped entries are due and shown both before and after, so
// they add as much to its due count as to its shown count and change
// nothing; skipped idle entries are neither.
bool SchedulerEngine::passByChange(const EngineIdentity& who, const std::string& chosen) {
    const DbTime t = now();
    const std::tm tm = localTime(t);
    const DbTime from = localTimePoint(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday - 1);
    const auto until = [](DbTime at) {
        const std::tm x = localTime(at);
        return localTimePoint(x.tm_year + 1900, x.tm_mon + 1, x.tm_mday + 2);
    };
    auto displays = db_.passDisplays(settings_.DMName, from, until(t));
    if (!check(displays.status())) return readFailed();
    auto rows = db_.passEntries(settings_.DMName, from, until(t));
    if (!check(rows.status())) return readFailed();
    verifying_ = false;
    nextCheck_.reset();

    // What the rows read say of each display (by its name in capitals).
    struct Seen {
        int due = 0, shown = 0;
        bool unsent = false, changed = false;
        std::vector<std::int64_t> sent, ready;
    };
    std::map<std::string, Seen> seen;
    std::vector<std::int64_t> unready;
    for (const auto& s : rows.value()) {
        const PlayFileEntry& e = s.entry;
        Seen& v = seen[toUpper(e.displayName)];
        if (e.onDisplay) {
            ++v.shown;
            if (!e.sentTime) v.unsent = true;
        }
        if (!isDue(s, t, who)) {
            if (e.readyToGo) unready.push_back(e.id);
            continue;
        }
        ++v.due;
        if (e.userAction == sched::kXmitError || !e.onDisplay || !e.sentTime) {
            v.changed = true;
            v.sent.push_back(e.id);
        }
        if (!e.readyToGo) v.ready.push_back(e.id);
    }
    (void)check(db_.clearReadyToGo(unready));
    if (busyInPass_) return false;

    // The displays with due entries, in the order of their entries.
    struct Group {
        const SignListRow* row;
        std::string upper;
        Seen* seen;
        bool first;
    };
    Seen none;
    std::vector<Group> groups;
    for (const auto& d : displays.value()) {
        const std::string up = toUpper(d.row.displayId);
        const auto it = seen.find(up);
        Seen* v = it == seen.end() ? &none : &it->second;
        if (d.settledDue || v->due > 0) groups.push_back({&d.row, up, v, groups.empty()});
    }

    // Displays whose last send failed come last, so that a silent display
    // holds back only its own entries (each display's rows keep their order).
    std::stable_partition(groups.begin(), groups.end(),
                          [this](const Group& g) { return failedDisplays_.count(g.upper) == 0; });

    std::set<std::string> sentList;
    bool chosenSent = false;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        if (inFlight_.count(g.upper)) {
            sentList.insert(g.upper);  // its own thread is still at it
            skippedInFlight_.insert(g.upper);
            continue;
        }
        const Seen& v = *g.seen;
        const bool isChosen = manual_ && g.upper == chosen;
        const bool send = g.row->instantMessage.empty() &&
                          ((g.first && v.unsent) || v.changed || v.due < v.shown || isChosen);
        Turn turn;
        turn.name = g.row->displayId;
        turn.upper = g.upper;
        turn.marks = true;
        turn.sent = v.sent;
        turn.ready = v.ready;
        if (!send) {
            // Nothing to write when the marks and the display's flag stand.
            turn.send = false;
            turn.markedName = g.row->scheduleChanged ? g.upper : std::string();
            if (turn.sent.empty() && turn.ready.empty() && turn.markedName.empty()) {
                if (busyInPass_) return false;
                continue;
            }
            if (!serve(std::move(turn))) return false;
            continue;
        }
        // The display's due entries in play order, as the send takes them.
        // Unread, the display would get its default action instead.
        auto all = db_.engineEntriesOf(settings_.DMName, g.row->displayId);
        if (!check(all.status())) return readFailed();
        std::string name;
        std::vector<std::string> local, remote;
        for (const auto& s : all.value()) {
            if (!isDue(s, t, who)) continue;
            if (name.empty()) name = s.entry.displayName;
            const auto id = std::to_string(s.entry.id);
            if (s.entry.author == sched::kRemoteAuthor && settings_.CombineDistribution != 3)
                remote.push_back(id);
            else
                local.push_back(id);
        }
        if (!name.empty()) turn.name = name;
        turn.markedName = g.upper;
        if (gi + 1 == groups.size()) turn.announce = "Detected Transmission to Display " + g.upper;
        turn.local = std::move(local);
        turn.remote = std::move(remote);
        if (!serve(std::move(turn))) return false;
        sentList.insert(g.upper);
        chosenSent = chosenSent || isChosen;
    }
    // A chosen display without due entries gets its default action.
    if (manual_ && !chosen.empty() && !chosenSent && !sentList.count(chosen))
        serveDefault(manualDisplay_, sentList);

    // Refresh: displays marked "Refreshing" without due entries (automatic
    // mode). A send changes only its own display's row.
    if (!manual_) {
        std::set<std::string> withDue;
        for (const auto& g : groups) withDue.insert(g.upper);
        for (const auto& pd : displays.value()) {
            const SignListRow& d = pd.row;
            const std::string up = toUpper(d.displayId);
            if (d.status != sched::kRefreshing || d.imOnDisplay || withDue.count(up)) continue;
            if (sentList.count(up)) continue;
            serveDefault(d.displayId, sentList);
        }
    }

    (void)check(db_.finishPass(settings_.DMName, verifyStart_));
    if (status_ == "Verifying ...") status_ = "Done";

    // Next check time and cleanup over the entries as the sends left them.
    auto after = db_.passEntries(settings_.DMName, from, until(now()));
    if (check(after.status()))
        finishByEntries(*after, t, who, sentList);
    else
        checkSoonAfterFailedRead();
    return true;
}

bool SchedulerEngine::readFailed() {
    if (!busyInPass_) readFailedInPass_ = true;
    return false;
}

std::chrono::seconds SchedulerEngine::failedReadDelay() {
    const std::chrono::seconds longest =
        std::max<std::chrono::seconds>(5s, retryDelay(settings_.XmitRetry));
    std::chrono::seconds d = 5s;
    for (int i = 0; i < failedReadPasses_ && d < longest; ++i) d *= 2;
    ++failedReadPasses_;
    return std::min(d, longest);
}

void SchedulerEngine::checkSoonAfterFailedRead() {
    readFailedInPass_ = true;
    const DbTime at = now() + failedReadDelay();
    if (nextCheck_ && *nextCheck_ <= at) return;
    nextCheck_ = at;
    sNextTransmission_ = longTime(at);
}

// Another program holds the database, or a read the pass needs failed: the
// pass ends here, before any more statements wait on the lock, and runs
// again a few seconds later.
void SchedulerEngine::postponeBusyPass() {
    if (readFailedInPass_ && !busyInPass_) {
        const auto delay = failedReadDelay();
        LogEvent(
            "Database error - the pass runs again in " + std::to_string(delay.count()) + " seconds",
            1);
        status_ = "Database error";
        nextCheck_ = now() + delay;
        readRetryAt_ = nextCheck_;
    } else {
        LogEvent("Database busy - the pass runs again in 5 seconds", 1);
        status_ = "Database busy";
        nextCheck_ = now() + 5s;
    }
    verifying_ = false;
    sNextTransmission_ = longTime(*nextCheck_);
    manual_ = false;
    manualDisplay_.clear();
    running_ = false;
    if (exitRequested_ && !inTick_ && !ended_) {
        Main_exit();
        return;
    }
    if (armed_ && !inTick_ && !ended_) mainTimer_.start(500);
    changed();
}

void SchedulerEngine::requestExit() {
    if (ended_) return;
    if (running_ || inTick_)
        exitRequested_ = true;  // once the pass has written its rows
    else
        Main_exit();
}

// --- Transmission ----------------------------------------------------------------------------

bool SchedulerEngine::loadDisplays(DisplayDatabaseClass& list) {
    return list.RetrieveAllDisplayInfoFromDisk() && list.TotalDisplays() > 0;
}

void SchedulerEngine::dropUnknownDisplay(Serving& s, bool listUsable, const std::string& name) {
    LogEvent("Invalid Display", 1);
    // Only a display file that was read and holds displays says a display is gone.
    if (listUsable) (void)checkIn(s, s.db.deleteDisplay(name));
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

bool SchedulerEngine::sendDisplay(const std::string& name, std::vector<std::string> local,
                                  std::vector<std::string> remote) {
    const bool wasActive = loadTimer_.isActive();
    const bool ok = TransmitViaLumicue3Interface(name, std::move(local), std::move(remote));
    if (wasActive && !ended_) loadTimer_.start();
    return ok;
}

bool SchedulerEngine::transfer(Serving& s, DisplayDatabaseClass& list, FrameInfoClass& playfile) {
    const auto trayHere = [this, &s](TrayIcon icon, bool on) {
        if (s.onWorker)
            QMetaObject::invokeMethod(
                this, [this, icon, on] { tray(icon, on); }, Qt::QueuedConnection);
        else
            tray(icon, on);
    };
    if (s.settings.StartMinimized) {
        trayHere(TrayIcon::Normal, false);
        trayHere(TrayIcon::Error, false);
        trayHere(TrayIcon::Transmitting, true);
    }
    const bool ok = s.link.transfer(list, playfile, !s.settings.StartMinimized && !s.onWorker);
    if (s.settings.StartMinimized) {
        trayHere(ok ? TrayIcon::Normal : TrayIcon::Error, true);
        trayHere(TrayIcon::Transmitting, false);
    }
    return ok;
}

bool SchedulerEngine::defaultAction(Serving& s, DisplayDatabaseClass& list, const std::string& name,
                                    bool& failedStep) {
    const auto row = s.db.display(name);
    if (!row.ok() || !row->has_value()) {
        LogEvent("Transmission Error 77011 " + row.error(), 1);
        failedStep = true;
        return false;
    }
    const std::string mode = (*row)->showByDefault;
    bool done = false;
    bool blanked = false;
    if (mode == sched::kBlankScreen) {
        FrameInfoClass blank;
        blank.SetSuppressMessages(true);
        blank.TotalFrames(1);
        blank.CurrentFrame(1);
        blank.DelayTime(1000);
        blank.FrameType(2);
        blank.TotalLinesAllowed(1);
        blank.CurrentLineNumber(1);
        blank.CurrentLineText("    ");
        if (transfer(s, list, blank)) {
            LogEvent("Display Blanked:" + name, 1);
            blanked = true;
        } else {
            LogEvent("Unable to blank sign:" + name, 1);
        }
    } else if (mode == sched::kLastPlayfile) {
        done = true;
    } else if (mode == sched::kDefaultMessage) {
        setStatus(s, "Clearing the sign from Lumicue");
        Delay(1000);
        setStatus(s, "Transmitting the message to sign");
        done = true;
    } else if (mode == sched::kDefaultPlayfile) {
        setStatus(s, "Downloading the default playfile");
        done = true;
    }
    if (done || blanked)
        record(s, [name](SchedulerDatabase& db) { return db.clearOnDisplay(name); });
    else
        record(s, [name](SchedulerDatabase& db) { return db.stampShownEntries(name); });
    return blanked;
}

bool SchedulerEngine::TransmitViaLumicue3Interface(const std::string& name,
                                                   std::vector<std::string> local,
                                                   std::vector<std::string> remote) {
    loadTimer_.stop();
    Serving s{db_, *link_, settings_, verifyStart_};
    const bool ok = transmit(s, name, std::move(local), std::move(remote));
    for (auto& w : s.unwritten) unwritten_.push_back(std::move(w));
    return ok;
}

void SchedulerEngine::record(Serving& s, const Write& write) {
    if (s.unwritten.empty()) {
        const DbStatus st = write(s.db);
        (void)checkIn(s, st);
        if (st.ok() || !s.db.connectionLost()) return;
    }
    s.unwritten.push_back(write);
}

bool SchedulerEngine::writeUnwritten() {
    while (!unwritten_.empty()) {
        const DbStatus st = unwritten_.front()(db_);
        if (!check(st) && (db_.connectionLost() || st.kind() == DbErrorKind::Busy)) return false;
        unwritten_.erase(unwritten_.begin());
    }
    return true;
}

bool SchedulerEngine::transmit(Serving& s, const std::string& name, std::vector<std::string> local,
                               std::vector<std::string> remote) {
    setStatus(s, "Retrieving All Displays ...");
    bool result = false;
    if (!s.onWorker) failedDisplays_.insert(toUpper(name));  // until this send succeeds
    DisplayDatabaseClass list;
    const bool usable = loadDisplays(list);
    const int n = list.FindDisplayByName(name);
    if (n < 1) {
        dropUnknownDisplay(s, usable, name);
        return false;
    }
    list.CurrentDisplayNumber(static_cast<std::int16_t>(n));

    std::vector<std::string> sendList;
    if (!local.empty() && !remote.empty())
        sendList = combineLists(local, remote, s.settings.CombineStartOption,
                                s.settings.CombineDistribution);
    else
        sendList = local.empty() ? remote : local;

    LogEvent("Reading Play Counter Info:" + list.DisplayName(), 4);
    if (s.settings.CreateDailyReport && !collectPlayCounter(s, list)) return false;
    LogEvent("Starting Transmission", 4);
    setStatus(s, "Transmiting to:" + name + " ...");
    if (s.onWorker)
        QMetaObject::invokeMethod(
            this, [this] { changed(); }, Qt::QueuedConnection);
    else
        changed();

    if (sendList.empty()) {
        bool failedStep = false;
        result = defaultAction(s, list, name, failedStep);
    } else {
        struct Position {
            std::int64_t id = 0;
            std::string file, action;
            bool loaded = false;
        };
        // A failed statement before the first playfile is loaded ends the
        // send: the display keeps what it shows.
        const auto endEarly = [&](const DbStatus& st) {
            LogEvent("Transmission Error 77003 Collecting Play Counter" + st.text(), 1);
            if (s.db.connectionLost()) s.busy = true;  // served again once it is back
            return false;
        };
        std::vector<Position> positions;
        for (const auto& id : sendList) {
            Position p;
            p.id = std::stoll(id);
            const auto e = s.db.entry(p.id);
            if (positions.empty() && !e.ok()) {
                (void)checkIn(s, e.status());
                return endEarly(e.status());
            }
            if (checkIn(s, e.status()) && e->has_value()) {
                p.file = (*e)->fileName;
                p.action = (*e)->userAction;
            }
            positions.push_back(std::move(p));
        }
        if (const DbStatus cleared = s.db.clearOnDisplay(name); !cleared.ok()) {
            (void)checkIn(s, cleared);
            return endEarly(cleared);
        }
        FrameInfoClass combined;
        combined.SetSuppressMessages(true);
        std::string lastFile;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            Position& p = positions[i];
            lastFile = p.file;
            bool ok = false;
            if (i == 0) {
                setStatus(s, "Loading the Playfile into Lumicue");
                ok = !p.file.empty() && combined.GetPlayfileFromDisk(p.file);
            } else {
                setStatus(s, "Inserting a playfile into Lumicue");
                FrameInfoClass insert;
                insert.SetSuppressMessages(true);
                ok = !p.file.empty() && insert.GetPlayfileFromDisk(p.file);
                if (ok) {
                    combined.CurrentFrame(combined.TotalFrames());
                    bool last = true;
                    combined.InsertFrame(last);
                    (void)combined.PasteInfo(combined.TotalFrames(), &insert);
                }
            }
            if (i == 0 || ok) {
                const int frames = combined.HowManyUsedDisplayFramesAreThere();
                LogEvent("Playfile Loaded with " + std::to_string(frames) + " Display frame(s)", 4);
                record(s, [id = p.id, frames](SchedulerDatabase& db) {
                    return db.setPlayEntryNumber(id, frames);
                });
            }
            p.loaded = ok;
            if (ok) {
                setStatus(s, i == 0 ? "Load OK " : "Insert OK " + p.file);
                LogEvent(p.file + " Loaded Ok", 1);
            } else {
                if (i == 0) {
                    LogEvent("Load Error ", 1);
                    setStatus(s, "Load Error ");
                } else {
                    LogEvent("Insert Error File Read error on " + p.file, 1);
                    setStatus(s, "Insert Error File Read error on " + p.file);
                }
                LogEvent("Error Loading " + p.file, 1);
                Delay(3000);
            }
            if (i == 0)
                record(s, [name](SchedulerDatabase& db) {
                    return db.setDisplayStatus(name, sched::kRefreshing);
                });
        }
        setStatus(s, "Downloading playfile to sign");
        result = transfer(s, list, combined);
        std::vector<std::int64_t> shown, failedIds;
        for (const auto& p : positions) (result && p.loaded ? shown : failedIds).push_back(p.id);
        if (result) {
            LogEvent("DownLoad OK :" + lastFile, 1);
            setStatus(s, "DownLoad OK ");
        } else {
            LogEvent("DownLoad Error transmitting to Display:" + lastFile, 1);
            setStatus(s, "DownLoad Error Transmitting to Display");
        }
        s.markedFailed = !failedIds.empty();
        record(s, [shown, failedIds](SchedulerDatabase& db) {
            return db.recordSendOutcome(shown, failedIds);
        });
    }
    record(s, [name, passStart = s.passStart](SchedulerDatabase& db) {
        return db.displayTransmitted(name, passStart);
    });
    LogEvent("Ending Transmission routine", 4);
    if (s.onWorker) return result;
    if (result) failedDisplays_.erase(toUpper(name));
    changed();
    return result;
}

// --- Play counters ---------------------------------------------------------------------------

bool SchedulerEngine::CollectPlayCounter(DisplayDatabaseClass& list) {
    Serving s{db_, *link_, settings_, verifyStart_};
    return collectPlayCounter(s, list);
}

bool SchedulerEngine::collectPlayCounter(Serving& s, DisplayDatabaseClass& list) {
    std::int16_t entry = 0;
    const std::int32_t n = s.link.playCounter(list, entry);
    const std::string name = list.DisplayName();
    if (n < 0) {
        LogEvent("Error Reading Play Counter:" + name, 1);
        return false;
    }
    if (!s.db.addPlayCounts(name, n, entry).ok()) return false;
    LogEvent("Play Counter Collected:" + name, 4);
    return true;
}

void SchedulerEngine::CollectFromAllDisplay() {
    const auto rows = db_.engineDisplays(settings_.DMName);
    if (!rows.ok()) {
        LogEvent(rows.error() + "[" + errorNumber(rows.status()) +
                     "] when preparing for daily report - t.n.e.",
                 1);
        return;
    }
    DisplayDatabaseClass list;
    const bool usable = loadDisplays(list);
    Serving here{db_, *link_, settings_, verifyStart_};
    for (const auto& d : *rows) {
        // A display being sent to is read before its next send instead.
        if (inFlight_.count(toUpper(d.displayId))) continue;
        const int n = list.FindDisplayByName(d.displayId);
        if (n < 1) {
            dropUnknownDisplay(here, usable, d.displayId);
            return;
        }
        list.CurrentDisplayNumber(static_cast<std::int16_t>(n));
        (void)CollectPlayCounter(list);
    }
}

// --- Daily report ----------------------------------------------------------------------------

std::string SchedulerEngine::dailyReportName() const {
    return "EOD" + reportDate(calendarDaysBefore(now(), 1)) + ".CSV";
}

bool SchedulerEngine::WriteDailyPlayCounterReport() {
    const DbTime at = now();
    const auto rows = db_.reportEntries(settings_.DMName, calendarDaysBefore(at, 1));
    if (!rows.ok()) {
        LogEvent(rows.error() + "[" + errorNumber(rows.status()) +
                     "] when preparing for daily report - t.n.e.",
                 1);
        return false;
    }
    std::string text;
    std::vector<std::int64_t> ids;
    for (const auto& s : *rows) {
        const PlayFileEntry& e = s.entry;
        text += e.fileName + "," + reportStatusText(e, at) + "," + e.displayName + "," +
                reportTime(e.startTime) + "," + reportTime(e.stopTime) + "," +
                std::to_string(e.playCounter) + "\r\n";
        ids.push_back(e.id);
    }
    // Whole or absent: written aside, then renamed; counters reset only then.
    const fs::path target = fs::path(remoteFolder()) / dailyReportName();
    const fs::path temp = fs::path(target.string() + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    if (!check(db_.resetPlayCounters(ids))) return true;
    return true;
}

// --- Remote schedules ------------------------------------------------------------------------

void SchedulerEngine::ImportRemoteSchedules() {
    for (const bool second : {false, true}) {
        const std::string name = second ? "SCHEDULE2.CSV" : "SCHEDULE.CSV";
        const auto file = fileIn(remoteFolder(), name);
        if (!file) {
            remoteSeen_.erase(name);
            continue;
        }
        // Taken once its size and time held since the previous tick.
        struct stat st {};
        if (::stat(file->c_str(), &st) != 0) continue;
        const auto seen = std::make_pair(
            static_cast<std::uintmax_t>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
        const auto it = remoteSeen_.find(name);
        if (it == remoteSeen_.end() || it->second != seen) {
            remoteSeen_[name] = seen;
            continue;
        }
        remoteSeen_.erase(name);
        importFile(file->string(), second);
    }
}

void SchedulerEngine::importFile(const std::string& path, bool withDestination) {
    const std::string label = withDestination ? "Schedule2.CSV" : "Schedule.CSV";
    DisplayDatabaseClass list;
    if (withDestination) (void)loadDisplays(list);
    LogEvent(std::string(withDestination ? "Schedule2.CSV" : "Schedule.CSV") + " Found ", 4);
    Delay(500);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogEvent("Error Opening Remote Schedule File [" + std::to_string(errno) + "]", 1);
        return;
    }
    // Read a line at a time. Each refusal text is logged for its first record
    // and counted after that; past a few texts the rest are only counted.
    struct Refusal {
        std::string text;
        int level = 2;
        long count = 0;
    };
    constexpr std::size_t kRefusalTexts = 20;
    std::vector<Refusal> refused;
    long unlisted = 0;
    const auto refuse = [&refused, &unlisted](const std::string& text, int level) {
        auto it = std::find_if(refused.begin(), refused.end(),
                               [&text](const Refusal& r) { return r.text == text; });
        if (it != refused.end()) {
            ++it->count;
        } else if (refused.size() < kRefusalTexts) {
            LogEvent(text, level);
            refused.push_back({text, level, 1});
        } else {
            ++unlisted;
        }
    };
    const std::size_t fields = withDestination ? 5 : 4;
    constexpr std::size_t kLineLimit = 64 * 1024;
    int count = 0;
    std::string line;
    bool tooLong = false;
    while (readBoundedLine(in, line, kLineLimit, tooLong)) {
        if (tooLong) {
            refuse("Data Validation Error on " + label, 2);
            continue;
        }
        const auto records = readListRecords(line);
        if (records.empty()) continue;
        const auto& rec = records.front();
        if (rec.size() < fields) {
            refuse("Data Validation Error on " + label, 2);
            continue;
        }
        if (remoteNameLeavesFolder(rec[0])) {
            refuse("File " + rec[0] + " on " + label + " refused: outside the folder", 2);
            continue;
        }
        std::string file = rec[0];
        const bool wild = file.find_first_of("*?") != std::string::npos;
        std::optional<fs::path> found = wild ? std::nullopt : findFile(file);
        if (!wild && !(found && fs::is_regular_file(*found))) {
            found = fileIn(remoteFolder(), GetFileNameFromString(toLocalPath(file)));
            if (found) file = found->string();
        }
        if (!found || !fs::is_regular_file(*found)) {
            refuse("File " + rec[0] + " on " + label + " Not Found ", 2);
            continue;
        }
        const auto start = parseRemoteDate(rec[1]);
        const auto stop = parseRemoteDate(rec[2]);
        char* end = nullptr;
        const long code = std::strtol(rec[3].c_str(), &end, 10);
        const bool codeOk =
            !rec[3].empty() && end && *end == '\0' && code >= -32768 && code <= 32767;
        if (!start || !stop || !codeOk) {
            refuse("Data Validation Error on " + label, 2);
            continue;
        }
        const int c = static_cast<int>(code);
        if (!withDestination) {
            count += RegisterRemoteEntry("", file, *start, *stop, c);
            continue;
        }
        const std::string dest = rec[4];
        if (dest.empty()) {
            count += RegisterRemoteEntry("", file, *start, *stop, c);
        } else if (dest.size() < 3) {
            refuse("Destination [" + dest + "] Invalid on Schedule2.CSV", 2);
        } else if (dest.rfind("G-", 0) == 0) {
            const std::string group = dest.substr(2);
            const int total =
                std::atoi(GetRegValue("Lumicue3", "MultipleLocationName", group, "0").c_str());
            if (total <= 0) refuse("No Displays found for [" + dest + "]", 2);
            for (int i = 1; i <= total; ++i) {
                const std::string display = GetRegValue("Lumicue3", "MultipleLocationData",
                                                        group + "- " + std::to_string(i), "");
                const int k = RegisterRemoteEntry(display, file, *start, *stop, c);
                if (k > 0)
                    count += k;
                else
                    refuse("Destination [" + display +
                               "] Found but Display have not been enabled for PC-Scheduler",
                           2);
            }
        } else if (dest.rfind("D-", 0) == 0) {
            const std::string display = dest.substr(2);
            const int k = RegisterRemoteEntry(display, file, *start, *stop, c);
            if (k > 0)
                count += k;
            else
                refuse("Display [" + display + "] have not been enabled for PC-Scheduler", 2);
        } else if (dest.rfind("N-", 0) == 0) {
            const std::string node = trim(dest.substr(2));
            for (int i = 1; i <= list.TotalDisplays(); ++i) {
                list.CurrentDisplayNumber(static_cast<std::int16_t>(i));
                if (trim(list.DisplayIDs()) != node) continue;
                const std::string display = list.DisplayName();
                const int k = RegisterRemoteEntry(display, file, *start, *stop, c);
                if (k > 0)
                    count += k;
                else
                    refuse("Display [" + display + "] at Node Destination [" + dest +
                               "] Found but have not been enabled for PC-Scheduler",
                           2);
            }
        } else {
            refuse("Destination [" + dest + "] Invalid on Schedule2.CSV", 2);
        }
    }
    in.close();
    for (const Refusal& r : refused)
        if (r.count > 1)
            LogEvent(r.text + " - " + std::to_string(r.count) + " records in all", r.level);
    if (unlisted > 0) LogEvent(std::to_string(unlisted) + " more records refused on " + label, 2);
    LogEvent("Schedule File Processed " + std::to_string(count) + " Records Loaded", 4);
    std::error_code ec;
    fs::remove(path, ec);
}

int SchedulerEngine::RegisterRemoteEntry(const std::string& destination, const std::string& file,
                                         DbTime start, DbTime stop, int code) {
    const auto rows = db_.enabledDisplays();
    if (!check(rows.status())) return 0;
    std::vector<NewScheduleEntry> entries;
    for (const auto& d : *rows) {
        if (!destination.empty() && !iequals(d.displayId, destination)) continue;
        NewScheduleEntry e;
        e.fileName = file;
        e.displayName = d.displayId;
        e.author = sched::kRemoteAuthor;
        e.startTime = start;
        e.stopTime = stop;
        e.reoccuranceCode = code;
        e.userAction = code == -1 ? sched::kCanceled : sched::kQueued;
        entries.push_back(std::move(e));
    }
    if (entries.empty()) return 0;
    if (!check(db_.queueEntries(entries, QueueMode::OverwriteFirst).status())) return 0;
    return static_cast<int>(entries.size());
}

void SchedulerEngine::PurgeOldScheduleEntries() {
    (void)db_.purgeEntriesEndedBefore(now() - std::chrono::hours(24 * 30));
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
