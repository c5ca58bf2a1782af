/*
 * Holds the wizard's answers and keeps them consistent without needing its window. List changes
 * pass through select, which checks the index, stores it and calls react, where one list may
 * correct another or ask the user. Switching the light sensor rebuilds the level lists, because
 * some entries exist only with a sensor, and then restores positions. The schedule times have a
 * similar chain that pushes later slots forward after an edit. The remaining functions check typed
 * text and derive example texts and navigation flags from the same state.
 */
#include "dialogs/wizard/WizardFields.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/qt/QtText.h"

namespace lumi::wizard {

namespace {

// Used for the start and the stop of the four slots alike. Equal times already satisfy
// scheduleChain, so nothing shifts until one is edited.
const QDateTime kScheduleStart(QDate(2005, 4, 8), QTime(0, 25));

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string PickList::caption() const { return captionAt(index_); }

// Gives 0 when nothing is selected, which is also the value of "Level 0", "None" and "Local Time";
// check index() where the difference matters.
int PickList::value() const {
    return index_ >= 0 && index_ < count() ? entries_[static_cast<std::size_t>(index_)].value : 0;
}

std::string PickList::captionAt(int i) const {
    return i >= 0 && i < count() ? entries_[static_cast<std::size_t>(i)].caption : std::string();
}

// The match is exact and the first one wins. The -1 for no match can go straight to select, which
// refuses it.
int PickList::findCaption(const std::string& caption) const {
    for (int i = 0; i < count(); ++i)
        if (entries_[static_cast<std::size_t>(i)].caption == caption) return i;
    return -1;
}

int PickList::findValue(int value) const {
    for (int i = 0; i < count(); ++i)
        if (entries_[static_cast<std::size_t>(i)].value == value) return i;
    return -1;
}

WizardFields::WizardFields(const std::vector<std::string>& devices) {
    width = height = z2Width = z2Height = "32";
    start_.fill(kScheduleStart);
    stop_.fill(kScheduleStart);

    PickList& ids = at(ListId::DisplayId);
    ids.add("Use Multiple ID's");
    // Added right after the multiple-ID entry so that index and address agree: entry 7 is address
    // 7.
    for (int n = 1; n <= 254; ++n) ids.add(std::to_string(n), n);
    for (int n = 1; n <= 20; ++n) at(ListId::Pause).add(std::to_string(n), n);
    for (int n = -20; n <= 20; ++n)
        at(ListId::Temperature).add(n == 0 ? "None" : std::to_string(n), n);
    for (int n = -10; n <= 10; ++n)
        at(ListId::TimeZone).add(n == 0 ? "Local Time" : std::to_string(n), n);
    rebuildBrightnessLists(false);
    select(ListId::DisplayId, 1);
    select(ListId::Pause, 0);
    // Index 20 is "None", as the list starts at -20; likewise index 10 below is "Local Time" in a
    // list that starts at -10.
    select(ListId::Temperature, 20);
    select(ListId::TimeZone, 10);

    for (const char* rate :
         {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"})
        at(ListId::Baud).add(rate, std::atoi(rate));
    for (const char* rate : {"19200", "57600", "115200"})
        at(ListId::AutoBaud).add(rate, std::atoi(rate));
    for (const std::string& d : devices) {
        at(ListId::Modem).add(d);
        at(ListId::Port).add(d);
    }
    if (modemFound()) select(ListId::Modem, 0);
    if (portFound()) select(ListId::Port, 0);
    // Index 5 is 19200 in the list above.
    select(ListId::Baud, 5);
}

// A refused index changes nothing and causes no reaction. Selecting the entry that is already
// selected still runs react.
bool WizardFields::select(ListId id, int index) {
    PickList& l = at(id);
    if (index < 0 || index >= l.count()) return false;
    const int previous = l.index();
    l.setIndex(index);
    react(id, previous);
    return true;
}

bool WizardFields::selectCaption(ListId id, const std::string& caption) {
    return select(id, list(id).findCaption(caption));
}

bool WizardFields::selectValue(ListId id, int value) {
    return select(id, list(id).findValue(value));
}

void WizardFields::react(ListId id, int previous) {
    switch (id) {
        case ListId::DisplayId: {
            // The index has already moved when this runs, so 0 means the multiple choice is being
            // kept or chosen and there is no address list to lose.
            if (multipleIds.empty() || list(id).index() == 0) break;
            const int answer = MsgBox(
                "If you change this ID from Use Multiple ID's, you will lose the multiple "
                "ID information. Do you wish to change the ID?",
                vbYesNo, "Multiple ID Change Notification");
            // Declining uses setIndex, not select, so going back to entry 0 does not start another
            // reaction.
            if (answer == vbYes)
                multipleIds.clear();
            else
                at(id).setIndex(0);
            break;
        }
        case ListId::SensorMaximum: {
            const PickList& mn = list(ListId::SensorMinimum);
            const PickList& mx = list(ListId::SensorMaximum);
            // Keeps the minimum from exceeding the maximum by moving the other list. With the
            // minimum at "Level 6", choosing "Level 4" as the maximum sets both to "Level 4". The
            // index can be shared because the two lists hold the same levels in the same order,
            // and the nested reaction stops as the values are then equal.
            if (mn.index() >= 0 && mx.index() >= 0 && mx.value() < mn.value())
                select(ListId::SensorMinimum, mx.index());
            break;
        }
        case ListId::SensorMinimum: {
            const PickList& mn = list(ListId::SensorMinimum);
            const PickList& mx = list(ListId::SensorMaximum);
            if (mn.index() >= 0 && mx.index() >= 0 && mx.value() < mn.value())
                select(ListId::SensorMaximum, mn.index());
            break;
        }
        default:
            break;  // the other lists' reactions are derived states
    }
    (void)previous;
}

// Refills the level lists to suit lightSensor_. With keepIndex false it selects the starting
// defaults; otherwise it puts back the earlier positions, which have to be read before the lists
// are cleared.
void WizardFields::rebuildBrightnessLists(bool keepIndex) {
    auto noted = [this](ListId id, int below, int becomes) {
        const int i = list(id).index();
        return i < below ? becomes : i;
    };
    const int brightness = noted(ListId::Brightness, 0, 1);
    const int defaultLevel = noted(ListId::DefaultLevel, 0, 0);
    const int minimum = noted(ListId::SensorMinimum, 1, 0);
    const int maximum = noted(ListId::SensorMaximum, 1, 9);
    std::array<int, 4> levelPositions{};
    for (int k = 0; k < 4; ++k)
        levelPositions[static_cast<std::size_t>(k)] = noted(scheduleList(k), 0, 0);

    const ListId levelLists[] = {ListId::Schedule1, ListId::Schedule2, ListId::Schedule3,
                                 ListId::Schedule4, ListId::DefaultLevel};
    at(ListId::Brightness).clear();
    at(ListId::SensorMinimum).clear();
    at(ListId::SensorMaximum).clear();
    for (ListId l : levelLists) at(l).clear();
    for (int level = 0; level <= 10; ++level) {
        const std::string caption = "Level " + std::to_string(level);
        at(ListId::Brightness).add(caption, level);
        // The sensor lists start at "Level 1", so their index is the level less one, while in the
        // other lists index and level agree.
        if (level > 0) {
            at(ListId::SensorMinimum).add(caption, level);
            at(ListId::SensorMaximum).add(caption, level);
        }
        for (ListId l : levelLists) at(l).add(caption, level);
    }
    at(ListId::Brightness).add("Use Schedule", 21);
    // Added after the shared entries so that the positions before them mean the same with and
    // without a sensor.
    if (lightSensor_) {
        at(ListId::Brightness).add("Auto/Sensor", 11);
        for (ListId l : levelLists) at(l).add("Sensor", 11);
    }

    if (!keepIndex) {
        // These are positions: "Level 6" for brightness, "Level 1" and "Level 10" for the sensor
        // limits, "Level 9" for the schedule and its default.
        select(ListId::Brightness, 6);
        select(ListId::SensorMinimum, 0);
        select(ListId::SensorMaximum, 9);
        for (int k = 0; k < 4; ++k) select(scheduleList(k), 9);
        select(ListId::DefaultLevel, 9);
        return;
    }
    // Caps the position when the sensor entries are gone: brightness at 12 ("Auto/Sensor") falls
    // to 11 ("Use Schedule"), and a schedule level at 11 ("Sensor") falls to 10 ("Level 10").
    auto restore = [this](ListId id, int position) {
        select(id, std::min(position, list(id).count() - 1));
    };
    restore(ListId::Brightness, brightness);
    restore(ListId::DefaultLevel, defaultLevel);
    restore(ListId::SensorMinimum, minimum);
    restore(ListId::SensorMaximum, maximum);
    for (int k = 0; k < 4; ++k)
        restore(scheduleList(k), levelPositions[static_cast<std::size_t>(k)]);
}

// Going back to false does not bring the text back.
void WizardFields::manual(bool v) {
    manual_ = v;
    if (v) kept.sAppDesc.clear();
}

// The flag is set first because the rebuild reads it. The last brightness entry is "Auto/Sensor"
// only because the rebuild adds it last, so a new entry must go before it.
void WizardFields::lightSensor(bool v) {
    lightSensor_ = v;
    rebuildBrightnessLists(true);
    if (v) select(ListId::Brightness, list(ListId::Brightness).count() - 1);
}

void WizardFields::colorAuto(bool v) {
    colorAuto_ = v;
    color_ = v;
}

// Withdrawing the offer also clears the tick; offering it again does not restore it.
void WizardFields::pcSchedulerOffered(bool v) {
    pcSchedulerOffered_ = v;
    if (!v) pcScheduler_ = false;
}

// Limits the address to 1 to 200: an empty text or "0" becomes "1" and "250" becomes "200". Text
// within the range is kept as typed.
void WizardFields::getDispId(const std::string& text) {
    getDispId_ = text;
    if (Val(getDispId_) < 1) getDispId_ = "1";
    if (Val(getDispId_) > 200) getDispId_ = "200";
}

void WizardFields::start(int slot, const QDateTime& t) {
    if (slot < 0 || slot > 3) return;
    start_[static_cast<std::size_t>(slot)] = t;
    scheduleChain();
}

void WizardFields::stop(int slot, const QDateTime& t) {
    if (slot < 0 || slot > 3) return;
    stop_[static_cast<std::size_t>(slot)] = t;
    scheduleChain();
}

// Walks the slots in order so that one edit can push the later ones. With the slots at 00:25,
// moving the first stop to 10:00 that day gives 10:01 to 10:01, 10:02 to 10:02 and 10:03 to 10:04.
// Dates count too, not just times of day.
void WizardFields::scheduleChain() {
    if (chainRunning_) return;
    chainRunning_ = true;
    for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0 && start_[k] < stop_[k - 1]) start_[k] = stop_[k - 1].addSecs(60);
        if (stop_[k] < start_[k]) stop_[k] = k == 3 ? start_[k].addSecs(60) : start_[k];
    }
    chainRunning_ = false;
}

std::string WizardFields::temperatureExample() const {
    return "Display Shows: " + std::to_string(92 + list(ListId::Temperature).value()) + "F";
}

std::string WizardFields::timeExample(const QDateTime& now) const {
    const QDateTime shown = now.addSecs(3600LL * list(ListId::TimeZone).value());
    return "i.e " + fromQString(QLocale::system().toString(shown.time(), "hh:mm AP"));
}

NavFlags WizardFields::navFlags() const {
    NavFlags f;
    f.manual = manual_;
    f.lightSensor = lightSensor_;
    f.scheduleEnabled = scheduleEnabled();
    f.link = link_;
    f.softSwitchBoard = kept.isSoftSwitchBoard;
    f.softSwitchesEnabled = kept.softSwitchesEnabled;
    f.modemFound = modemFound();
    f.portFound = portFound();
    return f;
}

bool WizardFields::keyPasses(TextBox box, char c) {
    switch (box) {
        case TextBox::Width:
        case TextBox::Height:
            return isDigit(c);
        case TextBox::GetDispId:
            // Code 8 is the backspace character.
            return isDigit(c) || c == 8;
        case TextBox::SocketPort:
            return isDigit(c) || c == 8 || c == '.';
        case TextBox::Name:
            return c != '"' && c != ',' && c != ';' && c != '|';
        case TextBox::Other:
            return true;
    }
    return true;
}

// Text that is no number gives "8". Otherwise the value is rounded and cut to a multiple of 8:
// "37" gives "32" and "7" gives "0". An empty result means the number did not fit 32 bits and the
// error was reported.
std::optional<std::string> WizardFields::sizeOnFocusLost(const std::string& text) {
    const std::optional<double> v = parseNumber(text);
    if (!v) return std::string("8");
    const double r = roundHalfEven(*v);
    if (r > std::numeric_limits<std::int32_t>::max() ||
        r < std::numeric_limits<std::int32_t>::min()) {
        ErrorReport::report("WizardFields::sizeOnFocusLost", 6, "Overflow");
        return std::nullopt;
    }
    const auto n = static_cast<std::int64_t>(r);
    return std::to_string(n / 8 * 8);
}

// Returns true only when the user was asked, whatever the answer. A port outside 10 to 32000
// becomes 3001 without a question, and declining puts back the port noted on entry. That note is
// used once and then cleared.
bool WizardFields::socketPortFocusLost() {
    const std::string before = portOnEntry_.value_or("3001");
    portOnEntry_.reset();
    if (socketPort == before) return false;
    const double v = Val(socketPort);
    if (v < 10 || v > 32000) {
        socketPort = "3001";
        return false;
    }
    if (socketPort == "3001") return false;
    if (MsgBox("The Default Socket Port is 3001. Are you sure you want to change it?",
               vbYesNo + vbQuestion, "Display Wizard Notification") != vbYes)
        socketPort = before;
    return true;
}

// Has no entry value to compare with, so a valid port other than 3001 brings the question each
// time, and declining gives 3001, not an earlier port.
std::string WizardFields::socketPortRule(std::string port, const std::string& title) {
    const double v = Val(port);
    if (v < 10 || v > 32000) port = "3001";
    if (port != "3001" &&
        MsgBox("The Default Socket Port is 3001. Are you sure you want to change it?",
               vbYesNo + vbQuestion, title) != vbYes)
        port = "3001";
    return port;
}

}  // namespace lumi::wizard
