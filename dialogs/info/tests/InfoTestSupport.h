#pragma once

// The PC display player of the information tests: started in a folder of its
// own, reached over loopback TCP or a pseudo-terminal pair, and holding the
// three-frame playfile a hidden transmission sent it (files and a play order).

#include <filesystem>
#include <memory>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/tests/ZqxPeer.h"

namespace lumi::test {

class PlayerWithFiles {
  public:
    // Starts the player and adds a display reaching it to `list`.
    PlayerWithFiles(const std::string& hint, bool pty, DisplayDatabaseClass& list)
        : base(makeTempDir(hint)), list_(list) {
        quickLinkSettings();
        zqx = std::make_unique<ZqxPeer>(base / "player", pty);
        if (!zqx->ready()) return;
        if (pty)
            addDirectDisplay(list, "Player", zqx->hostDevice());
        else
            addNetworkDisplay(list, "Player", zqx->port());
    }
    ~PlayerWithFiles() {
        zqx.reset();
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    PlayerWithFiles(const PlayerWithFiles&) = delete;
    PlayerWithFiles& operator=(const PlayerWithFiles&) = delete;

    bool ready() const { return zqx->ready(); }
    // Sends the playfile with the display's options; false with the log in *why.
    bool send(std::string* why) { return sendThreeFramePlayfile(list_, base / "src", why); }

    std::filesystem::path base;
    std::unique_ptr<ZqxPeer> zqx;

  private:
    DisplayDatabaseClass& list_;
};

}  // namespace lumi::test
