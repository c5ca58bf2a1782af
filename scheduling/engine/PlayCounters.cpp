// The scheduler engine: the play counters.

#include "core/displays/DisplayDatabaseClass.h"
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

// Reads the counter of the display `list` currently stands on, over the engine's own connection
// and link and so on the calling thread; code with another connection passes its own Serving to
// the overload below.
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
    // A count of 0 is stored like a higher one; only a negative number means the read failed. A
    // failed store is not logged here, the caller just gets false.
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
        // dailyReport goes on to write its report even after this early return.
        return;
    }
    DisplayDatabaseClass list;
    (void)loadDisplays(list);
    Serving here{db_, *link_, settings_, verifyStart_};
    for (const auto& d : *rows) {
        // A display being sent to is read before its next send instead.
        if (inFlight_.count(toUpper(d.displayId))) continue;
        int n = list.FindDisplayByName(d.displayId);
        bool readFailed = false;
        // A number below 1 means the list lacks this display, so its row is tried; readFailed then
        // keeps a failed read from being logged as an invalid display.
        if (n < 1) n = displayFromRow(here, list, d.displayId, readFailed);
        if (n < 1) {
            // Not reachable: its counts wait; the other displays are read.
            if (!readFailed) LogEvent("Invalid Display", 1);
            continue;
        }
        // CollectPlayCounter is given no name and works on the current display, so this must come
        // first.
        list.CurrentDisplayNumber(static_cast<std::int16_t>(n));
        (void)CollectPlayCounter(list);
    }
}

}  // namespace lumi::engine
