/*
 * Checks the diagnostics records in both directions. Requests are built in two tables, one
 * comparing exact bytes and one comparing the error number of a build that must fail. Replies are
 * made by typeReply and statsReply, which later tests shorten or patch at fixed offsets to probe
 * the parsers' length steps and number ranges. An offset changed in one of those makers therefore
 * has to be changed in the tests that cut or patch its text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Error.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_RANGE.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_SCHEDULE.h"
#include "transmission/protocol/classDIAG_GROUPS.h"
#include "transmission/protocol/classDIAG_GROUP_MASTERS.h"
#include "transmission/protocol/classDIAG_GTIME.h"
#include "transmission/protocol/classDIAG_HWTEMP.h"
#include "transmission/protocol/classDIAG_PIXEL_CONTROL.h"
#include "transmission/protocol/classDIAG_SCROLL_OPTIONS.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"
#include "transmission/protocol/classDIAG_STATS.h"
#include "transmission/protocol/classDIAG_STIME.h"
#include "transmission/protocol/classDIAG_TEMP_CALIBRATION.h"
#include "transmission/protocol/classDIAG_TEST.h"
#include "transmission/protocol/classDIAG_VERSION.h"
#include "transmission/protocol/tests/WireTestBytes.h"

namespace lumi {
namespace {

using test::BuildCase;
using test::built;
using test::bytes;
using test::FailCase;
using test::hex;
using test::nuls;
using test::RecordBuild;
using test::RecordBuildFails;

// Each entry holds a case name, a lambda that fills a fresh record and returns its data, and the
// bytes expected. One-byte fields go as they are and two-byte fields low byte first.
INSTANTIATE_TEST_SUITE_P(
    Diag, RecordBuild,
    ::
        testing::
            Values(
                BuildCase{"Clock",
                          [] {
                              classDIAG_STIME r;
                              // The seven values differ except for sec and year, so most swaps of
                              // fields would show. The day goes before the month: 24 is 18h, 12 is
                              // 0Ch.
                              r.hour(13), r.min(5), r.sec(9), r.mday(24), r.mon(12), r.year(9),
                                  r.wday(4);
                              return r.ConvertDataIntoStr();
                          },
                          bytes({0x0D, 0x05, 0x09, 0x18, 0x0C, 0x09, 0x04})},
                BuildCase{"Brightness",
                          [] {
                              classDIAG_BRIGHTNESS r;
                              r.dimlevel(11);
                              return r.GetStringFromData();
                          },
                          bytes({0x0B})},
                BuildCase{"GroupsEmpty", [] { return classDIAG_GROUPS().GetStringFromData(); },
                          nuls(10)},
                BuildCase{"GroupsLongGoesWhole",
                          [] {
                              classDIAG_GROUPS r;
                              // An empty list is padded to ten bytes, but ten is no upper limit:
                              // these twelve characters go out uncut.
                              r.groups("ABCDEFGHIJKL");
                              return r.GetStringFromData();
                          },
                          "ABCDEFGHIJKL"},
                BuildCase{"Test",
                          [] {
                              classDIAG_TEST r;
                              // The test code is one byte, row and column are two: 300 is 012Ch
                              // and goes as 2C 01.
                              r.testcode(1), r.row(300), r.col(2);
                              return r.GetStringFromData();
                          },
                          bytes({0x01, 0x2C, 0x01, 0x02, 0x00})},
                BuildCase{"BrightnessRange",
                          [] {
                              classDIAG_BRIGHTNESS_RANGE r;
                              r.low_level(2), r.hi_level(9);
                              return r.GetStringFromData();
                          },
                          bytes({0x02, 0x09})},
                BuildCase{"ScheduleWithoutPeriods",
                          [] {
                              classDIAG_BRIGHTNESS_SCHEDULE r;
                              // Without periods the data is the two-byte count and the default
                              // brightness, three bytes in all.
                              r.default_brightness(5);
                              return r.GetStringFromData();
                          },
                          bytes({0x00, 0x00, 0x05})},
                BuildCase{"ScheduleTwoPeriods",
                          [] {
                              classDIAG_BRIGHTNESS_SCHEDULE r;
                              r.default_brightness(5);
                              // The count has to be set before the periods, because it makes the
                              // slots that the numbered setters fill.
                              r.Num_Periods(2);
                              // A period takes five bytes in the order start hour and minute, stop
                              // hour and minute, level. Period 1 is 06 1E 12 00 08, and two
                              // periods make 2 + 1 + 2 * 5 = 13 bytes.
                              r.start_hour(1, 6), r.start_min(1, 30), r.stop_hour(1, 18),
                                  r.stop_min(1, 0);
                              r.brightness_level(1, 8);
                              r.start_hour(2, 18), r.start_min(2, 0), r.stop_hour(2, 23),
                                  r.stop_min(2, 15);
                              r.brightness_level(2, 3);
                              return r.GetStringFromData();
                          },
                          bytes({0x02, 0x00, 0x05, 0x06, 0x1E, 0x12, 0x00, 0x08, 0x12, 0x00, 0x17,
                                 0x0F, 0x03})},
                BuildCase{"TempCalibrationNegative",
                          [] {
                              classDIAG_TEMP_CALIBRATION r;
                              // A negative value goes as two's complement in two bytes: -3 is
                              // FFFDh, sent as FD FF.
                              r.calibration(-3);
                              return r.GetStringFromData();
                          },
                          bytes({0xFD, 0xFF})},
                BuildCase{"TempCalibrationPositive",
                          [] {
                              classDIAG_TEMP_CALIBRATION r;
                              r.calibration(5);
                              return r.GetStringFromData();
                          },
                          bytes({0x05, 0x00})},
                BuildCase{"SoftSwitches",
                          [] {
                              classDIAG_SOFT_SWITCHES r;
                              r.modebyte(1), r.switch1byte(2), r.switch2byte(3), r.switch3byte(4);
                              // 255 is the largest value a one-byte field takes, sent as FFh.
                              r.switch4byte(5), r.switch5byte(255);
                              return r.GetStringFromData();
                          },
                          bytes({1, 2, 3, 4, 5, 0xFF})},
                BuildCase{"HwTemp",
                          [] {
                              classDIAG_HWTEMP r;
                              // 1000 is 03E8h, low byte first E8 03.
                              r.hwfrequency(1000);
                              return r.GetStringFromData();
                          },
                          bytes({0xE8, 0x03})},
                BuildCase{"GroupMasters",
                          [] {
                              classDIAG_GROUP_MASTERS r;
                              // The master byte comes first, then the list padded with NULs to ten
                              // bytes, so one id of 201 (C9h) is followed by nine.
                              r.broadcast_id(255), r.group_ids(bytes({201}));
                              return r.GetStringFromData();
                          },
                          bytes({0xFF, 0xC9}) + nuls(9)},
                BuildCase{"ScrollOptions",
                          [] {
                              classDIAG_SCROLL_OPTIONS r;
                              // The trailer is padded to 32 bytes: three letters and 29 NULs after
                              // the two option bytes.
                              r.scrollclear(1), r.scrollrepeat(3), r.scrolltrailer("END");
                              return r.GetStringFromData();
                          },
                          bytes({0x01, 0x03, 0x45, 0x4E, 0x44}) + nuls(29)},
                BuildCase{"PixelControlEmpty",
                          [] { return classDIAG_PIXEL_CONTROL().GetStringFromData(); },
                          bytes({0x00})},
                BuildCase{
                    "PixelControlOnePixel",
                    [] {
                        classDIAG_PIXEL_CONTROL r;
                        r.num_pixels(1);
                        // A pixel takes eight bytes, four two-byte fields, after the one-byte
                        // count. Entries are numbered from 1.
                        r.pixelx(1, 10), r.pixely(1, 3), r.pixelc(1, 1), r.pixels(1, 1);
                        r.pixelx(0, 99);  // index 0 is never sent
                        return r.GetStringFromData();
                    },
                    bytes({0x01, 0x0A, 0x00, 0x03, 0x00, 0x01, 0x00, 0x01, 0x00})},
                BuildCase{
                    "PixelControlColourBeforeState",
                    [] {
                        classDIAG_PIXEL_CONTROL r;
                        r.num_pixels(1);
                        // Colour and state get different values here, because the case above sends
                        // 1 for both and could not tell their order.
                        r.pixelc(1, 2), r.pixels(1, 0);
                        return r.GetStringFromData();
                    },
                    bytes({0x01, 0, 0, 0, 0, 0x02, 0x00, 0x00, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

// The error number depends on the field width. A one-byte field outside 0 to 255 ends in
// kErrInvalidCall, a negative two-byte field in kErrOverflow, and an entry number without a slot
// in kErrSubscript.
INSTANTIATE_TEST_SUITE_P(
    Diag, RecordBuildFails,
    ::testing::Values(FailCase{"ClockHourAbove255",
                               [] {
                                   classDIAG_STIME r;
                                   r.hour(256);
                                   (void)r.ConvertDataIntoStr();
                               },
                               kErrInvalidCall},
                      FailCase{"BrightnessNegative",
                               [] {
                                   classDIAG_BRIGHTNESS r;
                                   // A negative one-byte value is an invalid call, not an overflow
                                   // as for the two-byte row below.
                                   r.dimlevel(-1);
                                   (void)r.GetStringFromData();
                               },
                               kErrInvalidCall},
                      FailCase{"TestNegativeRow",
                               [] {
                                   classDIAG_TEST r;
                                   r.row(-1);
                                   (void)r.GetStringFromData();
                               },
                               kErrOverflow},
                      FailCase{"ScheduleNegativeCount",
                               [] {
                                   classDIAG_BRIGHTNESS_SCHEDULE r;
                                   // The period count is two bytes wide, so -1 counts as overflow.
                                   // A negative pixel count, further down, is a subscript error
                                   // instead.
                                   r.Num_Periods(-1);
                                   (void)r.GetStringFromData();
                               },
                               kErrOverflow},
                      FailCase{"SchedulePeriodBeforeCount",
                               [] { (void)classDIAG_BRIGHTNESS_SCHEDULE().start_hour(1); },
                               kErrSubscript},
                      FailCase{"PixelCountAbove255",
                               [] {
                                   classDIAG_PIXEL_CONTROL r;
                                   // The pixel count is sent as one byte, so 256 is the first
                                   // count that cannot be built.
                                   r.num_pixels(256);
                                   (void)r.GetStringFromData();
                               },
                               kErrInvalidCall},
                      FailCase{"PixelBeyondCount",
                               [] {
                                   classDIAG_PIXEL_CONTROL r;
                                   // One pixel gives the slots 0 and 1, so 2 is the first number
                                   // refused.
                                   r.num_pixels(1);
                                   (void)r.pixelx(2);
                               },
                               kErrSubscript},
                      FailCase{"PixelNegativeCount",
                               [] { classDIAG_PIXEL_CONTROL().num_pixels(-1); }, kErrSubscript},
                      FailCase{"PixelNegativeColumn",
                               [] {
                                   classDIAG_PIXEL_CONTROL r;
                                   r.num_pixels(1);
                                   // The slot exists, so this failure comes from the value -2 and
                                   // not from the subscript.
                                   r.pixelx(1, -2);
                                   (void)r.GetStringFromData();
                               },
                               kErrOverflow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiagSchedule, CountOfZeroKeepsOneSlotAndLoweringKeepsPeriods) {
    classDIAG_BRIGHTNESS_SCHEDULE r;
    r.Num_Periods(0);
    EXPECT_EQ(r.Num_Periods(), 0);
    // A count of 0 still leaves slot 1 readable with its default, so a caller cannot take a
    // successful read as proof that a period was set.
    EXPECT_EQ(r.start_hour(1), 0);
    EXPECT_THROW((void)r.start_hour(2), VbError);
    r.Num_Periods(3);
    r.start_hour(2, 7);
    // Lowering the count from 3 to 2 drops slot 3 but must keep the values already in slot 2.
    r.Num_Periods(2);
    EXPECT_EQ(r.start_hour(2), 7);
    EXPECT_THROW((void)r.start_hour(3), VbError);
}

TEST(DiagGroupMasters, PaddedListIsStoredBack) {
    classDIAG_GROUP_MASTERS r;
    r.broadcast_id(255);
    r.group_ids(bytes({201}));
    (void)r.GetStringFromData();
    // Building has a side effect although it returns the data: the stored list is now the padded
    // one, ten characters instead of one.
    EXPECT_EQ(r.group_ids(), bytes({201}) + nuls(9));
}

TEST(DiagClockReply, TakesExactlySevenBytes) {
    classDIAG_GTIME r;
    // One byte too few and one too many are both refused, and a refused reply leaves the record as
    // it was, hence the hour of 0 below.
    EXPECT_FALSE(r.SetDataByStr(bytes({1, 2, 3, 4, 5, 6})));
    EXPECT_FALSE(r.SetDataByStr(bytes({1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(r.hour(), 0);
    // Seven different values pin the order hour, minute, second, day, month, year, weekday.
    ASSERT_TRUE(r.SetDataByStr(bytes({23, 59, 58, 31, 12, 99, 6})));
    EXPECT_EQ(r.hour(), 23);
    EXPECT_EQ(r.min(), 59);
    EXPECT_EQ(r.sec(), 58);
    EXPECT_EQ(r.mday(), 31);
    EXPECT_EQ(r.mon(), 12);
    EXPECT_EQ(r.year(), 99);
    EXPECT_EQ(r.wday(), 6);
}

TEST(DiagVersionReply, ReadsTenthByteOfFrame) {
    // This parser takes the frame from its DLE STX on, unlike the parsers here that are given data
    // bytes alone. Nine header bytes put the version at offset 9, and DAh there reads as 218, not
    // as a negative number.
    const std::string header = bytes({0x10, 0x02, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x05});
    classDIAG_VERSION r;
    EXPECT_FALSE(r.SetDataByStr(header));
    EXPECT_EQ(r.version(), 0);
    EXPECT_TRUE(r.SetDataByStr(header + bytes({0xDA, 0x00}) + test::frameTail()));
    EXPECT_EQ(r.version(), 218);
}

// A type reply of 72 data bytes with distinct values.
std::string typeReply() {
    // The sign type is followed by width and height, low byte first (128 and 16), and by the five
    // switches in falling order, sw_5 first.
    std::string s = bytes({0x07, 0x80, 0x00, 0x10, 0x00, 5, 4, 3, 2, 1});
    s += std::string("ABC") + nuls(13);    // app_desc
    s += bytes({2, 9});                    // mem_banks, node_add
    s += bytes({201, 202}) + nuls(8);      // groups
    // Both counts have the top bit set. Read as signed words they are -32768 and -2, and the
    // parser is expected to give their magnitudes, 32768 and 2.
    s += bytes({0x00, 0x80, 0xFE, 0xFF});  // tot_frames, tot_plays
    // The month comes before the day here (2, then 3), the reverse of the clock reply.
    s += bytes({14, 5, 9, 2, 3, 10, 3});   // time stamp
    s += bytes({0x34, 0x12});              // bad_frames
    s += bytes({1, 7, 255});               // autodim, level, broadcast master
    s += bytes({203}) + nuls(9);           // GROUP_MASTERS
    s += bytes({8, 30, 0, 6, 15, 26, 1});  // last variable update
    s += "Q";                              // BoardType
    return s;
}

TEST(DiagTypeReply, FullReply) {
    const std::string s = typeReply();
    // Guards the maker itself: the cut lengths in the next test count on these offsets, with
    // BoardType at offset 71.
    ASSERT_EQ(s.size(), 72u);
    classDIAG_SIGNTYPE r;
    ASSERT_TRUE(r.SetDataByStr(s));
    EXPECT_EQ(r.signtype(), 7);
    EXPECT_EQ(r.pix_width(), 128);
    EXPECT_EQ(r.pix_height(), 16);
    EXPECT_EQ(r.sw_5(), 5);
    EXPECT_EQ(r.sw_1(), 1);
    // The description keeps its padding NULs in this record; the text fields of the statistics
    // reply are cut at the first NUL.
    EXPECT_EQ(r.app_desc(), std::string("ABC") + nuls(13));
    EXPECT_EQ(r.mem_banks(), 2);
    EXPECT_EQ(r.node_add(), 9);
    EXPECT_EQ(r.groups(), bytes({201, 202}) + nuls(8));
    EXPECT_EQ(r.tot_frames(), 32768);
    EXPECT_EQ(r.tot_plays(), 2);
    EXPECT_EQ(r.hour(), 14);
    EXPECT_EQ(r.mon(), 2);
    EXPECT_EQ(r.mday(), 3);
    EXPECT_EQ(r.year(), 10);
    EXPECT_EQ(r.wday(), 3);
    EXPECT_EQ(r.bad_frames(), 0x1234);
    EXPECT_EQ(r.cur_level(), 7);
    EXPECT_EQ(r.broadcast_master(), 255);
    EXPECT_EQ(r.GROUP_MASTERS(), bytes({203}) + nuls(9));
    EXPECT_EQ(r.LastVarHour(), 8);
    EXPECT_EQ(r.LastVarWDay(), 1);
    EXPECT_EQ(r.BoardType(), "Q");
}

TEST(DiagTypeReply, ShortRepliesStopOrFail) {
    const std::string s = typeReply();
    classDIAG_SIGNTYPE r;
    // The preset 77 shows whether a short reply leaves a field alone or resets it.
    r.mem_banks(77);
    EXPECT_FALSE(r.SetDataByStr(s.substr(0, 19)));
    EXPECT_EQ(r.signtype(), 0);

    // 20 bytes is the shortest reply taken. The description starts at offset 10, so ten of its 16
    // bytes arrive, and the fields after it keep their values.
    ASSERT_TRUE(r.SetDataByStr(s.substr(0, 20)));
    EXPECT_EQ(r.signtype(), 7);
    EXPECT_EQ(r.sw_1(), 1);
    EXPECT_EQ(r.app_desc(), std::string("ABC") + nuls(7));
    EXPECT_EQ(r.mem_banks(), 77);

    // 71 data bytes: the frame's closing DLE lands in BoardType.
    classDIAG_SIGNTYPE r2;
    ASSERT_TRUE(r2.SetDataByStr(s.substr(0, 71) + test::frameTail().substr(0, 1)));
    EXPECT_EQ(r2.BoardType(), bytes({0x10}));

    // A two-byte field cut in half stops the parse there.
    classDIAG_SIGNTYPE r3;
    r3.hour(99);
    // With 41 bytes, offset 40 holds just the low byte of tot_plays. That field stays 0 and hour,
    // which comes later, keeps its preset 99.
    ASSERT_TRUE(r3.SetDataByStr(s.substr(0, 41)));
    EXPECT_EQ(r3.tot_frames(), 32768);
    EXPECT_EQ(r3.tot_plays(), 0);
    EXPECT_EQ(r3.hour(), 99);
}

// A statistics reply of `size` bytes; every byte b at offset i is (i * 7 + 3) & 0x7F
// except where the test sets fields.
std::string statsReply(std::size_t size) {
    std::string s(size, '\0');
    // The mask keeps filler below 80h, so a one-byte field can be checked by computing the value
    // at its offset, with no sign to consider.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0x7F);
    // Writes are clipped at the end of the text, so a shorter reply is an exact prefix of a longer
    // one and any size can be asked for.
    auto put = [&s](std::size_t at, const std::string& b) {
        for (std::size_t i = 0; i < b.size() && at + i < s.size(); ++i) s[at + i] = b[i];
    };
    put(0, "PLAYER v1.2" + nuls(5));
    put(16, bytes({0x10, 0x00}));        // numberbadframes 16
    put(20, bytes({0, 0, 0, 1, 2, 9}));  // cur_datetime at midnight
    // The 0 between 201 and 202 ends the list for the parser, so just 201 is expected.
    put(36, bytes({201, 0, 202}) + nuls(7));
    // With a master byte of 0 the group masters are expected empty, although 201 stands in the
    // list.
    put(46, bytes({0, 201}) + nuls(9));  // broadcast-master byte 0
    // FFFBh is -5 as a signed word; the parser gives the magnitude, 5.
    put(67, bytes({0xFB, 0xFF}));        // totframes -5
    put(101, "ATZ" + nuls(97));
    // This is a four-byte field: 9C40h is 40000, too large for a signed word.
    put(278, bytes({0x40, 0x9C, 0x00, 0x00}));  // delay 40000
    put(317, bytes({0xFF, 0xFF}));              // msgrec_notme
    put(347, bytes({0x00, 0x80}));              // msgtr_timeout
    put(355, "LDR 2" + nuls(11));
    // An hour of 0 makes this time stamp read as empty, whereas cur_datetime, also with hour 0, is
    // kept.
    put(371, bytes({0, 15, 0, 6, 1, 10}));  // DateTimeLastVarUD, hour 0
    put(377, "SN123" + nuls(27));
    // 800Ch is -32756 as a signed word, and 32756 is what play_counter returns.
    put(409, bytes({0x0C, 0x80}));  // play_counter -32756
    // The name fills offsets 413 to 444, so 445 bytes is the length at which the last field is
    // whole.
    put(413, "Lobby sign" + nuls(22));
    return s;
}

TEST(DiagStatsReply, FullReplyFillsEveryField) {
    // One byte beyond the last field is accepted as well.
    for (std::size_t size : {445u, 446u}) {
        classDIAG_STATS r;
        ASSERT_TRUE(r.SetDataByStr(statsReply(size))) << size;
        EXPECT_EQ(r.appl_name(), "PLAYER v1.2");
        EXPECT_EQ(r.numberbadframes(), 16);
        EXPECT_EQ(r.cur_datetime(), bytes({0, 0, 0, 1, 2, 9}));
        // Unpatched bytes follow the filler formula, so the expected value proves the offset:
        // sign_type is read from 26.
        EXPECT_EQ(r.sign_type(), (26 * 7 + 3) & 0x7F);
        EXPECT_EQ(r.group_addresses(), bytes({201}));
        EXPECT_EQ(r.GROUP_MASTERS(), "");
        EXPECT_EQ(r.totframes(), 5);
        EXPECT_EQ(r.initstring(), "ATZ");
        EXPECT_EQ(r.dimschedule().size(), 55u);
        EXPECT_EQ(r.delay(), 40000);
        // The same two bytes are offered signed and unsigned: FFFFh is -1 here and 65535 through
        // umsgrec_notme.
        EXPECT_EQ(r.msgrec_notme(), -1);
        EXPECT_EQ(r.umsgrec_notme(), 65535);
        EXPECT_EQ(r.msgtr_timeout(), -32768);
        EXPECT_EQ(r.umsgtr_timeout(), 32768);
        EXPECT_EQ(r.default_enabled(), (354 * 7 + 3) & 0x7F);
        EXPECT_EQ(r.loader_rev(), "LDR 2");
        EXPECT_EQ(r.DateTimeLastVarUD(), "");
        EXPECT_EQ(r.serial_num(), "SN123");
        EXPECT_EQ(r.play_counter(), 32756);
        EXPECT_EQ(r.autotext(), (411 * 7 + 3) & 0x7F);
        EXPECT_EQ(r.Q7Board(), (412 * 7 + 3) & 0x7F);
        EXPECT_EQ(r.display_name(), "Lobby sign");
    }
}

TEST(DiagStatsReply, LengthSteps) {
    classDIAG_STATS r;
    r.appl_name("old");
    r.loader_rev("keep");
    // 352 bytes is refused outright. Partial stays false too, which tells this case from a reply
    // that was read in part.
    EXPECT_FALSE(r.SetDataByStr(statsReply(352)));
    EXPECT_EQ(r.appl_name(), "old");  // too short: nothing changes
    EXPECT_FALSE(r.Partial());

    // 355 bytes end with default_enabled at offset 354. The later fields are not counted as
    // missing, and loader_rev keeps its old text.
    ASSERT_TRUE(r.SetDataByStr(statsReply(355)));
    EXPECT_EQ(r.appl_name(), "PLAYER v1.2");
    EXPECT_EQ(r.loader_rev(), "keep");
    EXPECT_FALSE(r.Partial());

    // This length includes the loader text, offsets 355 to 370, and one byte of the next field,
    // which does not make the reply partial.
    ASSERT_TRUE(r.SetDataByStr(statsReply(372)));
    EXPECT_EQ(r.loader_rev(), "LDR 2");
    EXPECT_EQ(r.serial_num(), "");

    // One byte of the display name is there, but the name stays empty until the field is whole.
    ASSERT_TRUE(r.SetDataByStr(statsReply(414)));
    EXPECT_EQ(r.serial_num(), "SN123");
    EXPECT_EQ(r.display_name(), "");
}

// A reply the parser cannot take whole keeps what it holds and names the rest.
struct PartialStats {
    const char* name;
    std::size_t size;
    // The names in the order MissingFields lists them, which is the order of the fields in the
    // reply.
    std::vector<std::string> missing;
};
class DiagStatsPartial : public ::testing::TestWithParam<PartialStats> {};

TEST_P(DiagStatsPartial, KeepsTheFieldsReadAndNamesTheRest) {
    classDIAG_STATS r;
    // False does not mean that nothing was stored: a caller has to ask Partial to learn that the
    // fields read are usable.
    EXPECT_FALSE(r.SetDataByStr(statsReply(GetParam().size)));
    EXPECT_TRUE(r.Partial());
    EXPECT_EQ(r.MissingFields(), GetParam().missing);
    EXPECT_EQ(r.appl_name(), "PLAYER v1.2");
    EXPECT_EQ(r.numberbadframes(), 16);
    EXPECT_EQ(r.modules_wide(), (28 * 7 + 3) & 0x7F);
    EXPECT_EQ(r.slaveswide(), (87 * 7 + 3) & 0x7F);
    EXPECT_EQ(r.umsgrec_notme(), 65535);
    // scr_repeat sits at offset 352, the last byte of the shortest reply that counts as partial.
    EXPECT_EQ(r.scr_repeat(), (352 * 7 + 3) & 0x7F);
}

// The sizes sit on the steps of the parser. 372 is still taken as complete, but from 373 on the
// fields at 409 to 412 are expected. At 410 just half of play_counter has arrived, so it is named
// as missing with the two after it; at 412 Q7Board alone is left.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DiagStatsPartial,
    ::testing::Values(PartialStats{"Of353", 353, {"default_loaded", "default_enabled"}},
                      PartialStats{"Of354", 354, {"default_enabled"}},
                      PartialStats{"Of373", 373, {"play_counter", "autotext", "Q7Board"}},
                      PartialStats{"Of410", 410, {"play_counter", "autotext", "Q7Board"}},
                      PartialStats{"Of412", 412, {"Q7Board"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiagStatsReply, OutOfRangeCountsAreMissingAndTheRestIsRead) {
    std::string s = statsReply(445);
    // 8000h is -32768, whose magnitude 32768 does not fit a signed 16-bit value. The field stays 0
    // and is named as missing, while parsing goes on behind it.
    s[67] = '\x00';
    s[68] = '\x80';
    classDIAG_STATS r;
    EXPECT_FALSE(r.SetDataByStr(s));
    EXPECT_EQ(r.MissingFields(), std::vector<std::string>{"totframes"});
    EXPECT_EQ(r.totframes(), 0);
    EXPECT_EQ(r.appl_name(), "PLAYER v1.2");
    EXPECT_EQ(r.display_name(), "Lobby sign");

    s = statsReply(445);
    // The same value in numberbadframes, near the front, shows that an early bad count does not
    // stop the later fields.
    s[16] = '\x00';
    s[17] = '\x80';
    classDIAG_STATS r2;
    EXPECT_FALSE(r2.SetDataByStr(s));
    EXPECT_EQ(r2.MissingFields(), std::vector<std::string>{"numberbadframes"});
    EXPECT_EQ(r2.sign_type(), (26 * 7 + 3) & 0x7F);
    EXPECT_EQ(r2.play_counter(), 32756);

    // A whole reply read afterwards is complete again.
    ASSERT_TRUE(r2.SetDataByStr(statsReply(445)));
    EXPECT_FALSE(r2.Partial());

    classDIAG_SIGNTYPE t;
    std::string type = typeReply();
    // Offsets 38 and 39 hold tot_frames. This record accepts the value that the statistics reply
    // reports as missing.
    type[38] = '\x00';
    type[39] = '\x80';
    ASSERT_TRUE(t.SetDataByStr(type));
    EXPECT_EQ(t.tot_frames(), 32768);
}

TEST(DiagStatsReply, ApplicationNameWithoutNulKeepsSixteen) {
    std::string s = statsReply(445);
    // Fills the name field to its last byte. The parser has to stop at 16 characters by itself and
    // not run on into the bad-frame count at offset 16.
    for (int i = 0; i < 16; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>('A' + i);
    classDIAG_STATS r;
    ASSERT_TRUE(r.SetDataByStr(s));
    EXPECT_EQ(r.appl_name(), "ABCDEFGHIJKLMNOP");
}

}  // namespace
}  // namespace lumi
