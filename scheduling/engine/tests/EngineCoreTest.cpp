#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/playfile/FrameInfoClass.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/PrivateIni.h"
#include "platform/RegAccess.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/tests/EngineTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::engine::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

DbTime at(int h, int m = 0) { return localTimePoint(2024, 3, 3, h, m); }

class EngineCore : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writeDisplayFile({"Lobby", "Hall"});
        EngineSettings s;
        s.CreateDailyReport = false;
        startEngine(s);
        addDisplay("Lobby");
    }
};

TEST_F(EngineCore, DueEntryIsSentOnceAndRecorded) {
    const auto id = queue("Lobby", at(11), at(14), 0, playfile("Morning", 3));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].display, "Lobby");
    EXPECT_EQ(link->sent[0].frames, 3);
    const auto e = row(id);
    EXPECT_TRUE(e.onDisplay);
    EXPECT_TRUE(e.sentTime);
    EXPECT_TRUE(e.readyToGo);
    EXPECT_EQ(e.playEntryNumber, 3);
    // Shown and unchanged: the next pass sends nothing.
    engine->Verify();
    EXPECT_EQ(link->sent.size(), 1u);
    // The next check time is the stop.
    ASSERT_TRUE(engine->nextCheck());
    EXPECT_EQ(*engine->nextCheck(), at(14));
    EXPECT_EQ(engine->sNextTransmission(), "2:00:00 PM");
}

TEST_F(EngineCore, CombinedPlayfileNumbersEachEntry) {
    const auto a = queue("Lobby", at(10), at(14), 0, playfile("A", 2));
    const auto b = queue("Lobby", at(11), at(14), 0, playfile("B", 3));
    const auto r = queue("Lobby", at(11, 30), at(14), 0, playfile("R", 1), "Remote");
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    // Remote first, then one from each list: R A B.
    EXPECT_EQ(row(r).playEntryNumber, 1);
    EXPECT_EQ(row(a).playEntryNumber, 3);
    EXPECT_EQ(row(b).playEntryNumber, 6);
    EXPECT_EQ(link->sent[0].firstLines.front(), "R 1");
}

TEST_F(EngineCore, MissingPlayfileIsMarkedButTheRestIsSent) {
    const auto a = queue("Lobby", at(10), at(14), 0, playfile("A", 1));
    const auto b = queue("Lobby", at(11), at(14), 0, folder + "/gone.LQ3");
    const auto c = queue("Lobby", at(11, 30), at(14), 0, playfile("C", 1));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_TRUE(row(a).onDisplay);
    EXPECT_TRUE(row(c).onDisplay);
    EXPECT_EQ(row(b).userAction, "Xmit Error");
    EXPECT_FALSE(row(b).onDisplay);
    EXPECT_TRUE(row(b).registerTime);
}

// A silent display (each try fails after 27 s) holds back only its own
// entries: once it has failed, the other displays of a pass go first.
TEST_F(EngineCore, SilentDisplayNoLongerDelaysTheOthers) {
    addDisplay("Annex");
    writeDisplayFile({"Lobby", "Hall", "Annex"});
    queue("Annex", at(11), at(14));
    queue("Lobby", at(11), at(14));
    engine->Verify();  // the pass's own order of the two
    ASSERT_EQ(link->sent.size(), 2u);
    const std::string first = link->sent[0].display, second = link->sent[1].display;
    // The first goes silent; its first failure cannot be foreseen.
    link->silent = {first};
    fakeClock.setNow(at(12, 5));
    queue(first, at(12, 5), at(14), 0, playfile("Silent1"));
    queue(second, at(12, 5), at(14), 0, playfile("Other1"));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[0].display, first);
    // Its retry and a new entry of the other display fall due in one pass.
    fakeClock.setNow(at(12, 15));
    queue(second, at(12, 15), at(14), 0, playfile("Other2"));
    link->sent.clear();
    const DbTime passStart = fakeClock.now();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[0].display, second);
    EXPECT_EQ(link->sent[0].at, passStart) << "not held back by the silent display";
    EXPECT_EQ(link->sent[1].display, first);
    // Once it answers again it takes its place again.
    link->silent.clear();
    fakeClock.setNow(at(12, 25));
    queue(first, at(12, 25), at(14), 0, playfile("Silent2"));
    link->sent.clear();
    engine->Verify();
    ASSERT_GE(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].display, first);
    fakeClock.setNow(at(12, 35));
    queue(first, at(12, 35), at(14), 0, playfile("Silent3"));
    queue(second, at(12, 35), at(14), 0, playfile("Other3"));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[0].display, first);
}

// Another program's write transaction holds the database: the pass's
// statements give up after a short retry (not a minute of them), the failure
// is logged, and the entry goes out at the first tick after the lock ends.
TEST_F(EngineCore, BusyDatabaseHoldsAPassBriefly) {
    const auto id = queue("Lobby", at(11), at(14));
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "engine_writer");
    other.setDatabaseName(QString::fromStdString(DatabaseLocation::localFile(scratch->location())));
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(q.exec("UPDATE SignList SET LastUpdate = LastUpdate"));
    }
    link->sent.clear();
    const DbTime before = fakeClock.now();
    engine->Verify();
    EXPECT_LE(fakeClock.now() - before, 5s) << "retry waits of the pass";
    EXPECT_TRUE(link->sent.empty());
    EXPECT_TRUE(std::any_of(
        engineLog().lines().begin(), engineLog().lines().end(),
        [](const std::string& l) { return l.find("Database Error") != std::string::npos; }));
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("ROLLBACK"));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("engine_writer");
    engine->TimerNextEvent_Timer();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_TRUE(row(id).onDisplay);
}

TEST_F(EngineCore, FailedSendIsRetriedAfterTheDelay) {
    link->answer = false;
    const auto id = queue("Lobby", at(11), at(14));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(row(id).userAction, "Xmit Error");
    ASSERT_TRUE(engine->nextCheck());
    EXPECT_EQ(*engine->nextCheck(), *row(id).registerTime + 5min);
    EXPECT_EQ(*row(id).registerTime, at(12) + 1s);
    link->answer = true;
    fakeClock.advance(4min);
    engine->Verify();
    EXPECT_EQ(link->sent.size(), 1u) << "4 minutes: still waiting";
    fakeClock.advance(1min);
    engine->Verify();
    EXPECT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(row(id).userAction, "") << "a failed entry sent again loses its mark";
    EXPECT_TRUE(row(id).onDisplay);
}

TEST_F(EngineCore, NothingDueBlanksARefreshingDisplayOnce) {
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].frames, 1);
    EXPECT_EQ(link->sent[0].firstLines[0], "    ");
    engine->Verify();
    EXPECT_EQ(link->sent.size(), 1u) << "the display is \"Up\" after its refresh";
}

TEST_F(EngineCore, ExpiredEntryIsClearedOncePerPass) {
    const auto a = queue("Lobby", at(11), at(12, 30));
    const auto b = queue("Lobby", at(11), at(12, 30));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    ASSERT_TRUE(row(a).onDisplay && row(b).onDisplay);
    fakeClock.advance(31min);
    engine->Verify();
    // Two expired rows on one display: one blank, not one per row.
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[1].firstLines[0], "    ");
    EXPECT_FALSE(row(a).onDisplay);
}

TEST_F(EngineCore, ManualModeEndsWithItsPassAndServesTheOtherDisplays) {
    addDisplay("Hall");
    engine->Verify();  // both refreshed
    queue("Hall", at(11), at(14));
    link->sent.clear();
    engine->TransmitManually("Lobby");
    EXPECT_FALSE(engine->manualTransmit());
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(link->sent[0].display, "Hall");
    EXPECT_EQ(link->sent[1].display, "Lobby");
}

TEST_F(EngineCore, ChangeMarkWrittenDuringThePassStays) {
    queue("Lobby", at(11), at(14));
    // The change mark is cleared by the pass...
    engine->Verify();
    EXPECT_EQ(
        scratch->scalar("SELECT Schedule_Changed FROM SignList WHERE DisplayID = 'Lobby'").toBool(),
        false);
    // ...unless LastUpdate lies inside the pass.
    ASSERT_TRUE(
        scratch->exec("UPDATE SignList SET Schedule_Changed = 1, LastUpdate = ?",
                      QVariantList{QDateTime::fromSecsSinceEpoch(
                          std::chrono::system_clock::to_time_t(fakeClock.now()), Qt::UTC)}));
    const auto marked = engine->db().changedDisplays(engine->settings().DMName);
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(marked->size(), 1u);
}

TEST_F(EngineCore, InstantMessageDisplayIsNotSentButMarked) {
    ASSERT_TRUE(scratch->exec("UPDATE SignList SET InstantMessage = 'Fire drill'"));
    const auto id = queue("Lobby", at(11), at(14));
    link->sent.clear();
    engine->Verify();
    // The refresh step still blanks it (it tests IMonDisplay only); the main loop sends nothing.
    for (const auto& s : link->sent) EXPECT_EQ(s.firstLines[0], "    ");
    EXPECT_TRUE(row(id).readyToGo);
    EXPECT_TRUE(row(id).sentTime);
}

TEST_F(EngineCore, PlayCountersAreSpreadOverTheShownEntries) {
    const auto a = queue("Lobby", at(10), at(14));
    const auto b = queue("Lobby", at(10), at(14));
    const auto c = queue("Lobby", at(10), at(14));
    const auto off = queue("Lobby", at(10), at(14));
    for (auto [id, n] : {std::pair{a, 2}, std::pair{b, 5}, std::pair{c, 9}})
        ASSERT_TRUE(scratch->exec(
            "UPDATE PlayFileRegistry SET OnDisplay = 1, PlayEntryNumber = ? WHERE ID = ?",
            {n, qlonglong(id)}));
    link->passes = 4;
    link->position = 6;
    engine->CollectFromAllDisplay();
    EXPECT_EQ(row(a).playCounter, 5);
    EXPECT_EQ(row(b).playCounter, 5);
    EXPECT_EQ(row(c).playCounter, 4);
    EXPECT_EQ(row(off).playCounter, 0);
    link->passes = -1;
    engine->CollectFromAllDisplay();
    EXPECT_EQ(row(a).playCounter, 5) << "a failed read changes nothing";
}

TEST_F(EngineCore, FailedCounterReadStopsTheSend) {
    engine->settings().CreateDailyReport = true;
    link->passes = -1;
    const auto id = queue("Lobby", at(11), at(14));
    link->sent.clear();
    engine->Verify();
    EXPECT_TRUE(link->sent.empty());
    EXPECT_FALSE(row(id).onDisplay);
    EXPECT_EQ(row(id).userAction, "Queued");
}

// A display the engine's display file lacks (another user's on a shared
// database) is served from its row, which is never deleted; a row that says
// nothing of how to reach the display is logged once and its due entries are
// marked "Xmit Error", so the master schedule shows why they did not go out.
TEST_F(EngineCore, DisplayMissingFromTheFileIsServedFromItsRowAndNeverDropped) {
    addDisplay("Ghost");  // a network display at 10.0.0.7
    addDisplay("Nowhere");
    ASSERT_TRUE(
        scratch->exec("UPDATE SignList SET CommPort = '', IPAddress = '', Telephone = '' "
                      "WHERE DisplayID = 'Nowhere'"));
    const auto ghost = queue("Ghost", at(11), at(14), 0, playfile("Ghostly", 2));
    const auto lost = queue("Nowhere", at(11), at(14), 0, playfile("Lost", 1));
    const auto invalidLines = [] {
        return std::count_if(
            engineLog().lines().begin(), engineLog().lines().end(),
            [](const std::string& l) { return l.find("Invalid Display") != std::string::npos; });
    };
    const auto sentTo = [this](const std::string& display) {
        std::vector<int> frames;
        for (const Sent& s : link->sent)
            if (s.display == display) frames.push_back(s.frames);
        return frames;
    };
    const auto before = invalidLines();
    link->sent.clear();
    engine->Verify();
    EXPECT_EQ(sentTo("Ghost"), std::vector<int>{2});
    EXPECT_TRUE(sentTo("Nowhere").empty());
    EXPECT_TRUE(row(ghost).onDisplay);
    EXPECT_EQ(row(lost).userAction, "Xmit Error");
    EXPECT_FALSE(row(lost).onDisplay);
    EXPECT_EQ(invalidLines() - before, 1);
    // Tried again after the delay: still no send, no second line, no row lost.
    fakeClock.advance(std::chrono::minutes(61));
    engine->Verify();
    EXPECT_EQ(sentTo("Ghost"), std::vector<int>{2});
    EXPECT_TRUE(sentTo("Nowhere").empty());
    EXPECT_EQ(invalidLines() - before, 1);
    for (const char* name : {"Ghost", "Nowhere", "Lobby"})
        EXPECT_EQ(
            scratch
                ->scalar(QString("SELECT COUNT(*) FROM SignList WHERE DisplayID = '") + name + "'")
                .toInt(),
            1)
            << name;
}

// A row written on another machine whose display hangs on one of its ports:
// this machine's port of that name reaches some other display, if any.
struct PortRow {
    const char* name;
    const char* commPort;
    const char* telephone;
};

class EngineRowOfAnotherMachine : public EngineCore,
                                  public ::testing::WithParamInterface<PortRow> {};

TEST_P(EngineRowOfAnotherMachine, ItsPortIsNeverUsedHereAndItsEntriesFail) {
    const PortRow& p = GetParam();
    addDisplay("Remote");
    ASSERT_TRUE(scratch->exec(
        "UPDATE SignList SET CommPort = ?, IPAddress = '', Telephone = ?, Baud_Rate = '9600' "
        "WHERE DisplayID = 'Remote'",
        {QString::fromLatin1(p.commPort), QString::fromLatin1(p.telephone)}));
    const auto id = queue("Remote", at(11), at(14), 0, playfile("Far", 1));
    const auto invalidLines = [] {
        return std::count_if(
            engineLog().lines().begin(), engineLog().lines().end(),
            [](const std::string& l) { return l.find("Invalid Display") != std::string::npos; });
    };
    const auto sentToRemote = [this] {
        return std::count_if(link->sent.begin(), link->sent.end(),
                             [](const Sent& s) { return s.display == "Remote"; });
    };
    const auto before = invalidLines();
    link->sent.clear();
    engine->Verify();
    EXPECT_EQ(sentToRemote(), 0);
    EXPECT_EQ(row(id).userAction, "Xmit Error");
    EXPECT_FALSE(row(id).onDisplay);
    EXPECT_EQ(invalidLines() - before, 1);
    fakeClock.advance(std::chrono::minutes(61));
    engine->Verify();
    EXPECT_EQ(sentToRemote(), 0);
    EXPECT_EQ(invalidLines() - before, 1);
    EXPECT_EQ(
        scratch->scalar("SELECT CommPort FROM SignList WHERE DisplayID = 'Remote'").toString(),
        QString::fromLatin1(p.commPort));
}

INSTANTIATE_TEST_SUITE_P(Rows, EngineRowOfAnotherMachine,
                         ::testing::Values(PortRow{"SerialPort", "COM2", ""},
                                           PortRow{"Modem", "COM2", "5551234"}),
                         [](const ::testing::TestParamInfo<PortRow>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(EngineCore, ManualTransmitPutOffAsBusyIsServedByThePassThatRuns) {
    engine->Verify();  // Lobby refreshed: nothing more to send on its own
    link->sent.clear();
    engine->Verify();
    ASSERT_TRUE(link->sent.empty());
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "engine_manual_writer");
    other.setDatabaseName(QString::fromStdString(DatabaseLocation::localFile(scratch->location())));
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(q.exec("UPDATE SignList SET LastUpdate = LastUpdate"));
    }
    engine->TransmitManually("Lobby");
    EXPECT_TRUE(link->sent.empty());
    EXPECT_EQ(engine->statusMessage(), "Database busy");
    EXPECT_TRUE(engine->manualTransmit());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("ROLLBACK"));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("engine_manual_writer");
    fakeClock.advance(6s);
    engine->TimerNextEvent_Timer();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].display, "Lobby");
    EXPECT_FALSE(engine->manualTransmit());
}

// The pass's writes keep failing (the file refuses the clearing of its
// marks, as a full disk does): passes back off as after a failed read, not
// one at every tick, and the repeated error is logged once per back-off.
TEST_F(EngineCore, APassWhoseWritesKeepFailingBacksOff) {
    queue("Lobby", at(11), at(14));
    ASSERT_TRUE(
        scratch->exec("CREATE TRIGGER full_disk BEFORE UPDATE OF Schedule_Changed ON SignList "
                      "WHEN OLD.Schedule_Changed AND NOT NEW.Schedule_Changed "
                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"))
        << scratch->lastError();
    const auto logged = [](const char* text) {
        return std::count_if(
            engineLog().lines().begin(), engineLog().lines().end(),
            [text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    const auto fullBefore = logged("disk is full");
    const auto passesBefore = logged("Change Detected in Database");
    engine->TimerNextEvent_Timer();  // the first pass of the day
    for (int i = 0; i < 40; ++i) {   // 20 seconds of ticks
        fakeClock.advance(500ms);
        engine->TimerNextEvent_Timer();
    }
    const auto passes = logged("Change Detected in Database") - passesBefore;
    const auto full = logged("disk is full") - fullBefore;
    // Passes at about 0, 5 and 15 seconds; the text at 0, 5 and 15 (twice each:
    // the detail line and the error line).
    EXPECT_LE(passes, 3);
    EXPECT_GE(full, 2);
    EXPECT_LE(full, 6);
    EXPECT_EQ(
        scratch->scalar("SELECT Schedule_Changed FROM SignList WHERE DisplayID = 'Lobby'").toBool(),
        true);
    // Once the writes work again the marks clear at the next pass.
    ASSERT_TRUE(scratch->exec("DROP TRIGGER full_disk"));
    for (int i = 0; i < 120; ++i) {
        fakeClock.advance(500ms);
        engine->TimerNextEvent_Timer();
    }
    EXPECT_EQ(
        scratch->scalar("SELECT Schedule_Changed FROM SignList WHERE DisplayID = 'Lobby'").toBool(),
        false);
}

TEST_F(EngineCore, RegistryCloseEndsTheEngine) {
    bool quit = false;
    engine->setHooks({{}, {}, [&] { quit = true; }, {}});
    SetRegValue("Lumicue3", "PCScheduler", "Action", "close");
    engine->TimerNextEvent_Timer();
    EXPECT_TRUE(quit);
    EXPECT_TRUE(engine->ended());
    EXPECT_EQ(GetRegValue("Lumicue3", "PCScheduler", "Action", ""), "Off");
    EXPECT_EQ(scratch->scalar("SELECT DMStatus FROM SignList WHERE DisplayID = 'Lobby'").toString(),
              "Turned OFF");
}

TEST_F(EngineCore, NextCheckTimeIsADateAndTime) {
    // A retry set before midnight is not due before midnight.
    fakeClock.setNow(localTimePoint(2024, 3, 3, 23, 58));
    engine->setNextCheck(localTimePoint(2024, 3, 4, 0, 3));
    int passes = 0;
    link->sent.clear();
    const auto before = engine->db().now();
    (void)before;
    engine->TimerNextEvent_Timer();  // first tick: a new day, one pass
    passes = static_cast<int>(link->sent.size());
    engine->setNextCheck(localTimePoint(2024, 3, 4, 0, 3));
    engine->TimerNextEvent_Timer();
    EXPECT_EQ(static_cast<int>(link->sent.size()), passes);
    EXPECT_EQ(*engine->nextCheck(), localTimePoint(2024, 3, 4, 0, 3));
}

TEST_F(EngineCore, DisplayTableSyncAddsMissingDisplaysOnly) {
    writeDisplayFile({"Lobby", "Hall", "New"});
    ASSERT_TRUE(engine->db().registerDisplay(lumi::test::displayRecord("Hall", 2), false).ok());
    EXPECT_EQ(engine->UpdateDispTableEnable(), 0);
    EXPECT_EQ(scratch->scalar("SELECT Enabled FROM SignList WHERE DisplayID = 'New'").toString(),
              "Enabled");
    EXPECT_EQ(
        scratch->scalar("SELECT Display_Manager FROM SignList WHERE DisplayID = 'New'").toString(),
        "Lumicue3 Display Scheduler");
    EXPECT_EQ(scratch->scalar("SELECT Enabled FROM SignList WHERE DisplayID = 'Hall'").toString(),
              "Disabled")
        << "an existing row is never changed";
    // A database that cannot be opened: one message, not one every tick.
    SetRegValue("LumicueLite", "Database", "AdminLocation", folder + "/none/admin.mdb");
    ScopedScriptedMessageBoxes boxes;
    (void)engine->UpdateDispTableEnable();
    (void)engine->UpdateDispTableEnable();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Opening Database");
}

TEST(EngineStart, MissingConfiguredDatabaseIsNamedAndNeverReplaced) {
    const std::string missing = (lumi::test::makeTempDir("gone") / "admin.mdb").string();
    SetRegValue("LumicueLite", "Database", "AdminLocation", missing);
    // The default file is there, but a configured database is never swapped for it.
    const std::string fallback = DatabaseLocation::defaultLocation();
    {
        SchedulerDatabase made;
        ASSERT_TRUE(made.open(fallback).ok());
    }
    ScopedScriptedMessageBoxes boxes;
    SchedulerEngine engine(std::make_unique<FakeLink>());
    EXPECT_FALSE(engine.startWith(EngineSettings{}, false));
    EXPECT_TRUE(engine.adminPath().empty());
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_NE(boxes->shown().front().prompt.find(missing), std::string::npos);
    EXPECT_FALSE(fs::exists(missing));
    fs::remove(fallback);
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
}

TEST_F(EngineCore, RefusedReportQueryWritesNoFile) {
    const auto remote = fs::path(engine->remoteFolder());
    fs::create_directories(remote);
    ASSERT_TRUE(scratch->exec("ALTER TABLE PlayFileRegistry RENAME TO Gone"));
    EXPECT_FALSE(engine->WriteDailyPlayCounterReport());
    EXPECT_TRUE(fs::is_empty(remote));
    ASSERT_TRUE(scratch->exec("ALTER TABLE Gone RENAME TO PlayFileRegistry"));
    EXPECT_TRUE(engine->WriteDailyPlayCounterReport()) << "a later attempt writes it";
    EXPECT_TRUE(fs::exists(remote / engine->dailyReportName()));
}

// --- Settings and log -------------------------------------------------------------------

TEST(EngineSettingsFile, ReadDefaultsAndKeysNeverWritten) {
    const std::string ini = engineIniFile();
    lumi::test::writeBytes(
        ini, "[DisplayManager]\r\nXmitRetry=0.5\r\nSilentMode=True\r\nLogSize=64\r\n");
    auto s = ReadEngineSettings();
    EXPECT_EQ(s.XmitRetry, 1.0);
    EXPECT_EQ(s.DMName, "Lumicue3 Display Scheduler") << "a missing key gives the default";
    EXPECT_TRUE(s.SilentMode);
    EXPECT_EQ(s.LogSize, 64);
    EXPECT_TRUE(s.StartMinimized);
    s.SilentMode = false;
    s.LogSize = 9;
    s.DisplayOnByDefault = true;
    s.DMName = "North";
    SaveEngineSettings(s);
    IniFile f(ini);
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.getString("DisplayManager", "SilentMode", ""), "True");
    EXPECT_EQ(f.getString("DisplayManager", "LogSize", ""), "64");
    EXPECT_FALSE(f.get("DisplayManager", "DisplayOnByDefault"));
    EXPECT_EQ(f.getString("DisplayManager", "DMName", ""), "North");
    EXPECT_EQ(f.getString("DisplayManager", "XmitRetry", ""), "1");
    lumi::test::writeBytes(ini, "[DisplayManager]\r\nDMName=\r\n");
    EXPECT_EQ(ReadEngineSettings().DMName, "") << "present and empty reads empty";
}

TEST(EngineSettingsFile, NumbersReadWithAPointUnderACommaLocale) {
    lumi::test::ScopedNumericLocale comma({"de_DE.UTF-8", "de_DE.utf8", "de_DE"});
    ASSERT_TRUE(comma.ok())
        << "no comma-decimal locale (scripts/install-deps.sh makes de_DE.UTF-8)";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    lumi::test::writeBytes(engineIniFile(),
                           "[DisplayManager]\r\nXmitRetry=2.5\r\nLogSize=0.75\r\n"
                           "TransInterval=12.5 minutes\r\nCombineStartOption=x\r\n");
    const auto s = ReadEngineSettings();
    EXPECT_EQ(s.XmitRetry, 2.5);
    EXPECT_EQ(s.LogSize, 0.75);
    EXPECT_EQ(s.TransInterval, 12) << "the leading number";
    EXPECT_EQ(s.CombineStartOption, 0) << "no number: the default";
}

// A database another program holds in exclusive mode at start: no box, a log
// line, and the engine opens it on a later tick once it is free.
TEST_F(EngineFixture, LockedDatabaseAtStartOpensLaterWithoutABox) {
    writeDisplayFile({"Lobby"});
    const std::string file = DatabaseLocation::localFile(scratch->location());
    {
        SchedulerDatabase pre;
        ASSERT_TRUE(pre.open(scratch->location()).ok());
        ASSERT_TRUE(pre.registerDisplay(lumi::test::displayRecord("Lobby", 2), true).ok());
        ASSERT_TRUE(scratch->exec("UPDATE SignList SET Display_Manager = ? WHERE DisplayID = ?",
                                  {QString("Lumicue3 Display Scheduler"), QString("Lobby")}));
        NewScheduleEntry e;
        e.fileName = playfile("Locked");
        e.displayName = "Lobby";
        e.author = "Lumicue3SchedulerUserNYX";
        e.startTime = fakeClock.now() - 1h;
        e.stopTime = fakeClock.now() + 1h;
        ASSERT_TRUE(pre.queueEntry(e, QueueMode::OverwriteAll).ok());
    }
    scratch->raw().close();  // the locker alone has the file open
    QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "engine_locker");
    locker.setDatabaseName(QString::fromStdString(file));
    ASSERT_TRUE(locker.open());
    {
        QSqlQuery q(locker);
        ASSERT_TRUE(q.exec("PRAGMA locking_mode = EXCLUSIVE"));
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(q.exec("UPDATE SignList SET LastUpdate = LastUpdate"));
    }
    ScopedScriptedMessageBoxes boxes;
    engineLog().setFileEnabled(false);
    ASSERT_TRUE(engine->startWith(EngineSettings{}, false));
    EXPECT_TRUE(boxes->shown().empty()) << boxes->shown().front().prompt;
    EXPECT_FALSE(engine->db().isOpen());
    const auto logged = [](const std::string& text) {
        return std::any_of(engineLog().lines().begin(), engineLog().lines().end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("Error opening database in -"));
    engine->TimerNextEvent_Timer();  // still held: nothing sent, no box
    EXPECT_TRUE(link->sent.empty());
    {
        QSqlQuery q(locker);
        ASSERT_TRUE(q.exec("ROLLBACK"));
    }
    locker.close();
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase("engine_locker");
    ASSERT_TRUE(scratch->raw().open());
    for (int i = 0; i < 8 && link->sent.empty(); ++i) {
        fakeClock.advance(30s);
        engine->TimerNextEvent_Timer();
    }
    EXPECT_TRUE(engine->db().isOpen());
    EXPECT_TRUE(logged("Database connection restored"));
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].display, "Lobby");
    EXPECT_TRUE(boxes->shown().empty());
}

// The server drops the engine's connection (a restart does the same): the
// engine logs it once, opens it again on the next tick and sends what fell due.
TEST(EngineOnServer, LostConnectionIsOpenedAgainAndLoggedOnce) {
    lumi::test::ScratchDatabase scratch(lumi::test::DbEngine::PostgreSQL);
    if (!scratch.skipReason().empty()) GTEST_SKIP() << scratch.skipReason();
    // The engine's connections carry a name of their own, so that only they are dropped.
    const std::string tag = "lumi_engine_lost_" + std::to_string(::getpid());
    SetRegValue("LumicueLite", "Database", "AdminLocation",
                scratch.location() + "&application_name=" + tag);
    writeDisplayFile({"Lobby"});
    auto owned = std::make_unique<FakeLink>();
    FakeLink* link = owned.get();
    SchedulerEngine engine(std::move(owned));
    EngineSettings settings;
    settings.CreateDailyReport = false;
    ASSERT_TRUE(engine.startWith(settings, false));
    ASSERT_TRUE(engine.db().isOpen());
    ASSERT_TRUE(engine.db().registerDisplay(lumi::test::displayRecord("Lobby", 2), true).ok());
    ASSERT_TRUE(scratch.exec("UPDATE SignList SET Display_Manager = ? WHERE DisplayID = ?",
                             {QString::fromStdString(settings.DMName), QString("Lobby")}));
    engine.TimerNextEvent_Timer();
    const auto dropped = scratch.rows(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?",
        {QString::fromStdString(tag)});
    ASSERT_EQ(dropped.size(), 1u);
    ASSERT_TRUE(dropped[0][0].toBool());

    const auto dir = lumi::test::makeTempDir("lost");
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText("BACK");
    pf.TotalDisplayFramesUsedForThisFrame(1);
    ASSERT_TRUE(pf.WritePlayfileToDisk((dir / "Back.LQ3").string()));
    {
        SchedulerDatabase other;
        ASSERT_TRUE(other.open(scratch.location()).ok());
        NewScheduleEntry e;
        e.fileName = (dir / "Back.LQ3").string();
        e.displayName = "Lobby";
        e.author = "Lumicue3SchedulerUserNYX";
        e.startTime = clock().now() - 1h;
        e.stopTime = clock().now() + 1h;
        ASSERT_TRUE(other.queueEntry(e, QueueMode::OverwriteAll).ok());
    }
    const auto count = [](const std::string& text) {
        return std::count_if(
            engineLog().lines().begin(), engineLog().lines().end(),
            [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    const auto lostBefore = count("Database connection lost");
    for (int i = 0; i < 4 && link->sent.empty(); ++i) engine.TimerNextEvent_Timer();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].firstLines.at(0), "BACK");
    EXPECT_EQ(count("Database connection lost") - lostBefore, 1);
    EXPECT_TRUE(engine.db().isOpen());
    for (int i = 0; i < 3; ++i) engine.TimerNextEvent_Timer();
    EXPECT_EQ(count("Database connection lost") - lostBefore, 1) << "logged once";
    engine.Main_exit();
}

// Two engines of one name on one database (the run-time folder's lock does not
// reach across users or hosts): the second does not serve it.
TEST_F(EngineCore, SecondEngineOfTheNameDoesNotServeTheDatabase) {
    queue("Lobby", at(11), at(13));
    auto owned = std::make_unique<FakeLink>();
    FakeLink* secondLink = owned.get();
    auto second = std::make_unique<SchedulerEngine>(std::move(owned));
    EngineSettings s;
    s.CreateDailyReport = false;
    EXPECT_FALSE(second->startWith(s, false));
    EXPECT_TRUE(second->ended());
    EXPECT_NE(engineLog().lines().back().find("Another engine serves Lumicue3 Display Scheduler"),
              std::string::npos);
    second->TimerNextEvent_Timer();
    engine->TimerNextEvent_Timer();
    EXPECT_TRUE(secondLink->sent.empty());
    EXPECT_EQ(link->sent.size(), 1u);
    // Another name on the same database is served beside it.
    auto third = std::make_unique<SchedulerEngine>(std::make_unique<FakeLink>());
    s.DMName = "North";
    EXPECT_TRUE(third->startWith(s, false));
    third.reset();
    // Once the first has gone, the name is free again.
    second.reset();
    engine.reset();
    second = std::make_unique<SchedulerEngine>(std::make_unique<FakeLink>());
    s.DMName = "Lumicue3 Display Scheduler";
    EXPECT_TRUE(second->startWith(s, false));
}

// The night the clocks go back (Europe/Berlin, 25 October 2026): an entry
// queued in either pass of the repeated hour, due from a minute before, goes
// out at the next pass, not an hour late; one of the second pass is not sent
// during the first.
TEST_F(EngineCore, AnEntryQueuedInTheRepeatedHourIsSentInThatPass) {
    lumi::test::ScopedTimeZone berlin("Europe/Berlin");
    const auto utc = [](int h, int m) {
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 9;
        tm.tm_mday = 25;
        tm.tm_hour = h;
        tm.tm_min = m;
        return std::chrono::system_clock::from_time_t(timegm(&tm));
    };
    addDisplay("Hall");
    // First pass, 02:31 CEST: Lobby's entry from 02:30 CEST to 02:20 CET is
    // due; Hall's from 02:30 CET on is not yet.
    fakeClock.setNow(utc(0, 31));
    const auto lobby = queue("Lobby", utc(0, 30), utc(1, 20));
    const auto hall = queue("Hall", utc(1, 30), utc(1, 50));
    engine->Verify();
    EXPECT_TRUE(row(lobby).onDisplay);
    EXPECT_FALSE(row(hall).onDisplay);
    // Second pass, 02:31 CET: Hall's is due now; Lobby's ended at 02:20 CET.
    fakeClock.setNow(utc(1, 31));
    engine->Verify();
    EXPECT_TRUE(row(hall).onDisplay);
    EXPECT_FALSE(row(lobby).onDisplay);
}

// A shared file whose locks stay on each machine: another machine took the
// name while this engine stood still past the heartbeat. At its next tick
// the engine says so and stops serving, sends nothing, and leaves the other
// machine's lock file in place when it ends.
TEST_F(EngineCore, AnEngineWhoseNameAnotherMachineTookStopsServing) {
    queue("Lobby", at(11), at(13));
    fs::path lockFile;
    for (const auto& f : fs::directory_iterator(fs::path(scratch->location()).parent_path()))
        if (f.path().extension() == ".lock") lockFile = f.path();
    ASSERT_FALSE(lockFile.empty());
    const std::string theirs = "4242\nL3_Display_Scheduler\nother-machine\n";
    lumi::test::writeBytes(lockFile.string() + ".tmp", theirs);
    fs::rename(lockFile.string() + ".tmp", lockFile);
    ASSERT_TRUE(lumi::test::eventually([&] { return engine->db().engineClaimLost(); }, 15s, 50ms));
    engine->TimerNextEvent_Timer();
    EXPECT_TRUE(engine->ended());
    EXPECT_TRUE(link->sent.empty());
    const auto& lines = engineLog().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Another machine took the engine name") != std::string::npos;
    }));
    engine.reset();
    ASSERT_TRUE(fs::exists(lockFile));
    EXPECT_EQ(lumi::test::readBytes(lockFile), theirs);
    // Its rows were not touched at the end.
    EXPECT_NE(scratch->scalar("SELECT DMStatus FROM SignList WHERE DisplayID = 'Lobby'").toString(),
              "Turned OFF");
}

TEST_F(EngineFixture, EmptyEngineNameIsAskedAndEntered) {
    writeDisplayFile({"Lobby"});
    ScopedScriptedMessageBoxes boxes;
    boxes->answerInput(std::string());
    boxes->answerInput(std::string("Lumicue3 Display Scheduler"));
    boxes->answerInput(std::string("North"));
    EngineSettings s;
    s.DMName = "";
    // An engine name already listed is refused.
    SchedulerDatabase pre;
    ASSERT_TRUE(pre.open(scratch->location()).ok());
    ASSERT_TRUE(pre.registerEngineName("Lumicue3 Display Scheduler").ok());
    pre.close();
    startEngine(s);
    EXPECT_EQ(engine->settings().DMName, "North");
    int inputs = 0;
    bool refused = false;
    for (const auto& b : boxes->shown()) {
        inputs += b.input;
        refused = refused || b.prompt == "This Display Manager already exists";
    }
    EXPECT_EQ(inputs, 3);
    EXPECT_TRUE(refused);
}

TEST(EngineLogLines, KeepsTheLast2001AndFollowsOrHolds) {
    EngineLog log;
    for (int i = 0; i < 2002; ++i) log.LogEvent("line " + std::to_string(i), 4);
    ASSERT_EQ(log.lines().size(), 2001u);
    EXPECT_NE(log.lines().front().find(" line 1"), std::string::npos);
    EXPECT_EQ(log.selected(), 2000);
    log.hold();
    log.select(5);
    log.LogEvent("more", 4);
    EXPECT_EQ(log.selected(), 4) << "holding keeps the line, which moved up by one";
    log.follow();
    log.LogEvent("again", 4);
    EXPECT_EQ(log.selected(), 2000);
}

TEST(EngineLogLines, ClearRemovesTheLogAndItsArchivesOnly) {
    const auto dir = lumi::test::makeTempDir("log");
    EngineLog log;
    log.setFile((dir / "dm.log").string(), 1);
    log.setFileEnabled(true);
    for (int i = 0; i < 40; ++i) log.LogEvent(std::string(60, 'x'), 4);  // past 1 KB: archived
    int archives = 0;
    for (const auto& e : fs::directory_iterator(dir))
        archives += e.path().filename().string() != "dm.log";
    EXPECT_GE(archives, 1);
    lumi::test::writeBytes(dir / "dmconfig.log", "another program's");
    lumi::test::writeBytes(dir / "dm.bak", "kept");
    log.Clear();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dm.bak", "dmconfig.log"}));
    EXPECT_TRUE(log.lines().empty());
    // Logging off: the list still gets every line, the file none.
    log.setFileEnabled(false);
    log.LogEvent("quiet", 4);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "dm.log"));
}

// A line logged by a display's worker is on disk when the call returns, before
// the worker records what it reports: a killed engine leaves no send unlogged.
TEST(EngineLogLines, AWorkersLineIsInTheFileAtOnceAndInTheListLater) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    const auto dir = lumi::test::makeTempDir("logworker");
    EngineLog log;
    log.setFile((dir / "dm.log").string(), 64);
    log.setFileEnabled(true);
    std::thread worker([&] {
        log.LogEvent("DownLoad OK :first", 1);
        log.LogEvent("second", 1);
    });
    worker.join();
    const std::string text = lumi::test::readBytes(dir / "dm.log");
    EXPECT_NE(text.find("DownLoad OK :first"), std::string::npos) << text;
    EXPECT_LT(text.find("first"), text.find("second"));
    EXPECT_TRUE(log.lines().empty()) << "the list is the main thread's";
    ASSERT_TRUE(lumi::test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return log.lines().size() == 2;
        },
        10s, 10ms));
    EXPECT_NE(log.lines()[0].find("first"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("second"), std::string::npos);
}

TEST(EngineLogLines, FileKeepsItsLimitAndArchivesStayFew) {
    ManualClock still(localTimePoint(2025, 3, 30, 1, 59));  // one minute: the names run out
    setClock(&still);
    const auto dir = lumi::test::makeTempDir("logsize");
    {
        EngineLog log;
        log.setFile((dir / "dm.log").string(), 1);
        log.setFileEnabled(true);
        lumi::test::writeBytes(dir / "dm-other.log", "another file");
        for (int i = 0; i < 1500; ++i) log.LogEvent(std::string(100, 'x'), 4);
        EXPECT_TRUE(log.fileError().empty()) << log.fileError();
    }
    setClock(nullptr);
    std::size_t archives = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == "dm.log")
            EXPECT_LE(fs::file_size(e.path()), 1024u + 200u) << "the size limit holds";
        else if (name != "dm-other.log")
            ++archives;
    }
    EXPECT_GE(archives, 1u);
    EXPECT_LE(archives, EngineLog::kMaxArchives);
    EXPECT_TRUE(fs::exists(dir / "dm-other.log"));
}

}  // namespace
}  // namespace lumi::engine::test
