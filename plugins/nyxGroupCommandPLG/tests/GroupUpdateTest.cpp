// The group update window against the PC display player and scripted
// displays: rows, the report over two displays and its RTF file, a resend.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>

#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"
#include "plugins/nyxGroupCommandPLG/clsGroupUpdater.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupUpdate.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/link/tests/LinkPeers.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {
namespace update_window {

using Tree = GroupAssignment::Tree;
// Command and function numbers by which the scripted display's handler picks its answers and the
// tests filter the recorded frames.
constexpr int kDiag = 0, kStats = 21, kMasters = 20, kGroups = 4;

// ID 001 gets 201 and 205, 012 gets 203 and 013 gets 204. There is no ID 020, although the display
// Refuser has that address.
clsGroupInfo model() {
    GroupAssignment a;
    (void)a.Drop(Tree::ById, "IDS001", "201\r\n205");
    (void)a.Drop(Tree::ById, "GID012", "203");
    (void)a.Drop(Tree::ById, "GID013", "204");
    return a.GetGroupInfo();
}

// Builds a 446-byte stats reply that is zero except at the four offsets a caller sets. Byte 86
// lies between them and stays zero.
std::string stats(int masterSlave, int isMaster, int wide, int high) {
    std::string d(446, '\0');
    d[84] = static_cast<char>(masterSlave);
    d[85] = static_cast<char>(isMaster);
    d[87] = static_cast<char>(wide);
    d[88] = static_cast<char>(high);
    return d;
}

// Runs a whole update against two displays that share one scripted line, then checks the order of
// the frames as well as the rows. The order matters because each display has to finish before the
// next one starts.
TEST(GroupUpdateNodes, EachAddressAfterItsNodeChangeAndTheMastersFirst) {
    test::quickLinkSettings();
    // Node 12 says it is a master but not of a master-slave line: no slaves.
    test::NodeLine line([](int dst, int cmd, int fnc) {
        // The reply gives 1 wide and 1 high, which would mean further nodes if it counted as a
        // master-slave line. The wanted list below holds only 12 and 13 for this display, so those
        // numbers must be ignored.
        if (cmd == kDiag && fnc == kStats)
            return dst == 12 ? test::Answer::ok(stats(0, 1, 1, 1)) : test::Answer::ok();
        // Node 20 refuses its master list, so no group list may follow for it; its master frame is
        // the last entry in the wanted list.
        if (cmd == kDiag && fnc == kMasters && dst == 20) return test::Answer::refuse(3);
        return test::Answer::ok();
    });
    // The peer calls into the line by reference, so the line is declared first and is destroyed
    // after it.
    test::PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass list;
    test::addDirectDisplay(list, "Pair", peer.devicePath(), "12,13");
    test::addDirectDisplay(list, "Refuser", peer.devicePath(), "20");
    // The updater gets display names only, so the records have to be on disk before Activate looks
    // them up.
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    clsGroupInfo groups = model();
    nyxDispTrans control;
    GroupUpdate update(control);
    update.GroupInfo = &groups;
    update.chooseDisplays = [] { return std::string("Pair,Refuser"); };
    update.SetPending(GroupUpdate::MastersAndGroups);
    update.Activate();
    EXPECT_EQ(update.rows().status(0), "Updated");
    EXPECT_EQ(update.rows().row(0).colour, plugins::kRowBlue);
    EXPECT_EQ(update.rows().status(1), "FAILED");
    EXPECT_EQ(update.caption(), "Done");
    std::vector<std::pair<int, int>> sent;  // (node, function)
    for (const auto& s : line.seen)
        if (s.cmd == kDiag && (s.fnc == kGroups || s.fnc == kMasters))
            sent.push_back({s.dst, s.fnc});
    // Within one display the master lists go to all addresses before the first group list: 12 and
    // 13 get masters, then 12 and 13 get groups. Only then does the next display begin.
    const std::vector<std::pair<int, int>> want = {
        {12, kMasters}, {13, kMasters}, {12, kGroups}, {13, kGroups}, {20, kMasters}};
    EXPECT_EQ(sent, want);
    // The resend of action 1 sends the group list first; the report stays.
    const auto pieces = update.report().runs().size();
    // Cleared so that the frames checked next come from the resend alone.
    line.seen.clear();
    update.ReTransmit(1);
    ASSERT_FALSE(line.seen.empty());
    std::vector<int> resent;
    for (const auto& s : line.seen)
        if (s.cmd == kDiag && (s.fnc == kGroups || s.fnc == kMasters)) resent.push_back(s.fnc);
    // The exact match also rules out a second pair of lists for a further node.
    EXPECT_EQ(resent, (std::vector<int>{kGroups, kMasters}));
    EXPECT_EQ(update.report().runs().size(), pieces);
}

// Drives the real window. The callback runs while SendGroup has the window open, so everything it
// touches is set up before that call.
TEST(GroupUpdateWindow, AReportOverTwoDisplaysAndItsFile) {
    test::quickLinkSettings();
    test::ZqxLauncher zqx(ZQX_PROGRAM, test::makeTempDir("grpupd"), {});
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass list;
    test::addNetworkDisplay(list, "Player", zqx.port());
    // Nothing answers on this port, which gives the report its failed block.
    test::addNetworkDisplay(list, "Dead", test::deadLoopbackPort());
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    const fs::path saved = test::makeTempDir("grpreport") / "report.doc";
    std::string proposed;
    // Stands in for the save dialog: it records the proposed name and returns a fixed path. It
    // holds references to locals of this test, so it is taken out again once SendGroup returns.
    setFileChooser([&](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        proposed = r.fileName;
        return saved.string();
    });
    clsGroupInfo groups = model();
    // An ASSERT inside the callback leaves only the callback. This flag shows afterwards that the
    // callback ran at all.
    bool shown = false;
    test::whenShown("dlgGroupUpdate", [&](QWidget* window) {
        shown = true;
        auto& w = *static_cast<dlgGroupUpdate*>(window);
        auto* save = findNamed<QPushButton>(&w, "cmdSaveToFile");
        // The save button is enabled once the run is over, so waiting for it keeps the checks from
        // reading half-filled rows. qWaitFor keeps processing events meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 60000));
        auto* view = findNamed<QTreeWidget>(&w, "lstvDisplayStatus");
        EXPECT_EQ(view->topLevelItem(0)->text(1), "Updated");
        EXPECT_EQ(view->topLevelItem(1)->text(1), "FAILED");
        EXPECT_EQ(view->topLevelItem(0)->foreground(1).color(), QColor(0, 0, 255));
        const auto& runs = w.logic().report().runs();
        // Run 0 is the heading, runs 1 to 4 belong to Player and 5 to 8 to Dead. The result is the
        // third run of a block, hence the indexes 3 and 7 below.
        ASSERT_EQ(runs.size(), 9u);  // the heading and two blocks of four
        // Only the start is compared, since the text goes on after these words.
        EXPECT_EQ(runs[0].text.rfind("Setting Display to Group ID on ", 0), 0u);
        EXPECT_EQ(runs[1].text, "Location/Display=Player\r\n");
        EXPECT_EQ(runs[3].text, "Updated\r\n");
        EXPECT_EQ(runs[3].colour, 65280u);
        EXPECT_EQ(runs[7].text.rfind("Failed Could Not Connect", 0), 0u);
        EXPECT_EQ(runs[7].colour, 255u);
        EXPECT_NE(findNamed<QTextEdit>(&w, "rtxtUpdateReport")->toPlainText().indexOf("Player"),
                  -1);
        save->click();
        // A resend to the first row changes the row, not the report.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualItemRect(view->topLevelItem(0)).center());
        // The action is triggered by its object name, so no popup menu has to be opened. The click
        // before it picks the row to resend.
        for (QAction* a : w.findChildren<QAction*>())
            if (a->objectName() == "mnuPopupReTransmit") a->trigger();
        EXPECT_EQ(view->topLevelItem(0)->text(1), "Updated");
        EXPECT_EQ(w.logic().report().runs().size(), 9u);
        findNamed<QPushButton>(&w, "cmdDetails")->click();
        test::saveScreenshot(w, "dlgGroupUpdate");
        findNamed<QPushButton>(&w, "cmdClose")->click();
    });
    dlgGroupUpdate update;
    update.GroupInfo(&groups);
    update.logic().chooseDisplays = [] { return std::string("Player,Dead"); };
    update.SendGroup();
    setFileChooser(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(proposed.rfind("Var Log ", 0), 0u);
    const auto rtf = loadFile(saved);
    ASSERT_TRUE(rtf.has_value());
    // The content is RTF even though the chosen name ends in .doc.
    EXPECT_EQ(rtf->rfind("{\\rtf", 0), 0u);
    EXPECT_NE(rtf->find("Location/Display=Dead"), std::string::npos);

    // The player holds the groups of ID 001.
    nyxDispTrans control;
    classCONNECTION_METHOD how;
    how.HowToConnect(NetworkConnect);
    how.IPAddress("127.0.0.1");
    how.CommPort(std::to_string(zqx.port()));
    how.dispID(1);  // the check mode as the window left it
    ASSERT_TRUE(control.OpenConnectionToDisplay(how));
    // 0xC9 is 201 and 0xCD is 205; eight zero bytes fill the list to ten. The zeros are appended
    // as a counted string because a literal would end at the first one.
    EXPECT_EQ(control.GetDisplayType().groups(), std::string("\xC9\xCD") + std::string(8, '\0'));
    control.CloseConnectionToDisplay();
}

// A display keeps groups 201 to 250, ten of them: the rest is reported as not
// taken, and the row is not "Updated". Each failed row carries its own reason.
TEST(GroupUpdateTaken, GroupsADisplayDropsAreReported) {
    // The failing display comes first and each later one fails for another reason, so a reason
    // carried over from an earlier row would show up.
    test::quickLinkSettings();
    test::ZqxLauncher zqx(ZQX_PROGRAM, test::makeTempDir("grptaken"), {});
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass list;
    test::addNetworkDisplay(list, "Dead", test::deadLoopbackPort());
    test::addNetworkDisplay(list, "Player", zqx.port());
    test::addNetworkDisplay(list, "Wide", zqx.port(), "1,2");
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    clsGroupInfo groups;
    groups.Initialize();
    groups.AddID("001");
    // Twelve groups here and 251 below make thirteen, of which the player can keep ten.
    for (int g = 201; g <= 212; ++g) groups.AddGroup(std::to_string(g));
    groups.AddGroup("251");
    // Only Wide has address 2, so the number that fits no byte spoils that display and leaves
    // Player's result alone.
    groups.AddID("002");
    groups.AddGroup("300");  // fits no byte
    nyxDispTrans control;
    GroupUpdate update(control);
    update.GroupInfo = &groups;
    update.chooseDisplays = [] { return std::string("Dead,Player,Wide"); };
    update.SetPending(GroupUpdate::Groups);
    update.Activate();
    EXPECT_EQ(update.rows().status(0), "FAILED");
    EXPECT_EQ(update.rows().status(1), "FAILED");
    EXPECT_EQ(update.rows().status(2), "FAILED");
    std::vector<std::string> failures;
    for (const auto& r : update.report().runs())
        if (r.text.rfind("Failed ", 0) == 0) failures.push_back(r.text);
    // One failure text per display, in the order the names were chosen; the indexes below rely on
    // it.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].rfind("Failed Could Not Connect", 0), 0u) << failures[0];
    // 211 and 212 are dropped because ten are already kept, 251 because it is above 250.
    EXPECT_NE(failures[1].find("node 1 in 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, "
                               "not 211, 212, 251"),
              std::string::npos)
        << failures[1];
    // Wide reached the player, so the connection error of the first row must not appear here.
    EXPECT_EQ(failures[2].find("Could Not Connect"), std::string::npos) << failures[2];
    EXPECT_NE(failures[2].find("outside 0 to 255"), std::string::npos) << failures[2];

    // The player holds the ten it takes.
    classCONNECTION_METHOD how;
    how.HowToConnect(NetworkConnect);
    how.IPAddress("127.0.0.1");
    how.CommPort(std::to_string(zqx.port()));
    how.dispID(1);
    ASSERT_TRUE(control.OpenConnectionToDisplay(how));
    std::string ten;
    for (int g = 201; g <= 210; ++g) ten += static_cast<char>(g);
    // All ten places are filled, so no zero padding is expected.
    EXPECT_EQ(control.GetDisplayType().groups(), ten);
    control.CloseConnectionToDisplay();
}

// Checks the keep-or-drop rule by itself, without a display. The master lists are given here
// without the leading byte they carry on the wire.
TEST(GroupUpdateTaken, WhatADisplayKeepsOfAList) {
    const auto bytes = [](std::initializer_list<int> groups) {
        std::string b;
        for (int g : groups) b += static_cast<char>(g);
        return b;
    };
    // Zero bytes are filler and appear in neither kept nor dropped.
    struct Case {
        std::string sent;
        bool masters;
        std::vector<int> kept, dropped;
    };
    // A number out of range does not end a group list: 251, 201 drops 251 and still keeps 201. The
    // third case has eleven valid groups, so the last one is dropped for lack of room.
    const Case cases[] = {
        {bytes({201, 205, 0, 0, 0, 0, 0, 0, 0, 0}), false, {201, 205}, {}},
        {bytes({251, 201, 0, 0, 0, 0, 0, 0, 0, 0}), false, {201}, {251}},
        {bytes({201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211}),
         false,
         {201, 202, 203, 204, 205, 206, 207, 208, 209, 210},
         {211}},
        {bytes({203, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true, {203}, {}},
        // A master list ends at the first address outside 201..250.
        {bytes({203, 254, 204, 0, 0, 0, 0, 0, 0, 0}), true, {203}, {254, 204}},
    };
    for (const Case& c : cases) {
        const auto t = clsGroupUpdater::TakenByDisplay(c.sent, c.masters);
        EXPECT_EQ(t.kept, c.kept);
        EXPECT_EQ(t.dropped, c.dropped);
    }
}

}  // namespace update_window
}  // namespace
