/*
 * Prepares the far end of the link and the form contents for the panel tests. The link timings go
 * through the settings store and not through a parameter, so they hold until they are written
 * again. A test opens a link with the description from loopback(), given the port of a started
 * peer, and then fills the model so that its buttons have something to send.
 */
#include "tools/LinkTester/tests/PanelFixture.h"

#include <QHostAddress>

#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::linktester::test {

void linkTimings(int responseMs, int retries) {
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", std::to_string(responseMs));
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", std::to_string(retries));
    SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "3000");
    SetRegValue("Lumicue3", "Settings", "DebugMode", "Off");
}

classCONNECTION_METHOD loopback(int port) {
    classCONNECTION_METHOD m;
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    // A network description carries its TCP port as text in CommPort.
    m.CommPort(std::to_string(port));
    m.dispID(1);
    return m;
}

Player::Player() : folder_(lumi::test::makeTempDir("zqx")) {
    // The folder must exist before the program starts in it. Being declared first, it also
    // outlives the process object.
    zqx_ = std::make_unique<player::test::ZqxProcess>(folder_);
}

SilentPeer::SilentPeer() { server_.listen(QHostAddress::LocalHost, 0); }

void fillEverything(PanelModel& m) {
    // An empty list gets no pick, because index 0 would point at nothing.
    for (auto& [name, list] : m.entries)
        if (!list.empty()) m.pick[name] = 0;
    m.text["mskTime"] = "13:45:30";
    m.text["mskDate"] = "3, 05-10-26";
    for (int i = 1; i <= 4; ++i) {
        // The single leading 0 suits the one-digit i: period 2 runs from 02:00 to 02:30.
        m.text["mskBrightnessSchedStart(" + std::to_string(i) + ")"] =
            "0" + std::to_string(i) + ":00";
        m.text["mskBrightnessSchedStop(" + std::to_string(i) + ")"] =
            "0" + std::to_string(i) + ":30";
    }
    m.text["txtGroups"] = "AB";
    m.text["txtTESTRow"] = "1";
    m.text["txtTESTCol"] = "1";
    m.text["txtPlayOrder(1)"] = "LOGO.BMP";
    m.text["txtGraphicfileToDelete"] = "NONE.BMP";
    m.text["txtGraphicFileToDisplay"] = "NONE.BMP";
    m.text["txtscrolltrailer"] = "   ";
}

}  // namespace lumi::linktester::test
