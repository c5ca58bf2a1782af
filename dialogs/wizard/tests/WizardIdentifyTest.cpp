// Identification of a display by the setup wizard against real peers: the
// PC display player ZQX over loopback TCP and over linked pseudo-terminals,
// a scripted display on a pseudo-terminal for what the player never says,
// and the network scan against loopback device servers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"
#include "dialogs/wizard/DisplayProber.h"
#include "dialogs/wizard/dlgDisplayWizard.h"
#include "dialogs/wizard/tests/WizardTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "tests/support/DeadPort.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi::wizard {
namespace {

namespace fs = std::filesystem;

// This path is listed as a port but cannot be opened, so a sweep reports it in its status texts
// while `opened()` never holds it.
const char kMissingPort[] = "/dev/lumi-no-such-port";

// The link reads stored settings, so both fixtures call this in SetUp, before a test body creates
// a nyxDispTrans or a wizard.
void linkSettings() {
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "1"},
                        std::pair{"ConnectTimeOut", "300"}, std::pair{"DebugMode", "Off"}})
        SetRegValue("Lumicue3", "Settings", k, v);
}

// Keeps windows alive while a search waits.
class ScopedIdleHook {
  public:
    ScopedIdleHook() {
        // Pumping the event queue during waits delivers timers and clicks while a search is still
        // on the stack. The nested Cancel test depends on this.
        setIdleHook([] { QCoreApplication::processEvents(); });
    }
    // Clears the hook instead of restoring an earlier one, so the lifetimes of two of these must
    // not overlap: the first to end would leave the other without its hook.
    ~ScopedIdleHook() { setIdleHook({}); }
};

// ---- the PC display player -----------------------------------------------------------

class AgainstPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        linkSettings();
        base = lumi::test::makeTempDir("wizardzqx");
    }
    // Ends the player here, while the idle hook is still installed. Left to the destructors,
    // `idle` would go first, because members are destroyed in reverse order of declaration.
    void TearDown() override { zqx.reset(); }
    void start(bool serial) {
        // With `serial` true the tests reach the player through `hostDevice()`, with false through
        // `port()`. ASSERT_TRUE below compiles only in a function returning void, so `start` has
        // no result to hand back.
        zqx = std::make_unique<lumi::test::ZqxPeer>(base / "player", serial);
        ASSERT_TRUE(zqx->ready());
    }
    // What the player says of itself, asked apart from the wizard.
    std::pair<int, int> playerSize() {
        // Needs `start(false)` first, since it connects to the player's TCP port. Using its own
        // nyxDispTrans keeps the expected size independent of the prober under test.
        nyxDispTrans t;
        classCONNECTION_METHOD m;
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        m.CommPort(std::to_string(zqx->port()));
        m.dispID(1);
        // EXPECT, not ASSERT: the function returns a value, and ASSERT's bare return would not
        // compile here.
        EXPECT_TRUE(t.OpenConnectionToDisplay(m));
        const classDIAG_STATS s = t.GetDisplayStats();
        t.CloseConnectionToDisplay();
        return {s.totpixels_wide(), s.totpixels_high()};
    }

    fs::path base;
    // Null until `start()` runs, so each test calls that first.
    std::unique_ptr<lumi::test::ZqxPeer> zqx;
    ScopedIdleHook idle;
};

TEST_F(AgainstPlayer, FindsNodeTypeAndSizeOverTcp) {
    start(false);
    WizardFields f;
    f.link(Link::Network);
    f.ipAddress = "127.0.0.1";
    f.socketPort = std::to_string(zqx->port());
    f.getDispId("1");
    std::vector<std::string> statuses;
    ProbeView view;
    view.status = [&](const std::string& s) { statuses.push_back(s); };
    nyxDispTrans trans;
    DisplayProber prober(trans, f, view);
    ASSERT_TRUE(prober.search());
    // The expected size is asked of the player instead of being written down as numbers, so the
    // test does not depend on the size the player happens to have.
    const auto [w, h] = playerSize();
    EXPECT_EQ(f.width, std::to_string(w));
    EXPECT_EQ(f.height, std::to_string(h));
    EXPECT_EQ(f.displayIdIndex(), 1);
    EXPECT_EQ(f.getDispId(), "1");
    EXPECT_EQ(f.typeTag, "164");
    EXPECT_EQ(f.typeText, "Zantor-HD");
    EXPECT_TRUE(f.lightSensor());  // an RZ-4 family display
    EXPECT_FALSE(f.kept.isSoftSwitchBoard);
    // Only the first three characters are compared, which leaves the rest of the description free
    // to vary.
    EXPECT_EQ(f.kept.sAppDesc.substr(0, 3), "ZQX");
    EXPECT_EQ(statuses.back(), "Set Brightness True");
    // The empty default makes a value that was never written differ from "False", so the check
    // proves that the search stored it.
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "SignTypeModem", ""), "False");
}

TEST_F(AgainstPlayer, SweepsPortsAndSpeedsOverATerminal) {
    start(true);
    // The missing port is listed last on purpose: the sweep begins with it, so the player is
    // reached only after a port that does not open has been passed over.
    WizardFields f({zqx->hostDevice(), kMissingPort});
    f.link(Link::Direct);
    f.dontKnowPort(true);
    std::vector<std::string> methods;
    ProbeView view;
    view.connectionMethod = [&](const std::string& s) { methods.push_back(s); };
    nyxDispTrans trans;
    DisplayProber prober(trans, f, view);
    ASSERT_TRUE(prober.search());
    // The missing port is tried at every speed without opening; the player's
    // terminal answers at the first speed tried.
    const std::vector<std::string> expectedMethods = {
        "Connection Method:" + zqx->hostDevice() + " 19200",
        std::string("Connection Method: ") + kMissingPort + " 115200",
        std::string("Connection Method: ") + kMissingPort + " 57600",
        std::string("Connection Method: ") + kMissingPort + " 19200",
        "Connection Method: " + zqx->hostDevice() + " 115200"};
    // The match is exact, spaces included. The first text, without a space after the colon, is for
    // the attempt at 19200 made before the sweep; the four with a space are the sweep's own.
    EXPECT_EQ(methods, expectedMethods);
    const std::vector<std::pair<std::string, std::string>> opened = {{zqx->hostDevice(), "19200"},
                                                                     {zqx->hostDevice(), "115200"}};
    // Five attempts were announced but only two opened: the player's device at 19200 and again at
    // 115200. The three on the missing port leave no entry.
    EXPECT_EQ(prober.opened(), opened);
    // The search leaves the port and speed that worked selected in the lists, replacing the
    // starting 19200.
    EXPECT_EQ(f.list(ListId::Port).caption(), zqx->hostDevice());
    EXPECT_EQ(f.list(ListId::Baud).caption(), "115200");
    EXPECT_EQ(f.typeTag, "164");
    EXPECT_EQ(DisplayProber::sweepOrder(f).front().first, kMissingPort);
}

TEST_F(AgainstPlayer, CancelFromANestedClickEndsTheSweep) {
    start(true);
    ScopedScriptedMessageBoxes boxes;
    dlgDisplayWizard w({zqx->hostDevice(), kMissingPort}, nullptr);
    w.show();
    w.fields().link(Link::Direct);
    w.fields().dontKnowPort(true);
    // The answers were set directly in the fields, so they must be copied into the controls before
    // the page is used.
    w.sync();
    w.ShowFrame(16);
    auto* search = w.findChild<QPushButton*>("cmdBeginSearch");
    ASSERT_NE(search, nullptr);
    bool nested = false;
    // Must be queued before the click below, which returns only once the search has ended. The
    // timer then fires inside that click, when events are pumped, and presses the same button
    // while it reads "Cancel".
    QTimer::singleShot(0, &w, [&] {
        nested = search->text() == "Cancel";
        search->click();
    });
    search->click();
    // True only if the lambda ran while the outer click was still searching.
    EXPECT_TRUE(nested);
    EXPECT_TRUE(w.StopSearch());
    EXPECT_EQ(search->text(), "Begin Search and Update!");
    EXPECT_TRUE(w.findChild<QPushButton*>("cmdPrev")->isEnabled());
    EXPECT_FALSE(w.findChild<QPushButton*>("cmdNext")->isEnabled());
    EXPECT_EQ(w.currentPage(), 16);
    EXPECT_EQ(w.fields().typeTag, "");  // nothing was identified
    EXPECT_EQ(w.findChild<QLabel*>("lblGetInfoStatus")->text().toStdString(), kCouldNotConnect);
    w.reject();
}

// ---- a scripted display on a terminal ---------------------------------------------------

using lumi::test::Answer;

// Writes the low 16 bits of `v`, low byte first: 160 becomes 0xA0, 0x00 and 300 becomes 0x2C,
// 0x01. Indexing is unchecked, so `at + 1` must lie inside `d`.
void put16(std::string& d, std::size_t at, int v) {
    d[at] = static_cast<char>(v & 0xFF);
    d[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string statsReply(int panel, int wide, int high, int softEnabled) {
    std::string d(360, '\0');
    // Replaces eight bytes with eight, so the offsets written below do not shift.
    d.replace(0, 8, "SCRIPTED");
    put16(d, 57, panel);
    put16(d, 59, panel);
    put16(d, 61, wide);
    put16(d, 63, high);
    d[73] = 0x23;  // switch 1: top bits 001
    d[74] = 0x05;
    d[75] = 0x06;
    // The tests pass 1 for soft switches on and 0 for off.
    d[78] = static_cast<char>(softEnabled);
    d[202] = 5;
    d[204] = 10;
    d[276] = 2;
    return d;
}

// The board letter is the last of the 72 bytes. In these tests 'Z' makes the prober report a soft
// switch board.
std::string typeReply(int type, char board) {
    std::string d(72, '\0');
    d[0] = static_cast<char>(type);
    d.replace(10, 6, "SIGN01");
    d[71] = board;
    return d;
}

// The brace list gives exactly seven bytes, so a day of 0 is kept as a zero byte and does not end
// the string. The cast is needed because narrowing an int is not allowed inside braces.
std::string timeReply(int day) { return std::string{10, 20, 30, static_cast<char>(day), 4, 26, 3}; }

class AgainstScriptedDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        linkSettings();
        test::resetWizardState();
    }
    void TearDown() override { test::resetWizardState(); }
    // Answers for one open and one probe.
    void script(int day, int panel, char board, int softEnabled) {
        // Only the second stats reply takes `panel` and `softEnabled`; the first is always a valid
        // 16. A zero panel therefore shows up only after the day has been read.
        display.script({Answer::echo(statsReply(16, 160, 32, 0)), Answer::echo(timeReply(day)),
                        Answer::echo(statsReply(panel, 160, 32, softEnabled)),
                        Answer::echo(typeReply(80, board))});
    }
    // The wizard on the identification page, searching over the terminal.
    static void searchOnTheTerminal(dlgDisplayWizard& w) {
        w.show();
        w.fields().link(Link::Direct);
        w.sync();
        w.ShowFrame(16);
        // The whole search runs inside this click, so callers can check the page as soon as it
        // returns.
        w.findChild<QPushButton*>("cmdBeginSearch")->click();
    }
    std::vector<int> functions() const {
        std::vector<int> out;
        // The function code is byte 6 of the body. The unsigned cast keeps codes above 127 from
        // turning negative.
        for (const auto& f : display.frames()) out.push_back(static_cast<std::uint8_t>(f.body[6]));
        return out;
    }

    // Declared before `peer`, whose callback uses it: destruction runs in reverse, so the peer is
    // gone before the display it calls.
    lumi::test::ScriptedDisplay display{1};
    lumi::test::PtyPeer peer{[this](std::string_view in) { return display.onBytes(in); }};
    ScopedIdleHook idle;
};

TEST_F(AgainstScriptedDisplay, DayOrSizeZeroIsNotFound) {
    // The first pair has a zero day with a good panel, the second a good day with a zero panel, so
    // each zero is tested alone.
    for (auto [day, panel] : {std::pair{0, 16}, std::pair{8, 0}}) {
        script(day, panel, ' ', 0);
        WizardFields f({peer.devicePath()});
        f.link(Link::Direct);
        nyxDispTrans trans;
        DisplayProber prober(trans, f);
        EXPECT_FALSE(prober.search()) << day << " " << panel;
        // The display reports 160 wide, so a width still at 32 shows that a failed search leaves
        // the answers untouched.
        EXPECT_EQ(f.width, "32");
        EXPECT_EQ(f.typeTag, "");
    }
}

TEST_F(AgainstScriptedDisplay, SoftSwitchBoardWithSwitchesOnGoesToFinish) {
    script(8, 16, 'Z', 1);
    ScopedScriptedMessageBoxes boxes;
    dlgDisplayWizard w({peer.devicePath()}, nullptr);
    searchOnTheTerminal(w);
    EXPECT_EQ(w.currentPage(), 17);
    EXPECT_TRUE(w.fields().kept.isSoftSwitchBoard);
    EXPECT_TRUE(w.fields().kept.softSwitchesEnabled);
    EXPECT_TRUE(w.findChild<QPushButton*>("cmdFinish")->isEnabled());
    const std::size_t before = display.frames().size();
    w.findChild<QPushButton*>("cmdFinish")->click();
    EXPECT_FALSE(w.Cancelled());
    EXPECT_EQ(display.frames().size(), before);  // the switches are left alone
}

TEST_F(AgainstScriptedDisplay, SoftSwitchBoardWithSwitchesOffGetsItsSize) {
    script(8, 16, 'Z', 0);
    ScopedScriptedMessageBoxes boxes;
    dlgDisplayWizard w({peer.devicePath()}, nullptr);
    searchOnTheTerminal(w);
    ASSERT_EQ(w.currentPage(), 18);
    EXPECT_EQ(w.fields().z2Width, "160");
    EXPECT_EQ(w.fields().z2Height, "32");
    w.findChild<QPushButton*>("cmdNext")->click();
    ASSERT_EQ(w.currentPage(), 17);
    EXPECT_EQ(w.fields().typeText, "Herald MultiColor (160x32)");
    // Going back and forward again checks that the size page can be left twice before Finish sends
    // anything.
    w.findChild<QPushButton*>("cmdPrev")->click();
    EXPECT_EQ(w.currentPage(), 18);
    w.findChild<QPushButton*>("cmdNext")->click();
    w.findChild<QPushButton*>("cmdFinish")->click();
    EXPECT_FALSE(w.Cancelled());
    const std::vector<int> fncs = functions();
    ASSERT_FALSE(fncs.empty());
    EXPECT_EQ(fncs.back(), 16);
    // Skips the seven bytes up to and including the function code and takes the six data bytes
    // after it.
    const std::string sent = display.frames().back().body.substr(7, 6);
    // Type 80 at 32 by 160 is refined to 82: one row of 32, five columns of 32.
    EXPECT_EQ(sent, (std::string{1, 0x20, 68, 6, 0, 0}));
    EXPECT_TRUE(boxes->shown().empty());
}

// ---- the network scan ----------------------------------------------------------------------

TEST(NetworkScanRows, ResponseToColumns) {
    // The error word matches in either case, and what follows it becomes the error text, so a bare
    // "error" leaves both columns empty. Any other response here is taken whole as the hardware
    // column.
    struct Case {
        const char* response;
        const char* hardware;
        const char* error;
    } cases[] = {{"ERROR timeout", "", "timeout"},
                 {"error", "", ""},
                 {"00-20-4A-8C-3F-1E:XPort_3", "00-20-4A-8C-3F-1E:XPort_3", ""}};
    for (const Case& c : cases) {
        const ScanRow r = NetworkScan::rowFor("10.0.0.4", c.response);
        EXPECT_EQ(r.address, "10.0.0.4");
        EXPECT_EQ(r.hardware, c.hardware) << c.response;
        EXPECT_EQ(r.error, c.error) << c.response;
    }
    EXPECT_EQ(NetworkScan::scanningText("192.168.0.17"), "Scanning subnet 17/255");
}

TEST(NetworkScanLoopback, ScansTheWholeSubnet) {
    // The port stays held on 127.0.0.2 (bound, not listening) for the whole
    // scan: no other program listens on it on every address meanwhile.
    const lumi::test::DeadLoopbackPort held("127.0.0.2");
    ASSERT_TRUE(held.held());
    QTcpServer device;
    LanPorts ports;
    ports.data = static_cast<quint16>(held.port());
    // Same port number as the held one, but on another loopback address, so both can be bound at
    // once.
    ASSERT_TRUE(device.listen(QHostAddress("127.0.0.7"), ports.data));
    QObject::connect(&device, &QTcpServer::newConnection, &device,
                     [&device] { device.nextPendingConnection()->setParent(&device); });
    nyxLANBoxFinder2 finder;
    finder.setPorts(ports);
    NetworkScan scan(finder);
    // Must be attached before `run`, which has emitted every label by the time it returns.
    QSignalSpy labels(&scan, &NetworkScan::scanning);
    // The scan waits 1000 ms for every address, even a refused one: shorten
    // the wait once the scan has set it.
    float waitSet = 0;
    QObject::connect(&scan, &NetworkScan::scanning, &finder, [&] {
        // Zero means not yet recorded, so only the first signal stores the scan's own wait. At
        // 1000 ms, 256 addresses would take over four minutes; at 60 ms they take about 15
        // seconds.
        if (waitSet == 0) waitSet = finder.ConnectTimeout();
        finder.ConnectTimeout(60);
    });
    scan.run("127.0.0");
    EXPECT_EQ(waitSet, 1000);
    // Both ends count: 0 to 255 is 256 addresses, although the label reads "/255".
    ASSERT_EQ(labels.count(), 256);
    EXPECT_EQ(labels.first().at(0).toString(), "Scanning subnet 0/255");
    EXPECT_EQ(labels.last().at(0).toString(), "Scanning subnet 255/255");
    ASSERT_EQ(scan.rows().size(), 1u);
    EXPECT_EQ(scan.rows()[0].address, "127.0.0.7");
}

}  // namespace
}  // namespace lumi::wizard
