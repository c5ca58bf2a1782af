// The options dialog's record pages and global page without a window: the
// lists loaded and saved (values without an entry kept unless changed), the
// reactions, the input rules, the delay checks and the colours.

#include <gtest/gtest.h>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "dialogs/info/DisplayOptionsModel.h"
#include "dialogs/info/GlobalSettingsModel.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"

namespace lumi::test {
namespace {

const std::vector<std::string> kDevices = {"/dev/ttyS0", "/dev/ttyUSB1"};

// Gives each test its own record and scripted message boxes. The stored values are ordinary ones,
// such as port "/dev/ttyS0" (the first entry of kDevices) and pause 4, so a test overwrites just
// the fields it is about.
class OptionsModel : public ::testing::Test {
  protected:
    void SetUp() override {
        // The setters below name no record and act on the current one, so the new record has to be
        // selected first.
        disp.CurrentDisplayNumber(disp.AddNewDisplay("Lobby"));
        disp.DisplayIDs("1");
        disp.DisplayHeight(32);
        disp.DisplayWidth(160);
        disp.ConnectionMethod(1);
        disp.CommPort("/dev/ttyS0");
        disp.BaudRate("9600");
        disp.BrightnessLevel(5);
        disp.LightSensorMinimum(2);
        disp.LightSensorMaximum(8);
        disp.ScrollPauseDelay(4);
    }
    // Reads disp as it stands at the call, so a test has to alter the record before calling this.
    DisplayOptionsModel loaded() {
        DisplayOptionsModel m(kDevices);
        m.load(disp);
        return m;
    }
    DisplayDatabaseClass disp;
    // An answer has to be set before the call that asks for it; shown() lists the boxes in order,
    // oldest first.
    ScopedScriptedMessageBoxes boxes;
};

// A record value, whether the list shows it, and what OK writes back.
struct KeptCase {
    const char* name;
    std::function<void(DisplayDatabaseClass&)> set;
    OptList list;
    int shownIndex;  // -1: the list keeps what it held
    // Judges the saved record, not the model. The expected value is set per case: a port stored as
    // "/DEV/TTYS0" should come back in the list's own spelling, "/dev/ttyS0".
    std::function<bool(DisplayDatabaseClass&)> unchangedAfterOk;
};

// WithParamInterface is used instead of TestWithParam because the fixture already derives from
// testing::Test, and a second Test base would be ambiguous.
class KeptValues : public OptionsModel, public ::testing::WithParamInterface<KeptCase> {};

// Saves twice: once with nothing touched, once after an entry is picked. The copy starts out equal
// to disp, so the first half could pass even if save wrote nothing for that list; the second half
// shows that the list's value does reach the record.
TEST_P(KeptValues, WrittenBackUnlessChanged) {
    GetParam().set(disp);
    DisplayOptionsModel m = loaded();
    if (GetParam().shownIndex >= 0) {
        EXPECT_EQ(m.list(GetParam().list).index(), GetParam().shownIndex);
    }
    DisplayDatabaseClass copy = disp;
    ASSERT_TRUE(m.save(copy));
    EXPECT_TRUE(GetParam().unchangedAfterOk(copy));
    // Choosing an entry replaces the kept value.
    DisplayOptionsModel changed = loaded();
    // Entry 1 stands for something other than the stored value in each case. For the unlisted baud
    // rate it is also the entry already shown, so picking the same index again has to count as a
    // choice and replace "300".
    ASSERT_TRUE(changed.choose(GetParam().list, 1));
    ASSERT_TRUE(changed.save(copy));
    EXPECT_FALSE(GetParam().unchangedAfterOk(copy));
}

// A list index is not the stored value: temperature -3 sits at index 17 and pause 4 at index 3.
// Values without an entry may fall back to one, as brightness 11 does to index 0 and baud rate
// "300" to index 1; a case with -1 skips the position check.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeptValues,
    ::testing::Values(
        KeptCase{"SensorLevelWithoutSensor", [](auto& d) { d.BrightnessLevel(11); },
                 OptList::Brightness, 0, [](auto& d) { return d.BrightnessLevel() == 11; }},
        KeptCase{"FixedLevel", [](auto& d) { d.BrightnessLevel(7); }, OptList::Brightness, 7,
                 [](auto& d) { return d.BrightnessLevel() == 7; }},
        KeptCase{"TemperatureOutside", [](auto& d) { d.TempProbeAdjust(30); }, OptList::Temperature,
                 0, [](auto& d) { return d.TempProbeAdjust() == 30; }},
        KeptCase{"TemperatureListed", [](auto& d) { d.TempProbeAdjust(-3); }, OptList::Temperature,
                 17, [](auto& d) { return d.TempProbeAdjust() == -3; }},
        KeptCase{"TimeZoneOutside", [](auto& d) { d.TimeZoneAdjustment(12); }, OptList::TimeZone, 0,
                 [](auto& d) { return d.TimeZoneAdjustment() == 12; }},
        KeptCase{"PortNotOnThisPc", [](auto& d) { d.CommPort("COM7"); }, OptList::Port, 0,
                 [](auto& d) { return d.CommPort() == "COM7"; }},
        KeptCase{"PortListedInAnotherCase", [](auto& d) { d.CommPort("/DEV/TTYS0"); },
                 OptList::Port, 0, [](auto& d) { return d.CommPort() == "/dev/ttyS0"; }},
        KeptCase{"UnlistedBaudRate", [](auto& d) { d.BaudRate("300"); }, OptList::Baud, 1,
                 [](auto& d) { return d.BaudRate() == "300"; }},
        KeptCase{"PauseOutside", [](auto& d) { d.ScrollPauseDelay(40); }, OptList::Pause, -1,
                 [](auto& d) { return d.ScrollPauseDelay() == 40; }},
        KeptCase{"PauseListed", [](auto& d) { d.ScrollPauseDelay(4); }, OptList::Pause, 3,
                 [](auto& d) { return d.ScrollPauseDelay() == 4; }},
        KeptCase{"IdEveryDisplay", [](auto& d) { d.DisplayIDs("255"); }, OptList::DisplayId, -1,
                 [](auto& d) { return d.DisplayIDs() == "255"; }},
        KeptCase{"IdZero", [](auto& d) { d.DisplayIDs("0"); }, OptList::DisplayId, -1,
                 [](auto& d) { return d.DisplayIDs() == "0"; }}),
    [](const auto& p) { return std::string(p.param.name); });

// Loading turns the zero into 9 inside the model only, so the record still holds 0 until a save.
// Unlike values kept because they have no entry, the zero is lost on OK: the 9 on show is written
// though nothing was chosen.
TEST_F(OptionsModel, SensorMaximumZeroShowsAsNineAndLeavesTheRecord) {
    disp.LightSensorMaximum(0);
    DisplayOptionsModel m = loaded();
    EXPECT_EQ(disp.Records()[0].LightSensorMaximum, 0);
    EXPECT_EQ(m.list(OptList::SensorMaximum).caption(), "Level 9");
    DisplayDatabaseClass copy = disp;
    ASSERT_TRUE(m.save(copy));
    EXPECT_EQ(copy.Records()[0].LightSensorMaximum, 9);
}

// Times in every stored form show as their time of day; one that reads as no
// time is written back unchanged unless its picker is changed.
TEST_F(OptionsModel, ScheduleTimesInEveryFormAndTheUnreadableKept) {
    // The arrays run in parallel, one element per schedule. "around noon" cannot be read and shows
    // as 0:00, a leading date is ignored, and both clock styles are accepted, so "6:00:00 PM"
    // shows as 18:00.
    const char* const starts[4] = {"around noon", "4/8/2005 9:00:00 AM", "13:30", "6:00:00 PM"};
    const char* const stops[4] = {"8:30 AM", "4/8/2005 12:00:00 PM", "17:45", "22:30:00"};
    const QTime shownStart[4] = {QTime(0, 0), QTime(9, 0), QTime(13, 30), QTime(18, 0)};
    const QTime shownStop[4] = {QTime(8, 30), QTime(12, 0), QTime(17, 45), QTime(22, 30)};
    for (int k = 0; k < 4; ++k) {
        // The record numbers its schedules from 1 to 4 while the model counts from 0 to 3. The X
        // accessors act on the schedule selected here, so the number has to be set before them.
        disp.CurrentBrightnessScheduleNumber(static_cast<std::int16_t>(k + 1));
        disp.BrightnessScheduleXStartTime(starts[k]);
        disp.BrightnessScheduleXStopTime(stops[k]);
    }
    DisplayOptionsModel m = loaded();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.start(k), shownStart[k]) << k;
        EXPECT_EQ(m.stop(k), shownStop[k]) << k;
    }
    DisplayDatabaseClass copy = disp;
    ASSERT_TRUE(m.save(copy));
    copy.CurrentBrightnessScheduleNumber(1);
    EXPECT_EQ(copy.BrightnessScheduleXStartTime(), "around noon");
    copy.CurrentBrightnessScheduleNumber(2);
    // A readable time is normalised even when its picker was not touched: "4/8/2005 9:00:00 AM"
    // comes back as "9:00 AM", without date and seconds.
    EXPECT_EQ(copy.BrightnessScheduleXStartTime(), "9:00 AM");
    EXPECT_EQ(copy.BrightnessScheduleXStopTime(), "12:00 PM");
    // Setting the picker is what ends the keeping of "around noon". 7:00 lies before this period's
    // stop of 8:30, so the ordering of periods does not move it.
    m.start(0, QTime(7, 0));
    ASSERT_TRUE(m.save(copy));
    copy.CurrentBrightnessScheduleNumber(1);
    EXPECT_EQ(copy.BrightnessScheduleXStartTime(), "7:00 AM");
}

// The maximum wins when the stored limits are crossed: with 6 and 3 the minimum is pulled down to
// 3, not the maximum raised to 6.
TEST_F(OptionsModel, MaximumBelowMinimumOpensBothOnTheMaximum) {
    disp.LightSensorMinimum(6);
    disp.LightSensorMaximum(3);
    DisplayOptionsModel m = loaded();
    EXPECT_EQ(m.list(OptList::SensorMinimum).caption(), "Level 3");
    EXPECT_EQ(m.list(OptList::SensorMaximum).caption(), "Level 3");
}

TEST_F(OptionsModel, LightSensorSwitchesRebuildTheBrightnessLists) {
    disp.LightSensorMinimum(1);
    disp.LightSensorMaximum(1);
    DisplayOptionsModel m = loaded();
    // Switching the sensor on does not carry the loaded choices over: brightness 5 gives way to
    // the sensor entry, and the equal limits 1 and 1 open out to 2 and 10. Switching it off
    // selects the schedule instead of returning to level 5.
    m.lightSensor(true);
    EXPECT_EQ(m.list(OptList::Brightness).caption(), "Auto/Sensor");
    EXPECT_EQ(m.list(OptList::DefaultLevel).captionAt(11), "Sensor");
    EXPECT_EQ(m.list(OptList::SensorMinimum).caption(), "Level 2");
    EXPECT_EQ(m.list(OptList::SensorMaximum).caption(), "Level 10");
    m.lightSensor(false);
    EXPECT_EQ(m.list(OptList::Brightness).caption(), "Use Schedule");
    EXPECT_TRUE(m.scheduleEnabled());
}

TEST_F(OptionsModel, DisplayIdsSingleSeveralAndEmpty) {
    struct Case {
        const char* ids;
        int index;
        int listed;
    };
    // Index 0 means several IDs, which are then held in multipleIds(); a single ID sits at the
    // index of its own number. An empty field opens on ID 1 and is saved as "1", so the empty text
    // is not kept.
    for (const Case& c : {Case{"5", 5, 0}, Case{"1,2,3", 0, 3}, Case{"", 1, 0}}) {
        disp.DisplayIDs(c.ids);
        DisplayOptionsModel m = loaded();
        EXPECT_EQ(m.list(OptList::DisplayId).index(), c.index) << c.ids;
        EXPECT_EQ(m.multipleIds().ListCount(), c.listed) << c.ids;
        DisplayDatabaseClass copy = disp;
        ASSERT_TRUE(m.save(copy));
        EXPECT_EQ(copy.DisplayIDs(), std::string(c.ids).empty() ? "1" : c.ids);
    }
}

TEST_F(OptionsModel, LeavingSeveralIdsAsksAndNoKeepsThem) {
    disp.DisplayIDs("1,2,3");
    DisplayOptionsModel m = loaded();
    boxes->answer(vbNo);
    // Answering No puts the selection back on index 0 and leaves the three IDs in place, so a
    // refused change loses nothing.
    m.choose(OptList::DisplayId, 4);
    EXPECT_EQ(m.list(OptList::DisplayId).index(), 0);
    EXPECT_EQ(m.multipleIds().ListCount(), 3);
    boxes->answer(vbYes);
    // Answering Yes discards the list of IDs, which is why going back to entry 0 further down
    // finds nothing to use and lands on ID 1.
    m.choose(OptList::DisplayId, 4);
    EXPECT_EQ(m.idText(), "4");
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].title, "Multiple ID Change Notification");
    m.choose(OptList::DisplayId, 0);  // "Use Multiple ID's" with an empty list
    EXPECT_EQ(m.list(OptList::DisplayId).index(), 1);
}

TEST_F(OptionsModel, SizeRules) {
    // Sizes out of range are moved to the nearest limit, 8 or 10000, instead of being refused.
    EXPECT_EQ(DisplayOptionsModel::sizeOnFocusLost("5"), "8");
    EXPECT_EQ(DisplayOptionsModel::sizeOnFocusLost("20000"), "10000");
    EXPECT_EQ(DisplayOptionsModel::sizeOnFocusLost("96"), "96");
    EXPECT_TRUE(DisplayOptionsModel::sizeKeyPasses('7'));
    // This is character code 8, the backspace, not the digit '8'.
    EXPECT_FALSE(DisplayOptionsModel::sizeKeyPasses(8));
    DisplayOptionsModel m = loaded();
    // Tests both sides of the limit: 1000 by 1001 is refused with a box, 1000 by 1000 is accepted.
    m.width = "1000";
    m.height = "1001";
    EXPECT_FALSE(m.IsDisplaySizeSupported());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Dimensions not supported.Please verify height and width");
    EXPECT_EQ(boxes->shown()[0].title, "Error in Sign Size Information");
    m.height = "1000";
    EXPECT_TRUE(m.IsDisplaySizeSupported());
}

// Save is all or nothing. The brightness choice of 2 is valid, yet the empty height must stop it
// from being stored too, so the record stays at 5; the reason names the field at fault.
TEST_F(OptionsModel, ANumberFieldThatIsNoNumberRefusesAndStoresNothing) {
    DisplayOptionsModel m = loaded();
    m.height = "";
    m.choose(OptList::Brightness, 2);
    std::string why;
    EXPECT_FALSE(m.save(disp, &why));
    EXPECT_EQ(why, "Height");
    EXPECT_EQ(disp.BrightnessLevel(), 5);
}

TEST_F(OptionsModel, SocketPortRule) {
    DisplayOptionsModel m = loaded();
    // Ports out of range go back to 3001 without a question, which is why the check for no boxes
    // comes before any answer is scripted.
    for (const char* bad : {"9", "40000"}) {
        m.socketPort = bad;
        m.socketPortFocusLost();
        EXPECT_EQ(m.socketPort, "3001");
    }
    EXPECT_TRUE(boxes->shown().empty());
    // 3002 is in range but differs from 3001, so the user is asked: No restores 3001, Yes keeps
    // the entry.
    m.socketPort = "3002";
    boxes->answer(vbNo);
    m.socketPortFocusLost();
    EXPECT_EQ(m.socketPort, "3001");
    m.socketPort = "3002";
    boxes->answer(vbYes);
    m.socketPortFocusLost();
    EXPECT_EQ(m.socketPort, "3002");
    EXPECT_EQ(boxes->shown().back().title, "Display Notification");
    EXPECT_EQ(boxes->shown().back().style, vbYesNo + vbQuestion);
}

// A stop earlier than its start is raised to the start, so 7:00 becomes 8:00. The next period must
// begin after that stop, so 7:30 becomes 8:01, one minute later.
TEST_F(OptionsModel, PeriodsKeptInOrder) {
    DisplayOptionsModel m = loaded();
    m.start(0, QTime(8, 0));
    m.stop(0, QTime(7, 0));
    EXPECT_EQ(m.stop(0), QTime(8, 0));
    m.start(1, QTime(7, 30));
    EXPECT_EQ(m.start(1), QTime(8, 1));
}

TEST_F(OptionsModel, ConnectionFieldsByMethod) {
    disp.ConnectionMethod(2);
    // The CommPort field holds a socket port or a serial device, depending on the method. Here
    // method 2 makes "4000" load as the socket port.
    disp.CommPort("4000");
    disp.IPAddress("10.0.0.9");
    DisplayOptionsModel m = loaded();
    EXPECT_EQ(m.connection, Connection::Network);
    EXPECT_EQ(m.socketPort, "4000");
    m.connection = Connection::Modem;
    m.phone = "555-1234";
    DisplayDatabaseClass copy = disp;
    ASSERT_TRUE(m.save(copy));
    EXPECT_EQ(copy.ConnectionMethod(), 3);
    // "4000" names no serial device, so after the switch to modem the first device of the list is
    // written instead.
    EXPECT_EQ(copy.CommPort(), "/dev/ttyS0");
    EXPECT_EQ(copy.PhoneNumber(), "555-1234");
    // Without a connection, save must leave the port field alone: "4000" survives.
    disp.ConnectionMethod(0);
    DisplayOptionsModel none = loaded();
    EXPECT_EQ(none.connection, Connection::None);
    copy = disp;
    ASSERT_TRUE(none.save(copy));
    EXPECT_EQ(copy.ConnectionMethod(), 0);
    EXPECT_EQ(copy.CommPort(), "4000");
}

TEST_F(OptionsModel, ScrollSpeedAndExamples) {
    struct Case {
        int stored;
        ScrollSpeed shown;
        int written;
    };
    // An unknown speed is not kept as unlisted list values are: 7 shows as Fast and is written
    // back as 1.
    for (const Case& c : {Case{2, ScrollSpeed::Medium, 2}, Case{3, ScrollSpeed::Slow, 3},
                          Case{7, ScrollSpeed::Fast, 1}}) {
        disp.ScrollingTextSpeed(static_cast<std::int16_t>(c.stored));
        DisplayOptionsModel m = loaded();
        EXPECT_EQ(m.speed, c.shown);
        DisplayDatabaseClass copy = disp;
        ASSERT_TRUE(m.save(copy));
        EXPECT_EQ(copy.ScrollingTextSpeed(), c.written);
    }
    disp.TimeZoneAdjustment(2);
    disp.TempProbeAdjust(-2);
    DisplayOptionsModel m = loaded();
    // The two hours are added across midnight: 22:15 becomes 0:15, shown as 12:15 AM.
    EXPECT_EQ(m.timeExample(QTime(22, 15)), "i.e 12:15 AM");
    EXPECT_EQ(m.temperatureExample(), "Display Shows: 90F");
    EXPECT_EQ(DisplayHelpText(10), "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(BrightnessHelpText(1).rfind("Your display brightness", 0), 0u);
}

// ---- the global page -----------------------------------------------------------

class GlobalPage : public ::testing::Test {
  protected:
    // The registry store is one shared instance, so values left by an earlier test have to go
    // first. The result is dropped because the key may not exist yet.
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex");
    }
    ScopedScriptedMessageBoxes boxes;
};

// A focus check returns true when the field must keep the focus. When the limits cross, the field
// being left wins and the other is moved one step beyond it: minimum 5 with step 1 gives maximum
// 6, maximum 3 gives minimum 2.
TEST_F(GlobalPage, DelayChecks) {
    GlobalSettingsModel g;
    g.delayMinimum = "5";
    g.delayMaximum = "3";
    g.delayStep = "1";
    EXPECT_FALSE(g.minimumFocusLost());
    EXPECT_EQ(g.delayMaximum, "6");
    g.delayMaximum = "3";
    EXPECT_FALSE(g.maximumFocusLost());
    EXPECT_EQ(g.delayMinimum, "2");
    struct Stay {
        const char* min;
        const char* max;
        bool onMinimum;
        const char* title;
    };
    // These entries are not corrected but hold the user in the field: a zero or too large maximum,
    // a too large minimum, and an empty minimum.
    for (const Stay& s : {Stay{"1", "0", false, "Delay Maximum validation failure"},
                          Stay{"1", "32001", false, "Maximum Validation Error"},
                          Stay{"20001", "30000", true, "Logic Error on User Part!"},
                          Stay{"", "3", true, "Delay Minimum Validation Failure!"}}) {
        g.delayMinimum = s.min;
        g.delayMaximum = s.max;
        EXPECT_TRUE(s.onMinimum ? g.minimumFocusLost() : g.maximumFocusLost()) << s.title;
        EXPECT_EQ(boxes->shown().back().title, s.title);
    }
    g.delayStep = ".";
    g.stepFocusLost();
    EXPECT_EQ(g.delayStep, "1");
    g.delayMinimum = "1";
    g.delayMaximum = "10";
    g.defaultDelay = "12";
    // Earlier checks have already shown boxes, so only the increase is compared.
    const auto before = boxes->shown().size();
    g.defaultDelayFocusLost();
    EXPECT_EQ(boxes->shown().size(), before + 1);
    g.broadcastDelay = "5";
    g.broadcastFocusLost();
    EXPECT_EQ(boxes->shown().back().title, "Delay Maximum validation failure");
    EXPECT_EQ(g.broadcastDelay, "5");
}

// Delays are typed in seconds and stored in milliseconds. Minimum and maximum are first rounded to
// whole seconds, halves to the even number: 2.5 gives 2000 and 3.5 gives 4000. The step keeps its
// fraction, 0.5 giving 500, and the broadcast delay is stored as typed.
TEST_F(GlobalPage, StoredDelaysAndRefusedNumbers) {
    SettingsInfoClass s;
    GlobalSettingsModel g;
    g.load(s);
    g.delayMinimum = "2.5";
    g.delayMaximum = "3.5";
    g.delayStep = "0.5";
    g.defaultDelay = "3";
    g.broadcastDelay = "20000";
    ASSERT_TRUE(g.save(s));
    EXPECT_EQ(s.DelayMinimum(), 2000);
    EXPECT_EQ(s.DelayMaximum(), 4000);
    EXPECT_EQ(s.DelayStep(), 500);
    EXPECT_EQ(s.BroadcastTRDelay(), 20000);
    GlobalSettingsModel again;
    again.load(s);
    EXPECT_EQ(again.delayStep, "0.5");
    // Text with two points is no number, so save refuses, names the field and leaves the settings
    // at their defaults.
    again.defaultDelay = "1..2";
    std::string why;
    SettingsInfoClass untouched;
    EXPECT_FALSE(again.save(untouched, &why));
    EXPECT_EQ(why, "Default Delay");
    EXPECT_EQ(untouched.DelayStep(), SettingsInfoClass().DelayStep());
}

TEST_F(GlobalPage, ColourChoices) {
    // 255 is also the colour of fixed entry 0. With the custom colour set to the same value, the
    // custom entry is the one selected.
    SetRegValue("Lumicue3", "Settings", "DefColor", "255");
    SetRegValue("LumicueLite", "Custom", "Color", "255");
    SettingsInfoClass s;
    GlobalSettingsModel g;
    g.load(s);
    EXPECT_EQ(g.colours()[static_cast<std::size_t>(g.colourIndex())].caption, "Custom");
    EXPECT_EQ(g.chosenColour(), 255u);

    // A colour matching no entry selects nothing, and saving must then leave the stored "1234" as
    // it is.
    SetRegValue("Lumicue3", "Settings", "DefColor", "1234");
    GlobalSettingsModel odd;
    odd.load(s);
    EXPECT_EQ(odd.colourIndex(), -1);
    ASSERT_TRUE(odd.save(s));
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "DefColor", ""), "1234");

    GlobalSettingsModel red;
    red.load(s);
    // While a fixed entry is selected, a new custom colour goes to the registry at once but does
    // not change the chosen colour.
    red.chooseColour(0);
    red.defineCustomColour(65280u);
    EXPECT_EQ(red.chosenColour(), 255u);
    EXPECT_EQ(GetRegValue("LumicueLite", "Custom", "Color", ""), "65280");
    // Entry 7 is the custom one: it now yields 65280, cancelling leaves that alone, and a newly
    // defined colour takes effect immediately.
    red.chooseColour(7);
    red.defineCustomColour(std::nullopt);  // cancelled
    EXPECT_EQ(red.chosenColour(), 65280u);
    red.defineCustomColour(16711680u);
    EXPECT_EQ(red.chosenColour(), 16711680u);
}

// The privilege is looked up on each attempt, not remembered by the model: the same object is
// refused while the value is "1" and let in once it is "0".
TEST_F(GlobalPage, ExtendedSettingsNeedTheAdvancedPrivilege) {
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    GlobalSettingsModel g;
    g.enableExtended();
    EXPECT_FALSE(g.extendedVisible());
    SetRegValue("LumicueLite", "Password", "MainApp", "0");
    g.enableExtended();
    EXPECT_TRUE(g.extendedVisible());
    EXPECT_TRUE(g.helpAlert());
    EXPECT_EQ(g.helpText().rfind("********* ATTENTION ******* \r\n", 0), 0u);
    // Asking for help on a topic without text must clear the alert state along with the old text.
    g.ShowGlobalHelp(3);
    EXPECT_EQ(g.helpText(), "");
    EXPECT_FALSE(g.helpAlert());
}

}  // namespace
}  // namespace lumi::test
