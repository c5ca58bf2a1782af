#pragma once

// Peers for the panel tests: the ZQX player on a loopback port, a silent
// peer that takes the connection and never answers, the link settings, and
// descriptions that reach them.

#include <QTcpServer>
#include <filesystem>
#include <memory>
#include <string>

#include "player/tests/PlayerPeers.h"
#include "tools/LinkTester/PanelModel.h"
#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi::linktester::test {

// Reply wait and retries of the link (registry settings of the control).
void linkTimings(int responseMs, int retries);

// A network description for 127.0.0.1 and `port`, node 1.
classCONNECTION_METHOD loopback(int port);

// The ZQX program started headless in a fresh folder.
class Player {
  public:
    Player();
    int port() const { return zqx_->port(); }
    bool ready() const { return zqx_ && zqx_->ready(); }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<player::test::ZqxProcess> zqx_;
};

// Listens on a free loopback port; connections are taken by the system's
// backlog and never read nor answered.
class SilentPeer {
  public:
    SilentPeer();
    int port() const { return server_.serverPort(); }

  private:
    QTcpServer server_;
};

// Picks the first entry of every list and fills the masked entries with
// valid values, so that every button sends its command.
void fillEverything(PanelModel& m);

}  // namespace lumi::linktester::test
