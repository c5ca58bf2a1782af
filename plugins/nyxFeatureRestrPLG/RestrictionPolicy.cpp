/*
 * Keeps a set of playback restrictions in the registry, copies them to a text file and applies
 * them to the frames of a playfile. LoadData turns the stored texts into check box states and
 * number texts. SaveData writes the registry first and the file after it, so the two can differ
 * when the second step fails. ApplyRestrictions works on a loaded policy and changes the playfile
 * in place. Throughout, a state of 1 switches a restriction on, while 0 and 2 leave it off.
 */
#include "plugins/nyxFeatureRestrPLG/RestrictionPolicy.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "platform/AtomicFile.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"
#include "scheduling/database/DatabaseLocation.h"

namespace lumi {

namespace {

// Reading goes through these names and SaveData builds its registry path from them, so both sides
// stay on the same key.
constexpr const char* kApp = "LumicueLite";
constexpr const char* kSection = "Restriction";
constexpr const char* kFileNotWritten =
    "The restrictions were stored, but the file Restrictions.txt could not be written: ";

std::string stored(const char* name, const char* defaultText) {
    return GetRegValue(kApp, kSection, name, defaultText);
}

// A check box state from its stored text: the number, to the nearest integer.
// A state no check box has (not 0, 1 or 2) shows as clear.
int stateOf(const char* name) {
    // "1.4" gives 1 and "3" gives 0. The value is compared as a double before the cast, so a huge
    // number never reaches the conversion to int.
    const double v = std::nearbyint(Val(stored(name, "0")));
    return (v == 1.0 || v == 2.0) ? static_cast<int>(v) : 0;
}

// Converts the text to a number and back, so the policy holds a uniform spelling, with "0" for a
// missing value.
std::string numberText(const char* name) { return formatNumber(Val(stored(name, "0"))); }

// The file says what is permitted, so the sense is turned round: a restriction that is on (1)
// becomes "FALSE", and both 0 and 2 become "TRUE".
const char* allowed(int state) { return state == 1 ? "FALSE" : "TRUE"; }

}  // namespace

RestrictionPolicy RestrictionPolicy::LoadData() {
    RestrictionPolicy p;
    p.blinking = stateOf("Blinking");
    p.inverse = stateOf("Inverse");
    p.scrolling = stateOf("Scrolling");
    p.fixedDelay = stateOf("Is Delay Fixed");
    p.avi = stateOf("AVI");
    p.fixedDelayText = numberText("Fixed Delay");
    p.comMsgPercent = numberText("Community Msg Percent");
    p.playsPerDay = numberText("Plays Per Day");
    // Stays as text and is not passed through a number, so leading zeros in a store number
    // survive.
    p.storeNum = stored("Store Num", "");
    return p;
}

std::string RestrictionPolicy::restrictionsText() const {
    std::string text;
    // Puts a blank line after each entry, the last one included.
    auto entry = [&](const char* key, const std::string& value) {
        text += key + value + "\r\n\r\n";
    };
    entry("Blinking Text=", allowed(blinking));
    entry("Inverse Text=", allowed(inverse));
    entry("Scrolling Text=", allowed(scrolling));
    entry("Play AVI=", allowed(avi));
    // Not passed through allowed(), because this entry states that the restriction is on, so 1
    // reads "TRUE" here.
    entry("Is Delay Fixed=", fixedDelay == 1 ? "TRUE" : "FALSE");
    entry("Fixed Delay=", fixedDelayText);
    entry("Community Message Percent=", comMsgPercent);
    entry("Plays Per Day=", playsPerDay);
    entry("Store #=", storeNum);
    return text;
}

std::string RestrictionPolicy::restrictionsFile() {
    std::string database = DatabaseLocation::configuredLocation();
    std::string folder;
    // Without a database file there is no folder to take from the setting, so the program's own
    // folder is used. Otherwise the file belongs below the folder of the database.
    if (database.empty() || DatabaseLocation::isPostgres(database)) {
        folder = GetAppPath();
    } else {
        folder = GetPathFromString(database);
    }
    return joinPath(joinPath(folder, "Remote"), "Restrictions.txt");
}

// Returns true only when both the registry and the file were written. `stored` tells the two
// failures apart: false with `stored` set means that the registry has the new policy but the file
// does not. Both pointers may be null.
bool RestrictionPolicy::SaveData(std::string* error, bool* stored) const {
    if (stored) *stored = false;
    const std::pair<const char*, std::string> values[] = {
        {"Blinking", std::to_string(blinking)},
        {"Inverse", std::to_string(inverse)},
        {"Scrolling", std::to_string(scrolling)},
        {"Is Delay Fixed", std::to_string(fixedDelay)},
        {"AVI", std::to_string(avi)},
        {"Fixed Delay", fixedDelayText},
        {"Community Msg Percent", comMsgPercent},
        {"Plays Per Day", playsPerDay},
        {"Store Num", storeNum}};
    // One change of the store: a refused write leaves the old policy whole.
    RegistryStore& store = RegistryStore::instance();
    // Appended in place: g++ 12 -O2 misreads the moves of a chain of + as
    // out-of-bounds copies (-Warray-bounds).
    std::string path = "Software\\Vornex\\";
    path.append(kApp).append("\\").append(kSection);
    // Inside the lambda `stored` is the list of registry values and hides the bool pointer of the
    // same name. Values of the key that are not in the table above are left as they are.
    const long rc = store.editValues(
        HKEY_LOCAL_MACHINE, path, [&](std::vector<std::pair<std::string, RegValue>>& stored) {
            for (const auto& [name, text] : values) {
                // The terminating zero is part of the data of a REG_SZ value, so it is added
                // explicitly.
                const RegValue value{REG_SZ, text + '\0'};
                const std::string key = name;
                // Registry value names ignore case, so an entry spelled differently is replaced
                // instead of getting a second one beside it.
                auto it = std::find_if(stored.begin(), stored.end(),
                                       [&](const auto& s) { return iequals(s.first, key); });
                if (it != stored.end())
                    it->second = value;
                else
                    stored.emplace_back(key, value);
            }
            return true;
        });
    if (rc != kRegOk) {
        if (error) {
            const std::string why = store.lastError();
            *error = "The restrictions could not be stored in the registry" +
                     (why.empty() ? std::string(".") : ": " + why);
        }
        return false;
    }
    // Set before the file is tried, so that a failure from here on still reports the registry as
    // changed.
    if (stored) *stored = true;

    const std::string file = restrictionsFile();
    // The "Remote" folder is never made here.
    const std::string folder = GetPathFromString(file);
    if (!findFile(folder)) {
        if (error)
            *error = kFileNotWritten + std::string("The folder ") + folder + " does not exist.";
        return false;
    }
    std::string reason;
    if (!saveFileAtomically(toLocalPath(file), restrictionsText(), &reason)) {
        if (error) *error = kFileNotWritten + reason;
        return false;
    }
    return true;
}

double RestrictionPolicy::fixedDelaySeconds() const { return Val(fixedDelayText); }

// The playfile works like a cursor: CurrentFrame and CurrentLineNumber choose what the calls after
// them read and change. Both count from 1, and the playfile is left on the last place visited.
void ApplyRestrictions(FrameInfoClass& playfile, const RestrictionPolicy& policy,
                       int defaultDelaySeconds) {
    if (playfile.HowManyUsedFramesAreThere() <= 0) return;
    const int16_t frames = playfile.TotalFrames();
    for (int16_t i = 1; i <= frames; ++i) {
        playfile.CurrentFrame(i);
        // Frames of type 0 are passed over, so neither their delay nor their lines change.
        if (playfile.FrameType() == 0) continue;
        if (playfile.PictureFileType() == 1) {
            if (policy.avi == 1) {
                playfile.AVIFrames(1);
                playfile.DelayTime(defaultDelaySeconds * 1000.0);
            } else {
                // Takes back the 1 that an earlier pass under a stricter policy may have set.
                playfile.AVIFrames(0);
            }
        }
        // Comes after the AVI step on purpose of order: a fixed delay replaces the default delay
        // given there. The factor 1000 turns seconds into the unit of DelayTime, so "2.5" becomes
        // 2500.
        if (policy.fixedDelay == 1) playfile.DelayTime(policy.fixedDelaySeconds() * 1000.0);
        const int16_t lines = playfile.TotalLinesAllowed();
        for (int16_t j = 1; j <= lines; ++j) {
            playfile.CurrentLineNumber(j);
            // An attribute is only ever taken away here, and the setter is called just for lines
            // that have it.
            if (policy.blinking == 1 && playfile.Blinking()) playfile.Blinking(false);
            if (policy.inverse == 1 && playfile.Inverse()) playfile.Inverse(false);
            if (policy.scrolling == 1 && playfile.Scrolling()) playfile.Scrolling(false);
        }
    }
}

}  // namespace lumi
