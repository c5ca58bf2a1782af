/*
 * Drives the engine's windows through their widgets, found by object name, and checks what reaches
 * the screen, the settings or the engine's state. Every test starts from the fixture below: a
 * started engine on the fake clock with the displays Lobby and Hall. Some expected texts are
 * computed with the engine's own helpers, combineSamples and gridTime, and others are written out.
 * Where a message box is expected, its answer is queued before the action that opens it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "platform/MessageBox.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/EngineWindows.h"
#include "scheduling/engine/tests/EngineTestSupport.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"

namespace lumi::engine::test {
namespace {

using namespace std::chrono_literals;

class EngineWindows : public EngineFixture {
  protected:
    // The base SetUp creates the engine that startEngine starts, and addDisplay needs the database
    // which that start opens. EventTimer on and StartMinimized off are also the values that the
    // closing test spells out as "timer=1 minimized=0".
    void SetUp() override {
        EngineFixture::SetUp();
        writeDisplayFile({"Lobby", "Hall"});
        EngineSettings s;
        s.CreateDailyReport = false;
        s.StartMinimized = false;
        s.EventTimer = true;
        startEngine(s);
        addDisplay("Lobby");
        addDisplay("Hall");
    }
};

// The engine's windows: Escape and the close box leave what Cancel (or OK,
// the one closing button) leaves: the engine's settings as they were.
TEST_F(EngineWindows, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    // Reads the live engine settings and ignores the dialog, so a change that stays on screen does
    // not show up here. The flags print as 0 or 1.
    const auto settingsText = [this](QDialog&) {
        const auto& s = engine->settings();
        return "timer=" + std::to_string(s.EventTimer) +
               " minimized=" + std::to_string(s.StartMinimized) +
               " combine=" + std::to_string(s.CombineDistribution);
    };
    // The windows delete themselves on closing; the table owns them here.
    const auto kept = [](QDialog* w) {
        // Left on, the attribute would have Qt free a window that the unique_ptr frees again.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<QDialog>(w);
    };
    // Only the settings window is altered before it is left, so only its case spells out the
    // expected state. If the two clicks leaked through, the text would read "timer=1 minimized=1
    // combine=2" instead.
    const std::vector<lumi::test::CloseCase> windows{
        // Options changed on screen, then left: nothing reaches the engine.
        {"frmSettings",
         [this, kept] {
             auto w = kept(new frmSettings(*engine));
             findNamed<QCheckBox>(w.get(), "chkStartMinimized")->setChecked(true);
             findNamed<QRadioButton>(w.get(), "optCombine2")->click();
             return w;
         },
         settingsText, "cmdCancel", "timer=1 minimized=0 combine=0"},
        {"frmMasterSchedule", [this, kept] { return kept(new frmMasterSchedule(*engine)); },
         settingsText, "btnOK"},
        {"frmEventLogger", [kept] { return kept(new frmEventLogger); }, settingsText, "btnOK"},
    };
    for (const lumi::test::CloseCase& c : windows) lumi::test::expectOneWayOut(c);
}

TEST_F(EngineWindows, OptionsSamplesFollowEveryChoice) {
    frmSettings w(*engine);
    w.show();
    for (int combine = 0; combine < 4; ++combine) {
        findNamed<QRadioButton>(&w, ("optCombine" + std::to_string(combine)).c_str())->click();
        // Choice 3 switches the "Start with" group off, so it runs once, without a start click and
        // with start 0 passed to combineSamples. That makes 3 x 4 + 1 = 13 combinations, each
        // checked on 13 labels in both samples.
        for (int start = 0; start < (combine == 3 ? 1 : 4); ++start) {
            if (combine != 3)
                findNamed<QRadioButton>(&w, ("optStart" + std::to_string(start)).c_str())->click();
            const auto expected = combineSamples(start, combine);
            for (int i = 0; i < 13; ++i) {
                EXPECT_EQ(findNamed<QLabel>(&w, ("lblSample1_" + std::to_string(i)).c_str())
                              ->text()
                              .toStdString(),
                          expected.sample1[i])
                    << combine << start << i;
                EXPECT_EQ(findNamed<QLabel>(&w, ("lblSample2_" + std::to_string(i)).c_str())
                              ->text()
                              .toStdString(),
                          expected.sample2[i])
                    << combine << start << i;
            }
        }
    }
    // "No Special Combination": the samples in scheduled order, "Start with :" off.
    EXPECT_FALSE(findNamed<QGroupBox>(&w, "fraStart")->isEnabled());
    // The loop ended on choice 3, so that is what the window shows now. These texts are written
    // out because the loop compares the labels only with combineSamples and would not notice a
    // wrong rule there.
    EXPECT_EQ(findNamed<QLabel>(&w, "lblSample1_2")->text(), "Local Msg 1");
    EXPECT_EQ(findNamed<QLabel>(&w, "lblSample2_3")->text(), "Remote Msg 1");
    EXPECT_EQ(findNamed<QLabel>(&w, "lblSample2_12")->text(), "");
    lumi::test::saveScreenshot(w, "engine_options_nocombination");
    // Back to a combination: "Remote (Corporate)" is chosen again.
    findNamed<QRadioButton>(&w, "optCombine0")->click();
    EXPECT_TRUE(findNamed<QGroupBox>(&w, "fraStart")->isEnabled());
    // The last start option clicked in the loop was optStart3, under choice 2. Finding optStart0
    // checked shows that the window itself went back to the first option.
    EXPECT_TRUE(findNamed<QRadioButton>(&w, "optStart0")->isChecked());
    EXPECT_EQ(findNamed<QLabel>(&w, "lblSample1_0")->text(), "Remote Msg 1");
    EXPECT_EQ(findNamed<QLabel>(&w, "lblSample1_1")->text(), "Local Msg 1");
    lumi::test::saveScreenshot(w, "engine_options");
    // OK keeps the choices in the settings.
    findNamed<QRadioButton>(&w, "optCombine2")->click();
    findNamed<QRadioButton>(&w, "optStart1")->click();
    findNamed<QCheckBox>(&w, "chkLogEvents")->setChecked(true);
    // The choices clicked just before, 2 and 1, differ from the 0 and 0 shown until then, so the
    // checks below can tell a stored choice from a leftover one. The digit in each button's name
    // is the value stored.
    QTest::mouseClick(findNamed<QPushButton>(&w, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(engine->settings().CombineDistribution, 2);
    EXPECT_EQ(engine->settings().CombineStartOption, 1);
    EXPECT_TRUE(engine->settings().LogEventEnabled);
}

TEST_F(EngineWindows, ClosingAsksUnlessTheTrayKeepsTheEngine) {
    // Off for the first part, so that the close box has to ask whatever tray the machine has.
    engine->settings().SystemTray = false;
    EngineProgram program(*engine);
    program.showAtStart();
    auto* w = program.mainWindow();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->windowTitle(), "PC-Scheduler Engine (Lumicue3 Display Scheduler)");
    lumi::test::saveScreenshot(*w, "engine_main");
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbCancel);
    w->close();
    // shown() keeps every box since `boxes` was made, so this count and the 2 further down are
    // running totals.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Are you sure you want to close Scheduler?\r\nScheduled Messages will not update.");
    EXPECT_EQ(boxes->shown()[0].title, "Exit");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(engine->ended());
    // With the tray setting the window goes and the engine stays, where a tray
    // holds its icon; without a tray the close box still asks.
    engine->settings().SystemTray = true;
    // Whether there is a tray depends on the machine running the test. Both branches end with the
    // window hidden and the engine alive, so the checks after them hold for either.
    if (!program.tray().hasTray()) {
        boxes->answer(vbCancel);
        w->close();
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(engine->ended());
        // Hiding the window directly does not go through the tray's own command, so the tray is
        // told here. Its menu must offer Access and not Minimize while the window is hidden, as
        // checked below.
        program.tray().windowShown(false);
        w->hide();  // as the tray's Minimize does
    } else {
        w->close();
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(engine->ended());
    EXPECT_TRUE(program.tray().access()->isEnabled());
    EXPECT_FALSE(program.tray().minimize()->isEnabled());
    program.OpenDM();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(program.tray().access()->isEnabled());
    // With the tray setting off again the close box asks, and OK this time ends the engine.
    engine->settings().SystemTray = false;
    boxes->answer(vbOK);
    w->close();
    EXPECT_TRUE(engine->ended());
}

// The main window's menus and the tray's menu.
TEST_F(EngineWindows, EveryMenuEntryHasItsOwnAccessKey) {
    EngineProgram program(*engine);
    program.showAtStart();
    ASSERT_NE(program.mainWindow(), nullptr);
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (const QWidget* w : {static_cast<QWidget*>(program.mainWindow()),
                             static_cast<QWidget*>(program.tray().menu())}) {
        const auto faults = lumi::test::accessKeyFaults(*w);
        EXPECT_TRUE(faults.empty())
            << w->objectName().toStdString() << ": " << ::testing::PrintToString(faults);
    }
    EXPECT_EQ(program.tray().access()->text(), "&Access PC-Scheduler Engine");
    engine->settings().SystemTray = true;  // closes without asking
    program.mainWindow()->close();
}

TEST_F(EngineWindows, MasterScheduleListsTheDisplaysEntries) {
    // Taken once, before queueing, because each queue() call moves the fake clock on by a second.
    // The clock ends three seconds past `now`, which leaves the one-hour entries running and the
    // Lobby entry that stopped two hours ago ended.
    const DbTime now = fakeClock.now();
    const auto shown = queue("Lobby", now - 1h, now + 1h);
    queue("Lobby", now - 3h, now - 2h);
    queue("Hall", now - 1h, now + 1h);
    // No engine pass runs in this test, so the columns that tell of a shown entry are written
    // straight into the row.
    ASSERT_TRUE(
        scratch->exec("UPDATE PlayFileRegistry SET OnDisplay = 1, Play_Counter = 3, "
                      "PlayEntryNumber = 2 WHERE ID = ?",
                      {qlonglong(shown)}));
    frmMasterSchedule w(*engine);
    w.show();
    auto* combo = findNamed<QComboBox>(&w, "cmbActiveDisplay");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Hall");
    // Hall comes first in the list although Lobby was added first, so index 1 selects Lobby.
    combo->setCurrentIndex(1);
    auto* grid = findNamed<QTableWidget>(&w, "grdSchedule");
    // Hall's entry is left out. Row 0 is the entry that began three hours ago, although it was
    // queued second; row 1 is the one marked as on display.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(9)->text(), "Play Entry Number");
    EXPECT_EQ(grid->item(0, 7)->text(), "Expired") << "ended, never sent";
    EXPECT_EQ(grid->item(1, 7)->text(), "Displaying");
    EXPECT_EQ(grid->item(1, 8)->text(), "3");
    EXPECT_EQ(grid->item(1, 9)->text(), "2");
    EXPECT_EQ(grid->item(1, 4)->text().toStdString(), gridTime(now - 1h));
    lumi::test::saveScreenshot(w, "engine_master_schedule");
}

TEST_F(EngineWindows, EventLogFollowsAndHolds) {
    frmEventLogger w;
    w.show();
    for (int i = 0; i < 30; ++i) LogEvent("line " + std::to_string(i), 4);
    auto* list = findNamed<QListWidget>(&w, "lstLog");
    auto* autoRefresh = findNamed<QPushButton>(&w, "btnAutoRefresh");
    // Compared with the log itself and not with 30, since the log can hold other lines than the
    // ones written here.
    ASSERT_EQ(list->count(), static_cast<int>(engineLog().lines().size()));
    EXPECT_EQ(list->currentRow(), list->count() - 1);
    EXPECT_FALSE(autoRefresh->isVisible());
    // A press in the list holds the selection.
    const QRect r = list->visualItemRect(list->item(2));
    // The click goes to the viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(autoRefresh->isVisible());
    ASSERT_NE(list->currentItem(), nullptr);
    const QString held = list->currentItem()->text();
    LogEvent("more", 4);
    // The same line stays selected, though a full log drops its first line.
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), held);
    lumi::test::saveScreenshot(w, "engine_event_log");
    QTest::mouseClick(autoRefresh, Qt::LeftButton);
    EXPECT_FALSE(autoRefresh->isVisible());
    // A new line is needed to show that following has resumed: the selection must jump from the
    // held line to the last one.
    LogEvent("again", 4);
    EXPECT_EQ(list->currentRow(), list->count() - 1);
    QTest::mouseClick(findNamed<QPushButton>(&w, "btnClear"), Qt::LeftButton);
    EXPECT_EQ(list->count(), 0);
}

}  // namespace
}  // namespace lumi::engine::test
