#pragma once

// The display setup wizard's page order without its window: which page Next
// and Back lead to, the button states of each page and its help text.
//
// Pages: 0 start, 1 size, 2 node address, 3 daylight saving, 4 scroll pause
// (never reached), 5 temperature probe, 6 time zone, 7 scroll speed, 8 apply
// options, 9 light sensor and brightness, 10 brightness schedule, 11 sensor
// limits, 12 connection, 13 modem, 14 network, 15 serial port,
// 16 identification, 17 name and finish, 18 size of a soft-switch board.

#include <string>

namespace lumi::wizard {

inline constexpr int kPageCount = 19;

enum class Link { Modem, Network, Direct };

// What the page order depends on.
struct NavFlags {
    bool manual = false;           // "Enter Data Manually" chosen on page 0
    bool lightSensor = false;      // "Yes" on page 9
    bool scheduleEnabled = false;  // the brightness list stands on "Use Schedule"
    Link link = Link::Modem;       // the connection chosen on page 12
    bool softSwitchBoard = false;  // the identified board is of type "Z"
    bool softSwitchesEnabled = false;
    bool modemFound = false;
    bool portFound = false;

    // Page 18 is visited exactly when this holds.
    bool sizeEntryNeeded() const { return softSwitchBoard && !softSwitchesEnabled; }
};

struct ButtonStates {
    bool back = true;
    bool next = true;
    bool finish = false;
};

class WizardNavigator {
  public:
    // The page Next leads to; -1 where Next is disabled (page 17).
    static int nextPage(int page, const NavFlags& f);
    // The page Back leads to; -1 on page 0.
    static int previousPage(int page, const NavFlags& f);
    // The buttons as showing a page sets them.
    static ButtonStates buttonsFor(int page, const NavFlags& f);
    // The help text of a page.
    static const std::string& helpText(int page);
    // 13, 14 or 15 for the link.
    static int connectionPage(Link link);
};

}  // namespace lumi::wizard
