// The scheduler engine: the due-entry pass.

#include <algorithm>
#include <map>
#include <set>

#include "platform/DateTime.h"
#include "platform/Text.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/SchedulerEngine.h"
#include "scheduling/engine/SchedulerEngineShared.h"

namespace lumi::engine {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using detail::errorNumber;
using detail::fileIn;
using detail::now;
using detail::retryDelay;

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
    busyInPass_ = false;
    readFailedInPass_ = false;
    failedInPass_ = false;
    const auto there = db_.passMark();
    if (!there.ok()) {
        // Without that start (a writer holds its mark longer than the wait)
        // a cleared mark could stand for an entry the pass did not read.
        (void)check(there.status());
        (void)readFailed();
        return postponeBusyPass();
    }
    verifyStart_ = *there;
    if (const std::string note = db_.passGuardNote(); !note.empty() && note != guardNoteSaid_) {
        guardNoteSaid_ = note;  // said once
        LogEvent(note, 1);
    }
    dbAhead_ = std::chrono::duration_cast<std::chrono::seconds>(there->at - here);
    mainTimer_.stop();
    verifying_ = true;
    status_ = "Verifying ...";
    changed();
    const EngineIdentity who{settings_.DMName, settings_.XmitRetry, dbAhead_};
    const std::string chosen = manual_ ? toUpper(manualDisplay_) : std::string();

    // What the displays were last sent goes in before the pass reads it.
    if (!writeUnwritten()) return postponeBusyPass();
    const bool done = passReadsAll_ ? passReadingAll(who, chosen) : passByChange(who, chosen);
    if (!done) return postponeBusyPass();
    if (!readFailedInPass_ && failedInPass_) {
        // A write that failed (a full disk) leaves its marks: the next pass
        // waits as after a failed read, not for the next tick.
        const auto delay = failedReadDelay();
        LogEvent(
            "Database error - the pass runs again in " + std::to_string(delay.count()) + " seconds",
            1);
        const DbTime at = now() + delay;
        readRetryAt_ = at;
        if (!nextCheck_ || *nextCheck_ > at) {
            nextCheck_ = at;
            sNextTransmission_ = longTime(at);
        }
        status_ = "Database error";
    } else if (!readFailedInPass_) {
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
    // A manual transmit stays asked for: the pass that runs serves it.
    running_ = false;
    if (exitRequested_ && !inTick_ && !ended_) {
        Main_exit();
        return;
    }
    if (armed_ && !inTick_ && !ended_) mainTimer_.start(500);
    changed();
}

}  // namespace lumi::engine
