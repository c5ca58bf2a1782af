/*
 * Turns text fields into 16-bit integers, giving nullopt for a value that does not fit.
 */
#include "messagemaker/translator/FieldNumbers.h"

#include "platform/Numbers.h"

namespace lumi {
namespace {

std::optional<int16_t> toInt16Checked(double value) {
    double r = roundHalfEven(value);
    // Tested after rounding, so 32767.5 becomes 32768 and is refused; NaN fails the comparisons
    // too.
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<int16_t>(r);
}

}  // namespace

std::optional<int16_t> fieldAsInt16(std::string_view field) {
    auto d = parseNumber(field);
    if (!d) return std::nullopt;
    return toInt16Checked(*d);
}

std::optional<int16_t> leadingNumber16(std::string_view field) {
    return toInt16Checked(Val(field));
}

}  // namespace lumi
