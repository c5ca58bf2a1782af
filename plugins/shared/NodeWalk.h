#pragma once

// The node walk of the update windows: every address a display record lists,
// and after a master controller its slaves.

#include <cstdint>
#include <functional>
#include <string>

namespace lumi {
class classDIAG_STATS;
class nyxDispTrans;
struct ConnectionRules;
}  // namespace lumi

namespace lumi::plugins {

// How a window tells a master controller from its statistics.
enum class MasterTest {
    IsMaster,               // ismaster is not 0
    IsMasterAndMasterSlave  // ismaster AND master_slave is not 0
};

// (slaveswide + 1) x (slaveshigh + 1) - 1 for a master, else 0 (16-bit).
std::int16_t SlaveCount(const classDIAG_STATS& stats, MasterTest test);

// Points the control at `address` (DestinationNode) and asks the display for
// its statistics; a display that does not answer has no slaves.
std::int16_t SlavesAt(nyxDispTrans& control, std::int16_t address, MasterTest test);

// For each address a of `displayIds` in order: slaves = slavesOf(a), then
// send(k) for every node k from a to a + slaves (a false answer does not stop
// these); the answer for a is the last node's. The walk stops at an address
// whose answer is false and returns it; false when the list is empty.
[[nodiscard]] bool WalkNodes(const std::string& displayIds,
                             const std::function<std::int16_t(std::int16_t)>& slavesOf,
                             const std::function<bool(std::int16_t)>& send);

// Opens the control's link to the display `name` of the display list (read
// again from "Displays.dat"), described by the window's rules. On success
// `displayIds` holds the record's node addresses. False when the link does
// not open (`failure` = the control's LastErrorMessage) or when the list no
// longer holds the name (`failure` = "Could Not Connect " CR LF + name + " is
// not in the display list").
[[nodiscard]] bool OpenNamedDisplay(nyxDispTrans& control, const std::string& name,
                                    const ConnectionRules& rules, std::string& displayIds,
                                    std::string& failure);

}  // namespace lumi::plugins
