// The counter update window: node series against scripted displays over a
// pseudo-terminal, and the window itself against the PC display player.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxCounterPlugin/clsCounterInfo.h"
#include "plugins/nyxCounterPlugin/dlgCounterUpdate.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/link/tests/LinkPeers.h"

using namespace lumi;

namespace {
namespace update_window {

// Command 0 with function 21 asks a node for its statistics. The counter command is told apart
// further by its function, 2 being the one that carries control settings.
constexpr int kDiag = 0, kStats = 21, kCounterCmd = 11;

// Statistics of a master controller with `wide` x `high` slave controllers.
std::string masterStats(int wide, int high) {
    // All 446 bytes start as zero and just four offsets are set. Each dimension has to fit into
    // one byte. With masterStats(1, 0) for node 10, the update also addresses node 11.
    std::string d(446, '\0');
    d[84] = 1;  // master_slave
    d[85] = 1;  // ismaster
    d[87] = static_cast<char>(wide);
    d[88] = static_cast<char>(high);
    return d;
}

// Deleting the key first makes ReadCounters start from its defaults. Index 0 of the control
// settings holds the universal setting, which is used here in place of sixteen separate ones.
clsCounterInfo universalStart() {
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\CounterPLG");
    clsCounterInfo info;
    info.ReadCounters();
    info.UseOneSettingForAllCTLS(true);
    info.Status(0, 1);
    info.Color(0, 2);
    return info;
}

// ASSERT_TRUE needs a function that returns void. When it fails it leaves this helper only, not
// the test that called it.
void writeDisplays(DisplayDatabaseClass& list) { ASSERT_TRUE(list.WriteAllDisplaysToDisk()); }

// "Line" has nodes 1 and 2, and node 1 refuses the counter command, so the display fails and node
// 2 is never asked. "Wall" is a separate series and still runs: node 10 reports itself as a
// master, so its slave 11 is updated too.
TEST(CounterUpdateNodes, ARefusingNodeEndsItsSeriesAndAMasterTakesItsSlave) {
    test::quickLinkSettings();
    test::NodeLine line([](int dst, int cmd, int fnc) {
        if (cmd == kDiag && fnc == kStats)
            return dst == 10 ? test::Answer::ok(masterStats(1, 0)) : test::Answer::ok();
        if (cmd == kCounterCmd && dst == 1) return test::Answer::refuse(3);
        return test::Answer::ok();
    });
    // The peer's callback refers to the node line, so the line is declared first and destroyed
    // last.
    test::PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass list;
    test::addDirectDisplay(list, "Line", peer.devicePath(), "1,2");
    test::addDirectDisplay(list, "Wall", peer.devicePath(), "10");
    writeDisplays(list);
    clsCounterInfo info = universalStart();
    nyxDispTrans control;
    CounterUpdate update(control);
    // Stands in for the choice of displays by the user and returns their names separated by
    // commas.
    update.chooseDisplays = [] { return std::string("Line,Wall"); };
    // The action and its settings have to be in place before Activate, which starts the series and
    // has finished it by the time it returns here.
    update.SetPending(CounterUpdate::Control, info);
    update.Activate();
    // There is one row for each display, not for each node, so three addressed nodes still make
    // two rows.
    ASSERT_EQ(update.rows().size(), 2);
    EXPECT_EQ(update.rows().status(0), "FAILED");
    EXPECT_EQ(update.rows().row(0).colour, plugins::kRowRed);
    EXPECT_EQ(update.rows().status(1), "Updated");
    EXPECT_EQ(update.rows().row(1).colour, plugins::kRowGreen);
    EXPECT_EQ(update.caption(), "Closing Connection");
    EXPECT_TRUE(update.closeEnabled());
    std::vector<int> controls;
    // Statistics requests are left out, so the list shows just the nodes that were sent control
    // settings, in order of arrival.
    for (const auto& s : line.seen)
        if (s.cmd == kCounterCmd && s.fnc == 2) controls.push_back(s.dst);
    EXPECT_EQ(controls, (std::vector<int>{1, 10, 11}));  // node 2 gets nothing
    update.Activate();                                   // a later activation starts nothing
    EXPECT_EQ(update.rows().size(), 2);
}

// The link opens at the display's first node: node 0 is nobody, and a
// display that never answers there would hold the update for the host's retries.
TEST(CounterUpdateNodes, TheFirstFrameGoesToTheDisplaysFirstNode) {
    test::quickLinkSettings();
    test::NodeLine line([](int dst, int, int) {
        test::Answer silent;
        silent.kind = test::Answer::Silent;
        return dst == 0 ? silent : test::Answer::ok();
    });
    test::PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass list;
    test::addDirectDisplay(list, "Line", peer.devicePath(), "1");
    writeDisplays(list);
    clsCounterInfo info = universalStart();
    nyxDispTrans control;
    CounterUpdate update(control);
    update.chooseDisplays = [] { return std::string("Line"); };
    update.SetPending(CounterUpdate::Control, info);
    update.Activate();
    // Has to stop the test when nothing arrived, because front() on an empty list is undefined.
    ASSERT_FALSE(line.seen.empty());
    EXPECT_EQ(line.seen.front().dst, 1);
    for (const auto& s : line.seen) EXPECT_NE(s.dst, 0) << s.cmd << "/" << s.fnc;
    ASSERT_EQ(update.rows().size(), 1);
    EXPECT_EQ(update.rows().status(0), "Updated");
}

TEST(CounterUpdateWindow, EveryMenuEntryHasItsOwnAccessKey) {
    dlgCounterUpdate update;
    const auto faults = lumi::test::accessKeyFaults(update);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// The four chosen names cover a display that answers, one on a dead port, one that is not in the
// stored list ("Gone"), and the first again. The failures in the middle must not keep the last
// from being updated.
TEST(CounterUpdateWindow, AGoodAndAFailingDisplayAndAResend) {
    test::quickLinkSettings();
    test::ZqxLauncher zqx(ZQX_PROGRAM, test::makeTempDir("cntupd"), {});
    ASSERT_TRUE(zqx.ready());
    ASSERT_NE(zqx.port(), 3001);
    DisplayDatabaseClass list;
    test::addNetworkDisplay(list, "Player", zqx.port());
    test::addNetworkDisplay(list, "Dead", test::deadLoopbackPort());
    writeDisplays(list);
    clsCounterInfo info = universalStart();
    bool shown = false;
    // Set up before SendCounterAttributes, which opens the window. The handler does the checks and
    // finally clicks Close.
    test::whenShown("dlgCounterUpdate", [&](QWidget* window) {
        shown = true;
        auto& w = *static_cast<dlgCounterUpdate*>(window);
        auto* close = findNamed<QPushButton>(&w, "cmdClose");
        // Four rows alone do not show that the last display is done, so the wait also asks for the
        // enabled Close button. The long limit leaves room for the failing connections.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.logic().rows().size() == 4 && close->isEnabled(); }, 60000));
        auto* view = findNamed<QTreeWidget>(&w, "lstvDisplayStatus");
        const QStringList want = {"Updated", "FAILED", "FAILED", "Updated"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(view->topLevelItem(i)->text(1), want[i]) << i;
        EXPECT_EQ(view->topLevelItem(1)->foreground(1).color(), QColor(255, 0, 0));
        EXPECT_EQ(view->topLevelItem(0)->foreground(1).color(), QColor(0, 255, 0));
        findNamed<QPushButton>(&w, "cmdDetails")->click();
        test::saveScreenshot(w, "dlgCounterUpdate");
        // Resend to the fourth row: the bar's range is 3, its value stays inside.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualItemRect(view->topLevelItem(3)).center());
        // The resend applies to the row clicked just before, so the click on row four has to come
        // first. The action is found by name and triggered without opening the menu.
        for (QAction* a : w.findChildren<QAction*>())
            if (a->objectName() == "mnuPopupReTransmit") a->trigger();
        EXPECT_EQ(view->topLevelItem(3)->text(1), "Updated");
        EXPECT_EQ(w.logic().progressMax(), 3);
        EXPECT_EQ(w.logic().progressValue(), 3);
        close->click();
    });
    dlgCounterUpdate update;
    update.logic().chooseDisplays = [] { return std::string("Player,Dead,Gone,Player"); };
    update.SendCounterAttributes(info);
    EXPECT_TRUE(shown);
}

}  // namespace update_window
}  // namespace
