// The display setup wizard below its window: page order, field rules, the
// record Finish builds, the soft switches and the remembered answers.

#include <gtest/gtest.h>

#include <QDateTime>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/wizard/NewDisplayBuilder.h"
#include "dialogs/wizard/SoftSwitchStep.h"
#include "dialogs/wizard/WizardAnswers.h"
#include "dialogs/wizard/WizardFields.h"
#include "dialogs/wizard/WizardNavigator.h"
#include "dialogs/wizard/tests/WizardTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::wizard {
namespace {

// ---- page order -----------------------------------------------------------------

struct PathCase {
    // Printed on a failed check, because gtest can show a PathCase itself only as raw bytes.
    const char* what;
    NavFlags flags;
    std::vector<int> pages;  // Next from the first page to page 17
};

// The soft switch flags keep their defaults here. On the manual path the connection page leads
// straight to 17, so no manual row needs them.
NavFlags manualFlags(bool schedule, bool sensor, Link link) {
    NavFlags f;
    f.manual = true;
    f.scheduleEnabled = schedule;
    f.lightSensor = sensor;
    f.link = link;
    return f;
}

// manual is left at its default, and the search rows depend on that default being false: page 0
// must lead directly to 12.
NavFlags searchFlags(Link link, bool zBoard, bool softOn) {
    NavFlags f;
    f.link = link;
    f.softSwitchBoard = zBoard;
    f.softSwitchesEnabled = softOn;
    return f;
}

// Holds no state. It ties PathCase to the parameterised test below.
class NavigatorPaths : public ::testing::TestWithParam<PathCase> {};

// Both functions get just a page and the flags, with no history of pages visited. Back therefore
// has to work out the same branch that Next took. On the manual path Next goes from 7 to 5, so
// Back from 5 must give 7 although it is the higher number.
TEST_P(NavigatorPaths, NextVisitsAndBackRetraces) {
    const PathCase& c = GetParam();
    // Adding one to i, rather than taking one from size(), keeps an empty page list from wrapping
    // around to a huge unsigned bound.
    for (std::size_t i = 0; i + 1 < c.pages.size(); ++i) {
        EXPECT_EQ(WizardNavigator::nextPage(c.pages[i], c.flags), c.pages[i + 1])
            << c.what << " from " << c.pages[i];
        EXPECT_EQ(WizardNavigator::previousPage(c.pages[i + 1], c.flags), c.pages[i])
            << c.what << " back from " << c.pages[i + 1];
    }
    // -1 means there is no page in that direction. The path ends at 17 although a page 18 exists,
    // so the end cannot be found by comparing with kPageCount.
    EXPECT_EQ(WizardNavigator::nextPage(17, c.flags), -1);
    EXPECT_EQ(WizardNavigator::previousPage(0, c.flags), -1);
}

// Page numbers are names, not an order. A schedule puts in page 10 and a sensor page 11. The link
// picks 13 for a modem, 14 for a network and 15 for a direct port. Searching adds 16 after the
// connection page, and 18 follows it just when the board has soft switches that are still off.
INSTANTIATE_TEST_SUITE_P(
    Table, NavigatorPaths,
    ::testing::Values(
        PathCase{"manual plain",
                 manualFlags(false, false, Link::Modem),
                 {0, 1, 2, 3, 6, 7, 5, 8, 9, 12, 13, 17}},
        PathCase{"manual schedule and sensor",
                 manualFlags(true, true, Link::Network),
                 {0, 1, 2, 3, 6, 7, 5, 8, 9, 10, 11, 12, 14, 17}},
        PathCase{"manual schedule only",
                 manualFlags(true, false, Link::Direct),
                 {0, 1, 2, 3, 6, 7, 5, 8, 9, 10, 12, 15, 17}},
        PathCase{"manual sensor only",
                 manualFlags(false, true, Link::Modem),
                 {0, 1, 2, 3, 6, 7, 5, 8, 9, 11, 12, 13, 17}},
        PathCase{"search modem", searchFlags(Link::Modem, false, false), {0, 12, 13, 16, 17}},
        PathCase{"search network", searchFlags(Link::Network, false, false), {0, 12, 14, 16, 17}},
        PathCase{"search Z board, switches off",
                 searchFlags(Link::Direct, true, false),
                 {0, 12, 15, 16, 18, 17}},
        PathCase{"search Z board, switches on",
                 searchFlags(Link::Direct, true, true),
                 {0, 12, 15, 16, 17}}));

// The array index is the page asked about: expected[5] is 7 and expected[18] is 16. Pages off the
// current path need an answer too, such as 4, which goes back to 3 just as 6 does.
TEST(Navigator, BackFromEveryPage) {
    // Search path: Back from 12 is 0 whatever the answers.
    NavFlags f = manualFlags(true, true, Link::Direct);
    // Schedule and sensor stay on while the path changes to searching. Page 11 still goes back to
    // 10, but 12 now ignores both and goes to 0.
    f.manual = false;
    const int expected[kPageCount] = {-1, 0,  1, 2,  3,  7,  3,  6,  5, 8,
                                      9,  10, 0, 12, 12, 12, 15, 16, 16};
    for (int page = 0; page < kPageCount; ++page)
        EXPECT_EQ(WizardNavigator::previousPage(page, f), expected[page]) << page;
    // On the manual path, 12 goes back to the last optional page in force: 11 with a sensor, else
    // 10 with a schedule, else 9. From 17 the direct link leads back to 15, passing over 16.
    f.manual = true;
    EXPECT_EQ(WizardNavigator::previousPage(12, f), 11);
    EXPECT_EQ(WizardNavigator::previousPage(17, f), 15);
    f.lightSensor = false;
    EXPECT_EQ(WizardNavigator::previousPage(12, f), 10);
    // The sensor is off here, yet page 11 still answers: what lies before it depends on the
    // schedule alone, 10 with one and 9 without.
    EXPECT_EQ(WizardNavigator::previousPage(11, f), 10);
    f.scheduleEnabled = false;
    EXPECT_EQ(WizardNavigator::previousPage(12, f), 9);
    EXPECT_EQ(WizardNavigator::previousPage(11, f), 9);
}

// Next is closed on a page whose device has not been found, and the default flags start with
// nothing found.
TEST(Navigator, ButtonsAndHelp) {
    NavFlags f;
    EXPECT_FALSE(WizardNavigator::buttonsFor(0, f).back);
    EXPECT_FALSE(WizardNavigator::buttonsFor(13, f).next);
    f.modemFound = true;
    EXPECT_TRUE(WizardNavigator::buttonsFor(13, f).next);
    // Finding a modem opens Next on page 13 and must not open it on 15 or 16 as well.
    EXPECT_FALSE(WizardNavigator::buttonsFor(15, f).next);
    EXPECT_FALSE(WizardNavigator::buttonsFor(16, f).next);
    const ButtonStates last = WizardNavigator::buttonsFor(17, f);
    EXPECT_TRUE(last.finish);
    EXPECT_FALSE(last.next);
    // Finish belongs to page 17, not to the highest page number. Page 18 comes before 17, so it
    // has Back and Next like a page in the middle.
    const ButtonStates z = WizardNavigator::buttonsFor(18, f);
    EXPECT_TRUE(z.back && z.next && !z.finish);
    EXPECT_EQ(WizardNavigator::helpText(18), "Please enter the dimensions of the Display");
    EXPECT_EQ(WizardNavigator::helpText(7),
              "How fast would you like the scrolling text to scroll across the display?");
}

// ---- fields ---------------------------------------------------------------------------

TEST(Fields, ListsAndDefaults) {
    // The one list of device paths fills both the modem list and the port list, each starting on
    // its first entry.
    WizardFields f({"/dev/ttyS0", "/dev/ttyUSB0"});
    // Entry 0 stands for several addresses, so an index equals its address: the start index 1
    // shows "1", and the last index of the 255 entries is 254.
    EXPECT_EQ(f.list(ListId::DisplayId).count(), 255);
    EXPECT_EQ(f.list(ListId::DisplayId).caption(), "1");
    EXPECT_EQ(f.list(ListId::Pause).caption(), "1");
    EXPECT_EQ(f.list(ListId::Temperature).caption(), "None");
    EXPECT_EQ(f.list(ListId::TimeZone).caption(), "Local Time");
    EXPECT_EQ(f.list(ListId::Brightness).caption(), "Level 6");
    EXPECT_EQ(f.list(ListId::SensorMinimum).caption(), "Level 1");
    EXPECT_EQ(f.list(ListId::SensorMaximum).caption(), "Level 10");
    EXPECT_EQ(f.list(ListId::Schedule3).caption(), "Level 9");
    EXPECT_EQ(f.list(ListId::Baud).caption(), "19200");
    EXPECT_EQ(f.list(ListId::Modem).caption(), "/dev/ttyS0");
    EXPECT_EQ(f.list(ListId::Port).count(), 2);
    EXPECT_TRUE(f.modemFound() && f.portFound() && f.configureEnabled());
    EXPECT_EQ(f.temperatureExample(), "Display Shows: 92F");
    EXPECT_FALSE(f.scheduleEnabled());
    EXPECT_EQ(f.width, "32");
    EXPECT_EQ(f.name, "Display #1");

    // Without a device path neither a modem nor a port counts as found, and the modem cannot be
    // configured.
    WizardFields none;
    EXPECT_FALSE(none.modemFound() || none.portFound() || none.configureEnabled());
}

// A number is first rounded to a whole and then brought down to a multiple of 8: 33 gives 32, 7
// gives 0, and 15.6 becomes 16 rather than 8. Text without a number gives 8.
TEST(Fields, SizeRuleOnLosingFocus) {
    const std::pair<const char*, const char*> cases[] = {
        {"33", "32"}, {"7", "0"}, {"", "8"}, {"abc", "8"}, {"160", "160"}, {"15.6", "16"}};
    for (auto [in, out] : cases) EXPECT_EQ(WizardFields::sizeOnFocusLost(in), out) << in;
    // A number too large to handle gives no value at all, which callers can tell apart from "0", a
    // real result of the rule.
    EXPECT_EQ(WizardFields::sizeOnFocusLost("99999999999"), std::nullopt);
}

// getDispId stores when given text and reads when called without. What it stores is already held
// within 1 to 200, so 250 reads back as 200, and both "0" and an empty box as 1.
TEST(Fields, NodeAddressBox) {
    WizardFields f;
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"250", "200"}, {"", "1"}, {"37", "37"}, {"200", "200"}};
    for (auto [in, out] : cases) {
        f.getDispId(in);
        EXPECT_EQ(f.getDispId(), out) << in;
    }
}

// A port outside the range, such as 9 or 32001, goes back to 3001 without a question. One inside
// it, other than 3001, must be confirmed. socketPortFocusGained is not called here, so the port to
// fall back to stays 3001: 4000 answered No gives 3001 although 80.5 was confirmed one row
// earlier.
TEST(Fields, SocketPortRule) {
    ScopedScriptedMessageBoxes boxes;
    WizardFields f;
    struct Case {
        const char* text;
        int answer;  // 0: no question expected
        const char* result;
    } cases[] = {{"9", 0, "3001"},          {"32001", 0, "3001"},    {"3001", 0, "3001"},
                 {"32000", vbYes, "32000"}, {"80.5", vbYes, "80.5"}, {"4000", vbNo, "3001"}};
    for (const Case& c : cases) {
        // Drops the boxes of the row before, so the size check below counts this row alone.
        boxes->clear();
        if (c.answer) boxes->answer(c.answer);
        f.socketPort = c.text;
        f.socketPortFocusLost();
        EXPECT_EQ(f.socketPort, c.result) << c.text;
        // An ASSERT, because the lines below read shown()[0] and must not run on an empty list.
        ASSERT_EQ(boxes->shown().size(), c.answer ? 1u : 0u) << c.text;
        if (c.answer) {
            EXPECT_EQ(boxes->shown()[0].title, "Display Wizard Notification");
            EXPECT_EQ(boxes->shown()[0].style, vbYesNo + vbQuestion);
        }
    }
}

// The question only for a port the user changed in the box: the port it
// held on arrival stays in force for any answer but Yes.
TEST(Fields, SocketPortAsksOnlyForAChange) {
    ScopedScriptedMessageBoxes boxes;
    WizardFields f;
    struct Case {
        const char* typed;
        int answer;  // 0: no question expected
        const char* result;
    } cases[] = {{"3174", vbYes, "3174"}, {"3174", 0, "3174"}, {"3175", vbNo, "3174"},
                 {"3174", 0, "3174"},     {"9", 0, "3001"},    {"3001", 0, "3001"}};
    // One WizardFields runs through the rows in order, so each row arrives with the port the last
    // one left. 3174 is confirmed, then typed again without a question. 3175 answered No falls
    // back to 3174, and 9 goes to 3001 unasked.
    for (const Case& c : cases) {
        boxes->clear();
        if (c.answer) boxes->answer(c.answer);
        // Has to run before the new text is set: the port held at this moment is what the change
        // is measured against and what a No brings back.
        f.socketPortFocusGained();
        f.socketPort = c.typed;
        // The return value tells the caller whether a question was put, not which answer it got.
        EXPECT_EQ(f.socketPortFocusLost(), c.answer != 0) << c.typed;
        EXPECT_EQ(f.socketPort, c.result) << c.typed;
        EXPECT_EQ(boxes->shown().size(), c.answer ? 1u : 0u) << c.typed;
    }
}

// Each character of pass and stop is tried as a single key. Backspace counts as a key: Width stops
// it, while the address and port boxes let it through. The port box also lets in a point, which is
// how a text like 80.5 can reach the port rule.
TEST(Fields, KeyFilters) {
    struct Case {
        TextBox box;
        const char* pass;
        const char* stop;
    } cases[] = {{TextBox::Width, "0123456789", "\b.a-"},
                 {TextBox::GetDispId, "0123456789\b", ".a-"},
                 {TextBox::SocketPort, "0123456789\b.", "a-,"},
                 {TextBox::Name, "aZ 9#'.-", "\",;|"}};
    for (const Case& c : cases) {
        for (const char* p = c.pass; *p; ++p) EXPECT_TRUE(WizardFields::keyPasses(c.box, *p)) << *p;
        for (const char* p = c.stop; *p; ++p)
            EXPECT_FALSE(WizardFields::keyPasses(c.box, *p)) << *p;
    }
}

// The limit chosen last wins and pulls the other along, so the minimum cannot end up above the
// maximum. Indexes start at Level 1 here: index 6 is Level 7. Choosing a maximum of Level 4 brings
// the minimum down from 7 to 4, and a minimum of Level 8 lifts the maximum from 5 to 8.
TEST(Fields, SensorLimitsFollowEachOther) {
    WizardFields f;
    f.select(ListId::SensorMinimum, 6);  // Level 7
    f.select(ListId::SensorMaximum, 3);  // Level 4
    EXPECT_EQ(f.list(ListId::SensorMinimum).caption(), "Level 4");
    f.select(ListId::SensorMaximum, 4);  // Level 5
    f.select(ListId::SensorMinimum, 7);  // Level 8
    EXPECT_EQ(f.list(ListId::SensorMaximum).caption(), "Level 8");
}

// Turning the sensor on adds a sensor entry to the schedule lists, 12 entries against 11, and
// moves the brightness to Auto/Sensor. Turning it off takes the entry away, so choices that rested
// on it need a replacement while the others are kept.
TEST(Fields, BrightnessListsAroundTheSensorSwitch) {
    WizardFields f;
    f.lightSensor(true);
    EXPECT_EQ(f.list(ListId::Brightness).caption(), "Auto/Sensor");
    EXPECT_EQ(f.list(ListId::Brightness).value(), 11);
    EXPECT_FALSE(f.scheduleEnabled());
    EXPECT_EQ(f.list(ListId::Schedule1).count(), 12);
    f.selectCaption(ListId::Schedule2, "Sensor");
    // Index 3 is Level 3 in this list, as index 2 is Level 2 for the default level, because an
    // entry stands ahead of Level 1. The sensor limits have no such entry, so index 4 there is
    // Level 5.
    f.select(ListId::Schedule1, 3);
    f.select(ListId::DefaultLevel, 2);
    f.select(ListId::SensorMinimum, 4);
    f.select(ListId::SensorMaximum, 4);  // Level 5
    // Auto/Sensor becomes Use Schedule, which in turn enables the schedule. Schedule2 stood on the
    // entry that goes away and falls to Level 10, while Schedule1 keeps Level 3.
    f.lightSensor(false);
    EXPECT_EQ(f.list(ListId::Brightness).caption(), "Use Schedule");
    EXPECT_TRUE(f.scheduleEnabled());
    EXPECT_EQ(f.list(ListId::Schedule2).caption(), "Level 10");
    EXPECT_EQ(f.list(ListId::Schedule1).caption(), "Level 3");
    EXPECT_EQ(f.list(ListId::DefaultLevel).caption(), "Level 2");
    EXPECT_EQ(f.list(ListId::SensorMinimum).caption(), "Level 5");
    EXPECT_EQ(f.list(ListId::Schedule1).count(), 11);

    // A maximum of Level 1 does not survive the sensor going on and off again: it returns to Level
    // 10, and the minimum stays at Level 1.
    WizardFields g;
    g.select(ListId::SensorMaximum, 0);  // Level 1 (the minimum follows)
    g.lightSensor(true);
    g.lightSensor(false);
    EXPECT_EQ(g.list(ListId::SensorMaximum).caption(), "Level 10");
    EXPECT_EQ(g.list(ListId::SensorMinimum).caption(), "Level 1");
}

// Choosing one address would discard the list of several, so that needs a Yes. With no list, or
// when moving to entry 0, nothing is lost and nothing is asked.
TEST(Fields, MultipleIdQuestion) {
    ScopedScriptedMessageBoxes boxes;
    WizardFields f;
    f.select(ListId::DisplayId, 5);
    EXPECT_TRUE(boxes->shown().empty());
    f.multipleIds = {"3", "12"};
    f.select(ListId::DisplayId, 0);
    // Queued ahead of select, because the question is put and answered inside that call. A No puts
    // the index back to 0 and keeps both addresses.
    boxes->answer(vbNo);
    f.select(ListId::DisplayId, 5);
    EXPECT_EQ(f.displayIdIndex(), 0);
    EXPECT_EQ(f.multipleIds.size(), 2u);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Multiple ID Change Notification");
    // After a Yes the choice stands and the list is emptied, so displayIds can no longer return
    // the old addresses.
    boxes->answer(vbYes);
    f.select(ListId::DisplayId, 5);
    EXPECT_EQ(f.displayIdIndex(), 5);
    EXPECT_TRUE(f.multipleIds.empty());
}

// The times are compared as full date and time values, so the day has to be the one the start
// values carry. The untouched first start, for one, must equal at(0, 25).
QDateTime at(int h, int m) { return QDateTime(QDate(2005, 4, 8), QTime(h, m)); }

// Moving one stop pushes the later periods along. With the first stop at 8:00, each later start
// falls a minute after the stop before it: 8:01, 8:02 and 8:03. The second and third periods stop
// at the minute they start, and the last one stops a minute later, at 8:04.
TEST(Fields, ScheduleTimeChain) {
    WizardFields f;
    f.stop(0, at(8, 0));
    const QDateTime starts[] = {at(0, 25), at(8, 1), at(8, 2), at(8, 3)};
    const QDateTime stops[] = {at(8, 0), at(8, 1), at(8, 2), at(8, 4)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f.start(k), starts[k]) << k;
        EXPECT_EQ(f.stop(k), stops[k]) << k;
    }
    // A start before the previous stop is moved to a minute after it, so 7:00 becomes 8:01 again.
    f.start(1, at(7, 0));
    EXPECT_EQ(f.start(1), at(8, 1));
    // A stop cannot lie before its own start either, and is lifted to that start: 0:10 becomes
    // 0:25.
    f.stop(0, at(0, 10));  // before its start
    EXPECT_EQ(f.stop(0), at(0, 25));
    f.start(1, at(0, 25));  // equal to the previous stop: left alone
    EXPECT_EQ(f.start(1), at(0, 25));
}

// The temperature example is 92 plus the chosen adjustment, so -20 shows 72 and -5 shows 87.
TEST(Fields, ExamplesAndReactions) {
    WizardFields f;
    f.selectCaption(ListId::Temperature, "-20");
    EXPECT_EQ(f.temperatureExample(), "Display Shows: 72F");
    f.selectCaption(ListId::Temperature, "-5");
    EXPECT_EQ(f.temperatureExample(), "Display Shows: 87F");
    // The value is a number of hours to add: 14:05 becomes 17:05, shown on the twelve hour clock.
    f.selectValue(ListId::TimeZone, 3);
    EXPECT_EQ(f.timeExample(QDateTime(QDate(2020, 1, 1), QTime(14, 5))), "i.e 05:05 PM");
    // Choosing manual entry drops the description kept from a display's reply, so it cannot end up
    // in the record of a display typed in by hand.
    f.kept.sAppDesc = "ZQX";
    f.manual(true);
    EXPECT_EQ(f.kept.sAppDesc, "");
    // Automatic color implies a color display, so setting the one sets the other.
    f.colorAuto(true);
    EXPECT_TRUE(f.color());
    f.dontKnowPort(true);
    EXPECT_FALSE(f.portListsEnabled());
    // Ticked first, so the check shows that withdrawing the offer also takes back a choice already
    // made.
    f.pcScheduler(true);
    f.pcSchedulerOffered(false);
    EXPECT_FALSE(f.pcScheduler());
}

// ---- replies, record, soft switches -------------------------------------------------

classDIAG_STATS stats(int wide, int high) {
    classDIAG_STATS s;
    s.pixels_wide(static_cast<std::int16_t>(wide));
    s.pixels_high(static_cast<std::int16_t>(high));
    // Differs from the 16 by 16 panel size the callers pass, so a width of 160 in the fields
    // proves that the totals were used.
    s.totpixels_wide(160);
    s.totpixels_high(32);
    s.temp_adjust(-5);
    s.scrollspeed(3);
    s.dst_enabled(0);
    s.dimlevel(4);
    s.dim_lowrange(2);
    s.dim_highrange(8);
    s.dimsched_default(7);
    s.switch1(0xE3);
    s.switch2(5);
    s.switch3(6);
    s.switch4(7);
    s.switch5(8);
    s.framesize(1234);
    s.appl_name("APP 1.0");
    return s;
}

// Feeds a display's two replies into fresh fields. A speed of 3 is Slow and 2 is Medium, and 0
// lands on Fast. The light sensor answer follows from the type and the description. The type text
// carries the size for two of the rows but not for type 164.
TEST(SetUpInfoWithSTATS, FillsTheFields) {
    struct Case {
        int type;
        const char* appDesc;
        int speed;
        bool sensor;
        const char* typeText;
    } cases[] = {{80, "PLAYER", 3, false, "Herald MultiColor (160x32)"},
                 {164, "ZQX 2.18", 2, true, "Zantor-HD"},
                 {36, "X", 0, true, "Orbfire (160x32)"}};
    for (const Case& c : cases) {
        WizardFields f;
        classDIAG_STATS s = stats(16, 16);
        s.scrollspeed(static_cast<std::int16_t>(c.speed));
        classDIAG_SIGNTYPE t;
        t.signtype(static_cast<std::int16_t>(c.type));
        t.app_desc(c.appDesc);
        t.sw_1(11);
        t.sw_2(22);
        ASSERT_TRUE(NewDisplayBuilder::SetUpInfoWithSTATS(f, s, t, 7)) << c.type;
        EXPECT_EQ(f.width, "160");
        EXPECT_EQ(f.height, "32");
        EXPECT_EQ(f.list(ListId::Temperature).caption(), "-5");
        EXPECT_EQ(f.displayIdIndex(), 7);
        EXPECT_EQ(f.speed(), c.speed == 2   ? Speed::Medium
                             : c.speed == 3 ? Speed::Slow
                                            : Speed::Fast);
        EXPECT_FALSE(f.daylightOn());
        EXPECT_EQ(f.lightSensor(), c.sensor) << c.type;
        // A sensor display's Yes moves the brightness to Auto/Sensor after the reply's level.
        EXPECT_EQ(f.list(ListId::Brightness).caption(), c.sensor ? "Auto/Sensor" : "Level 4");
        EXPECT_EQ(f.list(ListId::SensorMinimum).caption(), "Level 2");
        EXPECT_EQ(f.list(ListId::SensorMaximum).caption(), "Level 8");
        EXPECT_EQ(f.list(ListId::DefaultLevel).caption(), "Level 7");
        EXPECT_EQ(f.typeText, c.typeText);
        EXPECT_EQ(f.typeTag, std::to_string(c.type));
        // These two come from the sign type reply, and the soft switch record below from the
        // switch bytes of the statistics reply. The two sources must not be mixed up.
        EXPECT_EQ(f.kept.iSwitch1, 11);
        EXPECT_EQ(f.kept.iSwitch2, 22);
        // Must hold before the lines below read through the optional.
        ASSERT_TRUE(f.kept.reportedSoftSwitches);
        EXPECT_EQ(f.kept.reportedSoftSwitches->switch1byte(), 0xE3);
        EXPECT_EQ(f.kept.reportedSoftSwitches->modebyte(), 0);
        // The description kept is the application name of the statistics reply, not the app_desc
        // of the sign type reply, which served to judge the display.
        EXPECT_EQ(f.kept.sAppDesc, "APP 1.0");
        EXPECT_EQ(f.kept.lFrameSize, 1234);
    }
}

// A zero in either panel size refuses the whole reply before any field is written. The totals are
// still 160 by 32, so it is the panel size that decides. The address 3 is not taken over either,
// and the index stays at its start value of 1.
TEST(SetUpInfoWithSTATS, PanelOfNoPixelsChangesNothing) {
    for (auto [w, h] : {std::pair{0, 16}, std::pair{16, 0}}) {
        WizardFields f;
        classDIAG_SIGNTYPE t;
        t.signtype(80);
        EXPECT_FALSE(NewDisplayBuilder::SetUpInfoWithSTATS(f, stats(w, h), t, 3));
        EXPECT_EQ(f.width, "32");
        EXPECT_EQ(f.typeTag, "");
        EXPECT_EQ(f.displayIdIndex(), 1);
        EXPECT_FALSE(f.kept.reportedSoftSwitches);
    }
}

struct RecordCase {
    const char* what;
    Link link;
    bool shades;
    const char* type;
    // 1 is a direct port, 2 a network and 3 a modem.
    std::int16_t method;
    // Holds the device path for a modem or a direct port, but the socket port for a network
    // display.
    const char* commPort;
    const char* baud;
    const char* ip;
    const char* phone;
};

class RecordTable : public ::testing::TestWithParam<RecordCase> {};

// The address, the phone number and the baud rate are filled in whatever the link is. The empty
// texts expected in a row therefore show that fillRecord passes on just what belongs to the chosen
// link.
TEST_P(RecordTable, FieldsToRecord) {
    const RecordCase& c = GetParam();
    WizardFields f({"/dev/ttyS0", "/dev/ttyS1"});
    f.link(c.link);
    f.shades(c.shades);
    // The port list moves to its second entry and the modem list stays on the first, so the path
    // in the record tells which list it was taken from.
    f.select(ListId::Port, 1);
    f.selectCaption(ListId::Baud, "9600");
    f.ipAddress = "10.0.0.9";
    f.socketPort = "3001";
    f.phone = "555-1010";
    f.speed(Speed::Slow);
    f.selectCaption(ListId::Pause, "4");
    // Entry 0 makes the record take its addresses from multipleIds, joined with commas in the
    // order given.
    f.select(ListId::DisplayId, 0);
    f.multipleIds = {"3", "5", "9"};
    f.stop(0, QDateTime(QDate(2005, 4, 8), QTime(8, 0)));
    DisplayDatabaseClass db;
    const std::int16_t n = db.AddNewDisplay("Hall");
    // The setters and getters of the database work on the current display, so the new one has to
    // be chosen before fillRecord runs.
    db.CurrentDisplayNumber(n);
    NewDisplayBuilder::fillRecord(db, f);
    EXPECT_EQ(db.DisplayType(), c.type);
    EXPECT_EQ(db.ConnectionMethod(), c.method);
    EXPECT_EQ(db.CommPort(), c.commPort);
    EXPECT_EQ(db.BaudRate(), c.baud);
    EXPECT_EQ(db.IPAddress(), c.ip);
    EXPECT_EQ(db.PhoneNumber(), c.phone);
    EXPECT_EQ(db.DisplayIDs(), "3,5,9");
    EXPECT_EQ(db.ScrollingTextSpeed(), 3);
    EXPECT_EQ(db.ScrollPauseDelay(), 4);
    EXPECT_EQ(db.DisplayWidth(), 32);
    EXPECT_EQ(db.BrightnessLevel(), 6);
    EXPECT_EQ(db.LightSensorMaximum(), 10);
    EXPECT_EQ(db.TempProbeAdjust(), 0);
    EXPECT_TRUE(db.DaylightSavingsTime());
    EXPECT_TRUE(db.ResetOnGetParameters());
    // No reply was read into these fields, so the values kept from a display go into the record as
    // zero and as empty text.
    EXPECT_EQ(db.Switch1(), 0);
    EXPECT_EQ(db.FrameSize(), 0);
    EXPECT_EQ(db.AppDesc(), "");
    // Schedule numbers start at 1 while the periods in the fields start at 0, so the stop set
    // above for period 0 is read as number 1. The start of number 2 is the 8:01 that the chain of
    // times worked out.
    db.CurrentBrightnessScheduleNumber(1);
    EXPECT_EQ(db.BrightnessScheduleXBrightnessLevel(), 9);
    EXPECT_EQ(db.BrightnessScheduleXStopTime(), "4/8/2005 8:00:00 AM");
    db.CurrentBrightnessScheduleNumber(2);
    EXPECT_EQ(db.BrightnessScheduleXStartTime(), "4/8/2005 8:01:00 AM");
    f.select(ListId::DisplayId, 7);  // the question: Yes by default
    EXPECT_EQ(NewDisplayBuilder::displayIds(f), "7");
}

INSTANTIATE_TEST_SUITE_P(Table, RecordTable,
                         ::testing::Values(RecordCase{"modem", Link::Modem, true, "160", 3,
                                                      "/dev/ttyS0", "", "", "555-1010"},
                                           RecordCase{"direct", Link::Direct, false, "0", 1,
                                                      "/dev/ttyS1", "9600", "", ""},
                                           RecordCase{"network", Link::Network, false, "0", 2,
                                                      "3001", "", "10.0.0.9", ""}));

struct SwitchCase {
    const char* type;
    const char* height;
    const char* width;
    // The first switch byte the display reported, whose upper bits have to live on in the new
    // byte.
    int old1;
    bool refused;
    // The type after planning, which can differ from the one that went in.
    int refined;
    int byte1;
    int byte2;
};

// The bytes hold module counts less one, rows in the first and columns in the second. 160x32 in
// 32x32 modules is 5 columns and 1 row. The second byte is 64 + 4 = 68, and the first goes from
// 0xA3 to 0xA0, its row bits cleared and its upper bits kept. 64x16 in 8x8 modules gives 7 and 1.
TEST(SoftSwitches, BytesForTheSize) {
    const SwitchCase cases[] = {
        {"80", "32", "160", 0xA3, false, 82, 0xA0, 68},  // 32x32 modules, type bits 64
        {"90", "16", "64", 0, false, 90, 1, 7},          // 8x8 modules
        {"90", "264", "8", 0, true, 90, 0, 0},           // 33 rows: count 32
        {"90", "8", "0", 0, true, 90, 0, 0},             // no columns: count -1
    };
    for (const SwitchCase& c : cases) {
        WizardFields f;
        f.typeTag = c.type;
        f.height = c.height;
        f.width = c.width;
        classDIAG_SOFT_SWITCHES old;
        old.switch1byte(static_cast<std::int16_t>(c.old1));
        // The size does not touch this byte, so it has to come back unchanged in the planned
        // record.
        old.switch3byte(9);
        f.kept.reportedSoftSwitches = old;
        // Planning also writes the refined type back into the fields: in the first row typeTag
        // goes from 80 to 82.
        const SoftSwitchPlan plan = NewDisplayBuilder::planSoftSwitches(f);
        EXPECT_EQ(plan.refinedType, c.refined) << c.type;
        EXPECT_EQ(f.typeTag, std::to_string(c.refined));
        EXPECT_EQ(plan.refused, c.refused) << c.height << "x" << c.width;
        if (c.refused) {
            EXPECT_FALSE(plan.send);
            EXPECT_NE(plan.message.find(std::string(c.width) + "x" + c.height), std::string::npos);
            // A refused plan has no bytes worth checking, and the zeros in those rows just fill
            // the table.
            continue;
        }
        EXPECT_TRUE(plan.send);
        // The mode byte is 1 in a record that is to be sent, whereas a record filled from a reply
        // has 0.
        EXPECT_EQ(plan.record.modebyte(), 1);
        EXPECT_EQ(plan.record.switch1byte(), c.byte1);
        EXPECT_EQ(plan.record.switch2byte(), c.byte2);
        EXPECT_EQ(plan.record.switch3byte(), 9);
    }
}

// 0 and 68 are just what 160x32 works out to for this type, so the display already has its
// settings and there is nothing to send.
TEST(SoftSwitches, UnchangedBytesAreNotSent) {
    WizardFields f;
    f.typeTag = "80";
    f.height = "32";
    f.width = "160";
    classDIAG_SOFT_SWITCHES old;
    old.switch1byte(0);
    old.switch2byte(68);
    f.kept.reportedSoftSwitches = old;
    EXPECT_FALSE(NewDisplayBuilder::planSoftSwitches(f).send);
}

TEST(SoftSwitches, TheStepSendsNothingWhenRefusedOrUnchanged) {
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
    // No connection is set up. The test can pass because both rows end before anything has to be
    // transmitted.
    nyxDispTrans trans;
    struct StepCase {
        const char* height;
        const char* width;
        int old2;
        bool refused;
    } cases[] = {{"264", "8", 0, true}, {"32", "160", 68, false}};
    for (const StepCase& c : cases) {
        WizardFields f;
        f.typeTag = "80";
        f.height = c.height;
        f.width = c.width;
        classDIAG_SOFT_SWITCHES old;
        old.switch1byte(0);
        old.switch2byte(static_cast<std::int16_t>(c.old2));
        f.kept.reportedSoftSwitches = old;
        const SoftSwitchOutcome out = sendSoftSwitches(f, trans);
        EXPECT_EQ(out.refused, c.refused);
        // A refusal explains itself with a message, while unchanged switches pass in silence.
        EXPECT_EQ(out.message.empty(), !c.refused);
        EXPECT_FALSE(out.attempted);
        EXPECT_FALSE(out.sent);
        // Without an attempt to send, the step must not leave this setting behind. The whole key
        // was deleted at the start, so a value from an earlier run cannot confuse the check.
        EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "SignTypeModem", "<absent>"), "<absent>");
    }
}

// ---- remembered answers -----------------------------------------------------------

class Answers : public ::testing::Test {
  protected:
    // Cleared before as well as after: the registry store and the display file outlive a single
    // test, and another test may have left something in them.
    void SetUp() override { test::resetWizardState(); }
    void TearDown() override { test::resetWizardState(); }
};

// With nothing stored, load leaves the start values alone. It also writes nothing itself, which
// the missing UseModem answer shows.
TEST_F(Answers, FirstRunKeepsTheStartValues) {
    WizardFields f({"/dev/ttyS0"});
    WizardAnswers::load(f);
    EXPECT_FALSE(f.manual());
    EXPECT_EQ(f.list(ListId::Brightness).caption(), "Level 6");
    EXPECT_EQ(f.name, "Display #1");
    EXPECT_TRUE(f.pcSchedulerOffered()) << "the default database serves";
    EXPECT_EQ(test::wizardAnswer("UseModem"), "<absent>");
}

// Every answer set here differs from its start value where the test reads it back, or could
// otherwise have come from the constructor rather than from the store.
TEST_F(Answers, RoundTrip) {
    WizardFields f({"/dev/ttyS0", "/dev/ttyS1"});
    f.manual(true);
    f.width = "96";
    f.colorAuto(true);
    f.tempProbe(true);
    f.selectCaption(ListId::Temperature, "-3");
    f.selectCaption(ListId::TimeZone, "2");
    f.speed(Speed::Fast);
    f.resetYes(false);
    f.lightSensor(true);
    f.select(ListId::SensorMinimum, 2);  // Level 3
    f.select(ListId::SensorMaximum, 6);  // Level 7
    // Comes after lightSensor(true), which itself moves the brightness to Auto/Sensor. In the
    // other order this choice would be lost.
    f.selectCaption(ListId::Brightness, "Use Schedule");
    f.link(Link::Network);
    f.select(ListId::Modem, 1);
    f.select(ListId::Port, 1);
    f.ipAddress = "display.example.net";
    f.getDispId("12");
    f.knowIdYes(false);
    f.dontKnowPort(true);
    f.socketPort = "4001";
    WizardAnswers::save(f);
    EXPECT_EQ(test::wizardAnswer("LightSensorMax"), "Level 3");
    EXPECT_EQ(test::wizardAnswer("LightSensorMin"), "Level 7");
    EXPECT_EQ(test::wizardAnswer("KnowPort"), "1");
    // Some answers are stored as "1" and others as "True" or "False", so code that reads one has
    // to know its form.
    EXPECT_EQ(test::wizardAnswer("ColorDisplay"), "1");
    EXPECT_EQ(test::wizardAnswer("ScrollingTextSpeedMedium"), "False");

    // The second modem is gone: its list keeps the first entry.
    DisplayDatabaseClass list;
    // The letter case differs from the proposed "Display #", yet both numbers count as taken, so
    // the next name is Display #3.
    for (const char* name : {"display #1", "DISPLAY #2"}) (void)list.AddNewDisplay(name);
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    // A configured location is enough for the scheduler to be offered. Nothing in this test makes
    // that file.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "/tmp/admin.db");
    WizardFields g({"/dev/ttyS0", "/dev/ttyS1"});
    // Puts the modem on the first entry, so the second one seen later can have come just from
    // load.
    g.select(ListId::Modem, 0);
    WizardFields h({"/dev/ttyS0"});
    WizardAnswers::load(g);
    WizardAnswers::load(h);
    EXPECT_EQ(h.list(ListId::Modem).caption(), "/dev/ttyS0");
    EXPECT_EQ(g.list(ListId::Modem).caption(), "/dev/ttyS1");
    EXPECT_TRUE(g.manual());
    EXPECT_EQ(g.width, "96");
    EXPECT_TRUE(g.color() && g.colorAuto());
    EXPECT_TRUE(g.tempProbe());
    EXPECT_EQ(g.list(ListId::Temperature).caption(), "-3");
    EXPECT_EQ(g.list(ListId::TimeZone).caption(), "2");
    EXPECT_EQ(g.speed(), Speed::Fast);
    EXPECT_FALSE(g.resetYes());
    EXPECT_TRUE(g.lightSensor());
    EXPECT_EQ(g.list(ListId::SensorMinimum).caption(), "Level 3");
    EXPECT_EQ(g.list(ListId::SensorMaximum).caption(), "Level 7");
    // Loading the sensor answer must not leave its own Auto/Sensor standing over the brightness
    // that was stored.
    EXPECT_EQ(g.list(ListId::Brightness).caption(), "Use Schedule");
    EXPECT_EQ(g.link(), Link::Network);
    EXPECT_EQ(g.list(ListId::Port).caption(), "/dev/ttyS1");
    EXPECT_EQ(g.ipAddress, "display.example.net");
    EXPECT_EQ(g.getDispId(), "12");
    EXPECT_FALSE(g.knowIdYes());
    EXPECT_TRUE(g.dontKnowPort());
    EXPECT_EQ(g.socketPort, "4001");
    EXPECT_EQ(g.name, "Display #3");
    EXPECT_TRUE(g.pcSchedulerOffered());
}

// Each value is judged by itself: the three that cannot be used leave their fields at the start
// value, and the good ManualRetrieve is still taken over.
TEST_F(Answers, UnusableValuesAreSkipped) {
    SetRegValue("Lumicue3", "DisplayWizard", "LightSensor", "yes");
    SetRegValue("Lumicue3", "DisplayWizard", "ColorDisplay", "2");
    SetRegValue("Lumicue3", "DisplayWizard", "TimeZoneAdjustment", "Mars");
    SetRegValue("Lumicue3", "DisplayWizard", "ManualRetrieve", "True");
    WizardFields f;
    WizardAnswers::load(f);
    EXPECT_FALSE(f.lightSensor());
    EXPECT_FALSE(f.color());
    EXPECT_EQ(f.list(ListId::TimeZone).caption(), "Local Time");
    EXPECT_TRUE(f.manual());
}

// A file that cannot be read yields no names in use, so the count starts again at 1.
TEST_F(Answers, UnreadableDisplayFileProposesTheFirstName) {
    test::writeDisplayFileBytes("not a display file");
    EXPECT_EQ(WizardAnswers::proposedName(), "Display #1");
}

}  // namespace
}  // namespace lumi::wizard
