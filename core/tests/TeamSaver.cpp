// One user's program in a team test: saves its own value `count` times into
// a file the team shares (the settings, the command keys or the registry
// store), each time checking first that the value it saved last is still
// there. Waits for the end of the gate pipe (descriptor `gate`) before it
// starts. Exit code: the number of saves that found the last value gone
// (at most 254), 255 when a save failed or was refused. "displays" adds the
// display <name><i> to the display list at each save (and checks nothing);
// the text of each message box goes to the standard error.
//
//   lumi_team_saver settings|keys|registry|displays <name> <count> <gate>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/commands/clsCommandInterface.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"

namespace {

using namespace lumi;

constexpr const char* kTeamKey = "Software\\Vornex\\Lumicue3\\Team";

// Saves `i` as this program's value; its previous value in *last.
bool saveSettings(const std::string& name, int i, std::string& last) {
    SettingsInfoClass s;
    s.GetSettingsFromDisk();
    const bool delay = name == "DefaultDelay";
    last = std::to_string(delay ? s.DefaultDelay() : s.AVIDelay());
    if (delay)
        s.DefaultDelay(static_cast<int16_t>(i));
    else
        s.AVIDelay(static_cast<int16_t>(i));
    // As where the user saves: a failure is told in a box.
    return s.SaveSettingsAndTell();
}

bool saveKey(const std::string& name, int i, std::string& last) {
    clsCommandInterface keys;
    last = keys.sCommandBytesByKey(name);
    keys.sCommandBytesByKey(name, std::to_string(i));
    return keys.Flush();
}

bool saveValue(const std::string& name, int i, std::string& last) {
    RegistryStore& store = RegistryStore::instance();
    RegValue v;
    last = store.getValue(HKEY_LOCAL_MACHINE, kTeamKey, name, v) == kRegOk
               ? std::string(v.data.c_str())
               : std::string();
    const std::string text = std::to_string(i);
    return store.setValue(HKEY_LOCAL_MACHINE, kTeamKey, name,
                          {REG_SZ, text + std::string(1, '\0')}) == kRegOk;
}

bool saveDisplays(const std::string& name, int i, std::string& last) {
    DisplayDatabaseClass db;
    (void)db.RetrieveAllDisplayInfoFromDisk();
    last = std::to_string(i - 1);
    return db.AddNewDisplay(name + std::to_string(i)) > 0 && db.WriteAllDisplaysToDisk();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 255;
    const std::string what = argv[1], name = argv[2];
    const int count = std::atoi(argv[3]);
    const int gate = std::atoi(argv[4]);
    char c;
    while (::read(gate, &c, 1) > 0) {
    }
    ::close(gate);
    ScopedScriptedMessageBoxes boxes;
    auto save = what == "settings"   ? saveSettings
                : what == "keys"     ? saveKey
                : what == "displays" ? saveDisplays
                                     : saveValue;
    int lost = 0;
    for (int i = 1; i <= count; ++i) {
        std::string last;
        if (!save(name, i, last)) {
            std::fprintf(stderr, "%s %s, save %d: %s %s\n", what.c_str(), name.c_str(), i,
                         ErrorReport::lastReport().c_str(),
                         RegistryStore::instance().lastError().c_str());
            for (const auto& box : boxes->shown())
                std::fprintf(stderr, "box: %s\n", box.prompt.c_str());
            return 255;
        }
        if (i > 1 && last != std::to_string(i - 1)) ++lost;
    }
    return std::min(lost, 254);
}
