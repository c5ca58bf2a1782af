/*
 * Turns the text of an entry box into an integer in two stages: read it as a double rounded half
 * to even, then check the range before narrowing. One pair of readers drops blanks and takes a
 * leading number, the other refuses text that parseNumber cannot read.
 */
#include "tools/LinkTester/EntryNumbers.h"

#include <cmath>

#include "platform/Numbers.h"

namespace lumi::linktester {

namespace {

double leadingNumber(const std::string& text) {
    std::string compact;
    // Blanks go before Val runs, so "1 2" reads as 12.
    for (char c : text)
        if (c != ' ' && c != '\t') compact += c;
    return roundHalfEven(Val(compact));
}

std::int16_t fit16(double v, const std::string& text) {
    // The value is already rounded: 32767.4 arrives as 32767 and passes, 32767.5 arrives as 32768
    // and is refused. The check must precede the cast, which is undefined for a double outside the
    // target type.
    if (!std::isfinite(v) || v < -32768 || v > 32767) throw BadEntry("out of range: " + text);
    return static_cast<std::int16_t>(v);
}

}  // namespace

std::int16_t numberOf(const std::string& text) { return fit16(leadingNumber(text), text); }

std::int32_t number32Of(const std::string& text) {
    const double v = leadingNumber(text);
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        throw BadEntry("out of range: " + text);
    return static_cast<std::int32_t>(v);
}

std::int16_t integerOf(const std::string& text) {
    const auto v = parseNumber(text);
    if (!v) throw BadEntry("not a number: " + text);
    return fit16(roundHalfEven(*v), text);
}

std::int16_t byteOf(const std::string& text) {
    const std::int16_t v = integerOf(text);
    // integerOf has already refused anything outside 16 bits, so 256 fails here but 40000 fails
    // there.
    if (v < 0 || v > 255) throw BadEntry("not a byte: " + text);
    return v;
}

std::int16_t nodeNumberOf(const std::string& text) {
    const double v = leadingNumber(text);
    // A number the node field cannot hold becomes -1, which the control refuses.
    if (!std::isfinite(v) || v < -32768 || v > 32767) return -1;
    return static_cast<std::int16_t>(v);
}

}  // namespace lumi::linktester
