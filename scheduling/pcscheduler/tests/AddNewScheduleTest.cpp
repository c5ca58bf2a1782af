/*
 * Drives the scheduler plug-in through the plug-in host, as the application would, and checks what
 * lands in the database. A test hands run() a function that works the modal dialog, then looks at
 * the returned status, the PlayFileRegistry rows, the display's Schedule_Changed flag and the
 * message boxes, whose answers are scripted beforehand. The AddNewSchedule cases are run for both
 * SQLite and PostgreSQL.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QImage>
#include <QProcess>

#include "platform/MessageBox.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "pluginhost/PluginList.h"
#include "pluginhost/nyxPluginMaster.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/dlgTaskSchedule.h"
#include "scheduling/pcscheduler/tests/PcSchedulerTestSupport.h"
#include "tests/support/Eventually.h"

using namespace lumi;
using namespace lumi::com;
using namespace lumi::test;
using lumi::pcsched::dlgTaskSchedule;

namespace {

const char* const kProgId = "nyxScheduler.nyxSchedulerPlg";

// A failed call is recorded but does not end the test; the caller then goes on with the value of
// the failed result.
QVariant call(QObject* o, const char16_t* name, QVariantList args = {}) {
    DispResult r = CallByName(o, QString::fromUtf16(name), args);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return r.value;
}

void press(QDialog& dlg, const char* action) {
    auto* a = dlg.findChild<QAction*>(QString::fromLatin1(action));
    // ASSERT leaves press() only, not the test that called it, but it does keep the null action
    // from being triggered.
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

// The dialog saved with `destinations` (empty: as preset).
std::function<void(QDialog&)> saveWith(std::string destinations = {}) {
    // The text is captured by value because the returned function is run later, when saveWith's
    // parameter no longer exists.
    return [destinations](QDialog& d) {
        if (!destinations.empty())
            static_cast<dlgTaskSchedule&>(d).SetCurrentDisplays(destinations);
        press(d, "SaveAndClose");
    };
}

class AddNewSchedule : public EditorDbTest {
  protected:
    void SetUp() override {
        EditorDbTest::SetUp();
        // A skip in the base SetUp returns only from that method, so it has to be checked here
        // before the host is touched.
        if (IsSkipped()) return;
        setRegistrationWait(std::chrono::seconds(20));
        ASSERT_TRUE(host.RegisterPlugin(LUMI_PC_SCHEDULER_MODULE));
        (void)host.LoadOrUnloadPlugin(kProgId, true);
        // Loading is judged by asking the host afterwards, not by the return value dropped above.
        ASSERT_TRUE(host.IsPluginLoaded(kProgId));
        addSign("Lobby", true);
        addSign("Hall", true);
    }

    // GoogleTest calls this even after a skipped or failed SetUp, so the plug-in may not be
    // registered at this point. It is unregistered before the base class cleans up.
    void TearDown() override {
        host.UnRegisterPlugin(kProgId);
        EditorDbTest::TearDown();
    }

    bool run(const std::string& display, const std::string& playfile,
             std::function<void(QDialog&)> drive, bool status = false) {
        // The driver has to be in place first: the request below does not return until the dialog
        // has closed.
        if (drive) whenModalShows("dlgTaskSchedule", std::move(drive));
        std::string method = "AddNewSchedule", p1 = display, p2 = playfile;
        // The host takes status by reference, so the value passed to run() is what the plug-in
        // finds, and what comes back if nothing sets it.
        host.ExecutePlugInMethod(kProgId, method, p1, p2, status);
        return status;
    }

    // Counts rows in the state "Queued" only, so a row that exists but was set to "Canceled" gives
    // 0.
    long long rows(const std::string& file, const std::string& display) {
        return count(
            "SELECT COUNT(*) FROM PlayFileRegistry WHERE File_Name = ? AND Display_Name = ? AND "
            "User_Action = 'Queued' AND Author = 'Lumicue3SchedulerUserNYX'",
            {QString::fromStdString(file), QString::fromStdString(display)});
    }
    bool changed(const char* display) {
        return scratch
            ->scalar("SELECT Schedule_Changed FROM SignList WHERE DisplayID = ?", {display})
            .toBool();
    }

    nyxPluginMaster host;
    // GoogleTest builds a new fixture for each test, so the list of shown boxes starts empty every
    // time.
    ScopedScriptedMessageBoxes boxes;
};

}  // namespace

TEST(PcSchedulerPlugin, CatalogueAndClassByProgId) {
    auto data = CreateObject(QStringLiteral("nyxScheduler.PluginData"));
    ASSERT_TRUE(data);
    EXPECT_EQ(GetProperty(data.get(), u"TotalPlugins").value.toInt(), 1);
    EXPECT_EQ(call(data.get(), u"PluginNames", {0}).toString(), kProgId);
    EXPECT_EQ(call(data.get(), u"PluginDescription", {0}).toString(), "PC Scheduler");
    EXPECT_EQ(call(data.get(), u"PluginDescriptiveName", {0}).toString(), "PC Scheduler");
    EXPECT_EQ(call(data.get(), u"PluginPic", {0}).value<QImage>().size(), QSize(32, 32));
    // The catalogue holds one plug-in, at index 0, so index 1 is the first one out of range and
    // must give an invalid value.
    EXPECT_FALSE(call(data.get(), u"PluginPic", {1}).isValid());
    auto plugin = CreateObject(QString::fromLatin1(kProgId));
    ASSERT_TRUE(plugin);
    EXPECT_EQ(call(plugin.get(), u"GetMyName").toString(), kProgId);
    EXPECT_FALSE(call(plugin.get(), u"DoesFrameEdit").toBool());
    EXPECT_FALSE(call(plugin.get(), u"DoesPreTransmit").toBool());
    EXPECT_FALSE(HasMember(plugin.get(), u"StartPreTransmit"));
    for (const char* cls : {"clsScheduleInterface", "clsHeaderType", "clsPlayfileSavedInfo"})
        EXPECT_TRUE(CreateObject(QStringLiteral("nyxScheduler.") + QString::fromLatin1(cls)))
            << cls;
    auto header = CreateObject(QStringLiteral("nyxScheduler.clsHeaderType"));
    EXPECT_EQ(GetProperty(header.get(), u"SWVersion").value.toString(), "1.0");
}

TEST_P(AddNewSchedule, WritesAQueuedRowAndMarksTheDisplay) {
    EXPECT_TRUE(run("Lobby", "/data/Menu.LQ3", saveWith()));
    EXPECT_EQ(rows("/data/Menu.LQ3", "Lobby"), 1);
    EXPECT_EQ(count("SELECT Reoccurance_Code FROM PlayFileRegistry"), 508);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry WHERE Sent_Time IS NULL"), 1);
    EXPECT_TRUE(changed("Lobby"));
    // Only the display that got the schedule may be flagged.
    EXPECT_FALSE(changed("Hall"));
}

TEST_P(AddNewSchedule, OtherMethodNamesDoNothing) {
    for (const char* name : {"addnewschedule", " AddNewSchedule"}) {
        std::string method = name, p1 = "Lobby", p2 = "/data/Menu.LQ3";
        // Starting from true shows that an unknown name leaves the status alone; starting from
        // false, an untouched status would look the same as a refusal.
        bool status = true;
        host.ExecutePlugInMethod(kProgId, method, p1, p2, status);
        EXPECT_TRUE(status) << name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry"), 0);
}

TEST_P(AddNewSchedule, OverwriteAskedNoKeepsYesRequeues) {
    ASSERT_TRUE(run("Lobby", "/data/Menu.LQ3", saveWith()));
    // Setting the row to "Canceled" and clearing the flag makes a later requeue visible: only a
    // real write can bring back "Queued" and the flag.
    ASSERT_TRUE(scratch->exec("UPDATE PlayFileRegistry SET User_Action = 'Canceled'"));
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET Schedule_Changed = ?", {false}));
    boxes->answer(vbNo);
    // Answering No still gives true, though the row stays "Canceled" and the display is not
    // flagged.
    EXPECT_TRUE(run("Lobby", "/data/Menu.LQ3", saveWith()));
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().prompt,
              "This will overwrite previously scheduled times for playfile (/data/Menu.LQ3) at "
              "Display (Lobby).\r\nDo you confirm?");
    EXPECT_EQ(rows("/data/Menu.LQ3", "Lobby"), 0);
    EXPECT_FALSE(changed("Lobby"));
    boxes->answer(vbYes);
    EXPECT_TRUE(run("Lobby", "/data/Menu.LQ3", saveWith()));
    EXPECT_EQ(rows("/data/Menu.LQ3", "Lobby"), 1);
    // The total is still one, so Yes replaced the old row and did not add a second.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry"), 1);
    EXPECT_TRUE(changed("Lobby"));
}

TEST_P(AddNewSchedule, TwoDestinationsOneAnsweredNo) {
    ASSERT_TRUE(run("Hall", "/data/Menu.LQ3", saveWith()));
    // The first run flagged Hall, so the flags are cleared to show only what the second run
    // changes.
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET Schedule_Changed = ?", {false}));
    boxes->answer(vbNo);
    // Only Hall already has this playfile, so the single No applies to Hall, and Lobby is written
    // without a question.
    EXPECT_TRUE(run("", "/data/Menu.LQ3", saveWith("Lobby,Hall")));
    EXPECT_EQ(rows("/data/Menu.LQ3", "Lobby"), 1);
    EXPECT_TRUE(changed("Lobby"));
    EXPECT_FALSE(changed("Hall"));
}

// A display preset in the dialog, or given to the quick add, that no engine
// serves (no enabled row in the scheduler's table) is refused with a message
// instead of being stored "Queued" for ever.
TEST_P(AddNewSchedule, ADisplayNoEngineServesIsRefusedWithAMessage) {
    // The two cases differ: "Closed" has a row that is not enabled, "Nowhere" has no row at all.
    addSign("Closed", false);
    for (const char* display : {"Closed", "Nowhere"}) {
        // Boxes pile up over both rounds, so the count before the run is needed to tell that this
        // run showed a new one.
        const std::size_t before = boxes->shown().size();
        EXPECT_FALSE(run(display, "/data/Menu.LQ3", saveWith())) << display;
        ASSERT_GT(boxes->shown().size(), before) << display;
        EXPECT_EQ(boxes->shown().back().title, "Schedule Error") << display;
        EXPECT_NE(boxes->shown().back().prompt.find("not enabled"), std::string::npos)
            << boxes->shown().back().prompt;
        pcsched::clsHeaderType header;
        header.Start_Time = pcsched::headerTimeText(QDateTime::currentDateTime());
        header.Stop_Time = pcsched::headerTimeText(QDateTime::currentDateTime().addSecs(3600));
        QObject* h = &header;
        QString file = "/data/Quick.LQ3", dest = display;
        pcsched::clsScheduleInterface().QuickAddSchedule(file, dest, h);
        EXPECT_EQ(boxes->shown().back().title, "Schedule Error") << display;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry"), 0);
    EXPECT_FALSE(changed("Closed"));
}

TEST_P(AddNewSchedule, CancelAndDeleteAnswerFalseAndWriteNothing) {
    const std::string before = scratch->dump();
    boxes->answer(vbYes);  // "Are you sure you want to cancel this task?"
    // Status goes in as true, so a false coming back must have been set by the request.
    EXPECT_FALSE(run(
        "Lobby", "/data/Menu.LQ3", [](QDialog& d) { d.close(); }, true));
    EXPECT_EQ(boxes->shown().back().prompt, "Are you sure you want to cancel this task?");
    boxes->answer(vbYes);  // "Are you sure you want to delete this task?"
    EXPECT_FALSE(run(
        "Lobby", "/data/Menu.LQ3", [](QDialog& d) { press(d, "DELETE"); }, true));
    EXPECT_EQ(boxes->shown().back().title, "Task Deletion Confirmation");
    // Comparing whole dumps catches a change in any dumped table, not just in the schedule rows.
    EXPECT_EQ(scratch->dump(), before);
}

TEST_P(AddNewSchedule, ADisplayTextWithCommasIsOneDestination) {
    std::vector<std::string> shown;
    boxes->answer(vbYes);
    EXPECT_FALSE(run("Lobby,Hall", "/data/Menu.LQ3", [&](QDialog& d) {
        // The list is copied while the dialog is open, since the dialog may be gone once run()
        // returns.
        shown = static_cast<dlgTaskSchedule&>(d).destinations();
        d.close();
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"Lobby,Hall"}));
}

// An apostrophe ends a text literal in SQL, so it would break a statement built by joining
// strings. The second run must find the row again under the same names, which is what raises the
// overwrite question.
TEST_P(AddNewSchedule, NamesWithAnApostropheAndABarAreStoredAsGiven) {
    addSign("O'Brien|Bar", true);
    const std::string file = "/data/Chef's Menu|Lunch.LQ3";
    EXPECT_TRUE(run("O'Brien|Bar", file, saveWith()));
    EXPECT_EQ(rows(file, "O'Brien|Bar"), 1);
    EXPECT_TRUE(changed("O'Brien|Bar"));
    boxes->answer(vbNo);
    EXPECT_TRUE(run("O'Brien|Bar", file, saveWith()));
    EXPECT_EQ(boxes->shown().size(), 1u);  // found again: the overwrite question
}

TEST_P(AddNewSchedule, ALockHeldByASecondProcessIsReportedThenWaitedFor) {
    QProcess holder;
    // Each tool takes a lock in an open transaction and then prints "locked", so that word tells
    // the test when to go on. The sqlite3 and psql programs must be installed, or waitForStarted
    // fails.
    if (GetParam() == DbEngine::SQLite) {
        holder.start(QStringLiteral("sqlite3"), {QString::fromStdString(scratch->location())});
        holder.write("BEGIN EXCLUSIVE;\n.print locked\n");
    } else {
        holder.start(QStringLiteral("psql"),
                     {QStringLiteral("-q"), QString::fromStdString(scratch->location())});
        holder.write(
            "BEGIN;\nLOCK TABLE PlayFileRegistry IN ACCESS EXCLUSIVE MODE;\n\\echo locked\n");
    }
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(eventually(
        [&] {
            holder.waitForReadyRead(100);
            // Output can arrive in pieces, so it is collected until the whole word is there.
            out += holder.readAll();
            return out.contains("locked");
        },
        std::chrono::seconds(20)))
        << out.toStdString();

    EXPECT_FALSE(run("Lobby", "/data/Menu.LQ3", saveWith()));
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_NE(boxes->shown().back().prompt.find(
                  "The playfile (/data/Menu.LQ3) could not be scheduled at Display (Lobby)."),
              std::string::npos)
        << boxes->shown().back().prompt << " / " << out.toStdString();
    holder.write("ROLLBACK;\n");
    // Closing its input lets the tool exit after the rollback. Waiting for that exit makes sure
    // the lock is gone before the table is read.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(rows("/data/Menu.LQ3", "Lobby"), 0);
    EXPECT_TRUE(run("Lobby", "/data/Menu.LQ3", saveWith()));
    EXPECT_EQ(rows("/data/Menu.LQ3", "Lobby"), 1);
}

// The parameter picks the engine, and engineName supplies the test name's suffix, so a failure
// shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, AddNewSchedule,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
