/*
 * Checks the engine's scheduling rules as plain functions, with fixed times and hand-built entries
 * and without a running engine or a database. The helpers build an entry that is due for kWho
 * inside its window, and tests then vary the code, the times or a single field. Covered are
 * whether an entry is due, when to look again, how two play lists are merged, the status and time
 * texts, and the reading of remote records and dates. Times are local, so the one test that
 * changes the time zone has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "scheduling/engine/EngineRules.h"

namespace lumi::engine {
namespace {

using std::chrono::minutes;

// Reads its fields in the time zone in force at the moment of the call. Times for another zone
// have to be built after the zone is set.
DbTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return localTimePoint(y, mo, d, h, mi, s);
}

// The display is enabled and managed by the engine named in kWho, so with the default action the
// code and the times alone decide whether the entry is due. The register time is not set; tests of
// the retry delay fill it in.
ScheduledEntry entry(int code, DbTime start, DbTime stop, const std::string& action = "Queued") {
    ScheduledEntry s;
    s.entry.id = 1;
    s.entry.displayName = "Lobby";
    s.entry.reoccuranceCode = code;
    s.entry.startTime = start;
    s.entry.stopTime = stop;
    s.entry.userAction = action;
    s.display.displayId = "Lobby";
    s.display.enabled = "Enabled";
    s.display.displayManager = "Engine A";
    return s;
}

// The second value is the retry delay in minutes. The third, the offset of the database's clock,
// is left at its default here and set in RetryDelayOnTheDatabaseClock.
const EngineIdentity kWho{"Engine A", 5};

// One row of the table in WindowsAndDayTests; the text is printed when the row fails.
struct DueCase {
    const char* what;
    int code;
    DbTime start, stop, t;
    bool due;
};

// On the days the clocks change (10 March and 3 November 2024, both Sundays,
// in a zone with daylight saving) weekday codes above 511, as the remote
// import stores them, are due as on any other Sunday.
TEST(DueRule, WeekdayCodesOnTheDaysTheClocksChange) {
    // The value is copied into a string because setenv may invalidate the pointer from getenv.
    // Afterwards the pointer only tells whether TZ was set at all.
    const char* was = std::getenv("TZ");
    const std::string saved = was ? was : "";
    // The rule is spelled out in POSIX form, so no zone database is needed: daylight saving begins
    // on the second Sunday in March and ends on the first Sunday in November, which are 10 March
    // and 3 November in 2024.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    struct Case {
        DbTime t;
        bool due;
    };
    // Built after tzset, so that the times belong to the new zone. The false cases lie one minute
    // before the window opens, exactly on its closing time, and on the Monday after.
    const Case cases[] = {
        {at(2024, 3, 10, 12), true}, {at(2024, 3, 10, 7, 59), false}, {at(2024, 3, 11, 12), false},
        {at(2024, 11, 3, 12), true}, {at(2024, 11, 3, 18), false},    {at(2024, 11, 4, 12), false},
    };
    // Both codes carry the Sunday bit 4: 516 is 512 + 4 and 2052 is 2048 + 4.
    for (int code : {516, 2052})
        for (const Case& c : cases)
            EXPECT_EQ(isDue(entry(code, at(2024, 3, 1, 8), at(2024, 11, 30, 18)), c.t, kWho), c.due)
                << code << " at " << std::chrono::system_clock::to_time_t(c.t);
    // The checks above do not stop the test on failure, so this point is reached either way. An
    // unset TZ is removed again and not set to an empty string, which would mean a different zone.
    if (was)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A window includes its start and excludes its stop. Codes 0 and 2048 run straight from start to
// stop; repeating codes test the date range and the time of day separately, so 22:00 to 02:00 is
// never open. Weekdays are bits from 4 for Sunday to 256 for Saturday, and 508 is all seven added
// up. Codes 3 and 1536 match no rule and are never due.
TEST(DueRule, WindowsAndDayTests) {
    // 2024-03-03 is a Sunday.
    const DueCase cases[] = {
        {"once, start equals t", 0, at(2024, 3, 3, 10), at(2024, 3, 3, 11), at(2024, 3, 3, 10),
         true},
        {"once, stop equals t", 0, at(2024, 3, 3, 10), at(2024, 3, 3, 11), at(2024, 3, 3, 11),
         false},
        {"once 2048 across days", 2048, at(2024, 3, 2, 22), at(2024, 3, 4, 2), at(2024, 3, 3, 12),
         true},
        {"daily window across midnight is empty", 1, at(2024, 3, 1, 22), at(2024, 3, 9, 2),
         at(2024, 3, 3, 23), false},
        {"daily inside", 1, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), true},
        {"daily before its time of day", 1, at(2024, 3, 1, 8), at(2024, 3, 9, 18),
         at(2024, 3, 3, 7), false},
        {"daily after its last date", 1, at(2024, 3, 1, 8), at(2024, 3, 2, 18), at(2024, 3, 3, 12),
         false},
        {"every other day, its first day", 2, at(2024, 3, 1, 8), at(2024, 3, 9, 18),
         at(2024, 3, 1, 12), true},
        {"every other day, two days on", 2, at(2024, 3, 1, 8), at(2024, 3, 9, 18),
         at(2024, 3, 3, 12), true},
        {"every other day, three days on", 2, at(2024, 3, 1, 8), at(2024, 3, 9, 18),
         at(2024, 3, 4, 12), false},
        {"508 on Sunday", 508, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), true},
        {"508 on Tuesday", 508, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 5, 12), true},
        {"4 on Sunday", 4, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), true},
        {"4 on Monday", 4, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 4, 12), false},
        {"8 on Monday", 8, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 4, 12), true},
        {"256 on Saturday", 256, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 9, 12), true},
        {"3 never", 3, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), false},
        // Codes above 511 with weekday bits, as the remote import stores them.
        {"516 on Sunday", 516, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), true},
        {"516 on Monday", 516, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 4, 12), false},
        {"2052 on Sunday", 2052, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), true},
        {"2052 on Sunday night", 2052, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 20),
         false},
        {"2052 on Monday", 2052, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 4, 12), false},
        {"1536 never", 1536, at(2024, 3, 1, 8), at(2024, 3, 9, 18), at(2024, 3, 3, 12), false},
        {"monthly on the 31st in March", 512, at(2024, 1, 31, 8), at(2024, 12, 31, 18),
         at(2024, 3, 31, 12), true},
        {"monthly on the 31st, April has none", 512, at(2024, 1, 31, 8), at(2024, 12, 31, 18),
         at(2024, 4, 30, 12), false},
        {"yearly on its day", 1024, at(2023, 3, 3, 8), at(2025, 12, 31, 18), at(2024, 3, 3, 12),
         true},
        {"yearly on another month", 1024, at(2023, 3, 3, 8), at(2025, 12, 31, 18),
         at(2024, 4, 3, 12), false},
    };
    // The day rules count from the start date. Every other day from 1 March is due on the 3rd but
    // not on the 4th. Monthly on the 31st skips April and does not move to the 30th. Yearly needs
    // the same month as well as the same day.
    for (const auto& c : cases)
        EXPECT_EQ(isDue(entry(c.code, c.start, c.stop), c.t, kWho), c.due) << c.what;
}

TEST(DueRule, StatusDisplayAndEngine) {
    const DbTime t = at(2024, 3, 3, 12);
    // This entry is due, and the copies below change one thing at a time, so a false result can be
    // put down to that change.
    auto s = entry(1, at(2024, 3, 1, 8), at(2024, 3, 9, 18));
    EXPECT_TRUE(isDue(s, t, kWho));
    EXPECT_TRUE(isDue(s, t, {"ENGINE a", 5})) << "engine names compare without case";
    EXPECT_FALSE(isDue(s, t, {"Engine B", 5}));
    auto c = s;
    c.entry.userAction = "Canceled";
    EXPECT_FALSE(isDue(c, t, kWho));
    auto d = s;
    d.display.enabled = "Disabled";
    EXPECT_FALSE(isDue(d, t, kWho));
    auto e = s;
    e.entry.userAction = "Xmit Error";
    e.entry.registerTime = t - minutes(4);
    EXPECT_FALSE(isDue(e, t, kWho)) << "4 minute boundaries of 5";
    e.entry.registerTime = t - minutes(5);
    EXPECT_TRUE(isDue(e, t, kWho)) << "5 minute boundaries";
    // From 11:55:59 to 12:00:00 just over four minutes pass, but the minute changes five times,
    // and that is what counts against the delay of 5.
    e.entry.registerTime = at(2024, 3, 3, 11, 55, 59);
    EXPECT_TRUE(isDue(e, at(2024, 3, 3, 12, 0, 0), kWho)) << "boundaries, not elapsed minutes";
}

// Register_Time is stamped by the database's clock: a server that runs ten
// minutes ahead neither lets a failed entry through at once nor holds it
// back longer than the retry delay, and its retry time is on the engine's
// clock.
TEST(DueRule, RetryDelayOnTheDatabaseClock) {
    const DbTime t = at(2024, 3, 3, 12);
    // The third value says how far the database's clock is ahead of the engine's.
    const EngineIdentity ahead{"Engine A", 5, minutes(10)};
    auto e = entry(1, at(2024, 3, 1, 8), at(2024, 3, 9, 18), "Xmit Error");
    e.entry.registerTime = t + minutes(10);  // failed just now, by the server's clock
    EXPECT_FALSE(isDue(e, t, ahead)) << "failed just now";
    EXPECT_FALSE(isDue(e, t + minutes(4), ahead)) << "4 of 5 minutes";
    EXPECT_TRUE(isDue(e, t + minutes(5), ahead)) << "the retry delay has passed";
    // The stamp reads 12:10 on the server, which is 12:00 here, so the retry falls at 12:05.
    // Without the correction it would be 12:15.
    EXPECT_EQ(nextCheckTime({e}, t, std::nullopt, ahead), t + minutes(5));
    const EngineIdentity behind{"Engine A", 5, -minutes(10)};
    // A stamp of 11:50 from a server ten minutes behind means 12:00 here. Taken as it stands, it
    // would look ten minutes old and let the entry through at once.
    e.entry.registerTime = t - minutes(10);
    EXPECT_FALSE(isDue(e, t, behind)) << "a server behind: failed just now";
    EXPECT_TRUE(isDue(e, t + minutes(5), behind));
}

TEST(Combine, TheCasesOfTheRule) {
    // Numbers the names from 1, so ids("L", 3) gives L1 L2 L3 and the expected order can be read
    // directly.
    const auto ids = [](const char* p, int n) {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i) v.push_back(p + std::to_string(i));
        return v;
    };
    // Joins the names with single blanks so that a failed case prints both orders in full.
    const auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
        return s;
    };
    struct Case {
        int L, R, start, combine;
        const char* expected;
    };
    // Start 0 begins with R, 1 with L, 2 with the shorter list and 3 with the longer; lists of
    // equal length begin with L under 2 and 3. Combine 0 alternates and appends the rest. Combine
    // 1 repeats the shorter list in whole rounds: 5 against 2 gives two rounds, then L5. Combine 2
    // spreads it between blocks of the longer one, here 5 / 2 = 2 names per block, with the
    // remainder at the end.
    const Case cases[] = {
        {6, 2, 0, 0, "R1 L1 R2 L2 L3 L4 L5 L6"},
        {6, 2, 0, 1, "R1 L1 R2 L2 R1 L3 R2 L4 R1 L5 R2 L6"},
        {6, 2, 0, 2, "R1 L1 L2 L3 R2 L4 L5 L6"},
        {6, 2, 1, 2, "L1 L2 L3 R1 L4 L5 L6 R2"},
        {6, 2, 2, 0, "R1 L1 R2 L2 L3 L4 L5 L6"},
        {6, 2, 2, 2, "R1 L1 L2 L3 R2 L4 L5 L6"},
        {6, 2, 3, 2, "L1 L2 L3 R1 L4 L5 L6 R2"},
        {5, 2, 0, 1, "R1 L1 R2 L2 R1 L3 R2 L4 L5"},
        {5, 2, 1, 2, "L1 L2 R1 L3 L4 R2 L5"},
        {2, 5, 1, 1, "L1 R1 L2 R2 L1 R3 L2 R4 R5"},
        {2, 5, 0, 2, "R1 R2 L1 R3 R4 L2 R5"},
        {2, 5, 2, 0, "L1 R1 L2 R2 R3 R4 R5"},
        {2, 5, 3, 0, "R1 L1 R2 L2 R3 R4 R5"},
        {3, 3, 0, 0, "R1 L1 R2 L2 R3 L3"},
        {3, 3, 0, 1, "R1 L1 R2 L2 R3 L3"},
        {3, 3, 0, 2, "R1 L1 R2 L2 R3 L3"},
        {3, 3, 1, 0, "L1 R1 L2 R2 L3 R3"},
        {3, 3, 2, 1, "L1 R1 L2 R2 L3 R3"},
        {3, 3, 3, 2, "L1 R1 L2 R2 L3 R3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(combineLists(ids("L", c.L), ids("R", c.R), c.start, c.combine)),
                  c.expected)
            << "L" << c.L << " R" << c.R << " start " << c.start << " combine " << c.combine;
    // An empty left list gives an empty result, even though the right one has two names.
    EXPECT_TRUE(combineLists({}, ids("R", 2), 0, 0).empty());
}

// The third argument is a check time that is already set, or none. The result combines it with the
// entries' next starts, stops and retries.
TEST(NextCheck, StartStopRetryAndMidnight) {
    const DbTime t = at(2024, 3, 3, 12);
    // A daily entry starting later today: its start.
    std::vector<ScheduledEntry> v{entry(1, at(2024, 3, 1, 14), at(2024, 3, 9, 18))};
    EXPECT_EQ(nextCheckTime(v, t, std::nullopt, kWho), at(2024, 3, 3, 14));
    // One running now: its stop today.
    v = {entry(1, at(2024, 3, 1, 8), at(2024, 3, 9, 18))};
    // The stop that counts is today's 18:00, not the last one on 9 March.
    EXPECT_EQ(nextCheckTime(v, t, std::nullopt, kWho), at(2024, 3, 3, 18));
    // Both: the start is taken, then an earlier stop replaces it.
    v = {entry(0, at(2024, 3, 3, 15), at(2024, 3, 3, 16)),
         entry(0, at(2024, 3, 3, 11), at(2024, 3, 3, 13))};
    // Of the start at 15:00 and the stop at 13:00, the earlier one has to win, whatever the order
    // of the entries.
    EXPECT_EQ(nextCheckTime(v, t, std::nullopt, kWho), at(2024, 3, 3, 13));
    // A time set by a failed send stays unless a stop comes before it.
    EXPECT_EQ(
        nextCheckTime({entry(1, at(2024, 3, 1, 14), at(2024, 3, 9, 18))}, t, t + minutes(5), kWho),
        t + minutes(5));
    // A failed entry in its window: its retry time.
    auto f = entry(1, at(2024, 3, 1, 8), at(2024, 3, 9, 18), "Xmit Error");
    f.entry.registerTime = at(2024, 3, 3, 11, 58);
    // Failed at 11:58 with a delay of five minutes, so the retry is due at 12:03, well before the
    // stop at 18:00.
    EXPECT_EQ(nextCheckTime({f}, t, std::nullopt, kWho), at(2024, 3, 3, 12, 3));
    // A retry set just before midnight lies on the next day, not before midnight.
    const DbTime late = at(2024, 3, 3, 23, 58);
    // The window itself crosses midnight, so the entry is still running at its retry time: 23:58
    // plus five minutes is 00:03 on 4 March. Put on the current date, 00:03 would lie almost a day
    // in the past.
    auto g = entry(0, at(2024, 3, 3, 23), at(2024, 3, 4, 1), "Xmit Error");
    g.entry.registerTime = late;
    const auto next = nextCheckTime({g}, late, std::nullopt, kWho);
    // Stops the test here when there is no time, since the lines below read the value.
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, at(2024, 3, 4, 0, 3));
    EXPECT_GT(*next, late);
    // Nothing ahead: none.
    EXPECT_FALSE(nextCheckTime({entry(0, at(2024, 3, 1), at(2024, 3, 2))}, t, std::nullopt, kWho));
}

TEST(StatusText, ReportAndGrid) {
    const DbTime now = at(2024, 3, 3, 12);
    struct Case {
        const char* action;
        bool onDisplay;
        bool ended;
        bool sent;
        const char* report;
        const char* grid;
    };
    // The rows show which state wins. A send error beats being on display, and being on display
    // beats having ended. A cancelled entry still showing is only Cancel Requested. The two texts
    // differ for ended entries alone, where the sent time decides the wording.
    const Case cases[] = {
        {"Xmit Error", true, false, true, "Xmit Error", "Xmit Error"},
        {"Queued", true, false, true, "Displaying", "Displaying"},
        {"", true, true, true, "Displaying", "Displaying"},
        {"Queued", false, true, false, "Expired / Not Played", "Expired"},
        {"Queued", false, true, true, "Expired", "Played"},
        {"Queued", false, false, false, "Queued", "Queued"},
        {"Canceled", true, false, true, "Cancel Requested", "Cancel Requested"},
        {"Canceled", false, false, true, "Canceled", "Canceled"},
    };
    for (const auto& c : cases) {
        PlayFileEntry e;
        e.userAction = c.action;
        e.onDisplay = c.onDisplay;
        // One minute to either side of now is enough to make the entry ended or still open.
        e.stopTime = c.ended ? now - minutes(1) : now + minutes(1);
        // When nothing was sent the field stays at its default, which is what separates Expired /
        // Not Played from Expired.
        if (c.sent) e.sentTime = now - minutes(30);
        EXPECT_EQ(reportStatusText(e, now), c.report)
            << c.action << c.onDisplay << c.ended << c.sent;
        EXPECT_EQ(gridStatusText(e, now), c.grid) << c.action << c.onDisplay << c.ended << c.sent;
    }
    // Both formats use a 12-hour clock, so hour 0 is written as 12 AM. The report puts a blank
    // before AM or PM and the grid does not.
    EXPECT_EQ(reportTime(at(2024, 3, 3, 13, 5, 9)), "03/03/2024 01:05:09 PM");
    EXPECT_EQ(gridTime(at(2024, 3, 3, 0, 5, 9)), "03/03/2024 12:05:09AM");
    // Month, day and two-digit year, the same form as the date in the daily report's file name.
    EXPECT_EQ(reportDate(at(2024, 2, 29)), "022924");
}

TEST(RemoteFileText, RecordsAndDates) {
    const auto r = readListRecords(
        "\"C:\\Shows\\A, B.lq3\", 03/05/2024 10:00:00 AM ,\"2024-03-06 18:00\",508\r\n"
        "\r\n"
        "  plain.lq3,3/5/2024,3/6/2024,0,\"D-Lobby\"\n"
        "last.lq3,3/5/2024,3/6/2024,1");
    // Four lines give three records because the blank one is skipped. A comma inside quotes stays
    // in its field, blanks around a field are dropped, and a line may end with or without a
    // carriage return.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (std::vector<std::string>{"C:\\Shows\\A, B.lq3", "03/05/2024 10:00:00 AM",
                                              "2024-03-06 18:00", "508"}));
    EXPECT_EQ(r[1],
              (std::vector<std::string>{"plain.lq3", "3/5/2024", "3/6/2024", "0", "D-Lobby"}));
    EXPECT_EQ(r[2].size(), 4u) << "a short last record without a line end is read";

    // The parser returns an optional, so comparing it with a time also fails when the text was
    // refused.
    EXPECT_EQ(parseRemoteDate("03/05/2024 10:00:00 AM"), at(2024, 3, 5, 10));
    EXPECT_EQ(parseRemoteDate("3/5/2024 12:30 PM"), at(2024, 3, 5, 12, 30));
    // Half past twelve is the edge of the 12-hour clock: with AM it is 00:30, with PM it stays
    // 12:30.
    EXPECT_EQ(parseRemoteDate("3/5/2024 12:30 AM"), at(2024, 3, 5, 0, 30));
    EXPECT_EQ(parseRemoteDate("2024-03-05T18:00:05"), at(2024, 3, 5, 18, 0, 5));
    EXPECT_EQ(parseRemoteDate("2024-03-05"), at(2024, 3, 5));
    // A single bad part refuses the whole text: dots between the parts, a thirteenth month, a day
    // the month lacks (2023 is no leap year), an hour of 25. PM is refused after a year-first
    // date, whose hours are already on the 24-hour clock.
    for (const char* bad : {"", "5.3.2024", "13/01/2024", "02/30/2024", "02/29/2023",
                            "3/5/2024 25:00", "tomorrow", "2024-03-05 10:00 PM"})
        EXPECT_FALSE(parseRemoteDate(bad)) << bad;
}

}  // namespace
}  // namespace lumi::engine
