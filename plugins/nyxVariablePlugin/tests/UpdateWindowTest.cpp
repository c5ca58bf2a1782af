// The variable update window offscreen on a shifted clock: the PC display
// player, a display that refuses variables and one delayed by 15 minutes;
// statuses, notes, the retry countdown and the saved log.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/dlgVariableUpdate.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

using namespace lumi;
using lumi::test::Answer;
namespace fs = std::filesystem;

namespace {

// Real time for the link; the date and time of day stand still inside one
// minute and move forward only when the test moves them, for the schedule.
class ShiftedClock : public test::SkippingClock {
  public:
    // Real time passing does not change the result: two calls give the same instant until shift is
    // changed. A shift of 10 gives the start plus ten minutes, at the same second.
    std::chrono::system_clock::time_point now() const override { return start_ + shift; }
    std::chrono::minutes shift{0};

  private:
    // The start is cut down to the whole minute and put at its second 20, so 14:07:48 becomes
    // 14:07:20. Shifts are whole minutes, so the clock stays at second 20 and never stands on a
    // minute boundary.
    std::chrono::system_clock::time_point start_ =
        std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now()) +
        std::chrono::seconds(20);
};

// The setters take no display number and work on the current display, so the number from
// AddNewDisplay has to be made current before they are called. The entry lives in the list alone
// until WriteAllDisplaysToDisk.
void addDisplay(DisplayDatabaseClass& list, const std::string& name, int port) {
    const auto n = list.AddNewDisplay(name);
    list.CurrentDisplayNumber(n);
    list.DisplayIDs("1");
    list.DisplayType("130");
    list.ConnectionMethod(2);
    list.IPAddress("127.0.0.1");
    list.CommPort(std::to_string(port));
}

TEST(VariableUpdateWindow, PlayerRefuserAndADelayedDisplay) {
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
    // These settings have to follow the deletion of the key above, which would wipe them, and come
    // before the window and its links are built.
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "1"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"},
                        std::pair{"BufferedXmit", "False"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    const fs::path folder = test::makeTempDir("variable-update");
    clsVariableAccess::setLibraryFolder(folder.string());
    clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    {
        // The store lives in its own block because its release writes the variable file and the
        // data values, which have to be there before the window is built.
        clsVariableAccess store;
        store.VariableData(1, "HELLO");
        store.VariableData(2, "WORLD");
    }
    test::ZqxLauncher zqx(ZQX_PROGRAM, folder / "player", {});
    ASSERT_TRUE(zqx.ready());
    test::ScriptedDisplay refusing;
    // The script accepts once and then refuses 200 times, so the peer can be reached but turns
    // down what follows. The long run of refusals leaves room for the retries of this and later
    // passes.
    std::vector<Answer> answers{Answer::ok()};
    for (int i = 0; i < 200; ++i) answers.push_back(Answer::refuse(3));
    refusing.script(answers);
    test::TcpPeer peer([&](std::string_view in) { return refusing.onBytes(in); });
    {
        // Only these three displays are saved. "Gone", named in the run below, is left out on
        // purpose, to give a row whose display cannot be found.
        DisplayDatabaseClass list;
        addDisplay(list, "Player", zqx.port());
        addDisplay(list, "Refuser", peer.port());
        addDisplay(list, "Later", zqx.port());
        ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    }
    // The clock is put in place before the run is set up, so the due time of the delayed row and
    // the later ticks are measured on the same shifted time.
    ShiftedClock clock;
    test::ScopedClock scoped(clock);
    ScopedScriptedMessageBoxes boxes;

    dlgVariableUpdate w(VariableEdition::general());
    w.run().cVarSPColl = {{true, 1}, {true, 2}};
    w.run().strDisplays = "Player,Refuser,Later,Gone";
    // Delays pair with strDisplays by position, in minutes: 0 for Player and Refuser, 15 for
    // Later, and an empty last entry for Gone. The empty entry counts as no delay, since that row
    // is tried in the first pass.
    w.run().strDelay = "0,0,15,";
    w.run().setMode(VariableUpdateRun::AllInfo);
    // Names, delays and mode are set before the rows are made pending, and all of it before show,
    // after which the test just waits for the pass to run by itself.
    w.run().setPending();
    w.show();
    auto& rows = w.run().rows();
    // The row count alone would not tell that the pass is over, so the wait also asks that no pass
    // is running and that the status reads "Done".
    ASSERT_TRUE(test::eventually(
        [&] { return rows.size() == 4 && !w.run().passing() && w.run().statusText() == "Done"; },
        std::chrono::seconds(60)));
    EXPECT_EQ(rows.status(0), "Updated");
    EXPECT_EQ(rows.row(0).colour, plugins::kRowBlue);
    EXPECT_EQ(rows.status(1), "FAILED");
    EXPECT_EQ(rows.row(1).colour, plugins::kRowRed);
    EXPECT_FALSE(rows.cell(1, VariableUpdateRun::kNotes).empty());
    EXPECT_EQ(rows.status(2), "Scheduled");
    EXPECT_EQ(rows.cell(2, VariableUpdateRun::kNotes), "in 15min.");
    // The delay cell holds the minutes padded to five digits, so 15 becomes 00015.
    EXPECT_EQ(rows.cell(2, VariableUpdateRun::kDelay), "00015");
    EXPECT_EQ(rows.status(3), "FAILED");  // no longer listed: a failed connection
    // Both timers run side by side: the schedule timer for the waiting row, the retry timer for
    // the failed ones.
    EXPECT_TRUE(w.run().schedTimerOn());
    EXPECT_TRUE(w.run().retryTimerOn());
    EXPECT_TRUE(findNamed<QPushButton>(&w, "cmdRetry")->isVisible());
    auto* list = findNamed<QTreeWidget>(&w, "lstvDisplayStatus");
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("FAILED"));

    // The tick is called directly instead of waiting for the timer. The label then stands at 3599
    // seconds, one short of a full hour.
    w.run().RetryTick();
    EXPECT_EQ(w.run().retryLabel(), "Retrying Failed Connections in 59 Min. 59 Sec. ");
    test::saveScreenshot(w, QStringLiteral("dlgVariableUpdate"));

    // A schedule tick before the time leaves the row waiting; after it the row is served.
    clock.shift = std::chrono::minutes(10);
    // Ten of the fifteen minutes have gone, so the note counts down to 5 and nothing is sent.
    w.run().SchedTick();
    EXPECT_EQ(rows.cell(2, VariableUpdateRun::kNotes), "in 5min.");
    EXPECT_EQ(rows.status(2), "Scheduled");
    // A FAILED row's error note reads "Now" at the tick.
    EXPECT_EQ(rows.cell(1, VariableUpdateRun::kNotes), "Now");
    // Sixteen minutes is past the due time of fifteen. The tick serves the row, and with no other
    // row scheduled the timer is switched off.
    clock.shift = std::chrono::minutes(16);
    w.run().SchedTick();
    EXPECT_EQ(rows.status(2), "Updated");
    EXPECT_EQ(rows.status(0), "Updated");
    EXPECT_EQ(rows.status(1), "FAILED");
    EXPECT_FALSE(w.run().schedTimerOn());

    const std::string log = w.run().report().plainText();
    EXPECT_NE(log.find("Variables Data & Attributes Updated on "), std::string::npos);
    // The log uses its own spelling, "Failed" where the row says "FAILED", and CR LF line ends,
    // with an empty line closing an entry.
    EXPECT_NE(log.find("Location/Display=Player\r\nStatus= Updated\r\n\r\n"), std::string::npos);
    EXPECT_NE(log.find("Location/Display=Refuser\r\nStatus= Failed "), std::string::npos);
    EXPECT_NE(log.find("Location/Display=Later\r\nStatus= Updated\r\n"), std::string::npos);

    // Closing while nothing is scheduled: no question. The saved log first.
    const fs::path saved = folder / "log.doc";
    // The chooser is replaced so that the save button gets a path without opening a dialog. The
    // lambda refers to the local variable saved, so it has to be taken out again before the test
    // ends.
    setFileChooser([&](QWidget*, const FileDialogRequest&) {
        return std::optional<std::string>(saved.string());
    });
    findNamed<QPushButton>(&w, "cmdSaveToFile")->click();
    setFileChooser({});
    const auto bytes = loadFile(saved);
    ASSERT_TRUE(bytes);
    // The file holds the report as RTF although its name ends in .doc; the plain text checked
    // above comes from the same report.
    EXPECT_EQ(*bytes, w.run().report().toRtf());
    w.close();
    EXPECT_TRUE(boxes->shown().empty());
}

TEST(VariableUpdateTexts, TimeLeftAndRetryLabel) {
    EXPECT_EQ(TimeLeftText(0), "Now");
    EXPECT_EQ(TimeLeftText(-3), "Now");
    EXPECT_EQ(TimeLeftText(15), "in 15min.");
    // Once an hour is reached both units are shown, even when the minutes are zero.
    EXPECT_EQ(TimeLeftText(60), "in 1h. 0min.");
    EXPECT_EQ(TimeLeftText(90), "in 1h. 30min.");
    EXPECT_EQ(RetryLabelText(3599), "Retrying Failed Connections in 59 Min. 59 Sec. ");
    // 90061 is 86400 + 3600 + 60 + 1, so each unit shows up once. Leading units that are zero are
    // left out, as the 3599 and 0 cases show.
    EXPECT_EQ(RetryLabelText(90061),
              "Retrying Failed Connections in 1 Day(s) 1 Hour(s) 1 Min. 1 Sec. ");
    EXPECT_EQ(RetryLabelText(0), "Retrying Failed Connections in 0 Sec. ");
}

}  // namespace
