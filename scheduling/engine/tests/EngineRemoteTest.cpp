/*
 * Drives the engine through its remote folder and checks what comes back. Most tests write a
 * schedule file there, run the import until the file is taken, then read the log lines and the
 * stored entries. The report tests go the other way: they queue entries, set play counters and
 * read the CSV the engine writes into the same folder. Engine, database access and fake clock come
 * from the fixture, so the order of steps matters: the clock and time zone are set before times
 * are built, and a schedule file must stay unchanged between two import calls before it is
 * consumed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/tests/EngineTestSupport.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::engine::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets up three displays: Lobby and Annex take entries, while Hall is known to the database but
// not enabled. Many expected counts below are therefore the number of accepted records times two.
class RemoteFiles : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writeDisplayFile({"Lobby", "Hall", "Annex"});
        EngineSettings s;
        // With the option off, no daily report mixes with the files under test.
        // FirstTickWritesAMissingReportOnce switches it on for itself.
        s.CreateDailyReport = false;
        startEngine(s);
        addDisplay("Lobby");
        addDisplay("Annex");
        // Hall is registered directly, with false as the second argument, instead of through
        // addDisplay. The tests rely on it being refused as a destination and left out of reports.
        ASSERT_TRUE(engine->db().registerDisplay(lumi::test::displayRecord("Hall", 2), false).ok());
        // The path comes from the engine, so this has to follow startEngine.
        remote = fs::path(engine->remoteFolder());
        fs::create_directories(remote);
    }
    // Two ticks: the first sees the file, the second takes it.
    void twoTicks() {
        engine->ImportRemoteSchedules();
        engine->ImportRemoteSchedules();
    }
    // Matches the end of a log line, so a line may carry something in front, but nothing may
    // follow the text. A message that continues with a record count is not found by its beginning
    // alone.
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

// Five records cover the paths through the import: accepted, found by name in the remote folder,
// file missing, date refused, and a repeat of an earlier file.
TEST_F(RemoteFiles, ScheduleCsvEntersEveryEnabledDisplay) {
    const std::string here = playfile("Here");
    lumi::test::writeBytes(remote / "Promo.LQ3", lumi::test::readBytes(here));
    // The second record gives a Windows folder and a different letter case. It is still expected
    // to resolve to Promo.LQ3 beside the schedule, which shows that the last part of the name is
    // looked up there without regard to case.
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
        // Three accepted records leave two rows per display, because records 1 and 5 name the same
        // file and share one row.
        ASSERT_EQ(v.size(), 2u) << d;
        for (const auto& e : v) {
            EXPECT_EQ(e.author, "Remote");
            // Code -1 is stored as a cancellation. The other row must carry code 1 and the start
            // of 7 March, the values of record 5, not 508 and 5 March from record 1.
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
    // Two displays are marked as changed, Lobby and Annex; a refused destination must not add a
    // third.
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
    // The codes are a high bit plus a weekday bit: 516 is 512 + 4 and 2052 is 2048 + 4, both
    // Sunday, while 1032 is 1024 + 8, Monday. The daily window of 8:00 to 18:00 contains the noon
    // times checked below.
    lumi::test::writeBytes(remote / "SCHEDULE.CSV",
                           "\"" + sunday + "\",3/1/2024 8:00 AM,3/9/2024 6:00 PM,516\r\n\"" +
                               alsoSunday + "\",3/1/2024 8:00 AM,3/9/2024 6:00 PM,2052\r\n\"" +
                               monday + "\",3/1/2024 8:00 AM,3/9/2024 6:00 PM,1032\r\n");
    twoTicks();
    ASSERT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    auto rows = engine->db().engineEntries(engine->settings().DMName);
    ASSERT_TRUE(rows.ok()) << rows.error();
    // Uses the running engine's own name and retry delay, since isDue compares the name with the
    // manager stored on the display.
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
        // The import stored each file for Annex too, so the loop keeps Lobby's rows. The set
        // yields the names in sorted order, which is why the expected lists put AlsoSunday before
        // Sunday.
        std::set<std::string> due;
        for (const auto& s : *rows)
            if (iequals(s.entry.displayName, "Lobby") && isDue(s, d.t, who))
                due.insert(s.entry.fileName);
        EXPECT_EQ(std::vector<std::string>(due.begin(), due.end()), d.due);
    }
}

// The first call sees one line. The file then doubles, so the second call finds it changed and has
// to start waiting again; the third finds it unchanged and takes it.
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
    // Two records times two displays gives 4. Loads are counted, not rows: both records name the
    // same file.
    EXPECT_TRUE(logged("Schedule File Processed 4 Records Loaded"));
}

// A file of zero length goes through the same two-tick wait, so it does not stay in the folder
// forever as an unfinished copy.
TEST_F(RemoteFiles, EmptyFileIsLoggedAndDeleted) {
    lumi::test::writeBytes(remote / "SCHEDULE.CSV", "");
    twoTicks();
    EXPECT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    EXPECT_TRUE(logged("Schedule File Processed 0 Records Loaded"));
}

// SCHEDULE2.CSV adds a fifth field, the destination: G- names a group from the registry, D- a
// display and N- a node, with or without quotes. The prefix is case-sensitive, so G-North is
// resolved but g-North is invalid. Group North has two members, Lobby and Hall, of which Hall is
// refused.
TEST_F(RemoteFiles, Schedule2Destinations) {
    const std::string here = playfile("Here");
    SetRegValue("Lumicue3", "MultipleLocationName", "North", "2");
    SetRegValue("Lumicue3", "MultipleLocationData", "North- 1", "Lobby");
    SetRegValue("Lumicue3", "MultipleLocationData", "North- 2", "Hall");
    // The trailing comma matters: the last record then has an empty destination, which stands for
    // all enabled displays.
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
    // Either spelling passes, because the test does not fix whether the blank after the node
    // number is trimmed before logging.
    EXPECT_TRUE(
        logged("Display [Hall] at Node Destination [N-  1 ] Found but have not been enabled "
               "for PC-Scheduler") ||
        logged("Display [Hall] at Node Destination [N-  1] Found but have not been enabled "
               "for PC-Scheduler"));
    EXPECT_TRUE(logged("No Displays found for [G-South]"));
    EXPECT_TRUE(logged("Destination [g-North] Invalid on Schedule2.CSV"));
    EXPECT_TRUE(logged("Destination [X] Invalid on Schedule2.CSV"));
    // Lobby is loaded by G-North, N-1 and the empty destination, Annex by D-Annex, N-1 and the
    // empty destination. That makes the six loads in the log, yet one row remains per display.
    EXPECT_EQ(entriesOf("Lobby").size(), 1u) << "the same file and display is updated in place";
    EXPECT_EQ(entriesOf("Annex").size(), 1u);
    EXPECT_TRUE(entriesOf("Hall").empty());
}

// Both entries start 40 days back, so the stop time alone decides. The one that ended a minute
// more than 30 days ago goes, and the one a minute short of that stays.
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
    // Counters are written straight into the table so that the report has plays to show. Hall's
    // row gets 7 as well, to prove that a display outside the report keeps its count; entry c is
    // left out on purpose.
    ASSERT_TRUE(scratch->exec("UPDATE PlayFileRegistry SET Play_Counter = 7 WHERE ID IN (?, ?, ?)",
                              {qlonglong(a), qlonglong(b), qlonglong(h)}));
    ASSERT_TRUE(
        scratch->exec("UPDATE PlayFileRegistry SET OnDisplay = 1 WHERE ID = ?", {qlonglong(a)}));
    // The name carries the day before the clock's date as month, day, year: on 3 March 2024 it is
    // 030224.
    EXPECT_EQ(engine->dailyReportName(), "EOD030224.CSV");
    // No folder: no report, counters kept, tried again later.
    fs::remove_all(remote);
    EXPECT_FALSE(engine->WriteDailyPlayCounterReport());
    EXPECT_EQ(row(a).playCounter, 7);
    fs::create_directories(remote);
    ASSERT_TRUE(engine->WriteDailyPlayCounterReport());
    const std::string text = lumi::test::readBytes(remote / "EOD030224.CSV");
    const std::string fa = row(a).fileName, fb = row(b).fileName;
    // Entry a was marked as on display, so its status is Displaying. The row ends with the 7 plays
    // counted before the reset.
    EXPECT_NE(text.find(fa + ",Displaying,Lobby," + reportTime(now - 1h) + "," +
                        reportTime(now + 1h) + ",7\r\n"),
              std::string::npos)
        << text;
    // Entry b ended two days ago and is listed because it still holds plays. Its status reads Not
    // Played despite those 7, since that wording depends on a missing sent time and not on the
    // counter.
    EXPECT_NE(text.find(fb + ",Expired / Not Played,Annex,"), std::string::npos) << text;
    EXPECT_EQ(text.find(row(c).fileName), std::string::npos) << "ended, no plays: not reported";
    EXPECT_EQ(text.find("Hall"), std::string::npos);
    // The reset belongs to a successful write. The failed attempt above left the 7 in place, so no
    // plays are lost when the folder is missing.
    EXPECT_EQ(row(a).playCounter, 0);
    EXPECT_EQ(row(b).playCounter, 0);
    EXPECT_EQ(row(h).playCounter, 7) << "another display's counter stays";
    for (const auto& e : fs::directory_iterator(remote))
        EXPECT_EQ(e.path().filename().string(), "EOD030224.CSV") << "no part file left";
}

TEST_F(RemoteFiles, FirstTickWritesAMissingReportOnce) {
    // The engine was started with the option off, so it is changed in the live settings before the
    // timer runs.
    engine->settings().CreateDailyReport = true;
    link->passes = 0;
    engine->TimerNextEvent_Timer();
    EXPECT_TRUE(fs::exists(remote / "EOD030224.CSV"));
    // Two enabled displays, each counted at two points, make four. Counting ahead of the report
    // gets the latest plays into it.
    EXPECT_EQ(link->counted.size(), 2u * 2)
        << "every display before the report, and before each send";
}

// Dates the clock cannot hold are refused, never stored changed; a date at
// the edge of what it holds is kept as written.
TEST_F(RemoteFiles, DatesOutsideTheClockAreRefused) {
    const std::string here = playfile("Here");
    const auto rec = [&](const char* start, const char* stop) {
        return "\"" + here + "\"," + start + "," + stop + ",0\r\n";
    };
    // The first four records each have one date out of range. The accepted years end with 2261:
    // 1/1/2262 is refused, while 11 PM on the last day of 2261 is kept.
    lumi::test::writeBytes(remote / "SCHEDULE.CSV",
                           rec("3/5/2024", "12/31/9999") + rec("01/01/0001", "3/6/2024") +
                               rec("9/1/1677", "3/6/2024") + rec("3/5/2024", "1/1/2262") +
                               rec("3/5/2024", "12/31/2261 11:00 PM"));
    twoTicks();
    EXPECT_TRUE(logged("Data Validation Error on Schedule.CSV - 4 records in all"));
    // One accepted record on two displays gives 2.
    EXPECT_TRUE(logged("Schedule File Processed 2 Records Loaded"));
    const auto v = entriesOf("Lobby");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].stopTime, localTimePoint(2261, 12, 31, 23));
    // A stop time that had overflowed could turn into one long past, and the purge would then
    // delete the row.
    engine->PurgeOldScheduleEntries();
    EXPECT_EQ(entriesOf("Lobby").size(), 1u) << "not taken for an old entry";
}

// Dates found by fuzzing the remote records: years that overflow the clock.
TEST(RemoteRecords, FuzzFoundInputsAreRefusedQuietly) {
    // 2/29/1600 is a real leap day, so it has to be refused for its year and not as a bad calendar
    // date.
    const char* const dates[] = {"12/31/9999",          "1/1/0",      "01/01/0001 12:00 AM",
                                 "9999-12-31T23:59:59", "0000-01-01", "2/29/1600",
                                 "12/31/1677 11:59 PM", "4/12/2262"};
    for (const char* d : dates) EXPECT_FALSE(parseRemoteDate(d).has_value()) << d;
    // These two mark the accepted range from inside: the first day of 1678 and the last second of
    // 2261.
    EXPECT_TRUE(parseRemoteDate("1/1/1678").has_value());
    EXPECT_TRUE(parseRemoteDate("2261-12-31 23:59:59").has_value());
}

TEST_F(RemoteFiles, NamesLeavingTheFolderAreRefused) {
    const std::string here = playfile("Outside");
    // A relative name from the working folder up to the root and down again.
    std::string climbing;
    // One step up per part of the working folder reaches the root: from /a/b the prefix is ../../,
    // and the file's path without its leading slash follows.
    for (const auto& part : fs::current_path().relative_path()) {
        if (!part.empty()) climbing += "../";
    }
    // When the tests run in the root folder there are no parts to count. One step up is added
    // anyway, so that the name still tries to leave its folder.
    if (climbing.empty()) climbing = "../";
    climbing += fs::path(here).relative_path().string();
    // Without this check the record could be refused simply because the file is missing, and the
    // test would prove nothing about the folder rule.
    ASSERT_TRUE(fs::exists(climbing)) << "the name reaches a real file";
    lumi::test::writeBytes(remote / "SCHEDULE.CSV",
                           "\"" + climbing +
                               "\",3/5/2024,3/6/2024,0\r\n"
                               "\"..\\..\\etc\\passwd\",3/5/2024,3/6/2024,0\r\n"
                               "\"" +
                               here + "\",3/5/2024,3/6/2024,0\r\n");
    twoTicks();
    EXPECT_TRUE(logged("File " + climbing + " on Schedule.CSV refused: outside the folder"));
    EXPECT_TRUE(logged("Schedule File Processed 2 Records Loaded")) << "the absolute name only";
    // The row must hold the absolute name exactly as written, which shows that it did not come
    // from either climbing record.
    for (const auto& e : entriesOf("Lobby")) EXPECT_EQ(e.fileName, here);
}

// A file of many bad records: a line for the first and one with the count,
// read a line at a time (a line without end is one refused record).
TEST_F(RemoteFiles, BadRecordsAreLoggedOncePerFileWithACount) {
    // Mixes 5000 bad dates, 50 missing files, one good record and one endless line, so that both
    // kinds of summary line appear in one run.
    const std::string here = playfile("Here");
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += "\"" + here + "\",13/45/2024,3/6/2024,0\r\n";
    for (int i = 0; i < 50; ++i)
        bytes += "\"missing" + std::to_string(i) + ".lq3\",3/5/2024,3/6/2024,0\r\n";
    bytes += "\"" + here + "\",3/5/2024,3/6/2024,0\r\n";
    bytes += std::string(300000, 'x');  // no line end
    lumi::test::writeBytes(remote / "SCHEDULE.CSV", bytes);
    // The log already holds lines from the setup, so the limit at the end is checked on the
    // difference.
    const auto before = engineLog().lines().size();
    twoTicks();
    EXPECT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    // The 5000 bad dates and the unfinished line of x characters make 5001.
    EXPECT_TRUE(logged("Data Validation Error on Schedule.CSV - 5001 records in all"));
    // The first bad date and 19 missing names get lines of their own, twenty in all, which leaves
    // 50 - 19 = 31. The measurement below has no bad dates, so 20 names are logged there and
    // 999980 remain.
    EXPECT_TRUE(logged("31 more records refused on Schedule.CSV"));
    EXPECT_TRUE(logged("Schedule File Processed 2 Records Loaded"));
    EXPECT_LT(engineLog().lines().size() - before, 40u);
}

// A measurement, run by hand (--gtest_also_run_disabled_tests) under
// /usr/bin/time -v: a file of a million refused records, every name another
// missing file, read with the log file on at its usual limit.
TEST_F(RemoteFiles, DISABLED_MillionRefusedRecordsMeasured) {
    const fs::path logFile = fs::path(folder) / "measure" / "dm.log";
    fs::create_directories(logFile.parent_path());
    engineLog().setFile(logFile.string(), 1024);
    engineLog().setFileEnabled(true);
    {
        // The surrounding block closes the stream, so all buffered bytes are on disk before the
        // size is read and the import starts. Binary mode keeps the line ends as written.
        std::ofstream out(remote / "SCHEDULE.CSV", std::ios::binary);
        char line[128];
        for (int i = 0; i < 1000000; ++i) {
            // The zero-padded number makes all records equally long, 73 bytes, well within the
            // buffer. The returned length is therefore exactly what was written, and the file
            // comes to 73,000,000 bytes.
            const int n = std::snprintf(line, sizeof line,
                                        "\"C:\\Shows\\Missing%07d.LQ3\",03/05/2024 10:00:00,"
                                        "03/06/2024 11:00:00,0\r\n",
                                        i);
            out.write(line, n);
        }
    }
    const auto size = fs::file_size(remote / "SCHEDULE.CSV");
    const auto started = std::chrono::steady_clock::now();
    twoTicks();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    EXPECT_FALSE(fs::exists(remote / "SCHEDULE.CSV"));
    std::size_t files = 0;
    std::uintmax_t largest = 0;
    // Counts whatever lies beside dm.log too, so additional log files show up in the printed
    // figures. Their number and size are reported but not asserted.
    for (const auto& e : fs::directory_iterator(logFile.parent_path())) {
        ++files;
        largest = std::max(largest, fs::file_size(e.path()));
    }
    std::printf("file %ju bytes, read in %lld ms, %zu log files, largest %ju bytes\n",
                static_cast<std::uintmax_t>(size), static_cast<long long>(ms), files, largest);
    EXPECT_TRUE(logged("999980 more records refused on Schedule.CSV"));
    // The log is reached through a free function and not through the fixture, so file output is
    // switched off again for the tests that follow.
    engineLog().setFileEnabled(false);
}

TEST_F(RemoteFiles, DailyReportNamesTheCalendarDayBeforeOnChangeDays) {
    struct Case {
        const char* zone;
        int y, mo, d, h, mi;
        const char* name;
    };
    // Subtracting 24 hours would fail here. From 31 March 00:00:30 in Berlin it gives 29 March
    // 23:00:30, because 30 March has 23 hours; from 26 October 23:30:30 it gives 00:30:30 on the
    // same day, because that day has 25.
    const Case cases[] = {
        {"Europe/Berlin", 2025, 3, 31, 0, 0, "EOD033025.CSV"},  // after the 23-hour day
        {"Europe/Berlin", 2025, 3, 30, 23, 59, "EOD032925.CSV"},
        {"Europe/Berlin", 2025, 10, 26, 23, 30, "EOD102525.CSV"},  // inside the 25-hour day
        {"Europe/Berlin", 2025, 10, 27, 0, 30, "EOD102625.CSV"},
        {"America/New_York", 2025, 3, 10, 0, 0, "EOD030925.CSV"},
        {"America/New_York", 2025, 11, 2, 23, 45, "EOD110125.CSV"},
    };
    for (const Case& c : cases) {
        // The zone must be in force before localTimePoint turns the fields into a time, and stay
        // so while the engine works out the name. It is therefore set anew in each round.
        lumi::test::ScopedTimeZone zone(c.zone);
        fakeClock.setNow(localTimePoint(c.y, c.mo, c.d, c.h, c.mi, 30));
        EXPECT_EQ(engine->dailyReportName(), c.name) << c.zone << " " << c.mo << "/" << c.d;
    }
}

TEST_F(RemoteFiles, ReportAfterSpringForwardCoversTheCalendarDayBefore) {
    lumi::test::ScopedTimeZone zone("Europe/Berlin");
    // One calendar day back is 30 March 00:30. A plain 24 hours would reach 29 March 23:30 and
    // wrongly take in the entry that ended at 23:45.
    const DbTime at = localTimePoint(2025, 3, 31, 0, 30);
    fakeClock.setNow(at);
    // Ended 29 March 23:45, before 30 March 00:30 (23 hours before `at`, not 24).
    const auto before =
        queue("Lobby", localTimePoint(2025, 3, 29, 20), localTimePoint(2025, 3, 29, 23, 45));
    const auto inside =
        queue("Lobby", localTimePoint(2025, 3, 30, 1), localTimePoint(2025, 3, 30, 4));
    ASSERT_TRUE(engine->WriteDailyPlayCounterReport());
    const std::string text = lumi::test::readBytes(remote / "EOD033025.CSV");
    EXPECT_EQ(text.find(row(before).fileName), std::string::npos) << text;
    EXPECT_NE(text.find(row(inside).fileName), std::string::npos) << text;
    fs::remove(remote / "EOD033025.CSV");
}

TEST(EngineDates, CalendarDaysBeforeKeepsTheTimeOfDayAcrossChanges) {
    struct Case {
        const char* zone;
        int y, mo, d, h;
        int py, pmo, pd;
        long long hoursBetween;
    };
    // The last column is the real distance: 23 hours across the spring change, 25 across the
    // autumn one, 24 on a plain day. The final case also steps back over a month end.
    const Case cases[] = {
        {"Europe/Berlin", 2025, 3, 31, 0, 2025, 3, 30, 23},
        {"Europe/Berlin", 2025, 10, 26, 12, 2025, 10, 25, 25},
        {"America/New_York", 2025, 3, 9, 12, 2025, 3, 8, 23},
        {"America/New_York", 2025, 3, 1, 6, 2025, 2, 28, 24},
    };
    for (const Case& c : cases) {
        lumi::test::ScopedTimeZone zone(c.zone);
        // The quarter second checks that the part below a second survives the way through calendar
        // fields.
        const DbTime t = localTimePoint(c.y, c.mo, c.d, c.h) + std::chrono::milliseconds(250);
        const DbTime before = calendarDaysBefore(t, 1);
        EXPECT_EQ(before, localTimePoint(c.py, c.pmo, c.pd, c.h) + std::chrono::milliseconds(250))
            << c.zone << " " << c.mo << "/" << c.d;
        // Both times carry the same 250 ms, so the difference is whole hours and the cast cuts
        // nothing off.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::hours>(t - before).count(),
                  c.hoursBetween);
    }
}

}  // namespace
}  // namespace lumi::engine::test
