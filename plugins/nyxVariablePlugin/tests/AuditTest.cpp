// The variable audit: values sent to the PC display player read back into
// the report; a master with slaves read on every node of a scripted line; an
// unlisted display; cancel.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/tests/NodeLine.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/clsVarUpdater.h"
#include "plugins/nyxVariablePlugin/dlgVariableAudit.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"
#include "transmission/link/tests/LinkPeers.h"

using namespace lumi;
using lumi::test::Answer;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty settings key, short link timeouts with one retry, and a new folder that
// serves as both library and data folder, so that no values carry over from an earlier test.
class Audit : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        for (auto [k, v] : {std::pair{"MessageResponseTime", "2000"},
                            std::pair{"TransmitRetry", "1"}, std::pair{"ConnectTimeOut", "3000"},
                            std::pair{"DebugMode", "Off"}, std::pair{"BufferedXmit", "False"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        folder = test::makeTempDir("audit");
        clsVariableAccess::setLibraryFolder(folder.string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }
    fs::path folder;
};

// Takes two text variables the whole way round: stored, sent to a running player over TCP, then
// read back by the audit window over a connection of its own.
TEST_F(Audit, WhatWasSentToThePlayerIsReadBack) {
    {
        // The two variables differ in each attribute, so a mixed-up row or column would show.
        // Variable 1 is inverse with its color left alone and reads back as No, Yes, Red; variable
        // 2 blinks in color 3 and reads back as Yes, No, Yellow.
        clsVariableAccess store;
        store.VariableData(1, "Hello");
        store.VariableInverse(1, "1");
        store.VariableData(2, "Bye");
        store.VariableColor(2, "3");
        store.VariableBlink(2, "1");
    }
    test::ZqxLauncher zqx(ZQX_PROGRAM, folder / "player", {});
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass list;
    const auto n = list.AddNewDisplay("Player");
    list.CurrentDisplayNumber(n);
    list.DisplayIDs("1");
    list.ConnectionMethod(2);
    list.IPAddress("127.0.0.1");
    // The player's port is known only once it runs, so the display is set up after the ready
    // check.
    list.CommPort(std::to_string(zqx.port()));
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());

    nyxDispTrans control;
    ASSERT_TRUE(control.OpenConnectionToDisplay(ConnectionFromDisplay(list, ConnectionRules{})));
    clsVarUpdater updater;
    updater.nyxTransmitionCTL = &control;
    updater.VarsToSend = {{true, 1}, {true, 2}};
    std::int16_t dest = 1;
    // Attributes before data, the same order as in the pre-transmit update.
    ASSERT_TRUE(updater.UpdateVariableAttributesOnDisplay(dest));
    ASSERT_TRUE(updater.UpdateVariableDataOnDisplay(dest));
    // The test's own link is closed before the audit opens one to the same player.
    control.CloseConnectionToDisplay();

    // The function stands in for the display chooser, so the audit starts on "Player" without a
    // second window.
    dlgVariableAudit w(VariableEdition::general(), nullptr, [] { return std::string("Player"); });
    w.cVarSPColl = {{true, 1}, {true, 2}};
    w.mode = VariableAuditRun::DataAndAttributes;
    w.show();
    // The audit starts from showing the window and needs events to go on, so the test waits for
    // its end instead of reading the report at once.
    ASSERT_TRUE(test::eventually([&] { return w.finished(); }, std::chrono::seconds(30)));
    // Blink and inverse are sent as 1 (yes) or 2 (no, the store's default) and
    // come back so.
    const std::string report = w.run().report().plainText();
    EXPECT_NE(report.find("Player\r\nOpening connection...Passed\r\nID=1\r\nLast Var Download: "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Variable\tBlink\tInverse\tColor\t Data\r\n"), std::string::npos);
    EXPECT_NE(report.find("Text Var 1\tNo\tYes\tRed\t Hello \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Text Var 2\tYes\tNo\tYellow\t Bye \r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Closing Connection\r\n"), std::string::npos);
    EXPECT_EQ(findNamed<QPushButton>(&w, "cmdClose")->text(), QStringLiteral("Close"));
    test::saveScreenshot(w, QStringLiteral("dlgVariableAudit"));
}

// The display lists nodes 5 and 9. Node 5 reports itself as a master with slaves up to 2, so the
// audit has to read 5, 6 and 7 and then 9, which reports no slaves. "Gone" is in no display list
// and must fail without stopping the report.
TEST_F(Audit, AMasterIsReadOnEveryNodeAndAnUnlistedDisplayFails) {
    test::NodeLine line([](int dst, int cmd, int fnc) {
        // Only node 5 gets the status block; the other nodes get a plain acknowledgement to the
        // same request and so count as single nodes.
        if (cmd == 0 && fnc == 21 && dst == 5) {
            std::string stats(365, '\0');
            stats[85] = 1;  // ismaster
            stats[88] = 2;  // slaveshigh: the master and two below it
            return Answer::ok(stats);
        }
        // The closing zero is added as a char, because a zero inside a plain literal would end the
        // string there.
        if (cmd == 9 && fnc == 0) return Answer::ok(std::string("\x01\x02\x02", 3) + "X" + '\0');
        return Answer::ok();
    });
    // The peer's callback uses the line by reference, so the line is declared first and is
    // destroyed after the peer.
    test::PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    {
        DisplayDatabaseClass list;
        const auto n = list.AddNewDisplay("Wall");
        list.CurrentDisplayNumber(n);
        list.DisplayIDs("5,9");
        list.ConnectionMethod(1);
        list.CommPort(peer.devicePath());
        list.BaudRate("115200");
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    }
    nyxDispTrans control;
    // The control is handed over unopened; the run opens and closes it for each display.
    VariableAuditRun run(VariableEdition::general(), control);
    run.cVarSPColl = {{true, 1}};
    run.mode = VariableAuditRun::DataOnly;
    run.Run("Wall,Gone");
    const std::string report = run.report().plainText();
    std::vector<std::string> ids;
    // Cuts out the text between "ID=" and the end of its line. With "ID=5" found at 40 the line
    // end is at 44, so the length is 44 - 40 - 3 = 1.
    for (size_t at = report.find("ID="); at != std::string::npos; at = report.find("ID=", at + 1))
        ids.push_back(report.substr(at + 3, report.find("\r\n", at) - at - 3));
    EXPECT_EQ(ids, (std::vector<std::string>{"5", "6", "7", "9"})) << report;
    std::vector<int> reads;
    // The report alone could list a node that was never asked, so the variable reads seen on the
    // line are compared as well.
    for (const auto& s : line.seen)
        if (s.cmd == 9 && s.fnc == 0) reads.push_back(s.dst);
    EXPECT_EQ(reads, (std::vector<int>{5, 6, 7, 9}));
    // The link opens at the display's first node; node 0 is no display.
    ASSERT_FALSE(line.seen.empty());
    EXPECT_EQ(line.seen.front().dst, 5);
    EXPECT_NE(report.find("Gone\r\nOpening connection...FAILED\r\nClosing Connection"),
              std::string::npos)
        << report;
}

}  // namespace

namespace {

// Escape while the audit runs acts as its Cancel: the window stays to the end.
TEST_F(Audit, EscapeWhileRunningCancelsAndTheWindowStays) {
    ScopedScriptedMessageBoxes boxes;
    // Two names, so that a display is still to come when Escape is pressed at the first report
    // text.
    dlgVariableAudit w(VariableEdition::general(), nullptr,
                       [] { return std::string("Nowhere,Elsewhere"); });
    w.cVarSPColl = {{true, 1}};
    w.mode = VariableAuditRun::DataAndAttributes;
    bool pressed = false;
    bool hiddenWhileRunning = false;
    QObject::connect(&w.run(), &VariableAuditRun::appended, &w, [&] {
        // The flag is set before the key is sent, so text appended while the key is being handled
        // does not press Escape a second time.
        if (pressed) return;
        pressed = true;
        QTest::keyClick(&w, Qt::Key_Escape);
        // keyClick returns after the window has handled the key, and the run is still inside its
        // signal here, so this catches a window that hides too early.
        hiddenWhileRunning = !w.isVisible();
    });
    w.show();
    ASSERT_TRUE(test::eventually([&] { return w.finished(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(hiddenWhileRunning);
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
