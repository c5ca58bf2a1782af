// The scheduler engine: the transmission of a display's due playfiles.

#include <QMetaObject>
#include <mutex>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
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

// Sends the due playfiles of one display and writes the outcome to the database. transmit finds
// the display in the display file or its database row, merges the local and remote ids, joins
// their playfiles into one, hands that to the link and marks the entries shown or failed. With no
// ids, defaultAction applies the display's default instead. Outcome writes go through record,
// which queues them in order once the connection is lost, and writeUnwritten replays them later.
// On a worker, tray and change notices are posted to the engine's own thread.
bool SchedulerEngine::loadDisplays(DisplayDatabaseClass& list) {
    return list.RetrieveAllDisplayInfoFromDisk() && list.TotalDisplays() > 0;
}

// A display of the database that the display file lacks (another user's, on
// a shared database) is served from its display row, which the exports fill,
// when the row names a network address: a serial or modem port in a row is
// a port of the machine that wrote it, not of this one. The row is never
// deleted here: the exports own the rows.
int SchedulerEngine::displayFromRow(Serving& s, DisplayDatabaseClass& list, const std::string& name,
                                    bool& readFailed) {
    readFailed = false;
    const auto row = s.db.display(name);
    // Both failures return 0, so readFailed tells them apart: when set, transmit leaves the
    // entries unmarked for a later pass, and when clear it marks them failed.
    if (!checkIn(s, row.status())) {
        readFailed = true;
        return 0;
    }
    if (!row->has_value()) return 0;
    const SignListRow& r = **row;
    if (trim(r.ipAddress).empty()) return 0;  // no way to reach it from here
    constexpr int method = 2;
    const std::int16_t n = list.AddNewDisplay(r.displayId);
    if (n < 1) return 0;
    // The setters below take no display number, so the new display is made current before they
    // run.
    list.CurrentDisplayNumber(n);
    list.DisplayType(r.displayType);
    list.DisplayHeight(static_cast<std::int16_t>(r.displayHeight));
    list.DisplayWidth(static_cast<std::int16_t>(r.displayWidth));
    list.DisplayIDs(r.displayAddress);
    list.ConnectionMethod(static_cast<std::int16_t>(method));
    list.CommPort(r.commPort);
    list.IPAddress(r.ipAddress);
    list.BaudRate(r.baudRate);
    list.PhoneNumber(r.telephone);
    return n;
}

// A display that can be reached neither through the display file nor through
// its row: logged once, and its due entries marked "Xmit Error", so that the
// master schedule shows why they did not go out.
void SchedulerEngine::unreachableDisplay(Serving& s, const std::string& name,
                                         const std::vector<std::string>& ids) {
    bool first = false;
    {
        // insert reports true only for a name not yet in the set, and the upper-case key makes
        // spellings that differ in case count as one display. The lock is needed because a send
        // can run on a worker.
        const std::lock_guard<std::mutex> hold(invalidMutex_);
        first = invalidLogged_.insert(toUpper(name)).second;
    }
    if (first) LogEvent("Invalid Display", 1);
    std::vector<std::int64_t> failed;
    // Ids arrive as decimal text; std::stoll throws on one that does not start with a number.
    for (const auto& id : ids) failed.push_back(std::stoll(id));
    s.markedFailed = !failed.empty();
    record(s, [failed](SchedulerDatabase& db) { return db.recordSendOutcome({}, failed); });
    // Name and pass start are captured by value, because a queued write runs after this call and
    // its Serving are gone.
    record(s, [name, passStart = s.passStart](SchedulerDatabase& db) {
        return db.displayTransmitted(name, passStart);
    });
}

// TransmitViaLumicue3Interface stops the load timer, so its state is read beforehand. It is
// started again only if it was running and the engine has not ended in the meantime.
bool SchedulerEngine::sendDisplay(const std::string& name, std::vector<std::string> local,
                                  std::vector<std::string> remote) {
    const bool wasActive = loadTimer_.isActive();
    const bool ok = TransmitViaLumicue3Interface(name, std::move(local), std::move(remote));
    if (wasActive && !ended_) loadTimer_.start();
    return ok;
}

// Passes the playfile to the link and returns the link's answer. The tray icons change only when
// the engine starts minimized: the transmitting icon is on during the send, then gives way to the
// normal or the error icon.
bool SchedulerEngine::transfer(Serving& s, DisplayDatabaseClass& list, FrameInfoClass& playfile) {
    const auto trayHere = [this, &s](TrayIcon icon, bool on) {
        // On a worker the change is queued to this object's thread and runs later, so icon and on
        // are copied into the inner lambda. Queued calls keep their order, so the transmitting
        // icon goes on before it goes off.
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
    // The status window is asked for only when the engine is not minimized and the send is not on
    // a worker.
    const bool ok = s.link.transfer(list, playfile, !s.settings.StartMinimized && !s.onWorker);
    if (s.settings.StartMinimized) {
        trayHere(ok ? TrayIcon::Normal : TrayIcon::Error, true);
        trayHere(TrayIcon::Transmitting, false);
    }
    return ok;
}

// Used by transmit when there is nothing to send. It returns true only when a blank playfile went
// out; the other modes send nothing through the link and return false.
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
        // The blank is one frame with a single line of spaces. Frame and line are selected before
        // their values are set, since those setters work on the current one.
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
    // The on-display marks are cleared for a sent blank and for the three other known modes. A
    // failed blank or an unknown mode stamps the shown entries instead.
    if (done || blanked)
        record(s, [name](SchedulerDatabase& db) { return db.clearOnDisplay(name); });
    else
        record(s, [name](SchedulerDatabase& db) { return db.stampShownEntries(name); });
    return blanked;
}

// Runs a send on the engine's own database and link. Writes that could not be made are appended to
// unwritten_, behind those of earlier sends, so that they are replayed in order. The load timer
// stays stopped; sendDisplay is what starts it again.
bool SchedulerEngine::TransmitViaLumicue3Interface(const std::string& name,
                                                   std::vector<std::string> local,
                                                   std::vector<std::string> remote) {
    loadTimer_.stop();
    Serving s{db_, *link_, settings_, verifyStart_};
    const bool ok = transmit(s, name, std::move(local), std::move(remote));
    for (auto& w : s.unwritten) unwritten_.push_back(std::move(w));
    return ok;
}

// Tries the write at once only while nothing is queued. A write that fails on a lost connection is
// queued, and every later one of this send joins it untried, so that none overtakes another. A
// failure with the connection still up is reported through checkIn and not kept.
void SchedulerEngine::record(Serving& s, const Write& write) {
    if (s.unwritten.empty()) {
        const DbStatus st = write(s.db);
        (void)checkIn(s, st);
        if (st.ok() || !s.db.connectionLost()) return;
    }
    s.unwritten.push_back(write);
}

// Replays the queue from the front and returns true once it is empty. A lost connection or a busy
// database stops it with the write still in front, to be tried again. Any other failure drops that
// write, so it cannot hold up those behind it.
bool SchedulerEngine::writeUnwritten() {
    while (!unwritten_.empty()) {
        const DbStatus st = unwritten_.front()(db_);
        if (!check(st) && (db_.connectionLost() || st.kind() == DbErrorKind::Busy)) return false;
        unwritten_.erase(unwritten_.begin());
    }
    return true;
}

// Serves one display from lookup to recorded outcome and returns whether the sign took what was
// sent. It may run on a worker, so failedDisplays_ is touched only when s.onWorker is false.
bool SchedulerEngine::transmit(Serving& s, const std::string& name, std::vector<std::string> local,
                               std::vector<std::string> remote) {
    setStatus(s, "Retrieving All Displays ...");
    bool result = false;
    if (!s.onWorker) failedDisplays_.insert(toUpper(name));  // until this send succeeds
    DisplayDatabaseClass list;
    (void)loadDisplays(list);
    int n = list.FindDisplayByName(name);
    if (n < 1) {
        bool readFailed = false;
        n = displayFromRow(s, list, name, readFailed);
        if (readFailed) return false;  // tried again in a later pass
    }
    if (n < 1) {
        std::vector<std::string> ids = local;
        ids.insert(ids.end(), remote.begin(), remote.end());
        unreachableDisplay(s, name, ids);
        return false;
    }
    {
        // Forgetting the name here makes unreachableDisplay log it again if the display is lost
        // later.
        const std::lock_guard<std::mutex> hold(invalidMutex_);
        invalidLogged_.erase(toUpper(name));
    }
    list.CurrentDisplayNumber(static_cast<std::int16_t>(n));

    std::vector<std::string> sendList;
    // Lists are combined only when both hold ids. Otherwise the one with ids is used as it is, and
    // two empty lists lead to the default action.
    if (!local.empty() && !remote.empty())
        sendList = combineLists(local, remote, s.settings.CombineStartOption,
                                s.settings.CombineDistribution);
    else
        sendList = local.empty() ? remote : local;

    LogEvent("Reading Play Counter Info:" + list.DisplayName(), 4);
    // The play counter is read before the new playfile goes out; a failure ends the send before
    // anything is loaded.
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
            // Only the first id can end the send. A later entry that cannot be read, or any entry
            // whose row is gone, keeps an empty file name, which fails to load below and is marked
            // failed.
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
        // The old marks must go before recordSendOutcome sets the new ones. This is called
        // directly and not through record, because a failure has to end the send.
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
            // The first playfile is loaded into combined itself and each later one is appended to
            // it. A failed load does not stop the loop, so the rest are still joined and sent.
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
                // The count covers all that has been joined so far: playfiles with 2 and 3 used
                // frames would record 2 and then 5. The first entry gets a count even when its
                // load failed.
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
        // An entry counts as shown only if its file loaded and the transfer succeeded. With ids 7,
        // 8 and 9 where 8 did not load, a good transfer gives shown 7 and 9 and failed 8; a bad
        // one fails all three.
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
    // Recorded after the default action and after a failed transfer too, not only after a success.
    record(s, [name, passStart = s.passStart](SchedulerDatabase& db) {
        return db.displayTransmitted(name, passStart);
    });
    LogEvent("Ending Transmission routine", 4);
    // A worker stops here, because failedDisplays_ and the direct call of changed belong to the
    // engine's thread.
    if (s.onWorker) return result;
    if (result) failedDisplays_.erase(toUpper(name));
    changed();
    return result;
}

}  // namespace lumi::engine
