#pragma once

// The serial devices of this machine, as the connection dialogs list them.

#include <string>
#include <vector>

namespace lumi {

// The serial devices by path, in a stable order. A modem is one of these with
// a modem on it: ModemTransport dials through the device it is given.
std::vector<std::string> installedDevices();

}  // namespace lumi
