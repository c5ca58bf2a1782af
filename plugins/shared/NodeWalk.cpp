/*
 * Opens the link to a display chosen by name and drives a send over its node addresses and the
 * slaves behind them. OpenNamedDisplay supplies the address list that WalkNodes parses, and
 * SlavesAt can serve as its source of slave counts. SlavesAt leaves the control pointed at the
 * address it asked.
 */
#include "plugins/shared/NodeWalk.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"

namespace lumi::plugins {

std::int16_t SlaveCount(const classDIAG_STATS& s, MasterTest test) {
    const bool master =
        test == MasterTest::IsMaster ? s.ismaster() != 0 : (s.ismaster() & s.master_slave()) != 0;
    if (!master) return 0;
    // A master 2 wide and 3 high reports 1 and 2, giving 2 x 3 - 1 = 5 slaves.
    return static_cast<std::int16_t>((s.slaveswide() + 1) * (s.slaveshigh() + 1) - 1);
}

std::int16_t SlavesAt(nyxDispTrans& control, std::int16_t address, MasterTest test) {
    control.DestinationNode(address);
    return SlaveCount(control.GetDisplayStats(), test);
}

bool WalkNodes(const std::string& displayIds,
               const std::function<std::int16_t(std::int16_t)>& slavesOf,
               const std::function<bool(std::int16_t)>& send) {
    bool result = false;
    for (const std::int16_t a : ParseDisplayIDs(displayIds)) {
        const int slaves = slavesOf(a);
        // Address 5 with two slaves sends to 5, 6 and 7, and only the answer of 7 decides whether
        // the walk goes on.
        for (int k = a; k <= a + slaves; ++k) result = send(static_cast<std::int16_t>(k));
        if (!result) return false;
    }
    return result;
}

bool OpenNamedDisplay(nyxDispTrans& control, const std::string& name, const ConnectionRules& rules,
                      std::string& displayIds, std::string& failure) {
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    const std::int16_t number = displays.FindDisplayByName(name);
    if (number < 1) {
        failure = "Could Not Connect \r\n" + name + " is not in the display list";
        return false;
    }
    displays.CurrentDisplayNumber(number);
    // Filled before the link is tried, so it is set even when opening fails.
    displayIds = displays.DisplayIDs();
    const bool ok = control.OpenConnectionToDisplay(ConnectionFromDisplay(displays, rules));
    failure = ok ? std::string() : control.LastErrorMessage();
    return ok;
}

}  // namespace lumi::plugins
