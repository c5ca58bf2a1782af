// The rules of a transmission without a display: addresses, processor grids
// and regions, the current-file rule, batching, the estimate and its texts,
// and the option records a display record gives.

#include <gtest/gtest.h>

#include <ctime>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/TransmitRules.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "platform/Clock.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi {
namespace {

using namespace std::chrono;

TEST(TransmitRules, ProcessorGridAndGroupAddress) {
    // The maxima are the highest row and column numbers, not counts, so 1 and 1 mean 2 * 2 = 4
    // processors. 0xFE and 0xFF differ in the lowest bit alone: with it clear the result is one
    // processor whatever the higher bits say.
    EXPECT_EQ(CpuGridOf(0x27).rowMax, 1);
    EXPECT_EQ(CpuGridOf(0x27).colMax, 1);
    EXPECT_EQ(CpuGridOf(0x27).processors(), 4);
    EXPECT_EQ(CpuGridOf(0xFE).processors(), 1);
    EXPECT_EQ(CpuGridOf(0xFF).rowMax, 7);
    EXPECT_EQ(CpuGridOf(0xFF).colMax, 7);
    // Below 50 the group address is the first address plus 200, from 50 on it is plus 150: 7 gives
    // 207, 50 gives 200 and 99 gives 249.
    for (auto [first, group] : {std::pair{10, 210}, {50, 200}, {7, 207}, {99, 249}})
        EXPECT_EQ(GroupAddressFor(static_cast<std::int16_t>(first)), group) << first;
}

TEST(TransmitRules, RegionsOfTwoByTwoGridAtAddressTen) {
    // Processors 13, 12, 11, 10 in the order they are converted.
    const CpuGrid g = CpuGridOf(0x27);
    const std::vector<Region> want = {
        {80, 16, 160, 32}, {0, 16, 80, 32}, {80, 0, 160, 16}, {0, 0, 80, 16}};
    // Starts at the last row and column and counts down. When the column falls below 0 it returns
    // to the highest and the row goes down by one, giving (1,1), (1,0), (0,1), (0,0), which
    // matches addresses 13 to 10.
    int row = g.rowMax, col = g.colMax;
    for (const Region& r : want) {
        EXPECT_EQ(ProcessorRegion(160, 32, g, row, col), r) << row << "," << col;
        if (--col < 0) {
            col = g.colMax;
            --row;
        }
    }
    // Halves go to the even neighbour: 45 / 2 = 22.5 -> 22.
    CpuGrid two;
    two.colMax = 1;
    // Rounding halves upward would give 23 here.
    EXPECT_EQ(ProcessorRegion(45, 8, two, 0, 1).xStart, 22);
}

// The description must contain V2.14B including the letter, text may follow it, and the comparison
// minds upper and lower case.
TEST(TransmitRules, NewCheckModeFromFirmwareDescription) {
    EXPECT_TRUE(WantsNewBcc("TARN V2.14B"));
    EXPECT_TRUE(WantsNewBcc("TARN V2.14B rev 7"));
    EXPECT_FALSE(WantsNewBcc("tarn v2.14b"));
    EXPECT_FALSE(WantsNewBcc("TARN V2.14"));
    EXPECT_FALSE(WantsNewBcc(""));
}

// Builds the entry a display would list for a file stamped at the given moment. The time is split
// into local fields, the month is moved from 0-11 to 1-12, and the year keeps two digits: 2024 is
// stored by the C library as 124 and becomes 24.
DisplayFileEntry entryAt(system_clock::time_point t, std::int32_t size = 100) {
    const std::time_t tt = system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    DisplayFileEntry e;
    e.name = "LOGO.BMP";
    e.size = size;
    e.year = tm.tm_year % 100;
    e.mon = tm.tm_mon + 1;
    e.mday = tm.tm_mday;
    e.hour = tm.tm_hour;
    e.min = tm.tm_min;
    e.sec = tm.tm_sec;
    return e;
}

system_clock::time_point localDate(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Minus one lets the library work out whether summer time applies on that date. With local
    // time used here and in entryAt, the tests do not depend on the machine's time zone.
    tm.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&tm));
}

TEST(TransmitRules, CurrentFileRule) {
    const auto stamp = localDate(2024, 6, 15, 12, 0, 0);
    struct Case {
        seconds offset;
        bool current;
    };
    // A difference of up to 2 seconds counts as current. So does a whole number of hours give or
    // take 1 second, up to 8 hours: 3601 passes, 3602 does not, 28801 passes, and 32400, which is
    // 9 hours, does not. Half an hour, 1800, fails as well.
    const std::vector<Case> cases = {
        {0s, true},      {2s, true},    {-2s, true},    {3s, false},    {3599s, true},
        {3600s, true},   {3601s, true}, {3602s, false}, {-3601s, true}, {28801s, true},
        {32400s, false}, {7199s, true}, {1800s, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsEntryCurrent(entryAt(stamp + c.offset), "logo.bmp", 100, stamp), c.current)
            << c.offset.count();
    EXPECT_FALSE(IsEntryCurrent(entryAt(stamp), "LOGO.BMP", 101, stamp)) << "size";
    EXPECT_FALSE(IsEntryCurrent(entryAt(stamp), "OTHER.BMP", 100, stamp)) << "name";
    // One second across New Year is another year.
    const auto newYear = localDate(2024, 1, 1, 0, 0, 0);
    // The 1 second difference alone would be within the tolerance, so this fails on the year, 23
    // against 24.
    EXPECT_FALSE(IsEntryCurrent(entryAt(newYear - 1s), "LOGO.BMP", 100, newYear));
    // Two-digit years from 80 up belong to the 1900s and those below 80 to the 2000s. The entries
    // for 1980 and 2079 then check both sides of that border in the whole rule.
    EXPECT_EQ(FourDigitYear(79), 2079);
    EXPECT_EQ(FourDigitYear(80), 1980);
    const auto in1980 = localDate(1980, 5, 1, 10, 0, 0);
    EXPECT_TRUE(IsEntryCurrent(entryAt(in1980), "LOGO.BMP", 100, in1980));
    auto e79 = entryAt(localDate(2079, 5, 1, 10, 0, 0));
    EXPECT_EQ(e79.year, 79);
    EXPECT_TRUE(IsEntryCurrent(e79, "LOGO.BMP", 100, localDate(2079, 5, 1, 10, 0, 0)));
}

TEST(TransmitRules, BatchingAndBlockSize) {
    EXPECT_EQ(BlockSizeFor("ZQX (2.18)"), 16000);
    EXPECT_EQ(BlockSizeFor("TARN V2.14B"), 1000);
    // A batch keeps 46 bytes of the block free: 1000 - 46 = 954 still fits and 955 does not.
    EXPECT_TRUE(FitsBatch(954, 1000));
    EXPECT_FALSE(FitsBatch(955, 1000));
    EXPECT_EQ(PacketsFor(1, 1000), 1);
    // A started block counts as a packet, so 2001 bytes need two full blocks and a third for the
    // last byte.
    EXPECT_EQ(PacketsFor(2001, 1000), 3);
}

TEST(TransmitRules, EstimateTexts) {
    // 4000 is 3600 + 6 * 60 + 40. A part that is zero is left out, as the minutes are for 3600,
    // but the seconds are shown even when they are 0.
    EXPECT_EQ(EstimateText(4000), "Est.Time Left: 1h 6m 40s");
    EXPECT_EQ(EstimateText(3600), "Est.Time Left: 1h 0s");
    EXPECT_EQ(EstimateText(59), "Est.Time Left: 59s");
    EXPECT_EQ(EstimateText(0), "Est.Time Left: 0s");
    // Sizes are in units of 1024 bytes with halves going to the even number, so 1536 (1.5) and
    // 2560 (2.5) both read as 2 KB.
    EXPECT_EQ(FileTransferText(2, 3, 1536, 2560), "Packet Number 2 of 3   Sent: 2 KB of 2 KB");
    // The command and function are added just in the last case. Command 240, command 0, and a true
    // second argument each leave the text as it was.
    EXPECT_EQ(FailureStatusText("x", false, 240, "OK", 0, "none"), "x");
    EXPECT_EQ(FailureStatusText("x", false, 0, "", 0, ""), "x");
    EXPECT_EQ(FailureStatusText("x", true, 7, "PLAY", 3, "Z"), "x");
    EXPECT_EQ(FailureStatusText("x", false, 241, "ERR", 3, "BAD"), "x CMD:241(ERR) FNC:3(BAD)");
}

TEST(TransmitRules, EstimateOverMonotonicIntervals) {
    // Thirty times 365 whole days after the epoch, less 3 seconds, lies just before midnight UTC,
    // so the loop below passes it on its third step.
    ManualClock manual(system_clock::time_point{} + hours(24 * 365 * 30) - 3s);
    test::ScopedClock use(manual);
    TimeLeftEstimator est;
    est.resetExpected();
    est.addExpected(100);
    est.start();
    EXPECT_FALSE(est.tick()) << "nothing before the first packet";
    for (int i = 0; i < 5; ++i) {
        manual.advance(1s);  // also crosses midnight on the wall clock
        est.packetSent();
        est.packetSent();
        (void)est.tick();
    }
    // 10 of 100 packets took 5 seconds, which is 0.5 seconds each, so the 90 left need 45.
    EXPECT_EQ(est.remaining(), 45);
    // An interval without packets slows the estimate: 6 s for 10 packets.
    manual.advance(1s);
    const auto text = est.tick();
    ASSERT_TRUE(text);
    // At 6 seconds for 10 packets each takes 0.6, and 90 * 0.6 = 54.
    EXPECT_EQ(*text, "Est.Time Left: 54s");
    est.stop();
    EXPECT_FALSE(est.tick());
}

TEST(TransmitRules, TimesOfDay) {
    using P = std::pair<int, int>;
    struct Case {
        const char* text;  // every form a writer of the suite stores, and older files
        std::optional<P> read;
    };
    // Empty text reads as midnight and is not an error. A date in front is ignored and seconds are
    // dropped, but a date alone, or words after the time, give no result. With AM or PM the hour
    // must be 1 to 12, so 13:00 PM and 0:30 AM fail. Without it the hour ends at 23.
    const Case cases[] = {
        {"6:30 PM", P{18, 30}},
        {"12:00 AM", P{0, 0}},
        {"12:15 PM", P{12, 15}},
        {"18:45", P{18, 45}},
        {"", P{0, 0}},
        {"06:05", P{6, 5}},
        {"08:00:00", P{8, 0}},
        {"6:30:59 pm", P{18, 30}},
        {"4/8/2005 8:00:00 AM", P{8, 0}},
        {"4/8/2005 12:00:00 AM", P{0, 0}},
        {"12/31/2005 11:59:00 PM", P{23, 59}},
        {"2005-04-08 17:15:00", P{17, 15}},
        {"2005-04-08T17:15:00", P{17, 15}},
        {"noon", std::nullopt},
        {"13:00 PM", std::nullopt},
        {"0:30 AM", std::nullopt},
        {"24:00", std::nullopt},
        {"8:60", std::nullopt},
        {"4/8/2005", std::nullopt},
        {"8:00 AM tomorrow", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text), c.read) << c.text;
}

// The parameter is the brightness level of the record. Of the three values, 21 is the one that
// brings the schedule into the result.
class OptionRecords : public ::testing::TestWithParam<int> {};

TEST_P(OptionRecords, FromDisplayRecord) {
    DisplayDatabaseClass disp;
    ASSERT_GT(disp.AddNewDisplay("Lobby"), 0);
    disp.CurrentDisplayNumber(disp.FindDisplayByName("Lobby"));
    const int level = GetParam();
    disp.BrightnessLevel(static_cast<std::int16_t>(level));
    disp.LightSensorMinimum(2);
    disp.LightSensorMaximum(8);
    disp.BrightnessScheduleDefaultBrightness(7);
    disp.TempProbeAdjust(-3);
    disp.ScrollingTextSpeed(2);
    disp.TimeZoneAdjustment(-10);
    for (std::int16_t k = 1; k <= 4; ++k) {
        // The schedule setters work on the currently selected entry, so selecting comes before
        // writing. Levels 8 to 11 go into entries 1 to 4.
        disp.CurrentBrightnessScheduleNumber(k);
        disp.BrightnessScheduleXBrightnessLevel(static_cast<std::int16_t>(k + 7));
    }
    disp.CurrentBrightnessScheduleNumber(2);
    disp.BrightnessScheduleXStopTime("6:30 PM");
    const auto r = BuildDisplayOptionRecords(disp);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->brightness.dimlevel(), level);
    EXPECT_EQ(r->range.low_level(), 2);
    EXPECT_EQ(r->range.hi_level(), 8);
    EXPECT_EQ(r->calibration.calibration(), -3);
    EXPECT_EQ(r->speed.speed(), 2);
    EXPECT_EQ(r->timeAdjust, -10);
    if (level == 21) {
        EXPECT_EQ(r->schedule.Num_Periods(), 4);
        EXPECT_EQ(r->schedule.default_brightness(), 7);
        EXPECT_EQ(r->schedule.brightness_level(4), 11);
        EXPECT_EQ(r->schedule.start_hour(1), 0);
        EXPECT_EQ(r->schedule.stop_hour(2), 18);
        EXPECT_EQ(r->schedule.stop_min(2), 30);
        // Building the records moves the selection in the display record: 2 was selected before
        // the call and 4 is afterwards. A caller that needs its own selection must set it again.
        EXPECT_EQ(disp.CurrentBrightnessScheduleNumber(), 4);
    } else {
        EXPECT_EQ(r->schedule.Num_Periods(), 0);
        // Without periods the default brightness is the level itself, and the 7 stored in the
        // record is not used.
        EXPECT_EQ(r->schedule.default_brightness(), level);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OptionRecords, ::testing::Values(5, 11, 21));

}  // namespace
}  // namespace lumi
