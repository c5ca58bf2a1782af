#pragma once

// The three display pages of the options dialog without a window: the lists
// and options loaded from a display record, the reactions of one control to
// another, the input rules, and the values written back on OK.
//
// A record value that no list entry shows is kept: OK writes it back
// unchanged unless the user chose another entry in that list. The same holds
// for an ID text the ID list cannot show ("0", "255") and for a schedule time
// that reads as no time of day.

#include <QTime>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"
#include "dialogs/info/GlobalSettingsModel.h"
#include "dialogs/shared/ControlFunction.h"
#include "dialogs/wizard/WizardFields.h"

namespace lumi {

class DisplayDatabaseClass;
class SettingsInfoClass;

enum class OptList {
    DisplayId,
    Pause,
    Temperature,
    TimeZone,
    Brightness,
    SensorMinimum,
    SensorMaximum,
    Schedule1,
    Schedule2,
    Schedule3,
    Schedule4,
    DefaultLevel,
    Baud,
    Port,
    Modem,
};
inline constexpr int kOptListCount = 15;

enum class ScrollSpeed { Slow, Medium, Fast };
enum class Connection { None, Direct, Network, Modem };

// Which pages the user may change (privileges 5, 2, 3 and 8).
struct PageRights {
    bool display = true;
    bool brightness = true;
    bool comm = true;
    bool global = true;
};
// Asks the login family for each page's privilege without messages.
PageRights CurrentPageRights();

// The help texts of the display page (0 to 9) and of the brightness page (0
// to 3); "" for any other number.
std::string DisplayHelpText(int n);
std::string BrightnessHelpText(int n);

class DisplayOptionsModel {
  public:
    // `devices`: the machine's communication devices (names shorter than six
    // characters are ports).
    explicit DisplayOptionsModel(const std::vector<std::string>& devices);

    // ---- record --------------------------------------------------------------
    // Puts the current record in (a LightSensorMaximum of 0 shows as 9). Reads
    // a copy: the lent list is left as it was.
    void load(const DisplayDatabaseClass& disp);
    // Writes the controls back into the current record. False (nothing
    // written) when a number field does not read as a number; *why names it.
    [[nodiscard]] bool save(DisplayDatabaseClass& disp, std::string* why = nullptr) const;
    // The caption of the first number field that does not read as a number.
    std::optional<std::string> invalidField() const;
    // The size check of OK: false (with its message shown) above 1,000,000 dots.
    [[nodiscard]] bool IsDisplaySizeSupported() const;
    // OK of the dialog: the size check, the number fields (a message names
    // the first that is no number), then the controls into a copy of the lent
    // list written to "Displays.dat", and `global` into a copy of `settings`
    // written to "LumicueLite.ini". The lent list and `settings` take the
    // change only once their file is written. True when both were written;
    // false with the reason shown, the dialog then stays open.
    [[nodiscard]] bool SaveOptions(DisplayDatabaseClass& disp, const GlobalSettingsModel& global,
                                   SettingsInfoClass& settings) const;
    std::string caption = "Options - Settings";

    // ---- lists ---------------------------------------------------------------
    const wizard::PickList& list(OptList id) const { return lists_[static_cast<std::size_t>(id)]; }
    // A user's choice: selects and runs the list's reaction; the record value
    // kept for that list is dropped.
    bool choose(OptList id, int index);
    // The value OK writes for a list (the kept record value, else the chosen
    // entry's value); nullopt when neither.
    std::optional<int> valueOf(OptList id) const;
    std::optional<std::string> keptText(OptList id) const;
    const IListBox& multipleIds() const { return multipleIds_; }
    // "Multiple ID's": the ID text as the list dialog edits it, and its result.
    std::string idText() const;
    void idText(const std::string& ids);

    // ---- options ---------------------------------------------------------------
    bool switchOperated = false;
    bool tempProbe = false;
    bool resetOnGetInfo = false;
    ScrollSpeed speed = ScrollSpeed::Fast;
    bool daylightSavings = false;
    bool colorSupport = false;
    bool lightSensor() const { return lightSensor_; }
    void lightSensor(bool v);  // the user's choice, with its reactions
    Connection connection = Connection::None;
    bool fqdn = false;

    // ---- texts -----------------------------------------------------------------
    std::string height, width;
    std::string socketPort = "3001";
    std::string ipAddress;
    std::string phone;

    // ---- schedule ----------------------------------------------------------------
    const QTime& start(int k) const { return start_[static_cast<std::size_t>(k)]; }
    const QTime& stop(int k) const { return stop_[static_cast<std::size_t>(k)]; }
    // A picker change (k 0 to 3), then KeepScheduleInOrder.
    void start(int k, const QTime& t);
    void stop(int k, const QTime& t);
    void KeepScheduleInOrder();

    // ---- derived states ----------------------------------------------------------
    bool scheduleEnabled() const { return list(OptList::Brightness).index() == 11; }
    bool sensorLimitsVisible() const { return lightSensor_; }
    bool tempAdjustVisible() const { return tempProbe; }
    std::string temperatureExample() const;           // "Display Shows: 92F"
    std::string timeExample(const QTime& now) const;  // "i.e 10:30 AM"
    bool configureEnabled() const;

    // ---- input rules -------------------------------------------------------------
    static bool sizeKeyPasses(char c);
    // A size box losing the focus: below 8 gives "8", above 10000 "10000".
    static std::string sizeOnFocusLost(const std::string& text);
    void socketPortFocusLost();

  private:
    wizard::PickList& at(OptList id) { return lists_[static_cast<std::size_t>(id)]; }
    void selectSilently(OptList id, int index) { at(id).setIndex(index); }
    void loadValue(OptList id, int value);
    void loadCaption(OptList id, const std::string& caption, bool ignoreCase);
    void react(OptList id);
    void FillBrightnessLists(bool keep);

    std::array<wizard::PickList, kOptListCount> lists_;
    std::array<std::optional<int>, kOptListCount> kept_{};
    std::array<std::optional<std::string>, kOptListCount> keptText_{};
    ListBoxData multipleIds_;
    bool lightSensor_ = false;
    std::array<QTime, 4> start_, stop_;
    // A stored time that reads as no time of day, kept while its picker shows
    // the midnight it was loaded as.
    std::array<std::optional<std::string>, 4> keptStart_{}, keptStop_{};
    bool busy_ = false;
};

}  // namespace lumi
