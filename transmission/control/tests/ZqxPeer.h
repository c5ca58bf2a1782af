#pragma once

// The PC display player as the control tests' peer: the shared launcher
// (tests/support/ZqxLauncher.h) with the program this test build made.

#include <filesystem>
#include <string>

#include "tests/support/ZqxLauncher.h"

namespace lumi::test {

class ZqxPeer : public ZqxLauncher {
  public:
    // `serial`: also give the player a serial line over linked terminals;
    // `playerDevice` instead names a terminal the player opens as it is.
    ZqxPeer(const std::filesystem::path& folder, bool serial, const std::string& playerDevice = {})
        : ZqxLauncher(ZQX_PROGRAM, folder, Options{serial, playerDevice, {}}) {}
};

}  // namespace lumi::test
