#pragma once

// The display setup wizard's answer fields without their window: the pick
// lists with their captions and item values, the options, check boxes and
// texts, their defaults, and the reactions by which one answer changes
// another. Every setter runs the field's reaction, whoever calls it (the
// window for a user's change, or code applying defaults, remembered answers
// or a display's replies). The window copies this state into its controls.

#include <QDateTime>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/wizard/WizardNavigator.h"
#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"

namespace lumi::wizard {

struct PickEntry {
    std::string caption;
    int value = 0;
};

// A drop-down list without free text.
class PickList {
  public:
    void clear() {
        entries_.clear();
        index_ = -1;
    }
    void add(std::string caption, int value = 0) {
        entries_.push_back({std::move(caption), value});
    }
    int count() const { return static_cast<int>(entries_.size()); }
    int index() const { return index_; }
    // The selected entry's caption and value; "" and 0 without a selection.
    std::string caption() const;
    int value() const;
    std::string captionAt(int i) const;
    const std::vector<PickEntry>& entries() const { return entries_; }
    int findCaption(const std::string& caption) const;  // -1 when absent
    int findValue(int value) const;                     // -1 when absent
    // Selection without a reaction (WizardFields runs the reactions).
    void setIndex(int i) { index_ = i >= -1 && i < count() ? i : index_; }

  private:
    std::vector<PickEntry> entries_;
    int index_ = -1;
};

enum class ListId {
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
    AutoBaud,
    Modem,
    Port,
};
inline constexpr int kListCount = 16;

enum class Speed { Slow, Medium, Fast };

// Text boxes with a key filter.
enum class TextBox { Width, Height, GetDispId, SocketPort, Name, Other };

// What the wizard keeps between an identification and Finish.
struct KeptValues {
    bool isSoftSwitchBoard = false;
    bool softSwitchesEnabled = false;
    std::int16_t iSwitch1 = 0;
    std::int16_t iSwitch2 = 0;
    std::optional<classDIAG_SOFT_SWITCHES> reportedSoftSwitches;
    std::string sAppDesc;
    std::int32_t lFrameSize = 0;
};

class WizardFields {
  public:
    // Builds every list with its defaults; `devices` fill the modem and the
    // port list (a modem is a serial device with a modem on it).
    explicit WizardFields(const std::vector<std::string>& devices = {});

    // ---- lists ---------------------------------------------------------------
    const PickList& list(ListId id) const { return lists_[static_cast<std::size_t>(id)]; }
    // Selects an entry and runs the list's reaction; an index out of range
    // changes nothing. False when nothing changed.
    bool select(ListId id, int index);
    // The entry with this caption (remembered answers) or this value (a
    // display's replies); false when no entry matches (the list keeps its
    // selection).
    bool selectCaption(ListId id, const std::string& caption);
    bool selectValue(ListId id, int value);
    void rebuildBrightnessLists(bool keepIndex);  // InitBrightnessLevelCombos

    // ---- options and check boxes -----------------------------------------------
    bool manual() const { return manual_; }
    void manual(bool v);
    bool daylightOn() const { return daylightOn_; }
    void daylightOn(bool v) { daylightOn_ = v; }
    bool tempProbe() const { return tempProbe_; }
    void tempProbe(bool v) { tempProbe_ = v; }
    Speed speed() const { return speed_; }
    void speed(Speed v) { speed_ = v; }
    bool resetYes() const { return resetYes_; }
    void resetYes(bool v) { resetYes_ = v; }
    bool lightSensor() const { return lightSensor_; }
    void lightSensor(bool v);
    Link link() const { return link_; }
    void link(Link v) { link_ = v; }
    bool knowIdYes() const { return knowIdYes_; }
    void knowIdYes(bool v) { knowIdYes_ = v; }
    bool color() const { return color_; }
    void color(bool v) { color_ = v; }
    bool colorAuto() const { return colorAuto_; }
    void colorAuto(bool v);  // page 1's box takes the same state
    bool shades() const { return shades_; }
    void shades(bool v) { shades_ = v; }
    bool dontKnowPort() const { return dontKnowPort_; }
    void dontKnowPort(bool v) { dontKnowPort_ = v; }
    bool pcScheduler() const { return pcScheduler_; }
    void pcScheduler(bool v) { pcScheduler_ = v; }
    bool pcSchedulerOffered() const { return pcSchedulerOffered_; }
    void pcSchedulerOffered(bool v);

    // ---- texts -----------------------------------------------------------------
    std::string width, height, z2Width, z2Height;
    std::string socketPort = "3001";
    std::string name = "Display #1";
    std::string phone = "555-1010";
    std::string ipAddress = "192.168.0.1";
    std::string typeText = "Unknown Sign Type";
    std::string typeTag;  // the display type code as decimal text, "" before any
    std::string idFoundText = "The display ID found was: ";
    std::string getDispId() const { return getDispId_; }
    void getDispId(const std::string& text);  // kept within 1 to 200
    // Node addresses of "Use Multiple ID's", in list order.
    std::vector<std::string> multipleIds;

    // ---- brightness schedule -----------------------------------------------------
    const QDateTime& start(int slot) const { return start_[static_cast<std::size_t>(slot)]; }
    const QDateTime& stop(int slot) const { return stop_[static_cast<std::size_t>(slot)]; }
    // Sets one time (slot 0 to 3) and runs the schedule time chain.
    void start(int slot, const QDateTime& t);
    void stop(int slot, const QDateTime& t);

    // ---- derived states ------------------------------------------------------------
    bool tempFrameVisible() const { return tempProbe_; }
    bool scheduleEnabled() const { return list(ListId::Brightness).value() == 21; }
    bool portListsEnabled() const { return !dontKnowPort_; }
    bool configureEnabled() const { return list(ListId::Modem).index() >= 0; }
    bool modemFound() const { return list(ListId::Modem).count() > 0; }
    bool portFound() const { return list(ListId::Port).count() > 0; }
    std::string temperatureExample() const;  // "Display Shows: 92F"
    // "i.e " and `now` moved by the chosen hours, "hh:mm AM".
    std::string timeExample(const QDateTime& now) const;
    // The node address chosen: the ID list's position (0: the address list).
    int displayIdIndex() const { return list(ListId::DisplayId).index(); }
    NavFlags navFlags() const;

    KeptValues kept;

    // ---- input rules -------------------------------------------------------------
    // True when a typed character reaches the box.
    static bool keyPasses(TextBox box, char c);
    // The size boxes of page 1 on losing the focus: the nearest multiple of 8
    // below; "8" for a text that is not a number; nullopt (the text stays, the
    // failure is reported) beyond a 32-bit number.
    static std::optional<std::string> sizeOnFocusLost(const std::string& text);
    // The socket port box takes the focus: the port it holds is the one in
    // force (the default, a remembered or a confirmed one).
    void socketPortFocusGained() { portOnEntry_ = socketPort; }
    // The socket port on losing the focus: unchanged since it took the focus,
    // nothing is asked; out of 10..32000 becomes "3001" silently; another
    // valid port asks whether to keep it, and any answer but Yes puts back
    // the port in force before the change. True when it asked.
    bool socketPortFocusLost();
    // The same rule for any socket port box: the port to keep, asking with
    // the box's own title.
    static std::string socketPortRule(std::string port, const std::string& title);

  private:
    PickList& at(ListId id) { return lists_[static_cast<std::size_t>(id)]; }
    static ListId scheduleList(int k) {
        return static_cast<ListId>(static_cast<int>(ListId::Schedule1) + k);
    }
    void react(ListId id, int previous);
    void scheduleChain();

    std::array<PickList, kListCount> lists_;
    std::optional<std::string> portOnEntry_;
    bool manual_ = false;
    bool daylightOn_ = true;
    bool tempProbe_ = false;
    Speed speed_ = Speed::Medium;
    bool resetYes_ = true;
    bool lightSensor_ = false;
    Link link_ = Link::Modem;
    bool knowIdYes_ = true;
    bool color_ = false;
    bool colorAuto_ = false;
    bool shades_ = false;
    bool dontKnowPort_ = false;
    bool pcScheduler_ = false;
    bool pcSchedulerOffered_ = true;
    std::string getDispId_ = "1";
    std::array<QDateTime, 4> start_, stop_;
    bool chainRunning_ = false;
};

}  // namespace lumi::wizard
