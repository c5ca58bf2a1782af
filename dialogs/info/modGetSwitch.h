#pragma once

// Readable texts of the five switch bytes a display reports (DIP switches and
// soft switches share the layout). Each text is a run of "|item| " fragments.

#include <cstdint>
#include <string>

namespace lumi {

// Switch 1: DIP 8, 7, 6 and the height in modules (low eight bits read).
std::string GetSwitch1Text(std::int16_t b);
// Switch 2: DIP 8, 7, 6 and the width in modules (low eight bits read).
std::string GetSwitch2Text(std::int16_t b);
// Switch 3: the node address, the whole value.
std::string GetSwitch3Text(std::int16_t n);
// Switch 4: CPU layout, master or slave, slaves high and wide.
std::string GetSwitch4Text(std::int16_t b);
// Switch 5: mode, clock, interface, link, memory and baud rate.
std::string GetSwitch5Text(std::int16_t b);

}  // namespace lumi
