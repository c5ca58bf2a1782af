#pragma once

// The content policy enforced before every transmission: stored as text
// values of "LumicueLite"/"Restriction", published as "Restrictions.txt" in
// the "Remote" folder beside the scheduler database, and applied to a
// playfile in place.

#include <string>

namespace lumi {

class FrameInfoClass;

struct RestrictionPolicy {
    // Check box states as stored: 0 clear, 1 ticked, 2 greyed. Only 1 counts.
    int blinking = 0;
    int inverse = 0;
    int scrolling = 0;
    int fixedDelay = 0;
    int avi = 0;
    // Box texts. The three numbers show in their shortest decimal form when
    // read; "Store Num" as stored.
    std::string fixedDelayText = "0";
    std::string comMsgPercent = "0";
    std::string playsPerDay = "0";
    std::string storeNum;

    // The stored policy, read as the settings window shows it.
    static RestrictionPolicy LoadData();
    // Writes the nine values, then "Restrictions.txt". False, with a sentence
    // for the user in *error, when the registry refused the values (none is
    // changed then) or the file could not be written (the values stay written).
    // *stored says whether the registry took the values.
    [[nodiscard]] bool SaveData(std::string* error = nullptr, bool* stored = nullptr) const;

    // The published file's text: nine entries, each followed by an empty line.
    std::string restrictionsText() const;
    // "Restrictions.txt" in the "Remote" folder beside the scheduler database
    // file (the program folder's for a database server or no setting).
    static std::string restrictionsFile();

    // The fixed delay in seconds (the leading number of its text).
    double fixedDelaySeconds() const;
};

// The policy applied to every non-blank frame of the playfile: movie frames
// reduced to one picture with the default delay (or all frames when AVI is
// not restricted), the fixed delay, and blinking, inverse and scrolling
// switched off where restricted.
void ApplyRestrictions(FrameInfoClass& playfile, const RestrictionPolicy& policy,
                       int defaultDelaySeconds);

}  // namespace lumi
