// The transmit confirmation against a scheduler database file and the
// loopback PostgreSQL server, its dialog's buttons and Save As, and the
// schedule offer through the real plug-in host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "dialogs/shared/FileDialogs.h"
#include "dialogs/transmit/MultiTransmitRun.h"
#include "dialogs/transmit/dlgConfirmTransmit.h"
#include "dialogs/transmit/modConfirm.h"
#include "dialogs/transmit/modRunPlugin.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "pluginhost/PluginList.h"
#include "pluginhost/nyxPluginMaster.h"
#include "pluginhost/users/LoginRules.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Quotes are doubled so that a display name can stand inside a quoted SQL literal. A vertical bar
// becomes a lower-case L, so "a|b" gives "alb" and the bar never reaches the statement.
TEST(ConfirmTexts, SqlSafeAndReplace) {
    EXPECT_EQ(MakeSQLSafeString("O'Brien's Sign"), "O''Brien''s Sign");
    EXPECT_EQ(MakeSQLSafeString("a|b"), "alb");
    EXPECT_EQ(MakeSQLSafeString("plain"), "plain");
    EXPECT_EQ(ReplaceSubString("a.b.c", ".", ""), "abc");
    // Matching runs from the left: the first two letters become "b" and the last "a" is left over,
    // giving "ba" and not "ab".
    EXPECT_EQ(ReplaceSubString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceSubString("", "x", "y"), "");
    // An empty search text matches nothing, and the input comes back unchanged.
    EXPECT_EQ(ReplaceSubString("abc", "", "y"), "abc");
}

// The rows show flags as a bit set: 1 allows Yes, 2 drops "Save" from the No caption, 4 enables
// Cancel. So 5 (4+1) offers all three buttons with saving, while 2 leaves only No. Yes also needs
// mayTransmit, as the second row with 7 shows.
TEST(ConfirmTexts, CaptionsAndEnabledButtons) {
    struct Case {
        int flags;
        bool mayTransmit;
        bool yes;
        // Qt takes a single ampersand in a button text as the access key mark, so a visible one
        // has to be doubled.
        std::string no;
        bool cancel;
    };
    const std::vector<Case> cases = {
        {5, true, true, "No, Save && Add to Schedule", true},
        {7, true, true, "No, Add to Schedule", true},
        {7, false, false, "No, Add to Schedule", true},
        {2, true, false, "No, Add to Schedule", false},
        {4, true, false, "No, Save && Add to Schedule", true},
    };
    FrameInfoClass pf;
    for (const auto& c : cases) {
        ConfirmDialogModel m(&pf, "Lobby", c.flags, c.mayTransmit);
        EXPECT_EQ(m.yesEnabled(), c.yes) << c.flags;
        EXPECT_EQ(m.noCaption(), c.no) << c.flags;
        EXPECT_EQ(m.cancelEnabled(), c.cancel) << c.flags;
        // No button has been pressed yet, so 2 is the answer a model starts with.
        EXPECT_EQ(m.answer(), 2) << "closing the dialog skips";
    }
}

class ConfirmDialogSave : public ::testing::Test {
  protected:
    // The chooser is installed globally and the tests' lambdas hold references to their locals.
    // Left in place, it could be called after those locals are gone.
    void TearDown() override { setFileChooser({}); }
    ScopedScriptedMessageBoxes boxes;
};

// One model is pressed through four choosers in turn, and pressNo returns true only when the
// dialog may close. The answer has to stay 2 after each failed attempt, so that a refused save is
// never taken for a schedule request.
TEST_F(ConfirmDialogSave, NoSavesThenSchedulesAndAFailedSaveKeepsTheDialogOpen) {
    const fs::path dir = makeTempDir("confirm-save");
    auto pf = threeFramePlayfile(dir / "src");
    // With this name the playfile counts as not yet saved, which is why No has to ask for a file
    // name.
    pf->CurrentFileName("Document 1");
    // Cancelled Save As: stays open, answer 2.
    setFileChooser([](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.title, "Save As");
        EXPECT_EQ(r.filter, "LumiCue Files (*.LQ3)|*.LQ3");
        return std::nullopt;
    });
    ConfirmDialogModel m(pf.get(), "Lobby", 5, true);
    EXPECT_FALSE(m.pressNo(nullptr));
    EXPECT_EQ(m.answer(), 2);
    // A folder that cannot be written: the save fails, the user is told, answer 2.
    setFileChooser([&](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
        // The "missing" folder is never created, so writing to this path has to fail.
        return (dir / "missing" / "Show.LQ3").string();
    });
    EXPECT_FALSE(m.pressNo(nullptr));
    EXPECT_EQ(m.answer(), 2);
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().title, "Save Failed");
    // A name without the ending: written, but the dialog stays open.
    setFileChooser([&](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
        return (dir / "Show").string();
    });
    EXPECT_FALSE(m.pressNo(nullptr));
    EXPECT_EQ(m.answer(), 2);
    // A good name: saved and answered 7; the next No saves under that name.
    setFileChooser([&](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
        return (dir / "Show.LQ3").string();
    });
    EXPECT_TRUE(m.pressNo(nullptr));
    EXPECT_EQ(m.answer(), 7);
    EXPECT_TRUE(fs::exists(dir / "Show.LQ3"));
    // A successful save also renames the playfile; the schedule offer later hands this name to the
    // plug-in.
    EXPECT_EQ(pf->CurrentFileName(), (dir / "Show.LQ3").string());
    EXPECT_TRUE(m.pressNo(nullptr));
    // A later button replaces the earlier answer: 7 from No becomes 6 from Yes.
    EXPECT_TRUE(m.pressYes());
    EXPECT_EQ(m.answer(), 6);
}

// A playfile without frames brings up a warning before Save As. Answering No there ends pressNo
// early, so the chooser must not run and the dialog stays open.
TEST_F(ConfirmDialogSave, EmptyPlayfileAsksFirst) {
    FrameInfoClass pf;
    pf.CurrentFileName("Document 1");
    // The reply has to be scripted before pressNo, because the message box is answered while that
    // call runs.
    boxes->answer(vbNo);
    bool chooserShown = false;
    setFileChooser([&](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
        chooserShown = true;
        return std::nullopt;
    });
    ConfirmDialogModel m(&pf, "Lobby", 5, true);
    EXPECT_FALSE(m.pressNo(nullptr));
    EXPECT_FALSE(chooserShown);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Empty File Warning");
}

// A confirmation against a database at `location` with rows Lobby (enabled),
// O'Brien's Sign (enabled) and Side (disabled).
class ConfirmAgainst : public ::testing::TestWithParam<std::string> {
  protected:
    // Prepares the database, points the settings at it and replaces the dialog by a runner. The
    // confirmation takes no database argument and finds it through AdminLocation, so that value
    // must be set before a test calls it.
    void SetUp() override {
        dir = makeTempDir("confirm");
        if (GetParam() == "sqlite") {
            location = (dir / "admin.mdb").string();
        } else {
            // A schema of its own: other tests use the server at the same time.
            scratch = std::make_unique<ScratchDatabase>(DbEngine::PostgreSQL);
            // Skipping here returns from SetUp and the test body does not run, but TearDown still
            // does; it therefore only resets global state and needs no open database.
            if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
            location = scratch->location();
        }
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(location)) << location;
        for (auto [name, enabled] : {std::pair{"Lobby", true}, std::pair{"O'Brien's Sign", true},
                                     std::pair{"Side", false}}) {
            SchedulerDisplayRecord r;
            r.name = name;
            ASSERT_TRUE(db.registerDisplay(r, enabled));
            ASSERT_TRUE(db.setDisplayEnabled(name, enabled));
        }
        SetRegValue("LumicueLite", "Database", "AdminLocation", location);
        SetRegValue("LumicueLite", "Password", "MainApp", "0");
        // Stands in for the modal dialog: it notes the name and the state of Yes before any button
        // is pressed, then lets `answer` press one. It captures the fixture, so TearDown must
        // remove it before the fixture is destroyed.
        setConfirmDialogRunner([this](ConfirmDialogModel& m) {
            shown.push_back(m.displayName());
            yesEnabled.push_back(m.yesEnabled());
            return answer(m);
        });
    }
    void TearDown() override {
        setConfirmDialogRunner({});
        SetRegValue("LumicueLite", "Database", "AdminLocation", "");
        SetRegValue("LumicueLite", "Password", "MainApp", "0");
    }

    fs::path dir;
    // Owns the PostgreSQL schema for the length of one test; stays null in the sqlite case.
    std::unique_ptr<ScratchDatabase> scratch;
    std::string location;
    // Names for which the dialog was really asked. An answer of 6 can also come without a dialog,
    // and this list tells the two apart.
    std::vector<std::string> shown;
    std::vector<bool> yesEnabled;
    // Presses Yes unless a test assigns something else; the runner looks it up on each call, so it
    // can be swapped in mid-test.
    std::function<int(ConfirmDialogModel&)> answer = [](ConfirmDialogModel& m) {
        m.pressYes();
        return m.answer();
    };
};

// All five calls return 6, so the proof lies in `shown`: the disabled Side and the unknown Nowhere
// pass without a question. "lobby" finds the row Lobby regardless of case, yet the dialog gets the
// name as the caller wrote it.
TEST_P(ConfirmAgainst, EnabledRowsAsk) {
    FrameInfoClass pf;
    EXPECT_EQ(ConfirmTransmitToDisplay("Lobby", 5, &pf), 6);
    EXPECT_EQ(ConfirmTransmitToDisplay("lobby", 5, &pf), 6);
    EXPECT_EQ(ConfirmTransmitToDisplay("O'Brien's Sign", 5, &pf), 6);
    EXPECT_EQ(ConfirmTransmitToDisplay("Side", 5, &pf), 6);
    EXPECT_EQ(ConfirmTransmitToDisplay("Nowhere", 5, &pf), 6);
    EXPECT_EQ(shown, (std::vector<std::string>{"Lobby", "lobby", "O'Brien's Sign"}));
    answer = [](ConfirmDialogModel& m) {
        m.pressCancel();
        return m.answer();
    };
    EXPECT_EQ(ConfirmTransmitToDisplay("Lobby", 5, &pf), 2);
}

// With the password setting at "1" the current privilege group decides whether Yes is enabled; at
// "0" it is not consulted. The returned answers are ignored, as only the button state matters
// here.
TEST_P(ConfirmAgainst, WithoutTheTransmitPrivilegeYesIsDisabled) {
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    RecordCurrentPrivilegeGroup("Night Shift");
    FrameInfoClass pf;
    (void)ConfirmTransmitToDisplay("Lobby", 5, &pf);
    // Comes before the ASSERT, which leaves the test when it fails and would otherwise carry the
    // group into later tests.
    ResetCurrentPrivilegeGroup();
    ASSERT_EQ(yesEnabled.size(), 1u);
    EXPECT_FALSE(yesEnabled[0]);
    SetRegValue("LumicueLite", "Password", "MainApp", "0");
    (void)ConfirmTransmitToDisplay("Lobby", 5, &pf);
    EXPECT_TRUE(yesEnabled.back());
}

// Follows a No from the confirmation through the plug-in host into the run's rows. Lobby has an
// enabled database row, so it is asked, answers 7 and is offered to the scheduler. Hall is only in
// the display list, so it gets 6 unasked and is sent.
TEST_P(ConfirmAgainst, ScheduledThroughThePlugInHost) {
    nyxPluginMaster host;
    setRegistrationWait(std::chrono::seconds(20));
    ASSERT_TRUE(host.RegisterPlugin(LUMI_SCHEDULER_FIXTURE));
    (void)host.LoadOrUnloadPlugin("nyxScheduler.nyxSchedulerPlg", true);
    // The result of the load call is dropped above; this state is what the rest of the test
    // depends on.
    ASSERT_TRUE(host.IsPluginLoaded("nyxScheduler.nyxSchedulerPlg"));
    DisplayDatabaseClass displays;
    addNetworkDisplay(displays, "Lobby", 1);
    addNetworkDisplay(displays, "Hall", 1);
    answer = [](ConfirmDialogModel& m) {
        EXPECT_TRUE(m.pressNo(nullptr));
        return m.answer();
    };
    auto pf = threeFramePlayfile(dir / "src");
    ManualRetryTimer timer;
    std::vector<std::string> sent;
    MultiTransmitRun run(
        displays, timer,
        [&](const classCONNECTION_METHOD&, DisplayDatabaseClass& d, FrameInfoClass*&, bool, int,
            bool) {
            sent.push_back(d.DisplayName());
            SingleOutcome o;
            o.success = true;
            return o;
        },
        [](const std::string& name, int flags, FrameInfoClass* p) {
            return ConfirmTransmitToDisplay(name, flags, p);
        },
        [&](const std::string& name, FrameInfoClass* p) {
            return OfferSchedule(host, name, p->CurrentFileName());
        });
    // Prepare does the asking and the schedule offer; nothing is sent until
    // TransmitToMultipleDisplay.
    ASSERT_TRUE(run.Prepare("Lobby,Hall", pf.get()));
    EXPECT_EQ(run.rows()[0].status, "Scheduled by User");
    EXPECT_EQ(run.rows()[0].icon, "Scheduled");
    // The fixture plug-in leaves what it was handed in the settings, where the test can read it
    // back.
    EXPECT_EQ(GetRegValue("Tests", "Scheduler", "Display", ""), "Lobby");
    EXPECT_EQ(GetRegValue("Tests", "Scheduler", "Playfile", ""), pf->CurrentFileName());
    run.TransmitToMultipleDisplay();
    EXPECT_EQ(sent, (std::vector<std::string>{"Hall"}));
    host.UnRegisterPlugin("nyxScheduler.nyxSchedulerPlg");
    // No value means that no scheduler could be asked, which differs from a scheduler that was
    // asked and said no.
    EXPECT_FALSE(OfferSchedule(host, "Lobby", "x.LQ3").has_value());
}

INSTANTIATE_TEST_SUITE_P(Databases, ConfirmAgainst, ::testing::Values("sqlite", "postgresql"));

// A pre-transmit plug-in gets the playfile by name and edits that very playfile.
TEST(PreTransmit, PluginEditsThePlayfileItIsHanded) {
    nyxPluginMaster host;
    setRegistrationWait(std::chrono::seconds(20));
    ASSERT_TRUE(host.RegisterPlugin(LUMI_FRAME_EDIT_FIXTURE));
    (void)host.LoadOrUnloadPlugin("nyxFrameEditPlugin.nyxFrameEdit", true);
    FrameInfoClass pf;
    pf.TotalFrames(3);
    // Passed by reference because a plug-in may put another playfile in its place; here pointer
    // and replacement list must both stay as they were.
    FrameInfoClass* handed = &pf;
    nyxDispTrans control;
    // An unusual count that must turn up in the edited frame name, showing that the plug-in also
    // reads the control.
    control.RetryCount(4);
    std::vector<std::unique_ptr<QObject>> replacements;
    RunPreTransmitPlugins(control, host, handed, replacements);
    host.UnRegisterPlugin("nyxFrameEditPlugin.nyxFrameEdit");
    EXPECT_EQ(handed, &pf);
    EXPECT_TRUE(replacements.empty());
    // FrameName reads the current frame, so the edited one has to be selected first.
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.FrameName(), "Caf\xe9 edited (4 tries)");
}

// A missing setting or file lets the transmission go ahead with 6. A server that does not answer
// gives 0, which MultiTransmitRun also treats as a row to send.
TEST(ConfirmUnreachable, NoDatabaseAnswersSixAndAnUnreachableOneZero) {
    FrameInfoClass pf;
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    EXPECT_EQ(ConfirmTransmitToDisplay("Lobby", 5, &pf), 6);
    SetRegValue("LumicueLite", "Database", "AdminLocation", "/no/such/admin.mdb");
    EXPECT_EQ(ConfirmTransmitToDisplay("Lobby", 5, &pf), 6);
    SetRegValue("LumicueLite", "Database", "AdminLocation",
                "postgresql://lumi@127.0.0.1:" + std::to_string(deadLoopbackPort()) + "/lumi");
    EXPECT_EQ(ConfirmTransmitToDisplay("Lobby", 5, &pf), 0);
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
}

TEST(ConfirmWindow, ButtonsAnswerAndScreenshot) {
    FrameInfoClass pf;
    ConfirmDialogModel m(&pf, "Lobby Sign", 5, true);
    dlgConfirmTransmit w(m);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Confirm Transmit"));
    auto* no = w.findChild<QPushButton*>(QStringLiteral("cmdNo"));
    ASSERT_TRUE(no);
    EXPECT_EQ(no->text(), QStringLiteral("No, Save && Add to Schedule"));
    if (!screenshotFolder().isEmpty()) {
        w.show();
        saveScreenshot(w.grab().toImage(), QStringLiteral("confirm"));
    }
    // Has to be queued before exec, which blocks until the window closes; the click then runs
    // inside its event loop.
    QTimer::singleShot(0, &w,
                       [&] { w.findChild<QPushButton*>(QStringLiteral("cmdYes"))->click(); });
    w.exec();
    EXPECT_EQ(m.answer(), 6);
}

}  // namespace
}  // namespace lumi::test
