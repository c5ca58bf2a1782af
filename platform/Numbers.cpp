#include "platform/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Error.h"
#include "platform/Text.h"

namespace lumi {

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN and infinities pass through, for
// toWhole to reject.
double roundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    return std::nearbyint(v);  // default rounding mode is to nearest, ties to even
}

namespace {
template <class T>
T toWhole(double v) {
    double r = roundHalfEven(v);
    // The range is tested on the rounded value: for int16_t, 32767.4 passes as 32767 while 32767.5
    // becomes 32768 and throws. The test must precede the cast, which is undefined for values out
    // of range.
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        throw VbError(kErrOverflow);
    return static_cast<T>(r);
}
}  // namespace

int16_t toInt16(double v) { return toWhole<int16_t>(v); }
int32_t toInt32(double v) { return toWhole<int32_t>(v); }
uint8_t toByte(double v) { return toWhole<uint8_t>(v); }

double Val(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    if (i + 1 < t.size() && t[i] == '&') {
        char k = toUpper(t[i + 1]);
        int base = k == 'H' ? 16 : k == 'O' ? 8 : 0;
        if (base) {
            i += 2;
            int64_t v = 0;
            bool any = false;
            while (i < t.size()) {
                char c = toUpper(t[i]);
                int d = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : 99;
                // The 99 given to other characters ends the number in both bases, as an 8 does in
                // octal.
                if (d >= base) break;
                v = v * base + d;
                if (v > 0xFFFFFFFFLL) break;
                any = true;
                ++i;
            }
            if (!any) return 0;
            // Hex and octal literals of up to 16 bits are Integers, wider ones Longs (sign from the
            // top bit).
            if (v <= 0xFFFF)
                return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
            // So "&HFFFF" gives -1, "&H10000" gives 65536 and "&HFFFFFFFF" gives -1 again.
            return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        }
    }
    std::string num;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) num += t[i++];
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        num += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        num += t[i++];
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            num += t[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    if (i < t.size() && (toUpper(t[i]) == 'E' || toUpper(t[i]) == 'D')) {
        // The exponent is gathered apart until a digit proves it: "1.5D2" gives 150, but "3E"
        // gives 3. A 'D' becomes 'e', which strtod understands.
        size_t j = i + 1;
        std::string ex = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ex += t[j++];
        bool exDigits = false;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
            ex += t[j++];
            exDigits = true;
        }
        if (exDigits) num += ex;
    }
    return std::strtod(num.c_str(), nullptr);
}

std::optional<double> parseNumber(std::string_view text) {
    std::string t = trim(text);
    while (!t.empty() && (t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.pop_back();
    if (t.empty()) return std::nullopt;
    std::string norm;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') norm += t[i++];
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            norm += c;
            digits = true;
        } else if ((c == '.' || c == ',') && !point) {
            // A comma also serves as the decimal point, but there can be just one: "1,5" gives
            // 1.5, while "1,234.5" stops at the second mark and is refused below.
            norm += '.';
            point = true;
        } else
            break;
    }
    if (!digits) return std::nullopt;
    if (i < t.size() && (toUpper(t[i]) == 'E' || toUpper(t[i]) == 'D')) {
        norm += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm += t[i++];
        bool exDigits = false;
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            norm += t[i];
            exDigits = true;
        }
        // An exponent letter without digits refuses the text, where Val would ignore the letter.
        if (!exDigits) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double v = std::strtod(norm.c_str(), nullptr);
    // strtod gives infinity for a number too large for a double, such as "1e999".
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

double toDouble(std::string_view text, bool emptyIsZero) {
    // Only blank text is excused; other text that is no number throws with either setting.
    if (emptyIsZero && trim(text).empty()) return 0;
    auto v = parseNumber(text);
    if (!v) throw VbError(kErrTypeMismatch);
    return *v;
}

std::string formatNumber(int64_t v) { return std::to_string(v); }

std::string formatNumber(double v) {
    if (v == 0) return "0";
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    char out[48];
    char* o = out;
    // Whole numbers below 10^15 are their digits.
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        o = std::to_chars(out, out + sizeof out, static_cast<int64_t>(v)).ptr;
        return std::string(out, o);
    }
    // 15 significant digits, rounded half to even as printf rounds.
    char buf[40];
    // Precision 14 means one digit before the point and 14 after it, so digits receives 15. The
    // exponent read below already belongs to the rounded value.
    const char* end =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
    const char* p = buf;
    if (*p == '-') *o++ = *p++;
    char digits[16];
    size_t n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    while (n > 1 && digits[n - 1] == '0') --n;
    int exp = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    // Exponents from -4 to 14 are written out plainly, others with an E and at least two exponent
    // digits: 0.00001 gives "1E-05" and 1e15 gives "1E+15".
    if (exp >= 15 || exp < -4) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            o = std::copy(digits + 1, digits + n, o);
        }
        *o++ = 'E';
        *o++ = exp < 0 ? '-' : '+';
        const int a = std::abs(exp);
        if (a < 10) *o++ = '0';
        o = std::to_chars(o, out + sizeof out, a).ptr;
    } else if (exp >= 0) {
        const size_t whole = static_cast<size_t>(exp) + 1;
        // Rounding can leave fewer digits than the whole part has places: 99999999999999.99
        // becomes digit 1 with exponent 14, and 14 zeros complete it.
        if (n <= whole) {
            o = std::copy(digits, digits + n, o);
            o = std::fill_n(o, whole - n, '0');
        } else {
            o = std::copy(digits, digits + whole, o);
            *o++ = '.';
            o = std::copy(digits + whole, digits + n, o);
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        // 0.0025 has the digits 25 and exponent -3, so two zeros follow the point.
        o = std::fill_n(o, -exp - 1, '0');
        o = std::copy(digits, digits + n, o);
    }
    return std::string(out, o);
}

const char* boolText(bool v) { return v ? "True" : "False"; }

std::optional<bool> parseBool(std::string_view text) {
    std::string t = trim(text);
    if (iequals(t, "True")) return true;
    if (iequals(t, "False")) return false;
    // Numbers count by value: "-1" gives true and "0,0" false. Other words give nullopt instead of
    // throwing.
    if (auto n = parseNumber(t)) return *n != 0;
    return std::nullopt;
}

}  // namespace lumi
