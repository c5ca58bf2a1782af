// The advanced rows, the soft-switch preparation, the list texts and the
// saved report of the display information window.

#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/info/AdvancedInfoRows.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/info/InfoReport.h"

namespace lumi::test {
namespace {

std::string valueOf(const std::vector<InfoRow>& rows, const std::string& name) {
    for (const InfoRow& r : rows)
        if (r.name == name) return r.value;
    return "<none>";
}

TEST(AdvancedRows, HeadingsSeparatorsAndValues) {
    classDIAG_STATS s;
    s.appl_name("ZQX 1.0");
    // The type is shown as a character: code 65 gives "A".
    s.sign_type(65);
    // The length is given because a plain literal would end at the zero byte. Group Address lists
    // that zero as well, giving "1,5,0".
    s.group_addresses(std::string("\x01\x05\x00", 3));
    // 131 is 128 + 2 + 1, so bits 8, 2 and 1 are on, and the text lists them from bit 8 down.
    s.switch1(131);
    s.dimsched_periods(15);
    // Five bytes make a period: start hour and minute, stop hour and minute, level. 55 bytes hold
    // eleven of them, and the first reads "06:30  18:00    5".
    s.dimschedule(std::string(55, '\0').replace(0, 5, std::string{6, 30, 18, 0, 5}));
    s.cur_datetime(std::string{13, 5, 9, 12, 25, 7});
    // More than 16 bits can hold, so a narrowed counter would show a different number.
    s.umsgtr(70000);
    const auto rows = AdvancedReportRows(s);
    EXPECT_EQ(rows.front(), (InfoRow{" ", "   GENERAL INFO"}));
    EXPECT_EQ(valueOf(rows, "SignType"), "A");
    EXPECT_EQ(valueOf(rows, "Group Address"), "1,5,0");
    EXPECT_EQ(valueOf(rows, "Current Date/Time"), "13:05:09 12/25/07");
    EXPECT_EQ(valueOf(rows, "Dim Sched Periods"), "15");
    EXPECT_EQ(valueOf(rows, "#0"), "06:30  18:00    5");
    EXPECT_EQ(valueOf(rows, "#10"), "00:00  00:00    0");
    // The record claims 15 periods, yet rows stop at #10, because the list follows the eleven
    // stored periods and not the claimed count.
    EXPECT_EQ(valueOf(rows, "#11"), "<none>");
    EXPECT_EQ(valueOf(rows, "Msg Trans"), "70000");
    EXPECT_EQ(valueOf(rows, "Switch 1").rfind("(131) - |8 ON| |7 OFF| |6 OFF| ", 0), 0u)
        << valueOf(rows, "Switch 1");
    // The separator before the switch settings, then the blank rows.
    const auto sep = std::find(rows.begin(), rows.end(), InfoRow{" ", " "});
    // Must hold before the row after the separator is looked at.
    ASSERT_NE(sep, rows.end());
    EXPECT_EQ(*(sep + 1), (InfoRow{" ", "   SWITCH SETTINGS"}));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), InfoRow{"", ""}), 5);
    // 117 rows and the eleven periods.
    EXPECT_EQ(rows.size(), 117u + 11u);
    EXPECT_EQ(rows.back(), (InfoRow{"Display Name", ""}));
}

TEST(AdvancedRows, DateTimeTextsOfShortFields) {
    // The bytes run hour, minute, second, month, day, year. A field that ends early gives the text
    // up to there, here the time and the month.
    EXPECT_EQ(DiagDateTimeText(std::string{13, 5, 9, 12}), "13:05:09 12");
    EXPECT_EQ(DiagDateTimeText(""), "");
    EXPECT_EQ(CharCodeList("abc"), "97,98,99");
    EXPECT_EQ(CharCodeList(""), "");
}

// The third row is a hint that appears for a response time of 3000 and is gone at 5000.
TEST(AdvancedRows, FailureRowsNameAShortResponseTime) {
    EXPECT_EQ(AdvancedFailureRows("3000").size(), 3u);
    EXPECT_EQ(AdvancedFailureRows("3000").back().value,
              "Message Response Time (3000) might be too short");
    EXPECT_EQ(AdvancedFailureRows("5000").size(), 2u);
    EXPECT_EQ(AdvancedFailureRows("12000").front(),
              (InfoRow{"ERROR", "Failed to retrieve display information."}));
}

// A name may appear once, even with the same value, but blank names are exempt because the report
// uses blank rows as spacing. One "A" and two blanks leave three rows.
TEST(DiagnosticRowsTest, RepeatedKeyIsRefusedButBlankRowsAreNot) {
    DiagnosticRows r;
    EXPECT_TRUE(r.add("A", "1"));
    EXPECT_FALSE(r.add("A", "1"));
    EXPECT_TRUE(r.add("", ""));
    EXPECT_TRUE(r.add("", ""));
    EXPECT_EQ(r.rows().size(), 3u);
}

// A board with fixed switch values and a chosen size, so a test varies only whether the reported
// size matches the configured one.
classDIAG_STATS zBoard(int high, int wide) {
    classDIAG_STATS s;
    s.appl_name("Q5");
    s.switch1(224);
    s.switch2(7);
    s.switch3(3);
    s.switch4(4);
    s.switch5(5);
    s.totpixels_high(static_cast<std::int16_t>(high));
    s.totpixels_wide(static_cast<std::int16_t>(wide));
    return s;
}

TEST(SoftSwitches, TypeTwentyAtFortyEightByOneTwenty) {
    const auto p = PlanSoftSwitches(20, 48, 120, zBoard(48, 120));
    ASSERT_TRUE(p);
    // The plan narrows type 20 at 48 by 120 to 19.
    EXPECT_EQ(p->refinedType, 19);
    EXPECT_EQ(p->switches.modebyte(), 1);
    // The new bytes replace the reported ones: 224 becomes 225 and 7 becomes 34, and the log names
    // both pairs.
    EXPECT_EQ(p->switches.switch1byte(), 225);
    EXPECT_EQ(p->switches.switch2byte(), 34);
    EXPECT_FALSE(p->sizesDiffer);
    EXPECT_EQ(p->logLines, (std::vector<std::string>{"Switch 1 is 224", "Switch 2 is 7",
                                                     "Switch 1 will be set to 225",
                                                     "Switch 2 will be set to 34"}));
}

TEST(SoftSwitches, DifferentSizeAsksWithBothSizes) {
    const auto p = PlanSoftSwitches(20, 48, 120, zBoard(32, 120));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->sizesDiffer);
    // The third switch keeps the value the board reported.
    EXPECT_EQ(p->switches.switch3byte(), 3);
    // The board's size comes first and the configured one second. Swapping them would ask the user
    // for the opposite change.
    EXPECT_EQ(p->question,
              "Display Size Differs from Configuration\r\nDo you want me to change Display "
              "Height (32) and Width (120)\r\nto the LumiCue Configuration Height (48) and Width "
              "(120) ? ");
}

TEST(SoftSwitches, ModuleCountOutsideTheSwitchBitsPreparesNothing) {
    std::string why;
    // A height of 8 or a width of 10000 gives a module count the switch bits cannot hold, so the
    // result is empty. The reason is optional, as the second call shows.
    EXPECT_FALSE(PlanSoftSwitches(20, 8, 120, zBoard(48, 120), &why));
    EXPECT_NE(why.find("soft switches are left"), std::string::npos);
    EXPECT_FALSE(PlanSoftSwitches(20, 48, 10000, zBoard(48, 120)));
}

struct KindCase {
    const char* name;
    const char* kind;
};
class FileKinds : public ::testing::TestWithParam<KindCase> {};
// Upper and lower case count the same, and an empty name falls through to UNKNOWN.
TEST_P(FileKinds, ByLastThreeLetters) { EXPECT_EQ(FileKindOf(GetParam().name), GetParam().kind); }
INSTANTIATE_TEST_SUITE_P(Names, FileKinds,
                         ::testing::Values(KindCase{"a.cff", "FONT"}, KindCase{"B.FNT", "FONT"},
                                           KindCase{"x.txt", "TEXT"}, KindCase{"x.FST", "TEXT"},
                                           KindCase{"p.bmp", "GRAPHIC"},
                                           KindCase{"m.avi", "GRAPHIC"},
                                           KindCase{"p.PHT", "GRAPHIC"}, KindCase{"c.cmd", "CMD"},
                                           KindCase{"s.wav", "UNKNOWN"}, KindCase{"", "UNKNOWN"}));

TEST(InfoTexts, GroupsNumbersAndTypeLabels) {
    EXPECT_EQ(GroupedNumber(1000 + 234567), "235,567");
    EXPECT_EQ(GroupedNumber(0), "0");
    // Zero bytes are unused group slots here and are dropped, unlike in the Group Address row of
    // the advanced list.
    EXPECT_EQ(GroupList(std::string("\x01\x05\x00\x00", 4)), "1,5");
    EXPECT_EQ(GroupList(std::string(3, '\0')), "");

    DisplayInfoView v;
    classDIAG_SIGNTYPE t;
    t.signtype(164);
    t.app_desc("ZQX player");
    t.mon(7);
    t.mday(4);
    t.year(7);
    t.hour(9);
    t.min(5);
    t.sec(3);
    t.bad_frames(3);
    FillTypeLabels(v, t);
    // Year, minute and second are padded to two digits, while month, day and hour are not.
    EXPECT_EQ(v.label("lblSignTypeLastDownload"), "Last Download: 7/4/07 9:05:03");
    EXPECT_EQ(v.label("lblSignTypeTYPE"), "Display Type: 164- Zantor-HD");
    EXPECT_EQ(v.label("lblSignTypeBadFrames"), "Bad Frames: 3");
    EXPECT_TRUE(v.badFramesAlert);
    t.bad_frames(0);
    // Filling again with a count of 0 must take the alert back, or it would stay on after a later
    // good read.
    FillTypeLabels(v, t);
    EXPECT_FALSE(v.badFramesAlert);
    ResetTypeLabels(v);
    EXPECT_EQ(v.label("lblSignTypeGroups"), "Groups: ");
}

TEST(Report, LinesInOrderWithPaddedSizes) {
    DisplayInfoView v;
    // Without the reset the labels would be missing; with it the report prints the captions with
    // nothing behind them.
    ResetTypeLabels(v);
    v.status = "Info Retrieved";
    (void)v.advanced.add("App Name", "ZQX");
    // The second row is the total, which the report prints like a file.
    v.files = {{"TEXT", {"A.TXT", "09:05:03", "07/04/07", "123", "Used", "1", "2", "3"}},
               {"SUM", {"Total Size=", "", "", "12,345,678,901", "", "", "", ""}}};
    v.playOrder = {{"TEXT", {"A.TXT", "5000ms", "No Effect", "No Effect"}},
                   {"TEXT", {"B.TXT", "1ms", "x", "y"}},
                   {"GRAPHIC", {"C.BMP", "2ms", "x", "y"}}};
    const std::string text =
        InfoReportText(v, "Wall\r\nDisplay ID=1\r\n\r\n01/02/2026 10:00:00 AM");
    const std::string expectStart =
        "Display Info 4.0\r\nWall\r\nDisplay ID=1\r\n\r\n01/02/2026 10:00:00 AM\r\n"
        "Status=Info Retrieved\r\n\r\nBASIC INFO\r\nDisplay Type: \r\nPixel Width: \r\n";
    EXPECT_EQ(text.substr(0, expectStart.size()), expectStart);
    // The count includes the total row, so one file gives "2 Entry(s)". Sizes are right-aligned to
    // ten characters, "123" getting seven spaces, and a longer number is printed in full.
    EXPECT_NE(text.find("\r\nADVANCED INFO\r\nApp Name=ZQX\r\n\r\nFILE DIRECTORY\r\n2 Entry(s)\r\n"
                        "FileName\tCreation Time\tCreation Date\tSize Bytes\tStatus\tPhysical "
                        "Page#\tLogical Page#\tPage Offset\t\r\n"
                        "A.TXT\t09:05:03\t07/04/07\t       123\tUsed\t1\t\t2\t\t3\t\r\n"
                        "Total Size=\t\t\t12,345,678,901\t\t\t\t\t\t\t\r\n"),
              std::string::npos)
        << text;
    // The play order has no total row, so its count equals its entries.
    EXPECT_NE(text.find("PLAY ORDER\r\n3 Entry(s)\r\nFile Name\tDelay\tAppear Mode             "
                        "\tDisappear Mode\t\r\nA.TXT\t5000ms\tNo Effect\tNo Effect\t\r\n"
                        "B.TXT\t1ms\tx\ty\t\r\nC.BMP\t2ms\tx\ty\t\r\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace lumi::test
