/*
 * Holds the state behind the display pages of the options dialog and moves it between a display
 * record and the controls. load fills lists, texts and times from a record, later changes pass
 * through choose, lightSensor, start and stop so that dependent controls follow, and save writes
 * the state back. A list's result comes from kept_ or keptText_ when one is set and from the
 * selected entry otherwise, so code that changes a selection must also decide what becomes of the
 * kept value. The brightness lists depend on lightSensor_ and have to be rebuilt after that flag
 * changes and before values are looked up in them. SaveOptions runs the checks first and then
 * works on copies, which replace the caller's objects once their file is written.
 */
#include "dialogs/info/DisplayOptionsModel.h"

#include <cmath>
#include <limits>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "pluginhost/clsLogin.h"

namespace lumi {

namespace {

// The ID list seen as the chooser the ID routines fill.
class PickChooser : public IIdChooser {
  public:
    // Holds a reference, so the list must outlive the chooser; idText makes one on the stack for a
    // single call.
    explicit PickChooser(wizard::PickList& l) : l_(l) {}
    int ListCount() const override { return l_.count(); }
    int ListIndex() const override { return l_.index(); }
    // Sets the entry directly on the list, past choose and react, so the ID routines can select an
    // entry without raising the question about losing multiple IDs.
    void ListIndex(int index) override { l_.setIndex(index); }

  private:
    wizard::PickList& l_;
};

// Relies on Schedule1 to Schedule4 standing next to each other in OptList: k = 2 gives Schedule3.
// Keep them consecutive and in order when the enum changes.
OptList scheduleList(int k) {
    return static_cast<OptList>(static_cast<int>(OptList::Schedule1) + k);
}

// Twelve-hour text with an unpadded hour and no seconds: 0:05 gives "12:05 AM", 12:00 gives "12:00
// PM" and 13:05 gives "1:05 PM".
std::string timeText(const QTime& t) {
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d %s", h12, t.minute(), t.hour() < 12 ? "AM" : "PM");
    return buf;
}

// A picker's time from a stored time; an unreadable one shows as midnight and
// its text is kept.
QTime timeOf(const std::string& text, std::optional<std::string>& kept) {
    const auto hm = ParseTimeOfDay(text);
    // A readable time clears the kept text, so nothing from a record loaded earlier can be written
    // into this one.
    kept = hm ? std::nullopt : std::optional<std::string>(text);
    return hm ? QTime(hm->first, hm->second) : QTime(0, 0);
}

std::string timeToStore(const QTime& t, const std::optional<std::string>& kept) {
    // The kept text stands for the time only while the picker is at midnight. Once the picker
    // shows another time, that time is written; midnight without a kept text is written as "12:00
    // AM".
    return kept && t == QTime(0, 0) ? *kept : timeText(t);
}

// An ID text the ID list shows: a list, nothing, or one address 1 to 254.
bool idListShows(const std::string& ids) {
    // Text with a comma is accepted here without looking at its numbers.
    if (trim(ids).empty() || ids.find(',') != std::string::npos) return true;
    const std::optional<double> v = parseNumber(trim(ids));
    // The comparison with floor turns fractions away: "7" can be shown, "2.5" cannot, and load
    // then keeps the text as it stands.
    return v && *v >= 1 && *v <= 254 && *v == std::floor(*v);
}

// Rounds halves to the even neighbour, so "12.5" gives 12 and "13.5" gives 14. Text that is no
// number and results outside 16 bits, such as "32768", both give nullopt.
std::optional<std::int16_t> wholeNumber(const std::string& text) {
    const std::optional<double> v = parseNumber(text);
    if (!v) return std::nullopt;
    const double r = roundHalfEven(*v);
    // The range is tested on the rounded double before the cast, because converting a double that
    // does not fit the integer type is undefined behaviour.
    if (r < std::numeric_limits<std::int16_t>::min() ||
        r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

}  // namespace

PageRights CurrentPageRights() {
    auto granted = [](Privileges p) {
        // A new login object for each privilege keeps the outcome of one request from carrying
        // over into the next.
        clsLogin login;
        // Has to come before LogIn, since this is a silent query about rights.
        login.ShowMessage(false);
        login.Privilege(p);
        login.LogIn();
        return login.LoginSucceed();
    };
    PageRights r;
    r.display = granted(PrivDisplaySetting);
    r.brightness = granted(PrivBrightSettins);
    r.comm = granted(PrivCommSettings);
    r.global = granted(PrivOptions);
    return r;
}

std::string DisplayHelpText(int n) {
    switch (n) {
        case 0:
            return "Set the size of the display here. When using the Get Display Info tool, this "
                   "information is automatically retrieved and recorded. However, you can still "
                   "set your display information manually. Please check the appropriate box if "
                   "your display supports color.";
        case 1:
            return "LumiCue assigns an ID to each display during setup. The ID \"1\" is the most "
                   "common assignment when connecting to a single display. When connecting to "
                   "multiple displays, or if the ID assignment is not \"1\" enter the correct "
                   "ID(s) here.";
        case 2:
            return "A \"switch operated\" display utilizes a switch to proceed frame to frame. If "
                   "the display is \"switch operated\" check the \"Yes\" option. If you're "
                   "uncertain check the \"No\" option.";
        case 3:
            return "You can pause message scrolling within the line of text. Set how long the "
                   "display should pause the line here.";
        case 4:
            return "The reading from a temperature probe can be slightly inaccurate due to the "
                   "amount of sunlight or shade on the display, or other location factors. "
                   "Typically this variance is within a few degrees. Enter the correct adjustment "
                   "for what you believe is the difference between the accurate temperature and "
                   "the display's temperature reading?";
        case 5:
            return "The display's clock is automatically updated by your PC's clock each time you "
                   "connect to the display. When communicating with a display located in a "
                   "different time zone, an adjustment needs to be made for the difference in "
                   "time between your location, and the display.";
        case 6:
            return "Would you like the display to be automatically adjusted when using Getting "
                   "Display Info? The information updated would include: Clock Time, Brightness "
                   "Options, Daylight Savings, and Scroll Speed.";
        case 7:
            return "How fast would you like the text to scroll across the display?";
        case 8:
            return "Would you like the display's clock to use daylight savings time?";
        case 9:
            return "Display Help allows you to obtain info about a particular option by selecting "
                   "the main caption for that option. For example, to obtain the Display ID, "
                   "select the option DisplayID from the option list.";
        default:
            return "";
    }
}

std::string BrightnessHelpText(int n) {
    switch (n) {
        case 0:
            return "Set the brightness level for your display. \"Level 0\" to turn the display "
                   "off, \"Level 1\" for dim and \"Level 10\" for brightest! If there is a light "
                   "sensor on your display, selecting \"Auto/Sensor\" will use the brightness "
                   "level from that sensor to control your brightness levels automatically.  You "
                   "may also set this option to \"Use Schedule\". ";
        case 1:
            return "Your display brightness can be scheduled to adjust for day time or night time "
                   "viewing. Please set your preferred brightness levels.";
        case 2:
            return "Indicate your preferred maximum and minimum brightness preferences in order to "
                   "restrict how bright or dim your display can get.";
        case 3:
            return "Display Help allows you to obtain info about a particular option by selecting "
                   "the main caption for that option. For example, for information about the "
                   "display's brightness settings, click \"Brightness.\" ";
        default:
            return "";
    }
}

DisplayOptionsModel::DisplayOptionsModel(const std::vector<std::string>& devices) {
    // A default QTime is null rather than midnight; filling the arrays gives the pickers valid
    // times to show, compare and format before a record is loaded.
    start_.fill(QTime(0, 0));
    stop_.fill(QTime(0, 0));
    wizard::PickList& ids = at(OptList::DisplayId);
    // This caption must stay the first entry. It puts ID n at position n, so idText can pass the
    // position on as the ID, and react can test for position 0.
    ids.add("Use Multiple ID's");
    for (int n = 1; n <= 254; ++n) ids.add(std::to_string(n), n);
    for (int n = 1; n <= 20; ++n) at(OptList::Pause).add(std::to_string(n), n);
    // Zero is captioned with a word, so the number is carried in the entry's value. loadValue and
    // valueOf work with that value, not with the caption or the position.
    for (int n = -20; n <= 20; ++n)
        at(OptList::Temperature).add(n == 0 ? "None" : std::to_string(n), n);
    for (int n = -10; n <= 10; ++n)
        at(OptList::TimeZone).add(n == 0 ? "Local Time" : std::to_string(n), n);
    selectSilently(OptList::Temperature, 0);
    selectSilently(OptList::TimeZone, 0);
    FillBrightnessLists(false);
    for (const char* rate :
         {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"})
        at(OptList::Baud).add(rate, std::atoi(rate));
    // The wizard's device lists: every serial device is offered as a port and
    // as a modem.
    for (const std::string& d : devices) {
        at(OptList::Modem).add(d);
        at(OptList::Port).add(d);
    }
    // With no devices both lists stay empty and nothing is selected in them.
    if (list(OptList::Modem).count() > 0) selectSilently(OptList::Modem, 0);
    if (list(OptList::Port).count() > 0) selectSilently(OptList::Port, 0);
    // Position 1 is "2400".
    selectSilently(OptList::Baud, 1);
}

// Rebuilds the brightness lists for the current lightSensor_. Clearing a list loses its selection,
// so positions are read first and put back afterwards. With keep false each list goes to its first
// entry instead, which suits a caller that is about to load values.
void DisplayOptionsModel::FillBrightnessLists(bool keep) {
    auto pos = [this](OptList id, int none) {
        const int i = list(id).index();
        return i < 0 ? none : i;
    };
    const int brightness = pos(OptList::Brightness, 1);
    const int deflt = pos(OptList::DefaultLevel, 0);
    std::array<int, 4> sched{};
    for (int k = 0; k < 4; ++k) sched[static_cast<std::size_t>(k)] = pos(scheduleList(k), 0);
    const int mn =
        list(OptList::SensorMinimum).index() <= 0 ? 1 : list(OptList::SensorMinimum).index();
    const int mx =
        list(OptList::SensorMaximum).index() <= 0 ? 10 : list(OptList::SensorMaximum).index();

    auto levels = [this](OptList id, int from, bool sensor, const char* sensorCaption) {
        wizard::PickList& l = at(id);
        l.clear();
        for (int n = from; n <= 10; ++n) l.add("Level " + std::to_string(n), n);
        // "Use Schedule" goes in before the sensor entry so that it sits at position 11 whether or
        // not there is a sensor; scheduleEnabled tests for exactly that position. The sensor entry
        // comes last, which lightSensor depends on.
        if (id == OptList::Brightness) l.add("Use Schedule", 21);
        if (sensor) l.add(sensorCaption, 11);
    };
    levels(OptList::Brightness, 0, lightSensor_, "Auto/Sensor");
    levels(OptList::SensorMinimum, 1, false, "");
    levels(OptList::SensorMaximum, 1, false, "");
    for (int k = 0; k < 4; ++k) levels(scheduleList(k), 0, lightSensor_, "Sensor");
    levels(OptList::DefaultLevel, 0, lightSensor_, "Sensor");

    auto put = [this, keep](OptList id, int p) {
        const int last = list(id).count() - 1;
        // Positions are restored, not values, and cut to the new length. Without the sensor entry
        // the brightness list ends at position 11, so a former "Auto/Sensor" at 12 becomes "Use
        // Schedule"; a schedule list at "Sensor" (11) falls back to "Level 10". Selecting silently
        // keeps the minimum and maximum from reacting to each other midway.
        selectSilently(id, keep ? std::min(p, last) : 0);
    };
    put(OptList::Brightness, brightness);
    put(OptList::SensorMinimum, mn);
    put(OptList::SensorMaximum, mx);
    for (int k = 0; k < 4; ++k) put(scheduleList(k), sched[static_cast<std::size_t>(k)]);
    put(OptList::DefaultLevel, deflt);
}

// The flag is set first because the rebuild reads it, and the rebuild precedes choose because the
// last brightness entry is "Auto/Sensor" only afterwards. Switching the sensor on therefore also
// selects that entry; switching it off just shortens the lists.
void DisplayOptionsModel::lightSensor(bool v) {
    lightSensor_ = v;
    FillBrightnessLists(true);
    if (v) choose(OptList::Brightness, list(OptList::Brightness).count() - 1);
}

bool DisplayOptionsModel::choose(OptList id, int index) {
    // An index outside the list changes nothing, and a kept record value survives the call.
    if (index < 0 || index >= list(id).count()) return false;
    // Both kept forms must go, since valueOf, idText and save prefer them and would otherwise hide
    // the new choice.
    kept_[static_cast<std::size_t>(id)].reset();
    keptText_[static_cast<std::size_t>(id)].reset();
    selectSilently(id, index);
    react(id);
    return true;
}

// Runs after the new entry is selected, so it sees the new state and corrects it where needed.
void DisplayOptionsModel::react(OptList id) {
    switch (id) {
        case OptList::DisplayId: {
            const int i = list(id).index();
            // Leaving "Use Multiple ID's" while IDs are stored needs consent. No goes back to
            // position 0 silently, because going through choose would run this reaction again; Yes
            // clears the stored IDs and lets the new entry stand.
            if (i != 0 && multipleIds_.ListCount() > 0) {
                if (MsgBox("If you change this ID from Use Multiple ID's, you will lose the "
                           "multiple ID information. Do you wish to change the ID?",
                           vbYesNo, "Multiple ID Change Notification") == vbNo)
                    selectSilently(id, 0);
                else
                    multipleIds_.Clear();
            }
            // "Use Multiple ID's" cannot stay selected without stored IDs, so picking it with an
            // empty list ends on ID 1.
            if (multipleIds_.ListCount() == 0 && list(id).index() == 0) selectSilently(id, 1);
            break;
        }
        case OptList::SensorMaximum:
            // Both sensor lists start at "Level 1", so positions compare like levels. Lowering the
            // maximum to Level 3 with the minimum at Level 5 pulls the minimum down to 3. The
            // nested choose runs the other list's reaction, which finds the two equal and stops.
            // It also drops a value kept for that list.
            if (list(id).index() < list(OptList::SensorMinimum).index())
                choose(OptList::SensorMinimum, list(id).index());
            break;
        case OptList::SensorMinimum:
            if (list(id).index() > list(OptList::SensorMaximum).index())
                choose(OptList::SensorMaximum, list(id).index());
            break;
        default:
            break;
    }
}

// A value without an entry is remembered and the selection stays where it was. The pause list
// holds 1 to 20, so a stored 25 makes valueOf return 25 whatever entry is selected. A value that
// is found goes through choose, which clears an older kept value and runs the reaction.
void DisplayOptionsModel::loadValue(OptList id, int value) {
    const int i = list(id).findValue(value);
    if (i < 0) {
        kept_[static_cast<std::size_t>(id)] = value;
        return;
    }
    choose(id, i);
}

// The text counterpart of loadValue: the first matching caption wins, and an unmatched one is
// kept. A port that is not among this machine's devices therefore survives a save.
void DisplayOptionsModel::loadCaption(OptList id, const std::string& caption, bool ignoreCase) {
    int found = -1;
    for (int i = 0; i < list(id).count() && found < 0; ++i)
        if (ignoreCase ? iequals(list(id).captionAt(i), caption) : list(id).captionAt(i) == caption)
            found = i;
    if (found < 0) {
        keptText_[static_cast<std::size_t>(id)] = caption;
        return;
    }
    choose(id, found);
}

std::optional<int> DisplayOptionsModel::valueOf(OptList id) const {
    if (const auto& k = kept_[static_cast<std::size_t>(id)]) return k;
    // Without a selection there is no entry whose value could be read; callers supply their own
    // default.
    if (list(id).index() < 0) return std::nullopt;
    return list(id).value();
}

std::optional<std::string> DisplayOptionsModel::keptText(OptList id) const {
    return keptText_[static_cast<std::size_t>(id)];
}

std::string DisplayOptionsModel::idText() const {
    if (const auto& k = keptText_[static_cast<std::size_t>(OptList::DisplayId)]) return *k;
    // No selection has position -1 and is passed on as position 0, the multiple ID entry.
    return PutIDInfoIntoString(
        multipleIds_, static_cast<std::int16_t>(std::max(0, list(OptList::DisplayId).index())));
}

void DisplayOptionsModel::idText(const std::string& ids) {
    // Must be cleared, or the reading idText would go on returning the old text instead of the IDs
    // set here.
    keptText_[static_cast<std::size_t>(OptList::DisplayId)].reset();
    PickChooser chooser(at(OptList::DisplayId));
    SetMultipleIDsFromString(ids, multipleIds_, &chooser);
}

void DisplayOptionsModel::load(const DisplayDatabaseClass& lent) {
    // Reading a record may store into it (a sensor maximum of 0 reads as 9).
    DisplayDatabaseClass disp = lent;
    caption = "Options - " + disp.DisplayName();
    width = std::to_string(disp.DisplayWidth());
    height = std::to_string(disp.DisplayHeight());
    switchOperated = disp.SwitchOperated();
    loadValue(OptList::Pause, static_cast<int>(disp.ScrollPauseDelay()));
    tempProbe = disp.TempProbeInstalled();
    loadValue(OptList::Temperature, disp.TempProbeAdjust());
    resetOnGetInfo = disp.ResetOnGetParameters();
    const std::string ids = disp.DisplayIDs();
    if (idListShows(ids)) {
        idText(ids);
    } else {
        // IDs left from an earlier record are dropped as well, so the stored text is the sole
        // source for idText. The selection is removed directly because choose rejects -1.
        multipleIds_.Clear();
        selectSilently(OptList::DisplayId, -1);
        keptText_[static_cast<std::size_t>(OptList::DisplayId)] = ids;
    }
    loadValue(OptList::TimeZone, disp.TimeZoneAdjustment());
    // Values other than 2 and 3 show as Fast, which save writes as 1.
    speed = disp.ScrollingTextSpeed() == 2   ? ScrollSpeed::Medium
            : disp.ScrollingTextSpeed() == 3 ? ScrollSpeed::Slow
                                             : ScrollSpeed::Fast;
    daylightSavings = disp.DaylightSavingsTime();
    // Assigned directly, because the lightSensor setter would select "Auto/Sensor" over the
    // record's own level. It must precede the rebuild so that a stored level of 11 finds its
    // entry.
    lightSensor_ = disp.LightSensorInstalled();
    FillBrightnessLists(false);
    loadValue(OptList::Brightness, disp.BrightnessLevel());
    // The minimum goes first. The rebuild left both limits at Level 1, so loading a minimum of 3
    // lifts the maximum to 3, and loading a maximum of 8 then sets the final value. A record with
    // minimum 5 and maximum 3 ends with both at 3.
    loadValue(OptList::SensorMinimum, disp.LightSensorMinimum());
    loadValue(OptList::SensorMaximum, disp.LightSensorMaximum());
    busy_ = true;  // the record's periods are shown as stored
    for (int k = 0; k < 4; ++k) {
        // The record counts its periods from 1, and the schedule accessors below take no number,
        // so the period has to be set before they are used.
        disp.CurrentBrightnessScheduleNumber(static_cast<std::int16_t>(k + 1));
        const auto i = static_cast<std::size_t>(k);
        start_[i] = timeOf(disp.BrightnessScheduleXStartTime(), keptStart_[i]);
        stop_[i] = timeOf(disp.BrightnessScheduleXStopTime(), keptStop_[i]);
        loadValue(scheduleList(k), disp.BrightnessScheduleXBrightnessLevel());
    }
    busy_ = false;
    loadValue(OptList::DefaultLevel, disp.BrightnessScheduleDefaultBrightness());
    loadCaption(OptList::Baud, disp.BaudRate(), false);
    // Text that does not read as a boolean counts as no colour support.
    colorSupport = parseBool(disp.ColorsSupported()).value_or(false);
    // CommPort means different things by method: a device name for 1 and 3, the socket port for 2.
    // That is why it goes to a list in two cases and to a text field in the other.
    switch (disp.ConnectionMethod()) {
        case 1:
            connection = Connection::Direct;
            loadCaption(OptList::Port, disp.CommPort(), true);
            break;
        case 2:
            connection = Connection::Network;
            socketPort = disp.CommPort();
            break;
        case 3:
            connection = Connection::Modem;
            loadCaption(OptList::Modem, disp.CommPort(), true);
            break;
        default:
            connection = Connection::None;
            break;
    }
    ipAddress = disp.IPAddress();
    phone = disp.PhoneNumber();
}

std::optional<std::string> DisplayOptionsModel::invalidField() const {
    if (!wholeNumber(height)) return std::string("Height");
    if (!wholeNumber(width)) return std::string("Width");
    // Checked for a network connection alone, since save does not write the socket port otherwise.
    // It just has to be a number: 40000 passes here, although it would be too large for a height
    // or width.
    if (connection == Connection::Network && !parseNumber(socketPort))
        return std::string("Socket Port");
    return std::nullopt;
}

bool DisplayOptionsModel::save(DisplayDatabaseClass& disp, std::string* why) const {
    if (const auto bad = invalidField()) {
        if (why) *why = *bad;
        return false;
    }
    // invalidField has already accepted both texts by the same conversion, so the fallback of 8
    // below is not reached.
    const auto h = wholeNumber(height);
    const auto w = wholeNumber(width);
    // A kept record value goes back unchanged through valueOf; the fallback applies when the list
    // has neither a kept value nor a selection.
    auto level = [this](OptList id, int fallback) {
        return static_cast<std::int16_t>(valueOf(id).value_or(fallback));
    };
    disp.DisplayHeight(h.value_or(8));
    disp.DisplayWidth(w.value_or(8));
    disp.SwitchOperated(switchOperated);
    disp.TempProbeInstalled(tempProbe);
    disp.TempProbeAdjust(level(OptList::Temperature, 0));
    disp.ResetOnGetParameters(resetOnGetInfo);
    disp.DisplayIDs(idText());
    disp.ScrollPauseDelay(valueOf(OptList::Pause).value_or(0));
    disp.TimeZoneAdjustment(level(OptList::TimeZone, 0));
    // The reverse of the mapping in load; the two must be changed together.
    disp.ScrollingTextSpeed(speed == ScrollSpeed::Slow ? 3 : speed == ScrollSpeed::Medium ? 2 : 1);
    disp.DaylightSavingsTime(daylightSavings);
    disp.BrightnessLevel(level(OptList::Brightness, 0));
    disp.LightSensorInstalled(lightSensor_);
    disp.LightSensorMinimum(level(OptList::SensorMinimum, 1));
    disp.LightSensorMaximum(level(OptList::SensorMaximum, 10));
    disp.BrightnessScheduleDefaultBrightness(level(OptList::DefaultLevel, 0));
    for (int k = 0; k < 4; ++k) {
        disp.CurrentBrightnessScheduleNumber(static_cast<std::int16_t>(k + 1));
        const auto i = static_cast<std::size_t>(k);
        // The kept texts belong to the same period index as the times, so an unreadable stored
        // time returns to the period it came from.
        disp.BrightnessScheduleXStartTime(timeToStore(start(k), keptStart_[i]));
        disp.BrightnessScheduleXStopTime(timeToStore(stop(k), keptStop_[i]));
        disp.BrightnessScheduleXBrightnessLevel(level(scheduleList(k), 0));
    }
    disp.ColorsSupported(colorSupport ? "True" : "False");
    // Same precedence as valueOf, for lists stored by caption: the kept text first, then the
    // selected entry.
    auto chosenText = [this](OptList id) {
        if (const auto& k = keptText_[static_cast<std::size_t>(id)]) return *k;
        return list(id).caption();
    };
    // Fields of the other connection types are left as the record has them: the baud rate is
    // written for Direct, the phone number for Modem, the address for Network.
    switch (connection) {
        case Connection::Direct:
            disp.ConnectionMethod(1);
            disp.CommPort(chosenText(OptList::Port));
            disp.BaudRate(chosenText(OptList::Baud));
            break;
        case Connection::Modem:
            disp.ConnectionMethod(3);
            disp.CommPort(chosenText(OptList::Modem));
            disp.PhoneNumber(phone);
            break;
        case Connection::Network:
            disp.ConnectionMethod(2);
            disp.IPAddress(ipAddress);
            disp.CommPort(socketPort);
            break;
        // Leaves the stored method alone, so a record whose method load does not recognise keeps
        // it.
        case Connection::None:
            break;
    }
    return true;
}

bool DisplayOptionsModel::IsDisplaySizeSupported() const {
    const double w = roundHalfEven(Val(width));
    const double h = roundHalfEven(Val(height));
    // Doubles are multiplied because SaveOptions calls this before the fields are checked, and a
    // typed size may exceed any integer type. Both factors are whole after rounding: 1000 by 1000
    // passes, 1000 by 1001 does not.
    if (w * h < 1000001) return true;
    MsgBox("Dimensions not supported.Please verify height and width", vbInformation,
           "Error in Sign Size Information");
    return false;
}

bool DisplayOptionsModel::SaveOptions(DisplayDatabaseClass& disp, const GlobalSettingsModel& global,
                                      SettingsInfoClass& settings) const {
    if (!IsDisplaySizeSupported()) return false;
    std::optional<std::string> bad = invalidField();
    if (!bad) bad = global.invalidField();
    if (bad) {
        MsgBox("The value of " + *bad + " is not a number. Please correct it.", vbInformation,
               "Options - Settings");
        return false;
    }
    // save and the file write work on this copy, so a failure in either leaves the caller's list
    // as it was.
    DisplayDatabaseClass list = disp;
    if (!save(list)) return false;
    std::string file = "Displays.dat";
    if (!list.WriteAllDisplaysToDisk(file)) return false;  // the display file said why
    // Taken over before the settings are tried. If the settings file then fails, the display's
    // changes remain both on disk and in disp, as the message below tells the user.
    disp = list;
    SettingsInfoClass changed = settings;
    if (!global.save(changed)) return false;
    if (!changed.SaveSettingsToDisk("LumicueLite.ini")) {
        MsgBox("The global settings could not be written to " +
                   SettingsInfoClass::SettingsFilePath() +
                   ". The display's options are saved; the global settings are not.",
               vbCritical, "Options - Settings");
        return false;
    }
    settings = changed;
    return true;
}

// k is used as an index without a check and must be 0 to 3. The picker may end up at another time
// than t, because the ordering step runs right after.
void DisplayOptionsModel::start(int k, const QTime& t) {
    start_[static_cast<std::size_t>(k)] = t;
    KeepScheduleInOrder();
}

void DisplayOptionsModel::stop(int k, const QTime& t) {
    stop_[static_cast<std::size_t>(k)] = t;
    KeepScheduleInOrder();
}

// One forward pass pushes later times back and leaves earlier ones alone. With periods 8:00 to
// 9:00 and 10:00 to 11:00, moving the first stop to 12:00 sets the second start to 12:01, and the
// next round lifts the second stop to 12:01 too. That may push the third period in turn, which is
// why the order of the loop matters. A stop equal to the next start is accepted.
void DisplayOptionsModel::KeepScheduleInOrder() {
    if (busy_) return;
    busy_ = true;
    for (std::size_t k = 0; k < 4; ++k) {
        if (stop_[k] < start_[k]) stop_[k] = start_[k];
        if (k < 3 && stop_[k] > start_[k + 1]) start_[k + 1] = stop_[k].addSecs(60);
    }
    busy_ = false;
}

// Applies the adjustment to a sample reading of 92, so -3 shows 89F. A kept record value counts as
// well.
std::string DisplayOptionsModel::temperatureExample() const {
    return "Display Shows: " + std::to_string(valueOf(OptList::Temperature).value_or(0) + 92) + "F";
}

std::string DisplayOptionsModel::timeExample(const QTime& now) const {
    // addSecs wraps around midnight, so 23:30 with an adjustment of 2 shows "i.e 01:30 AM". Unlike
    // timeText, the hour is padded to two digits here.
    const QTime t = now.addSecs(3600 * valueOf(OptList::TimeZone).value_or(0));
    char buf[32];
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    std::snprintf(buf, sizeof buf, "i.e %02d:%02d %s", h12, t.minute(),
                  t.hour() < 12 ? "AM" : "PM");
    return buf;
}

bool DisplayOptionsModel::configureEnabled() const {
    // Decided by the length of the caption alone: a name of four characters such as "COM4" leaves
    // it off.
    return list(OptList::Modem).caption().size() > 4;
}

bool DisplayOptionsModel::sizeKeyPasses(char c) {
    // Height and width share the wizard's key rule for its width box.
    return wizard::WizardFields::keyPasses(wizard::TextBox::Width, c);
}

// Limits first and rounds afterwards, so 7.6 becomes 8 and 10000.4 becomes 10000. This bounds one
// side at a time; 10000 by 101 still fails IsDisplaySizeSupported.
std::string DisplayOptionsModel::sizeOnFocusLost(const std::string& text) {
    double v = Val(text);
    if (v < 8) v = 8;
    if (v > 10000) v = 10000;
    return formatNumber(roundHalfEven(v));
}

void DisplayOptionsModel::socketPortFocusLost() {
    // The wizard's rule returns the text that replaces the field, so both dialogs treat a socket
    // port alike.
    socketPort = wizard::WizardFields::socketPortRule(socketPort, "Display Notification");
}

}  // namespace lumi
