/*
 * Splits, pads, formats and parses telephone texts. The functions work on their arguments alone
 * and keep no state, so the callers decide when a text is normalised. Cutting is by position, and
 * a text that ends early gives empty pieces instead of an exception.
 */
#include "controls/nyxInternetSuite/PhoneNumberRules.h"

namespace lumi {

namespace {
// substr throws std::out_of_range when the position lies beyond the end, so short texts must pass
// through this check.
std::string_view from(std::string_view s, size_t pos) {
    return pos < s.size() ? s.substr(pos) : "";
}
std::string cut(std::string_view s, size_t max) { return std::string(s.substr(0, max)); }
}  // namespace

PhoneFields splitPhoneNumber(std::string_view n) {
    // "81355" gives "813", "55" and an empty suffix.
    return {std::string(n.substr(0, 3)), std::string(from(n, 3).substr(0, 3)),
            std::string(from(n, 6))};
}

std::string zeroPad(std::string_view text, size_t width) {
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), '0') + std::string(text);
}

bool padPhoneFields(PhoneFields& f) {
    std::string* fields[] = {&f.area, &f.prefix, &f.suffix};
    const size_t widths[] = {3, 3, 4};
    for (int i = 0; i < 3; ++i) {
        if (fields[i]->size() > widths[i]) return false;
        *fields[i] = zeroPad(*fields[i], widths[i]);
    }
    return true;
}

bool isDialChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '#' || c == ',' || c == '*';
}

std::string tapiFormat(const TapiFields& f) {
    if (f.country.empty()) return f.number;
    return "+" + f.country + " (" + f.area + ") " + f.number;
}

TapiFields tapiParse(std::string_view t, const TapiFields& current) {
    TapiFields out = current;
    if (!t.empty() && t[0] == '+') {
        // 1-based positions as the rule states them; 0 means "not found".
        size_t blank = t.find(' ');
        // For "+1 (813) 5551212" the blank is at index 2, so p is 3 and the country is the single
        // character "1".
        size_t p = blank == std::string_view::npos ? 0 : blank + 1;
        if (p > 2) out.country = std::string(t.substr(1, p - 2));
        // Skips the blank and the opening parenthesis: with p = 3 the rest starts at index 4,
        // "813) 5551212". There q is 4, so the area is three characters and the number starts at
        // index 5, past the parenthesis and its blank.
        std::string_view rest = from(t, p + 1);
        size_t close = rest.find(')');
        size_t q = close == std::string_view::npos ? 0 : close + 1;
        if (q > 1) out.area = std::string(rest.substr(0, q - 1));
        out.number = std::string(from(rest, q + 1));
    } else {
        out.country.clear();
        out.area.clear();
        out.number = std::string(t);
    }
    // The cut comes last so that texts kept from `current` are limited too.
    out.country = cut(out.country, kTapiCountryMax);
    out.area = cut(out.area, kTapiAreaMax);
    out.number = cut(out.number, kTapiNumberMax);
    return out;
}

}  // namespace lumi
