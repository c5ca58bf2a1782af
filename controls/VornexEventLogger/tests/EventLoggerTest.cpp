// The event log: exact lines, archives by date, reading back, damaged logs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSignalSpy>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "controls/VornexEventLogger/EventLogger.h"
#include "platform/Clock.h"
#include "platform/RegAccess.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// mktime takes the fields as local time, so a clock set to 14:05:09 here gives a stamp of 14:05:09
// in the log whatever the time zone of the machine.
std::chrono::system_clock::time_point localAt(int y, int mo, int d, int h, int mi, int s) {
    std::tm t = LogTime{y, mo, d, h, mi, s}.toTm();
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// ---- line format ----
struct LineCase {
    const char* name;
    LogTime time;
    const char* text;
    const char* line;
};

class LogLineTest : public ::testing::TestWithParam<LineCase> {};

// Each row is checked in both directions, against a literal line and not only against the reader,
// so writer and reader cannot change the format together without a failure.
TEST_P(LogLineTest, WritesAndReadsBack) {
    const auto& c = GetParam();
    EXPECT_EQ(logLine(c.time, c.text), c.line);
    auto back = parseLog(c.line);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ((*back)[0], (LogEntry{c.time, c.text}));
}

// A time of exactly midnight is left out of the stamp, and the year is filled to four digits (987
// becomes 0987). Quotes in the text are doubled, so a text of one quote becomes four: the opening
// one, the pair and the closing one. Line breaks and bytes above 127 go through as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, LogLineTest,
    ::testing::Values(
        LineCase{"Plain",
                 {2026, 12, 17, 14, 5, 9},
                 "Sent Promo",
                 "#2026-12-17 14:05:09#,\"Sent Promo\"\r\n"},
        LineCase{
            "Midnight", {2026, 1, 2, 0, 0, 0}, "Day starts", "#2026-01-02#,\"Day starts\"\r\n"},
        LineCase{"Quotes",
                 {2026, 12, 17, 9, 0, 1},
                 "Sent \"Promo\" to \"Lobby\"",
                 "#2026-12-17 09:00:01#,\"Sent \"\"Promo\"\" to \"\"Lobby\"\"\"\r\n"},
        LineCase{"EarlyYear", {987, 3, 4, 5, 6, 7}, "x", "#0987-03-04 05:06:07#,\"x\"\r\n"},
        LineCase{"OnlyQuote", {2026, 12, 17, 9, 0, 1}, "\"", "#2026-12-17 09:00:01#,\"\"\"\"\r\n"},
        LineCase{"Empty", {2026, 12, 17, 9, 0, 1}, "", "#2026-12-17 09:00:01#,\"\"\r\n"},
        LineCase{"CommaAndBreak",
                 {2026, 12, 17, 9, 0, 1},
                 "a, b\r\nc",
                 "#2026-12-17 09:00:01#,\"a, b\r\nc\"\r\n"},
        LineCase{"HighBytes",
                 {2026, 12, 17, 9, 0, 1},
                 "caf\xe9 \xff",
                 "#2026-12-17 09:00:01#,\"caf\xe9 \xff\"\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    const char* content;
};

class DamagedLogTest : public ::testing::TestWithParam<DamageCase> {};

// A damaged line alone is passed over and the lines around it are kept; two
// damaged lines make the log damaged.
TEST_P(DamagedLogTest, OneIsPassedOverTwoAreRefused) {
    // Most rows already end in a line break, so this adds an empty line, which the reader skips.
    // "Binary" has none and needs it, or the record after it would start on the same line.
    const std::string bad = std::string(GetParam().content) + "\r\n";
    const std::string before = "#2026-12-17 09:00:00#,\"before\"\r\n";
    const std::string middle = "#2026-12-17 10:00:00#,\"middle\"\r\n";
    const std::string after = "#2026-12-17 11:00:00#,\"after\"\r\n";
    // The damaged lines are counted over the whole log, not in a row: the good "middle" record
    // between them does not save it.
    EXPECT_FALSE(parseLog(before + bad + middle + bad + after));
    const auto one = parseLog(before + bad + after);
    ASSERT_TRUE(one);
    std::vector<std::string> texts;
    for (const auto& e : *one) texts.push_back(e.text);
    // This row brings a good record of its own ahead of its damaged line, and that record must be
    // kept.
    const bool keepsOk = std::string(GetParam().name) == "SecondLineBad";
    EXPECT_EQ(texts, keepsOk ? (std::vector<std::string>{"before", "ok", "after"})
                             : (std::vector<std::string>{"before", "after"}));
}

// Each row breaks one part of a record. "Feb30" shows that the day is checked against its month
// and not just against 31, and "LetterInYear" has a letter O where the zero belongs.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedLogTest,
    ::testing::Values(DamageCase{"NoStamp", "\"text\"\r\n"},
                      DamageCase{"BadDate", "#2026-13-01 10:00:00#,\"x\"\r\n"},
                      DamageCase{"Feb30", "#2026-02-30#,\"x\"\r\n"},
                      DamageCase{"Hour24", "#2026-12-17 24:00:00#,\"x\"\r\n"},
                      DamageCase{"Minute60", "#2026-12-17 10:60:00#,\"x\"\r\n"},
                      DamageCase{"LetterInYear", "#2O26-12-17 10:00:00#,\"x\"\r\n"},
                      DamageCase{"OpenStamp", "#2026-12-17 10:00:00,\"x\"\r\n"},
                      DamageCase{"NoComma", "#2026-12-17 10:00:00# \"x\"\r\n"},
                      DamageCase{"NoQuote", "#2026-12-17 10:00:00#,x\r\n"},
                      DamageCase{"OpenText", "#2026-12-17 10:00:00#,\"x\r\n"},
                      DamageCase{"Binary", "\x01\x02\x03"},
                      DamageCase{"SecondLineBad", "#2026-12-17#,\"ok\"\r\ngarbage\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogParseTest, ToleratesEmptyLinesAndLoneQuotes) {
    // The quotes around "hi" are not doubled and still read as part of the text. The first record
    // ends in a bare line feed, and the last one ends with the content, without a line break.
    auto e = parseLog("\r\n#2026-12-17 10:00:00#,\"said \"hi\" there\"\n\r\n#2026-12-17#,\"b\"");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->size(), 2u);
    EXPECT_EQ((*e)[0].text, "said \"hi\" there");
    EXPECT_EQ((*e)[1].text, "b");
    // Empty content is a valid log with no entries, not a damaged one; the dereference relies on
    // that.
    EXPECT_TRUE(parseLog("")->empty());
}

// A line cut short by a full disk, with the next event written after it on
// the same line or the next: the cut line is dropped, no two events merge.
TEST(LogParseTest, ACutLineNeitherMergesNorLosesTheOthers) {
    const std::string next = "#2026-12-17 11:00:00#,\"next\"\r\n";
    // The cuts fall inside the text, before a line break, after the comma, inside the date and
    // behind a quoted word. With "#2026-12-1" the line reads "#2026-12-1#2026-12-17
    // 11:00:00#,...", and the reader must still find the second stamp.
    for (const std::string cut :
         {"#2026-12-17 10:00:00#,\"cut te", "#2026-12-17 10:00:00#,\"cut te\r\n",
          "#2026-12-17 10:00:00#,", "#2026-12-1", "#2026-12-17 10:00:00#,\"with \"quote\" in"}) {
        const auto e = parseLog("#2026-12-17 09:00:00#,\"first\"\r\n" + cut + next);
        ASSERT_TRUE(e) << cut;
        ASSERT_EQ(e->size(), 2u) << cut;
        EXPECT_EQ((*e)[0].text, "first");
        EXPECT_EQ((*e)[1].text, "next") << cut;
        // The time must be the 11:00 of the record itself; 10:00 would mean that the cut line's
        // stamp was joined to the next text.
        EXPECT_EQ((*e)[1].time, (LogTime{2026, 12, 17, 11, 0, 0}));
    }
    // A '#' in a text that starts no record stays text.
    const auto e = parseLog("#2026-12-17 09:00:00#,\"frame #3 #2026#,\"\r\n");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->size(), 1u);
    // "#2026#," has the marks of a stamp around something that is no full date, so it does not
    // split the record.
    EXPECT_EQ((*e)[0].text, "frame #3 #2026#,");
}

TEST(LogParseTest, ReadsStampsWithShortFields) {
    // Stamps another writer left without leading zeros read as the written ones do.
    auto e = parseLog("#2026-1-7 4:05:09#,\"a\"\r\n#2026-3-9 0:00:00#,\"b\"\r\n");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->size(), 2u);
    EXPECT_EQ((*e)[0].time, (LogTime{2026, 1, 7, 4, 5, 9}));
    EXPECT_EQ((*e)[1].time, (LogTime{2026, 3, 9, 0, 0, 0}));
}

// Month, day and hour carry no leading zeros, and 14 o'clock reads as 2 PM. Midnight exactly shows
// the date alone, while one second later the hour 0 shows as 12 AM.
TEST(LogFormatTest, GeneralDate) {
    EXPECT_EQ(generalDate({2026, 12, 7, 14, 5, 9}), "12/7/2026 2:05:09 PM");
    EXPECT_EQ(generalDate({2026, 1, 2, 0, 0, 0}), "1/2/2026");
    EXPECT_EQ(generalDate({2026, 1, 2, 0, 0, 1}), "1/2/2026 12:00:01 AM");
}

struct ArchiveCase {
    const char* name;
    const char* file;
    // 0 stands for no letter; otherwise it goes between the minute and the extension, as in
    // "0907a.log".
    char letter;
    const char* archive;
};

class ArchiveNameTest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveNameTest, Names) {
    const auto& c = GetParam();
    EXPECT_EQ(archiveName(c.file, {2026, 3, 5, 9, 7, 0}, c.letter), c.archive);
}

// The name up to its extension is kept, folder included, and the result ends in ".log" even for
// "events.txt". A name without an extension is kept whole, and an empty one leaves just the stamp
// with its leading space.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveNameTest,
    ::testing::Values(
        ArchiveCase{"Plain", "/var/log/dm.log", 0, "/var/log/dm Mar-05-2026 0907.log"},
        ArchiveCase{"Letter", "dm.log", 'a', "dm Mar-05-2026 0907a.log"},
        ArchiveCase{"OtherExtension", "events.txt", 'b', "events Mar-05-2026 0907b.log"},
        ArchiveCase{"ShortName", "ab", 0, "ab Mar-05-2026 0907.log"},
        ArchiveCase{"Empty", "", 0, " Mar-05-2026 0907.log"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the file ----
class EventLogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::makeTempDir("eventlog");
        file = (dir / "dm.log").string();
        // Stamps and archive names are then taken from the test's clock, which lets the tests
        // compare whole files byte for byte.
        setClock(&clock_);
    }
    // The clock is a member of the fixture and dies with it, so it must be taken out before the
    // next test.
    void TearDown() override { setClock(nullptr); }
    void at(int h, int mi, int s) { clock_.setNow(localAt(2026, 12, 17, h, mi, s)); }
    // Counts everything in the folder except the log itself, so an empty result also proves that
    // no stray file was left. Sorted because a directory is listed in no fixed order.
    std::vector<std::string> archives() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "dm.log") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Stands still unless a test calls at(), which is why the archives below are all named for
    // 1405 and events in one test share a stamp.
    ManualClock clock_{localAt(2026, 12, 17, 14, 5, 9)};
    fs::path dir;
    std::string file;
};

TEST_F(EventLogFileTest, AppendsExactLines) {
    EventLogFile log(file, 256);
    // Receives the event as it is shown to a user, with the general date and single quotes, while
    // the file gets the stamped line with the quotes doubled.
    std::string newLog;
    ASSERT_TRUE(log.EventLog("Engine started", &newLog));
    EXPECT_EQ(newLog, "12/17/2026 2:05:09 PM Engine started");
    at(14, 5, 10);
    ASSERT_TRUE(log.EventLog("Sent \"Promo\""));
    EXPECT_EQ(test::readBytes(file),
              "#2026-12-17 14:05:09#,\"Engine started\"\r\n#2026-12-17 14:05:10#,\"Sent "
              "\"\"Promo\"\"\"\r\n");
}

TEST_F(EventLogFileTest, ArchivesTheLineThatPassesTheLimit) {
    // The line is 36 bytes long: 21 for the stamp, 1 for the comma, 12 for the quoted text and 2
    // for the line break. The limit of 36/1024 is exact in binary, so the first event sits right
    // on it and the second, at 72 bytes, passes it.
    const std::string line = logLine({2026, 12, 17, 14, 5, 9}, "0123456789");
    EventLogFile log(file, static_cast<double>(line.size()) / 1024.0);
    ASSERT_TRUE(log.EventLog("0123456789"));  // exactly at the limit: stays
    EXPECT_TRUE(archives().empty());
    ASSERT_TRUE(log.EventLog("0123456789"));  // past it: written, then moved aside
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(archives(), std::vector<std::string>{"dm Dec-17-2026 1405.log"});
    EXPECT_EQ(test::readBytes(dir / "dm Dec-17-2026 1405.log"), line + line);
    // With the old file moved aside, the next event starts a new one under the same name.
    ASSERT_TRUE(log.EventLog("next"));
    EXPECT_EQ(test::readBytes(file), logLine({2026, 12, 17, 14, 5, 9}, "next"));
}

TEST_F(EventLogFileTest, ArchivesInOneMinuteTakeLetters) {
    // With a limit of 0 every event passes it and is archived at once. The clock stands still, so
    // the three archives want the same name: the first gets it plain, the next two take "a" and
    // "b", and none overwrites another.
    EventLogFile log(file, 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(log.EventLog("e"));
    EXPECT_EQ(archives(),
              (std::vector<std::string>{"dm Dec-17-2026 1405.log", "dm Dec-17-2026 1405a.log",
                                        "dm Dec-17-2026 1405b.log"}));
}

TEST_F(EventLogFileTest, ShortNameArchivesNeutrally) {
    const fs::path before = fs::current_path();
    // The log is given a bare relative name, so the working folder is changed to keep the file and
    // its archive inside the test's own folder.
    fs::current_path(dir);
    EventLogFile log("ab", 0);
    const bool ok = log.EventLog("e");
    // Put back before the first ASSERT, which would leave the function and let later tests run in
    // this folder.
    fs::current_path(before);
    ASSERT_TRUE(ok) << log.lastError();
    EXPECT_TRUE(fs::exists(dir / "ab Dec-17-2026 1405.log"));
}

TEST_F(EventLogFileTest, ClearThenRead) {
    EventLogFile log(file, 256);
    ASSERT_TRUE(log.EventLog("one"));
    ASSERT_TRUE(log.ClearLog());
    // ClearLog empties the list in memory but does not load the "Log Restarted" entry it writes;
    // that one shows up after ReadLog.
    EXPECT_EQ(log.ListCount(), 0);
    ASSERT_TRUE(log.ReadLog());
    ASSERT_EQ(log.ListCount(), 1);
    EXPECT_EQ(log.List(0), "12/17/2026 2:05:09 PM Log Restarted");
    // An index outside the list, on either side, gives an empty string and no error.
    EXPECT_EQ(log.List(1), "");
    EXPECT_EQ(log.List(-1), "");
}

TEST_F(EventLogFileTest, QuoteRoundTripsAndKeepsTheLog) {
    EventLogFile log(file, 256);
    ASSERT_TRUE(log.EventLog("before"));
    // The hard case is the end: the last quote is doubled and then followed by the closing one,
    // and the line break inside the text must not end the record.
    ASSERT_TRUE(log.EventLog("He said \"stop\", then \"go\"\r\nand left \""));
    ASSERT_TRUE(log.EventLog("after"));
    ASSERT_TRUE(log.ReadLog());
    ASSERT_EQ(log.ListCount(), 3);
    EXPECT_EQ(log.entries()[1].text, "He said \"stop\", then \"go\"\r\nand left \"");
    EXPECT_EQ(log.entries()[2].text, "after");
    // A reader that took the text for damage would have moved the log aside.
    EXPECT_TRUE(archives().empty());
}

TEST_F(EventLogFileTest, DamagedLogIsArchivedAndRestarted) {
    // Two damaged lines, which is what it takes for the log to be refused; with one, it would be
    // kept as in the next test.
    const std::string damaged =
        "#2026-12-17 14:00:00#,\"fine\"\r\nthis line is damaged\r\nand this one\r\n";
    test::writeBytes(file, damaged);
    EventLogFile log(file, 256);
    // Reading succeeds although the log was refused: the old bytes go to the archive untouched, a
    // new file is started, and the list stays empty until the next ReadLog finds the restart
    // entry.
    ASSERT_TRUE(log.ReadLog());
    EXPECT_EQ(log.ListCount(), 0);
    ASSERT_EQ(archives(), std::vector<std::string>{"dm Dec-17-2026 1405.log"});
    EXPECT_EQ(test::readBytes(dir / "dm Dec-17-2026 1405.log"), damaged);
    EXPECT_EQ(test::readBytes(file), "#2026-12-17 14:05:09#,\"Log Restarted\"\r\n");
    ASSERT_TRUE(log.ReadLog());
    EXPECT_EQ(log.ListCount(), 1);
}

TEST_F(EventLogFileTest, OneDamagedLineIsPassedOverAndTheLogKept) {
    // The second record breaks off and the third follows on the same line, as after a failed
    // write. Only the cut one is lost.
    const std::string bytes =
        "#2026-12-17 14:00:00#,\"fine\"\r\n#2026-12-17 14:01:00#,\"cut sh"
        "#2026-12-17 14:02:00#,\"later\"\r\n";
    test::writeBytes(file, bytes);
    EventLogFile log(file, 256);
    ASSERT_TRUE(log.ReadLog());
    ASSERT_EQ(log.ListCount(), 2);
    EXPECT_EQ(log.entries()[0].text, "fine");
    EXPECT_EQ(log.entries()[1].text, "later");
    EXPECT_TRUE(archives().empty());
    // Reading leaves the file alone: the damaged line is passed over, not removed.
    EXPECT_EQ(test::readBytes(file), bytes);
}

// A full disk (a file-size limit in a child process) cuts an event's line:
// the event fails with the reason and the file is left as it was before it,
// also while the log keeps its file open between events.
TEST_F(EventLogFileTest, AnEventTheDiskCannotHoldLeavesTheLogAsItWas) {
    EventLogFile log(file, 256);
    ASSERT_TRUE(log.EventLog("first"));
    const std::string before = test::readBytes(file);
    // The limit holds for a whole process, and a lowered hard limit cannot normally be raised
    // again, so it is set in a child and the test process stays free of it.
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends a child that hangs; it then dies by a signal, and the WIFEXITED check reports it.
        alarm(60);
        ::signal(SIGXFSZ, SIG_IGN);
        // Ten bytes of room let the start of the line reach the file, so the log has to take back
        // a partial write and not just report a refused one.
        const rlim_t limit = before.size() + 10;
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        // The open file of the first event, and a fresh log on the same file.
        if (log.EventLog("this event does not fit on the disk")) _exit(1);
        if (log.lastError().find("Cannot write the log file") == std::string::npos) _exit(2);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process, so the system's own reason must appear in the message.
        if (log.lastError().find(std::strerror(EFBIG)) == std::string::npos) _exit(3);
        EventLogFile fresh(file, 256);
        if (fresh.EventLog("nor does this one")) _exit(4);
        // _exit leaves the child without running the exit handlers and buffers it inherited from
        // the test program. The codes 1 to 4 tell which check failed.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Equal bytes show that the ten that fitted were taken out again, for both the log already in
    // use and the fresh one.
    EXPECT_EQ(test::readBytes(file), before);
    // The log object in the parent goes on from the same end of file, so the event joins neither a
    // gap nor a remainder.
    ASSERT_TRUE(log.EventLog("after"));
    ASSERT_TRUE(log.ReadLog());
    ASSERT_EQ(log.ListCount(), 2);
    EXPECT_EQ(log.entries()[1].text, "after");
    EXPECT_TRUE(archives().empty());
}

TEST_F(EventLogFileTest, EmptyAndMissingLogsAreNeutral) {
    EventLogFile log(file, 256);
    // A file that does not exist reads as an empty log, with success. The same holds below for a
    // file of no bytes, and neither is archived as damaged.
    ASSERT_TRUE(log.ReadLog());
    EXPECT_EQ(log.ListCount(), 0);
    // Seeking in an empty list must not touch an entry; the index stays 0.
    log.MoveToDate({2026, 1, 1, 0, 0, 0});
    EXPECT_EQ(log.ListIndex(), 0);
    test::writeBytes(file, "");
    ASSERT_TRUE(log.ReadLog());
    EXPECT_EQ(log.ListCount(), 0);
    EXPECT_TRUE(archives().empty());
}

TEST_F(EventLogFileTest, UnwritableFileFails) {
    // The folder is not created on the way: both writing and clearing fail, and the event leaves a
    // reason in lastError.
    EventLogFile log((dir / "missing" / "dm.log").string(), 256);
    EXPECT_FALSE(log.EventLog("x"));
    EXPECT_FALSE(log.lastError().empty());
    EXPECT_FALSE(log.ClearLog());
}

TEST_F(EventLogFileTest, WindowsPathsAreLocal) {
    EventLogFile log("c:\\Logs\\dm.log", 256);
    // The drive letter is dropped, the backslashes are turned, and the rest is placed under the
    // application's folder.
    EXPECT_EQ(log.localPath(), GetAppPath() + "Logs/dm.log");
    // A path that already starts at a local folder keeps it, and only its backslash is turned.
    log.FileName((dir.string() + "\\sub.log"));
    ASSERT_TRUE(log.EventLog("x"));
    EXPECT_TRUE(fs::exists(dir / "sub.log"));
}

// ---- other programs and other logs on the same file between events ----
struct BetweenCase {
    const char* name;
    // Done to the log file (path `file`, folder `dir`) after event "a".
    void (*between)(const fs::path& dir, const fs::path& file);
    const char* fileAfter;   // the log file after event "b" ("a"/"b" for their lines)
    const char* asideAfter;  // "aside.log" after event "b"; "-" when absent
};

// Spells out a file's expected content: "axb" is the line of event "a", the other program's line,
// then the line of event "b". The stamps match because the clock does not move between the events.
std::string linesOf(const char* names) {
    std::string out;
    for (const char* c = names; *c; ++c)
        out += *c == 'x' ? std::string("other program\r\n")
                         : logLine({2026, 12, 17, 14, 5, 9}, std::string(1, *c));
    return out;
}

class LogBetweenEventsTest : public EventLogFileTest,
                             public ::testing::WithParamInterface<BetweenCase> {};

// The log keeps its file open between events, so before each one it has to find out whether the
// path still names that file. Without this, "b" in the "MovedAside" row would follow "a" into
// aside.log.
TEST_P(LogBetweenEventsTest, EachEventGoesToTheFileThePathNamesThen) {
    const auto& c = GetParam();
    EventLogFile log(file, 256);
    ASSERT_TRUE(log.EventLog("a")) << log.lastError();
    c.between(dir, file);
    ASSERT_TRUE(log.EventLog("b")) << log.lastError();
    EXPECT_EQ(test::readBytes(file), linesOf(c.fileAfter));
    if (std::string(c.asideAfter) == "-")
        EXPECT_FALSE(fs::exists(dir / "aside.log"));
    else
        EXPECT_EQ(test::readBytes(dir / "aside.log"), linesOf(c.asideAfter));
}

// The rows tell a path that names another file from one that names the same file with other
// content. After "Emptied" the next line must start at the beginning, and after "AppendedTo" it
// must follow the other program's line, so a remembered end of file will not do.
INSTANTIATE_TEST_SUITE_P(
    Table, LogBetweenEventsTest,
    ::testing::Values(
        BetweenCase{"Untouched", [](const fs::path&, const fs::path&) {}, "ab", "-"},
        BetweenCase{"Deleted", [](const fs::path&, const fs::path& f) { fs::remove(f); }, "b", "-"},
        BetweenCase{"MovedAside",
                    [](const fs::path& d, const fs::path& f) { fs::rename(f, d / "aside.log"); },
                    "b", "a"},
        BetweenCase{"ReplacedByRename",
                    [](const fs::path& d, const fs::path& f) {
                        test::writeBytes(d / "new.log", "other program\r\n");
                        fs::rename(d / "new.log", f);
                    },
                    "xb", "-"},
        BetweenCase{"DeletedAndWrittenAnew",
                    [](const fs::path&, const fs::path& f) {
                        fs::remove(f);
                        test::writeBytes(f, "other program\r\n");
                    },
                    "xb", "-"},
        BetweenCase{"Emptied", [](const fs::path&, const fs::path& f) { test::writeBytes(f, ""); },
                    "b", "-"},
        BetweenCase{"AppendedTo",
                    [](const fs::path&, const fs::path& f) {
                        std::ofstream(f, std::ios::binary | std::ios::app) << "other program\r\n";
                    },
                    "axb", "-"},
        BetweenCase{"FolderMovedAndMadeAgain",
                    [](const fs::path& d, const fs::path& f) {
                        // Moved aside first so that it survives the removal of the old folder. At
                        // the end the path names a new, empty folder, and the file that got event
                        // "a" can still be checked as aside.log.
                        fs::rename(f, d / "aside.log");
                        const fs::path moved = d.string() + "-moved";
                        fs::rename(d, moved);
                        fs::create_directories(d);
                        fs::rename(moved / "aside.log", d / "aside.log");
                        fs::remove_all(moved);
                    },
                    "b", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventLogFileTest, AnotherWritersBytesCountTowardTheLimit) {
    const std::string other(100, 'x');
    const std::string a = logLine({2026, 12, 17, 14, 5, 9}, "a");
    // Two lines of its own stay 50 bytes below this limit; the other writer's 100 bytes put the
    // file 50 past it. A log that counted only what it wrote itself would not archive.
    EventLogFile log(file, static_cast<double>(2 * a.size() + 50) / 1024.0);
    ASSERT_TRUE(log.EventLog("a"));
    std::ofstream(file, std::ios::binary | std::ios::app) << other;
    ASSERT_TRUE(log.EventLog("a"));  // past the limit only with the other writer's bytes
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::readBytes(dir / "dm Dec-17-2026 1405.log"), a + other + a);
}

TEST_F(EventLogFileTest, TwoLogsOnOneFileFollowEachOthersArchive) {
    const auto line = [](const char* t) { return logLine({2026, 12, 17, 14, 5, 9}, t); };
    // One byte less than three lines, so the third event passes the limit whichever log writes it.
    // The first log wrote only two of them and must count the second's line too.
    const double limit = static_cast<double>(3 * line("1").size() - 1) / 1024.0;
    EventLogFile first(file, limit), second(file, limit);
    ASSERT_TRUE(first.EventLog("1"));
    ASSERT_TRUE(second.EventLog("2"));
    ASSERT_TRUE(first.EventLog("3"));  // past the limit: moved aside by the first
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(second.EventLog("4"));  // the second starts the new file
    // The first log must join the file the second has started, not begin one of its own.
    ASSERT_TRUE(first.EventLog("5"));
    EXPECT_EQ(test::readBytes(dir / "dm Dec-17-2026 1405.log"), line("1") + line("2") + line("3"));
    EXPECT_EQ(test::readBytes(file), line("4") + line("5"));

    // A copy and a renamed log write where their names say.
    second.MaxLength(256);
    // The limit was raised before this because "7" becomes the third line of the file and would
    // pass the old one. The copy starts with the same name and open state, and must leave both
    // behind once it is renamed.
    EventLogFile copy = second;
    copy.FileName((dir / "copy.log").string());
    ASSERT_TRUE(copy.EventLog("6"));
    ASSERT_TRUE(second.EventLog("7"));
    EXPECT_EQ(test::readBytes(dir / "copy.log"), line("6"));
    EXPECT_EQ(test::readBytes(file), line("4") + line("5") + line("7"));
    // A moved log carries on at the end of the same file, so "8" follows "6".
    EventLogFile moved = std::move(copy);
    ASSERT_TRUE(moved.EventLog("8"));
    EXPECT_EQ(test::readBytes(dir / "copy.log"), line("6") + line("8"));
}

TEST_F(EventLogFileTest, ClearedLogTakesTheNextEvent) {
    EventLogFile log(file, 256), other(file, 256);
    ASSERT_TRUE(log.EventLog("a"));
    // The first log still has its file open from event "a". Its next event must follow the restart
    // line that the other log wrote, and "a" must be gone.
    ASSERT_TRUE(other.ClearLog());
    ASSERT_TRUE(log.EventLog("b"));
    EXPECT_EQ(test::readBytes(file), logLine({2026, 12, 17, 14, 5, 9}, "Log Restarted") +
                                         logLine({2026, 12, 17, 14, 5, 9}, "b"));
}

struct MoveCase {
    const char* name;
    int entries;  // entries at 10:00, 10:02, 10:04 ...
    int minute;   // the date sought: 10:<minute>
    // Counted from 0, and equal to the number of entries for a date after the last one.
    long index;
};

class MoveToDateTest : public EventLogFileTest, public ::testing::WithParamInterface<MoveCase> {};

// A date between two entries goes to the later one: 10:07 lies between index 3 (10:06) and index 4
// (10:08) and gives 4. A date before all entries gives 1, or 0 when there is just one entry.
TEST_P(MoveToDateTest, Bisects) {
    const auto& c = GetParam();
    std::string content;
    // Entries two minutes apart leave the odd minutes free for dates that match none. A minute of
    // -1 sorts before the first entry.
    for (int i = 0; i < c.entries; ++i)
        content += logLine({2026, 12, 17, 10, 2 * i, 0}, "e" + std::to_string(i));
    test::writeBytes(file, content);
    EventLogFile log(file, 256);
    ASSERT_TRUE(log.ReadLog());
    log.MoveToDate({2026, 12, 17, 10, c.minute, 0});
    EXPECT_EQ(log.ListIndex(), c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoveToDateTest,
    ::testing::Values(MoveCase{"ExactFirstProbe", 8, 8, 4}, MoveCase{"ExactLater", 8, 2, 1},
                      MoveCase{"Between", 8, 7, 4}, MoveCase{"Later", 8, 30, 8},
                      MoveCase{"Earlier", 8, -1, 1}, MoveCase{"EarlierTwo", 2, -1, 1},
                      MoveCase{"OneEarlier", 1, -1, 0}, MoveCase{"OneLater", 1, 5, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the control ----
TEST_F(EventLogFileTest, ControlRaisesNewLogAndKeepsProperties) {
    EventLogger logger;
    MemoryPropertyBag bag;
    // Properties that still have their default values are not written, so the bag stays empty.
    logger.WriteProperties(bag);
    EXPECT_TRUE(bag.values().empty());
    EXPECT_EQ(logger.FileName(), "c:\\default.log");
    EXPECT_EQ(logger.MaxLength(), 256);

    logger.FileName(file);
    // Naming the file does not create it; the first event does.
    EXPECT_FALSE(fs::exists(file));
    // Switching the control off does not stop the log: the event below is still written and
    // signalled. The value is set so that it differs from its default and goes into the bag.
    logger.Enabled(false);
    QSignalSpy spy(&logger, &EventLogger::NewLog);
    ASSERT_TRUE(logger.EventLog("Display \"Lobby\" done"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "12/17/2026 2:05:09 PM Display \"Lobby\" done");
    ASSERT_TRUE(logger.ReadLog());
    EXPECT_EQ(logger.ListCount(), 1);
    // A day after the only entry, so the index comes out one past it.
    logger.MoveToDate(QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
    EXPECT_EQ(logger.ListIndex(), 1);

    logger.MaxLength(30000);
    logger.WriteProperties(bag);
    EventLogger loaded;
    loaded.ReadProperties(bag);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.FileName(), file);
    EXPECT_EQ(loaded.MaxLength(), 30000);
    EXPECT_EQ(loaded.size(), QSize(33, 30));

    MemoryPropertyBag odd;
    // Values that are neither a number nor a truth value must leave the defaults in place and not
    // turn into 0 or false.
    odd.WriteProperty("MaxLength", "lots", 256.0);
    odd.WriteProperty("Enabled", "maybe", true);
    EventLogger oddOne;
    oddOne.ReadProperties(odd);
    EXPECT_EQ(oddOne.MaxLength(), 256);
    EXPECT_TRUE(oddOne.Enabled());

    if (!test::screenshotFolder().isEmpty()) {
        // Enabled again only for the picture, which shows the 33 by 30 control at four times its
        // size.
        loaded.Enabled(true);
        loaded.show();
        EXPECT_TRUE(test::saveScreenshot(loaded.grab().toImage().scaled(132, 120), "eventlogger"));
    }
}

// The engine's log in a team folder, Anna's engine writing it. Bert puts a
// link of his in the log's place, leading to a private file of Anna's: her
// next event and her Clear go nowhere near it and say why; a pipe in its
// place hangs neither. Real users: children of root that become them.
TEST(SharedEventLog, ALinkOrPipeATeammatePlantedTakesNoEventAndNoClear) {
    LUMI_NEED_TEAM_FOLDER();
    using test::kAnna;
    using test::kBert;
    test::TeamFolder folder;
    const fs::path log = folder.team() / "engine.log";
    const fs::path secret = folder.home(kAnna) / "private.txt";
    test::writeBytes(secret, "Anna's own");
    // The file belongs to Anna and she may write it, so the system itself would let her engine
    // write through the link. Unchanged bytes therefore show that the log refused.
    test::TeamFolder::give(secret, kAnna.uid, kAnna.gid);
    ::chmod(secret.c_str(), 0600);
    // Runs the body in a child process as Anna and gives back its result as the exit code. The
    // bound matters for the pipe, where a plain open for writing waits until somebody reads.
    auto asAnna = [&](const std::function<int()>& body) {
        return test::exitCodeWithin(test::startAsUser(kAnna, body), 20);
    };
    // Anna's engine creates the log first, so the folder is known to take her events before
    // anything is put in the way.
    ASSERT_EQ(asAnna([&] {
                  EventLogFile engine(log.string(), 256);
                  return engine.EventLog("first") ? 0 : 1;
              }),
              0);
    const struct {
        const char* name;
        std::function<bool()> plant;
    } plants[] = {
        {"link", [&] { return ::symlink(secret.c_str(), log.c_str()) == 0; }},
        {"pipe", [&] { return ::mkfifo(log.c_str(), 0666) == 0; }},
    };
    for (const auto& p : plants) {
        SCOPED_TRACE(p.name);
        // Removed by the test process, so Bert's part is only to create something under the free
        // name.
        fs::remove(log);
        ASSERT_EQ(
            test::exitCodeWithin(test::startAsUser(kBert, [&] { return p.plant() ? 0 : 1; }), 20),
            0);
        // The codes name the step that went wrong: 1 for an event taken, 2 for a missing reason, 3
        // for a Clear that went through.
        EXPECT_EQ(asAnna([&] {
                      EventLogFile engine(log.string(), 256);
                      if (engine.EventLog("second")) return 1;
                      if (engine.lastError().find("Cannot open the log file") == std::string::npos)
                          return 2;
                      return engine.ClearLog() ? 3 : 0;
                  }),
                  0);
        EXPECT_EQ(test::readBytes(secret), "Anna's own");
    }
    // Her own log again: Clear is a whole save, which keeps the file hers.
    fs::remove(log);
    ASSERT_EQ(asAnna([&] {
                  EventLogFile engine(log.string(), 256);
                  return engine.EventLog("again") && engine.ClearLog() && engine.EventLog("after")
                             ? 0
                             : 1;
              }),
              0);
    const std::string text = test::readBytes(log);
    EXPECT_NE(text.find("Log Restarted"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
    // Clear drops what was there, so "again" is gone, while the restart line and the event after
    // it are present.
    EXPECT_EQ(text.find("again"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumi
