/*
 * Builds the key and the command bytes of a counter label, and fills the command table with all
 * sixteen pairs when a lookup of the first or last key hands back the key itself.
 */
#include "plugins/nyxCounterPlugin/CounterLabels.h"

#include <cstdio>

#include "core/commands/clsCommandInterface.h"
#include "platform/Error.h"

namespace lumi {

namespace {

std::string twoDigits(int n) {
    // Sixteen bytes hold a 32-bit int with sign and terminator; 7 becomes "07".
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

std::string CounterLabelKey(int counter) { return "CR" + twoDigits(counter); }

std::string CounterLabelBytes(int counter) {
    return "\x1E"
           "U" +
           twoDigits(counter);
}

void RegisterCounterLabels() {
    trappedVoid("RegisterCounterLabels", [] {
        clsCommandInterface table;
        bool missing = false;
        // Each step goes on after a failure of the one before.
        for (const int end : {1, 16}) {
            trappedVoid("RegisterCounterLabels", [&] {
                const std::string key = CounterLabelKey(end);
                // A lookup that throws leaves the flag as it was, so it does not by itself cause
                // the rewrite.
                if (table.sCommandBytesByKey(key) == key) missing = true;
            });
        }
        if (!missing) return;
        for (int n = 1; n <= 16; ++n) {
            trappedVoid("RegisterCounterLabels", [&] {
                table.sCommandBytesByKey(CounterLabelKey(n), CounterLabelBytes(n));
            });
        }
    });
}

}  // namespace lumi
