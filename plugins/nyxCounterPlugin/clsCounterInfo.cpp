/*
 * Holds the counter settings in two fixed arrays and moves them to and from the registry settings.
 * The indexed accessors of the class go through def and ctl, which check the index, while
 * ReadCounters and SaveCounters loop over the arrays directly. Both build their section names with
 * the same two helpers and must use the same value names, or a saved value would not be found on
 * the next load.
 */
#include "plugins/nyxCounterPlugin/clsCounterInfo.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr const char* kApp = "CounterPLG";

std::string defSection(int i) { return "COUNTERDEF" + std::to_string(i); }
std::string ctlSection(int i) { return "COUNTERCTL" + std::to_string(i); }

// The text as a whole number within [lo, hi]; nullopt when it is not one.
std::optional<int64_t> number(const std::string& text, int64_t lo, int64_t hi) {
    // Rounds before the range test: for a byte field 255.4 becomes 255 and is taken, while 256 is
    // refused. Infinities and NaN are turned away first, because they have no integer to convert
    // to.
    const auto v = parseNumber(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return std::nullopt;
    return static_cast<int64_t>(r);
}

// The range comes from the field's own type, so 300 is refused for a uint8_t but taken for an
// int16_t. A refused value leaves the field unchanged instead of being cut to fit.
template <class T>
void readInto(T& field, const std::string& section, const char* name, const char* defaultText) {
    const auto v = number(GetRegValue(kApp, section, name, defaultText),
                          std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (v) field = static_cast<T>(*v);
}

// Takes the words in any letter case, then any number, where nonzero means true: "-1" gives true
// and "0" gives false. Other text leaves the field unchanged.
void readBool(bool& field, const std::string& section, const char* name, const char* defaultText) {
    const std::string text = GetRegValue(kApp, section, name, defaultText);
    if (iequals(text, "True")) {
        field = true;
    } else if (iequals(text, "False")) {
        field = false;
    } else if (const auto v = parseNumber(text)) {
        field = *v != 0;
    }
}

}  // namespace

// Definition indexes start at 0 for counter 1, so counter 16 is index 15 and index 16 throws.
const clsCounterInfo::Definition& clsCounterInfo::def(int16_t i) const {
    if (i < 0 || i > 15) throw VbError(kErrSubscript);
    return definitions_[static_cast<size_t>(i)];
}
clsCounterInfo::Definition& clsCounterInfo::def(int16_t i) {
    // Reuses the range check of the const overload. Casting const away is allowed because this
    // overload runs only on a non-const object.
    return const_cast<Definition&>(static_cast<const clsCounterInfo&>(*this).def(i));
}
const clsCounterInfo::Control& clsCounterInfo::ctl(int16_t i) const {
    // Accepts one index more than def, because entry 0 is the universal setting and counters 1 to
    // 16 follow it.
    if (i < 0 || i > 16) throw VbError(kErrSubscript);
    return controls_[static_cast<size_t>(i)];
}
clsCounterInfo::Control& clsCounterInfo::ctl(int16_t i) {
    return const_cast<Control&>(static_cast<const clsCounterInfo&>(*this).ctl(i));
}

// Clamps instead of cutting off the high bits: a loaded 40000 reads as 32767 and -40000 as -32768.
// The stored 32-bit value is untouched, so SaveCounters still writes 40000.
int16_t clsCounterInfo::Start_Value(int16_t i) const {
    const int32_t v = def(i).startValue;
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(v);
}

void clsCounterInfo::ReadCounters() {
    for (int i = 0; i < 16; ++i) {
        Definition& d = definitions_[static_cast<size_t>(i)];
        const std::string s = defSection(i);
        readBool(d.overWrite, s, "OverWrite", "True");
        readInto(d.clearMode, s, "ClearMode", "0");
        readInto(d.formatMode, s, "Format", "0");
        readInto(d.frequency, s, "Frequency", "0");
        readInto(d.operation, s, "Operation", "0");
        readInto(d.autoReload, s, "AutoReload", "0");
        readInto(d.incDecVal, s, "IncDecVal", "1");
        readInto(d.startValue, s, "StartVal", "0");
        readInto(d.stopValue, s, "StopVal", "0");
    }
    for (int i = 0; i <= 16; ++i) {
        Control& c = controls_[static_cast<size_t>(i)];
        const std::string s = ctlSection(i);
        readInto(c.status, s, "Status", "0");
        readInto(c.color, s, "Color", "0");
        readInto(c.blink, s, "Blink", "0");
        readInto(c.inverse, s, "Inverse", "0");
    }
    // The flag lives in the section of control entry 16, although the universal setting itself is
    // entry 0. SaveCounters writes it to the same place.
    readBool(useUniversal_, ctlSection(16), "UseUniversalSetting", "False");
}

// Sixteen definitions with nine values, seventeen controls with four and one flag make 144 + 68 +
// 1 = 213.
void clsCounterInfo::SaveCounters() const {
    for (int i = 0; i < 16; ++i) {
        const Definition& d = definitions_[static_cast<size_t>(i)];
        SetRegValues(kApp, defSection(i),
                     {{"OverWrite", boolText(d.overWrite)},
                      {"ClearMode", std::to_string(d.clearMode)},
                      {"Format", std::to_string(d.formatMode)},
                      {"Frequency", std::to_string(d.frequency)},
                      {"Operation", std::to_string(d.operation)},
                      {"AutoReload", std::to_string(d.autoReload)},
                      {"IncDecVal", std::to_string(d.incDecVal)},
                      {"StartVal", std::to_string(d.startValue)},
                      {"StopVal", std::to_string(d.stopValue)}});
    }
    for (int i = 0; i <= 16; ++i) {
        const Control& c = controls_[static_cast<size_t>(i)];
        std::vector<std::pair<std::string, std::string>> values = {
            {"Status", std::to_string(c.status)},
            {"Color", std::to_string(c.color)},
            {"Blink", std::to_string(c.blink)},
            {"Inverse", std::to_string(c.inverse)}};
        if (i == 16) values.emplace_back("UseUniversalSetting", boolText(useUniversal_));
        SetRegValues(kApp, ctlSection(i), values);
    }
}

}  // namespace lumi
