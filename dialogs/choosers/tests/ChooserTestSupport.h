/*
 * Sets up and reads back the state that a chooser test shares with the dialogs it drives. A test
 * clears the settings, writes its displays before it opens a dialog, lets the dialog work, then
 * compares plain names or one line of group text. Names are read back through a new database
 * object, so they show what reached the file and not what a window holds in memory.
 */
#pragma once

// Fixtures of the chooser tests: the display file in the test's program
// folder, and a clean registry for the settings the choosers keep.

#include <stdexcept>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/DisplayGroupStore.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"

namespace lumi::choosers::test {

// An aggregate, so a test spells out just the leading fields it cares about: {"Lobby"} is type 48,
// ID 1, method 1, while {"Side", "164", "3", 2} sets all four.
struct DisplaySpec {
    std::string name;
    std::string type = "48";
    std::string ids = "1";
    int method = 1;
};

// Writes the display file with these displays (none: a file without displays).
inline void writeDisplays(const std::vector<DisplaySpec>& specs) {
    DisplayDatabaseClass db;
    for (const DisplaySpec& s : specs) {
        const int16_t n = db.AddNewDisplay(s.name);
        // The setters below write to the current record, so the new one has to be selected first.
        // With method 2 it gets port 3001 and an IP address but an empty phone number.
        db.CurrentDisplayNumber(n);
        db.DisplayType(s.type);
        db.DisplayIDs(s.ids);
        db.DisplayHeight(16);
        db.DisplayWidth(96);
        db.ConnectionMethod(static_cast<int16_t>(s.method));
        db.CommPort(s.method == 2 ? "3001" : "/dev/ttyS0");
        db.BaudRate("19200");
        db.IPAddress(s.method == 2 ? "10.0.0.5" : "");
        db.PhoneNumber(s.method == 3 ? "555-0100" : "");
    }
    std::string file = "Displays.dat";
    if (!db.WriteAllDisplaysToDisk(file)) throw std::runtime_error("display file not written");
}

inline std::vector<std::string> storedNames() {
    DisplayDatabaseClass db;
    (void)db.RetrieveAllDisplayInfoFromDisk();
    std::vector<std::string> names;
    // Display numbers start at 1, so the last one equals TotalDisplays(); a file without displays
    // gives an empty vector.
    for (int16_t n = 1; n <= db.TotalDisplays(); ++n) {
        db.CurrentDisplayNumber(n);
        names.push_back(db.DisplayName());
    }
    return names;
}

inline void resetChooserSettings() {
    RegistryStore& store = RegistryStore::instance();
    for (const char* key :
         {"Software\\Vornex\\Lumicue3\\MultipleLocationName",
          "Software\\Vornex\\Lumicue3\\MultipleLocationData",
          "Software\\Vornex\\Lumicue3\\OpenSave", "Software\\Vornex\\Lumicue3\\Display Select",
          "Software\\Vornex\\LumicueLite\\Display", "Software\\Vornex\\LumicueLite\\RecentDisplay"})
        (void)store.deleteKey(HKEY_LOCAL_MACHINE, key);
    // Single values go here rather than their whole keys, so whatever else those keys hold stays.
    for (const char* value : {"DispChooseShowNextTime", "PFileShowNextTime"})
        (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Settings",
                                value);
    (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Database",
                            "AdminLocation");
    (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Preview",
                            "DisplayDataFile");
    SetRegValue("LumicueLite", "Password", "MainApp", "0");
}

// The groups as "name=count:member,member;" texts, for comparisons.
inline std::string groupsText() {
    std::string out;
    for (const DisplayGroup& g : DisplayGroupStore::groups()) {
        // The count is the stored text, not the number of members listed, so a group whose count
        // and members disagree shows up in the comparison. Two members read "Front=2:Lobby,Hall;",
        // and no groups at all give an empty string.
        out += g.name + "=" + g.count + ":";
        bool first = true;
        for (const std::string& m : DisplayGroupStore::members(g.name)) {
            out += (first ? "" : ",") + m;
            first = false;
        }
        out += ";";
    }
    return out;
}

}  // namespace lumi::choosers::test
