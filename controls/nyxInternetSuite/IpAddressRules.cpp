#include "controls/nyxInternetSuite/IpAddressRules.h"

namespace lumi {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int64_t leadingNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && isBlank(t[i])) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && isDigit(t[i]); ++i) {
        // Once the value reaches 10^12 further digits are passed over, so it stays below 10^13 and
        // cannot overflow.
        if (v < 1'000'000'000'000LL) v = v * 10 + (t[i] - '0');
    }
    return negative ? -v : v;
}

bool isNumericPart(std::string_view p) {
    size_t i = 0;
    while (i < p.size() && isBlank(p[i])) ++i;
    if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
    size_t digits = 0;
    while (i < p.size() && isDigit(p[i])) ++i, ++digits;
    while (i < p.size() && isBlank(p[i])) ++i;
    return digits > 0 && i == p.size();
}

std::optional<std::array<std::string, 4>> addressParts(std::string_view text) {
    std::array<std::string, 4> parts;
    size_t n = 0, start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Testing n first keeps the store below inside the array: "1.2.3.4.5" stops at its fifth
        // part. An empty part, as in "1..2.3", has no digit and fails too.
        if (n == 4 || !isNumericPart(part)) return std::nullopt;
        parts[n++] = std::string(part);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (n != 4) return std::nullopt;
    return parts;
}

std::optional<std::string> clampedOctet(std::string_view text) {
    int64_t v = leadingNumber(text);
    if (v > 255) return std::string("255");
    // An empty text counts as 0 and becomes "0", while "007" has the value 7 and stays as typed.
    if (v <= 0) return std::string("0");
    return std::nullopt;
}

std::string joinOctets(const std::array<std::string, 4>& f) {
    return f[0] + "." + f[1] + "." + f[2] + "." + f[3];
}

}  // namespace lumi
