// The pass that reads only what may be due or changing, against the pass over
// every entry: on random tables (recurrence codes, times around midnight and
// the daylight-saving change days, entries on and off display, failed and
// cancelled ones, several displays in several states) both send the same
// playfiles to the same displays in the same order, log the same lines, leave
// the same rows and set the same next check time, on both engines.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "core/playfile/FrameInfoClass.h"
#include "platform/RegAccess.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/tests/EngineTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::engine::test {
namespace {

namespace fs = std::filesystem;
using lumi::test::DbEngine;
using lumi::test::ScratchDatabase;

// The same name goes into the engine's DMName setting and into the Display_Manager column of the
// displays it owns, so the two must stay equal; displays given "Other" belong to someone else.
constexpr const char* kEngine = "PassEngine";
// makeScenario indexes this list with pick(4) and lowers the leading D to make a spelling variant,
// so a change in the count or form of the names has to be carried over there.
const std::vector<std::string> kDisplays = {"D0", "D1", "D2", "D3"};

// A daylight-saving zone for the whole test, the earlier zone restored after.
class ZoneScope {
  public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. tzset makes the C library take up the new zone for the local time conversions that
    // follow.
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        // An unset TZ is kept apart from an empty one, since the C library treats them
        // differently.
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool had_ = false;
    std::string old_;
};

// Gives a quoted SQL literal in local time, cut to whole seconds, so callers join it into a
// statement without adding quotes. It follows the zone set by ZoneScope; in the doubled autumn
// hour two instants an hour apart print the same text.
std::string stamp(DbTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d.000'", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// One random table and pass time, written the same into each database.
struct Scenario {
    DbTime passTime{};
    // Run in this order: one UPDATE for each display, then the entry INSERTs. File names hold an @
    // that run replaces with the playfile folder.
    std::vector<std::string> statements;
    bool manual = false;
    std::string manualDisplay;
};

// Builds everything from one seeded generator. The order of the pick calls decides the table, so
// an added or removed call changes what comes after it for every seed.
Scenario makeScenario(unsigned seed) {
    std::mt19937 rng(seed);
    // Returns 0 to n - 1, and n must be above zero. As a condition, pick(8) is true in about seven
    // cases of eight, while pick(8) == 0 marks the rare case.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Scenario sc;
    // Pass times: around midnight, on the spring and autumn change days (the
    // missing and the doubled hour), and on a plain day.
    const DbTime times[] = {
        localTimePoint(2031, 3, 9, 0, 0, 10),
        localTimePoint(2031, 3, 9, 1, 59, 30),
        localTimePoint(2031, 3, 9, 3, 0, 5),
        localTimePoint(2031, 3, 8, 23, 59, 50),
        localTimePoint(2031, 11, 2, 0, 30),
        localTimePoint(2031, 11, 2, 1, 30),
        localTimePoint(2031, 11, 2, 1, 30) + std::chrono::hours(1),
        localTimePoint(2031, 11, 1, 23, 59, 59),
        localTimePoint(2031, 11, 3, 0, 0, 1),
        localTimePoint(2031, 6, 18, 12, 0),
        localTimePoint(2031, 6, 18, 23, 59, 59),
    };
    sc.passTime = times[pick(static_cast<int>(std::size(times)))];
    const DbTime t = sc.passTime;

    for (const auto& d : kDisplays) {
        const bool enabled = pick(8) != 0;
        const bool ours = pick(8) != 0;
        // An UPDATE needs its row to exist, so run registers the displays before it executes these
        // statements.
        sc.statements.push_back(
            "UPDATE SignList SET Enabled = '" + std::string(enabled ? "Enabled" : "Disabled") +
            "', Display_Manager = '" + (ours ? kEngine : "Other") + "', ShowbyDefault = '" +
            (pick(2) ? "Blank Screen" : "Last Playfile") + "', Status = '" +
            (pick(3) ? "Up" : "Refreshing") + "', Schedule_Changed = " +
            (pick(3) ? "FALSE" : "TRUE") + ", InstantMessage = '" + (pick(8) ? "" : "IM") +
            "', IMonDisplay = " + (pick(6) ? "FALSE" : "TRUE") + " WHERE DisplayID = '" + d + "'");
    }

    using std::chrono::hours;
    using std::chrono::minutes;
    using std::chrono::seconds;
    // Offsets from the pass time: far off, a day off, around the minute.
    const std::chrono::seconds offsets[] = {
        -hours(24 * 40), -hours(24 * 3), -hours(49),  -hours(25),  -hours(24),    -hours(23),
        -hours(2),       -minutes(61),   -minutes(1), -seconds(1), seconds(0),    seconds(1),
        seconds(20),     minutes(1),     minutes(59), hours(1),    hours(3),      hours(23),
        hours(24),       hours(25),      hours(47),   hours(49),   hours(24 * 3), hours(24 * 40)};
    // Shifts a table offset by minus one, zero or plus one minute. For example, hours(24) with
    // pick(3) giving 0 becomes 23 hours 59 minutes after the pass.
    const auto offset = [&] {
        return offsets[pick(static_cast<int>(std::size(offsets)))] + minutes(pick(3) - 1);
    };
    // Zero stands three times among the thirteen values, so plain entries are commoner. The
    // combined values are 88 (8 | 16 | 64) and 130 (128 | 2).
    const int codes[] = {0, 0, 0, 2048, 1, 2, 512, 1024, -1, 4, 8 | 16 | 64, 254, 128 | 2};
    // The order matters: settled entries pick from the first three only, so they never come out as
    // canceled or failed.
    const char* actions[] = {"Queued", "Queued", "", "Canceled", "Xmit Error"};
    // Settled entries (shown, sent, ready, long running) and random ones.
    const int entries = 3 + pick(16);
    for (int i = 0; i < entries; ++i) {
        std::string display = kDisplays[static_cast<std::size_t>(pick(4))];
        // Turns D2 into d2, so both passes must match display names alike whatever the case of the
        // letters.
        if (pick(5) == 0) display[0] = 'd';  // the same display in other letters
        // A name outside kDisplays, for an entry whose display is not in the list.
        if (pick(25) == 0) display = "Gone";
        const bool settled = pick(3) == 0;
        std::string start, stop;
        if (settled && pick(2)) {
            // Takes the start from the first four offsets (25 hours to 40 days before the pass)
            // and the stop from the last four (47 hours to 40 days after), so the entry surely
            // spans the pass time. This relies on the offsets staying sorted.
            start = stamp(t + offsets[pick(4)]);
            stop = stamp(t + offsets[std::size(offsets) - 1 - static_cast<std::size_t>(pick(4))]);
        } else if (settled) {
            // Near the bounds of what the pass may skip.
            const std::chrono::seconds starts[] = {-hours(49), -hours(25), -hours(24) - minutes(1),
                                                   -hours(23), -hours(2),  -minutes(1),
                                                   seconds(0), minutes(1), hours(1)};
            const std::chrono::seconds stops[] = {-hours(1), -seconds(1), seconds(0), seconds(1),
                                                  hours(1),  hours(23),   hours(24),  hours(25),
                                                  hours(47), hours(49)};
            start = stamp(t + starts[pick(static_cast<int>(std::size(starts)))]);
            stop = stamp(t + stops[pick(static_cast<int>(std::size(stops)))]);
        } else {
            // The negative length makes entries that stop before they start; 960 hours is 40 days,
            // the farthest offset in the table above.
            const std::chrono::seconds lengths[] = {-hours(1), seconds(1), minutes(1), hours(2),
                                                    hours(23), hours(25),  hours(72),  hours(960)};
            const DbTime a = t + offset();
            const DbTime b =
                pick(2) ? t + offset() : a + lengths[pick(static_cast<int>(std::size(lengths)))];
            // NULL is written bare, while stamp brings its own quotes, so either can be joined
            // into the VALUES list as it is.
            start = pick(20) == 0 ? "NULL" : stamp(a);
            stop = pick(20) == 0 ? "NULL" : stamp(b);
        }
        const int code =
            settled ? (pick(4) ? 0 : 2048) : codes[pick(static_cast<int>(std::size(codes)))];
        // For a settled entry the || skips the pick, so it is on display, ready and sent without
        // drawing from the generator.
        const bool onDisplay = settled || pick(2);
        const bool ready = settled || pick(2);
        const std::string sent = settled || pick(3) ? stamp(t - hours(1 + pick(30))) : "NULL";
        const std::string action = settled ? actions[pick(3)] : actions[pick(5)];
        // Zero to eleven minutes before the pass, which falls on either side of the five minutes
        // by which run starts its clock early.
        const std::string registered = pick(2) ? stamp(t - minutes(pick(12))) : "NULL";
        const std::string author = pick(3) ? "Lumicue3SchedulerUserNYX" : "Remote";
        sc.statements.push_back(
            "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, Start_Time, Stop_Time, "
            "Reoccurance_Code, Display_Name, User_Action, Sent_Time, Register_Time, OnDisplay, "
            "ReadyToGo) VALUES ('@P" +
            std::to_string(pick(3)) + "', '" + author + "', " + stamp(t - hours(100)) + ", " +
            start + ", " + stop + ", " + std::to_string(code) + ", '" + display + "', '" + action +
            "', " + sent + ", " + registered + ", " + (onDisplay ? "TRUE" : "FALSE") + ", " +
            (ready ? "TRUE" : "FALSE") + ")");
    }
    sc.manual = pick(6) == 0;
    if (sc.manual) sc.manualDisplay = pick(2) ? kDisplays[static_cast<std::size_t>(pick(4))] : "";
    return sc;
}

// What one pass did.
struct Outcome {
    std::vector<std::string> sends;
    std::vector<std::string> log;
    // Next check time and next transmission text joined, so a difference in either fails the
    // comparison.
    std::string next;
    std::string rows;
};

// Runs each scenario twice, each time in a fresh scratch database with a fresh engine, and
// compares the two outcomes.
class PassDifferential : public ::testing::TestWithParam<DbEngine> {
  protected:
    void SetUp() override {
        ScratchDatabase probe(GetParam());
        if (!probe.skipReason().empty()) GTEST_SKIP() << probe.skipReason();
        folder = lumi::test::makeTempDir("pass").string();
        // Writes P0, P1 and P2 with one, two and three frames. Each frame's text names its file
        // and frame, such as "P1 2", so the lines a display receives tell which playfile was sent.
        for (int i = 0; i < 3; ++i) {
            FrameInfoClass pf;
            pf.TotalFrames(static_cast<std::int16_t>(i + 1));
            for (int f = 1; f <= i + 1; ++f) {
                pf.CurrentFrame(static_cast<std::int16_t>(f));
                pf.FrameType(2);
                pf.DelayTime(1000);
                pf.CurrentLineNumber(1);
                pf.CurrentLineText("P" + std::to_string(i) + " " + std::to_string(f));
                pf.TotalDisplayFramesUsedForThisFrame(1);
            }
            ASSERT_TRUE(pf.WritePlayfileToDisk(folder + "/P" + std::to_string(i) + ".LQ3"));
        }
        writeDisplayFile(kDisplays);
    }
    // The listener and the clock refer to locals of run. It clears them itself at its normal end;
    // this covers a run that was left early by an exception.
    void TearDown() override {
        engineLog().setListener(nullptr);
        setClock(nullptr);
    }

    // Sets up the engine five minutes before the pass, loads the table, moves the clock to the
    // pass time, makes two passes and gathers the results. Everything but readAll is the same for
    // both calls, so a difference in the outcome comes from the way the pass reads.
    Outcome run(const Scenario& sc, bool readAll) {
        Outcome out;
        ManualClock fake(sc.passTime - std::chrono::minutes(5));
        setClock(&fake);
        ScratchDatabase scratch(GetParam());
        EXPECT_TRUE(scratch.lastError().empty()) << scratch.lastError();
        // One clock on both sides: the server's time is the test's clock (a
        // clock_timestamp() of the scratch schema, ahead of the server's own
        // in the search path), as the engine's clock is.
        std::string location = scratch.location();
        // The SQL function returns a fixed time, so this must be called again after every move of
        // the fake clock. The fraction is padded by adding 1000000 and dropping the first digit:
        // 5000 microseconds become 1005000, then "005000".
        const auto serverClock = [&](DbTime t) {
            if (GetParam() != DbEngine::PostgreSQL) return;
            const long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
            const std::string schema =
                scratch.scalar("SELECT current_schema()").toString().toStdString();
            EXPECT_TRUE(scratch.exec(QString::fromStdString(
                "CREATE OR REPLACE FUNCTION " + schema +
                ".clock_timestamp() RETURNS timestamptz LANGUAGE sql AS 'SELECT "
                "to_timestamp(" +
                std::to_string(us / 1000000) + "." +
                std::to_string(1000000 + us % 1000000).substr(1) + ")'")))
                << scratch.lastError();
        };
        // PostgreSQL searches pg_catalog first unless the path names it. Named last, it lets the
        // scratch schema's clock_timestamp() win over the built-in one.
        if (GetParam() == DbEngine::PostgreSQL) location += "%2Cpg_catalog";
        serverClock(fake.now());
        SetRegValue("LumicueLite", "Database", "AdminLocation", location);
        auto l = std::make_unique<FakeLink>();
        // The engine takes ownership of the link; this plain pointer is good only while the engine
        // lives, which covers the reading of the sends below.
        FakeLink* link = l.get();
        SchedulerEngine engine(std::move(l));
        engine.setPassReadsAll(readAll);
        EngineSettings s;
        s.DMName = kEngine;
        s.CreateDailyReport = false;
        EXPECT_TRUE(engine.startWith(s, false));
        for (const auto& d : kDisplays)
            EXPECT_TRUE(engine.db().registerDisplay(lumi::test::displayRecord(d, 2), true).ok());
        // Each statement is copied because the scenario is const and serves both runs. Only the @
        // is replaced, so '@P2' becomes the folder, a slash and P2.
        for (std::string sql : sc.statements) {
            const auto at = sql.find("@P");
            if (at != std::string::npos) sql.replace(at, 1, folder + "/");
            EXPECT_TRUE(scratch.exec(QString::fromStdString(sql))) << scratch.lastError() << sql;
        }
        fake.setNow(sc.passTime);
        serverClock(fake.now());
        // Set only after the table is loaded, so the log holds what the passes write and not the
        // lines of the start.
        engineLog().setListener([&out] { out.log.push_back(engineLog().lines().back()); });
        if (sc.manual)
            engine.TransmitManually(sc.manualDisplay);
        else
            engine.Verify();
        // A second pass a little later, over what the first one left.
        fake.advance(std::chrono::seconds(30));
        serverClock(fake.now());
        engine.Verify();
        engineLog().setListener(nullptr);
        for (const auto& sent : link->sent) {
            std::string line = sent.display + ":";
            for (const auto& f : sent.firstLines) line += " " + f;
            out.sends.push_back(line);
        }
        out.next = engine.nextCheck() ? stamp(*engine.nextCheck()) : "none";
        out.next += " " + engine.sNextTransmission();
        // A retry after a failure stamped by the server's clock.
        if (out.next.rfind("'2026-", 0) == 0 || out.next.rfind("'2027-", 0) == 0)
            out.next = "server time";
        out.rows = scratch.dump();
        // Times the database server stamps (PostgreSQL's clock, not the test's).
        std::string masked;
        std::size_t from = 0;
        // Walks the dump field by field up to each bar. The value is what follows the last space
        // or newline of the field, so text before it survives: "5 2026-01-02T03:04" becomes "5
        // NOW".
        for (std::size_t bar = out.rows.find('|'); bar != std::string::npos;
             from = bar + 1, bar = out.rows.find('|', from)) {
            const std::string field = out.rows.substr(from, bar - from);
            const auto blank = field.find_last_of(" \n");
            const std::string value = blank == std::string::npos ? field : field.substr(blank + 1);
            const bool server = value.rfind("2026-", 0) == 0 || value.rfind("2027-", 0) == 0;
            masked += (server ? field.substr(0, field.size() - value.size()) + "NOW" : field) + "|";
        }
        // What follows the last bar has no closing bar and is added unchanged.
        out.rows = masked + out.rows.substr(from);
        setClock(nullptr);
        return out;
    }

    // Made once per test and shared by both runs, so the file paths in the dumped rows are equal.
    std::string folder;
};

TEST_P(PassDifferential, SelectsAndSendsAsThePassOverEveryEntry) {
    // Must come before makeScenario and run, since both turn local times into instants or text.
    ZoneScope zone("America/New_York");
    int sending = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        const Scenario sc = makeScenario(seed);
        const Outcome all = run(sc, true);
        const Outcome byChange = run(sc, false);
        // Stops at the first seed that differs; the seed in the message is enough to rebuild the
        // same table.
        ASSERT_EQ(byChange.sends, all.sends) << "seed " << seed;
        ASSERT_EQ(byChange.log, all.log) << "seed " << seed;
        ASSERT_EQ(byChange.next, all.next) << "seed " << seed;
        ASSERT_EQ(byChange.rows, all.rows) << "seed " << seed;
        // Counts a seed once however much it sends, so at least 11 of the 30 must send. Without
        // this, two passes that both did nothing would pass as equal.
        sending += all.sends.empty() ? 0 : 1;
    }
    // The tables are not all quiet: most passes send something.
    EXPECT_GT(sending, 10);
}

// Each engine runs as a test of its own, and SetUp skips one whose scratch database gives a
// reason.
INSTANTIATE_TEST_SUITE_P(Engines, PassDifferential,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),
                         lumi::test::engineName);

}  // namespace
}  // namespace lumi::engine::test
