/*
 * Puts recurrence codes into words, reads a code back from text, and reads the setting that
 * decides whether the daily codes are offered.
 */
#include "scheduling/pcscheduler/RecurrenceCode.h"

#include <cmath>
#include <cstdlib>

#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi::pcsched {

std::string GetCodeDesc(int16_t iCode) {
    if (iCode == recur::kEveryDay) return "Every Day";
    if (iCode == recur::kEveryOtherDay) return "Every Other Day";
    // Several days share one code: 12 is 4 + 8 and gives "Weekly-Sun-Mon".
    if (iCode >= 4 && iCode <= 511) {
        static const char* const days[] = {"-Sun", "-Mon", "-Tue", "-Wed", "-Thu", "-Fri", "-Sat"};
        std::string text = "Weekly";
        for (int box = 0; box < 7; ++box)
            if (iCode & recur::dayBit(box)) text += days[box];
        return text;
    }
    if (iCode == recur::kMonthly) return "Monthly";
    if (iCode == recur::kYearly) return "Yearly";
    return "Continuous";
}

bool DailyOptionIsOld(const std::string& setting) { return iequals(setting, "OLD"); }

bool DailyOptionIsOld() {
    return DailyOptionIsOld(GetRegValue("Lumicue3", "PCScheduler", "DailyOption", "NEW"));
}

// Trailing text is ignored, so "36 x" gives 36. Halves round to the even neighbour in the default
// rounding mode: "2.5" gives 2.
int16_t codeFromText(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);
    // Checked before the cast, which is undefined for values that do not fit.
    if (r < -32768 || r > 32767) return 0;
    return static_cast<int16_t>(r);
}

}  // namespace lumi::pcsched
