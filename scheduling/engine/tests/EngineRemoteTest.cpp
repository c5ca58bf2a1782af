#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/tests/EngineTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::engine::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RemoteFiles : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writeDisplayFile({"Lobby", "Hall", "Annex"});
        EngineSettings s;
        s.CreateDailyReport = false;
        startEngine(s);
        addDisplay("Lobby");
        addDisplay("Annex");
        ASSERT_TRUE(engine->db().registerDisplay(lumi::test::displayRecord("Hall", 2), false).ok());
        remote = fs::path(engine->remoteFolder());
        fs::create_directories(remote);
    }
    // Two ticks: the first sees the file, the second takes it.
    void twoTicks() {
        engine->ImportRemoteSchedules();
        engine->ImportRemoteSchedules();
    }
    bool logged(const std::string& text) const {
        for (const auto& l : engineLog().lines())
            if (l.size() >= text.size() &&
                l.compare(l.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }
    std::vector<PlayFileEntry> entriesOf(const std::string& display) {
        auto v = engine->db().entriesOfDisplay(display);
        EXPECT_TRUE(v.ok());
        return v.value();
    }
    fs::path remote;
};

TEST_F(RemoteFiles, ScheduleCsvEntersEveryEnabledDisplay) {
    const std::string here = playfile("Here");
    lumi::test::writeBytes(remote / "Promo.LQ3", lumi::test::readBytes(here));
    lumi::test::writeBytes(
        remote / "schedule.csv",
        "\"" + here +
            "\",\"03/05/2024 10:00:00 AM\",\"03/06/2024 06:00:00 PM\",508\r\n"
            "\"C:\\Elsewhere\\PROMO.lq3\",2024-03-05 08:00,2024-03-05 09:00,-1\r\n"
            "missing.lq3,3/5/2024,3/6/2024,0\r\n"
            "\"" +
            here +
            "\",5.3.2024,3/6/2024,0\r\n"
            "\"" +
            here + "\",3/7/2024,3/8/2024,1");  // a short last record without a line end
    engine->ImportRemoteSchedules();
    EXPECT_TRUE(fs::exists(remote / "schedule.csv")) << "taken only when it held still for a tick";
    engine->ImportRemoteSchedules();
    EXPECT_FALSE(fs::exists(remote / "schedule.csv"));
    // Records 1, 2 and 5 on the two enabled displays; record 5 overwrites record 1.
    EXPECT_TRUE(logged("Schedule File Processed 6 Records Loaded"));
    EXPECT_TRUE(logged("File missing.lq3 on Schedule.CSV Not Found "));
    EXPECT_TRUE(logged("Data Validation Error on Schedule.CSV"));
    for (const char* d : {"Lobby", "Annex"}) {
        const auto v = entriesOf(d);
        ASSERT_EQ(v.size(), 2u) << d;
        for (const auto& e : v) {
            EXPECT_EQ(e.author, "Remote");
            if (e.reoccuranceCode == -1) {
                EXPECT_EQ(e.userAction, "Canceled");
                EXPECT_EQ(fs::path(e.fileName), remote / "Promo.LQ3") << "found in Remote";
            } else {
                EXPECT_EQ(e.userAction, "Queued");
                EXPECT_EQ(e.reoccuranceCode, 1);
                EXPECT_EQ(e.startTime, localTimePoint(2024, 3, 7));
            }
        }
    }
    EXPECT_TRUE(entriesOf("Hall").empty()) << "a disabled display gets nothing";
    const auto marked = engine->db().changedDisplays(engine->settings().DMName);
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(marked->size(), 2u);
}

// The import's own rows go through the engine's due rule: codes with weekday
// bits above 511 are due on their weekdays (2024-03-03 is a Sunday).
TEST_F(RemoteFiles, ImportedWeekdayCodesAreDueOnTheirDays) {
    const std::string sunday = playfile("Sunday");
    const std::string alsoSunday = playfile("AlsoSunday");
    const std::string monday = playfile("Monday");
    lumi::test::writeBytes(remote / "SCHEDULE.CSV",
                           "\"" + sunday + "\",3/1/2024 8:00 AM,3/9/2024 6:00 PM,516\r\n\"" +
                               alsoSunday + "\",3/1/2024 8:00 AM,3/9/2024 6:00 PM,2052\r\n\"" +
                               monday + "\",3/1/2024 8:00 AM,3/9/2024 6:00 PM,1032\r\n");
    twoTicks();
    ASSERT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    auto rows = engine->db().engineEntries(engine->settings().DMName);
    ASSERT_TRUE(rows.ok()) << rows.error();
    const EngineIdentity who{engine->settings().DMName, engine->settings().XmitRetry};
    struct Day {
        DbTime t;
        std::vector<std::string> due;  // file names, sorted
    };
    const Day days[] = {
        {localTimePoint(2024, 3, 3, 12), {alsoSunday, sunday}},
        {localTimePoint(2024, 3, 4, 12), {monday}},
        {localTimePoint(2024, 3, 5, 12), {}},
    };
    for (const Day& d : days) {
        std::set<std::string> due;
        for (const auto& s : *rows)
            if (iequals(s.entry.displayName, "Lobby") && isDue(s, d.t, who))
                due.insert(s.entry.fileName);
        EXPECT_EQ(std::vector<std::string>(due.begin(), due.end()), d.due);
    }
}

TEST_F(RemoteFiles, GrowingFileWaitsUntilItHoldsStill) {
    const std::string here = playfile("Here");
    const std::string line = "\"" + here + "\",3/5/2024,3/6/2024,0\r\n";
    lumi::test::writeBytes(remote / "SCHEDULE.CSV", line);
    engine->ImportRemoteSchedules();
    lumi::test::writeBytes(remote / "SCHEDULE.CSV", line + line);
    engine->ImportRemoteSchedules();
    EXPECT_TRUE(fs::exists(remote / "SCHEDULE.CSV"));
    engine->ImportRemoteSchedules();
    EXPECT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    EXPECT_TRUE(logged("Schedule File Processed 4 Records Loaded"));
}

TEST_F(RemoteFiles, EmptyFileIsLoggedAndDeleted) {
    lumi::test::writeBytes(remote / "SCHEDULE.CSV", "");
    twoTicks();
    EXPECT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    EXPECT_TRUE(logged("Schedule File Processed 0 Records Loaded"));
}

TEST_F(RemoteFiles, Schedule2Destinations) {
    const std::string here = playfile("Here");
    SetRegValue("Lumicue3", "MultipleLocationName", "North", "2");
    SetRegValue("Lumicue3", "MultipleLocationData", "North- 1", "Lobby");
    SetRegValue("Lumicue3", "MultipleLocationData", "North- 2", "Hall");
    const std::string f = "\"" + here + "\",3/5/2024,3/6/2024,0,";
    lumi::test::writeBytes(remote / "SCHEDULE2.CSV", f + "\"G-North\"\r\n" + f + "\"D-Annex\"\r\n" +
                                                         f + "D-Hall\r\n" + f + "N-  1 \r\n" + f +
                                                         "G-South\r\n" + f + "g-North\r\n" + f +
                                                         "X\r\n" + f + "\r\n");
    twoTicks();
    EXPECT_FALSE(fs::exists(remote / "SCHEDULE2.CSV"));
    // G-North: Lobby; D-Annex: Annex; N-1: Lobby and Annex; empty: Lobby and Annex.
    EXPECT_TRUE(logged("Schedule File Processed 6 Records Loaded"));
    EXPECT_TRUE(
        logged("Destination [Hall] Found but Display have not been enabled for PC-Scheduler"));
    EXPECT_TRUE(logged("Display [Hall] have not been enabled for PC-Scheduler"));
    EXPECT_TRUE(
        logged("Display [Hall] at Node Destination [N-  1 ] Found but have not been enabled "
               "for PC-Scheduler") ||
        logged("Display [Hall] at Node Destination [N-  1] Found but have not been enabled "
               "for PC-Scheduler"));
    EXPECT_TRUE(logged("No Displays found for [G-South]"));
    EXPECT_TRUE(logged("Destination [g-North] Invalid on Schedule2.CSV"));
    EXPECT_TRUE(logged("Destination [X] Invalid on Schedule2.CSV"));
    EXPECT_EQ(entriesOf("Lobby").size(), 1u) << "the same file and display is updated in place";
    EXPECT_EQ(entriesOf("Annex").size(), 1u);
    EXPECT_TRUE(entriesOf("Hall").empty());
}

TEST_F(RemoteFiles, PurgeBoundaryIsThirtyDays) {
    const DbTime now = fakeClock.now();
    const auto old = queue("Lobby", now - 40 * 24h, now - 30 * 24h - 1min);
    const auto kept = queue("Lobby", now - 40 * 24h, now - 30 * 24h + 1min);
    engine->PurgeOldScheduleEntries();
    EXPECT_FALSE(engine->db().entry(old)->has_value());
    EXPECT_TRUE(engine->db().entry(kept)->has_value());
}

TEST_F(RemoteFiles, DailyReportIsWholeAndResetsTheCounters) {
    const DbTime now = fakeClock.now();  // 3 March 2024, 12:00
    const auto a = queue("Lobby", now - 1h, now + 1h);
    const auto b = queue("Annex", now - 72h, now - 48h);  // ended, still counting
    const auto c = queue("Annex", now - 72h, now - 48h);  // ended, nothing counted
    const auto h = queue("Hall", now - 1h, now + 1h);     // disabled display
    ASSERT_TRUE(scratch->exec("UPDATE PlayFileRegistry SET Play_Counter = 7 WHERE ID IN (?, ?, ?)",
                              {qlonglong(a), qlonglong(b), qlonglong(h)}));
    ASSERT_TRUE(
        scratch->exec("UPDATE PlayFileRegistry SET OnDisplay = 1 WHERE ID = ?", {qlonglong(a)}));
    EXPECT_EQ(engine->dailyReportName(), "EOD030224.CSV");
    // No folder: no report, counters kept, tried again later.
    fs::remove_all(remote);
    EXPECT_FALSE(engine->WriteDailyPlayCounterReport());
    EXPECT_EQ(row(a).playCounter, 7);
    fs::create_directories(remote);
    ASSERT_TRUE(engine->WriteDailyPlayCounterReport());
    const std::string text = lumi::test::readBytes(remote / "EOD030224.CSV");
    const std::string fa = row(a).fileName, fb = row(b).fileName;
    EXPECT_NE(text.find(fa + ",Displaying,Lobby," + reportTime(now - 1h) + "," +
                        reportTime(now + 1h) + ",7\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(fb + ",Expired / Not Played,Annex,"), std::string::npos) << text;
    EXPECT_EQ(text.find(row(c).fileName), std::string::npos) << "ended, no plays: not reported";
    EXPECT_EQ(text.find("Hall"), std::string::npos);
    EXPECT_EQ(row(a).playCounter, 0);
    EXPECT_EQ(row(b).playCounter, 0);
    EXPECT_EQ(row(h).playCounter, 7) << "another display's counter stays";
    for (const auto& e : fs::directory_iterator(remote))
        EXPECT_EQ(e.path().filename().string(), "EOD030224.CSV") << "no part file left";
}

TEST_F(RemoteFiles, FirstTickWritesAMissingReportOnce) {
    engine->settings().CreateDailyReport = true;
    link->passes = 0;
    engine->TimerNextEvent_Timer();
    EXPECT_TRUE(fs::exists(remote / "EOD030224.CSV"));
    EXPECT_EQ(link->counted.size(), 2u * 2)
        << "every display before the report, and before each send";
}

}  // namespace
}  // namespace lumi::engine::test
