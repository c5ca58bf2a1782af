/*
 * Converts between time texts, a 24-hour TimeOfDay and the separate texts of the entry fields.
 * Parsing walks a cursor over the text and checks the ranges at the end, once an AM or PM has been
 * folded into the hour. Stepping works on one field's text alone, so a wrap never carries into a
 * neighbouring field.
 */
#include "controls/nyxInternetSuite/TimeFields.h"

#include "platform/Text.h"

namespace lumi {

namespace {

// A cursor over the text: a successful read moves i forward, and a failed one leaves it in place.
struct Reader {
    std::string_view t;
    size_t i = 0;
    void blanks() {
        while (i < t.size() && t[i] == ' ') ++i;
    }
    // Takes at most three digits, so v cannot overflow. Further digits stay unread and make the
    // caller refuse the text.
    std::optional<int> number() {
        size_t start = i;
        int v = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 3)
            v = v * 10 + (t[i++] - '0');
        if (i == start) return std::nullopt;
        return v;
    }
    bool take(char c) {
        if (i < t.size() && t[i] == c) return ++i, true;
        return false;
    }
};

}  // namespace

std::optional<TimeOfDay> parseTimeText(std::string_view text) {
    Reader r{text};
    r.blanks();
    TimeOfDay t;
    auto h = r.number();
    if (!h) return std::nullopt;
    t.hour = *h;
    bool hasMinute = false;
    if (r.take(':')) {
        auto m = r.number();
        if (!m) return std::nullopt;
        t.minute = *m;
        hasMinute = true;
        if (r.take(':')) {
            auto s = r.number();
            if (!s) return std::nullopt;
            t.second = *s;
        }
    }
    r.blanks();
    std::string rest = toUpper(std::string(text.substr(r.i)));
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    // A designator makes the minutes optional: "9 PM" is 21:00, while "9" alone is refused.
    if (rest == "AM" || rest == "A" || rest == "PM" || rest == "P") {
        if (t.hour < 1 || t.hour > 12) return std::nullopt;
        bool pm = rest[0] == 'P';
        // The remainder turns 12 into 0 first, so 12 AM becomes 0, 12 PM becomes 12 and 3 PM
        // becomes 15.
        t.hour = (t.hour % 12) + (pm ? 12 : 0);
    } else if (!rest.empty() || !hasMinute) {
        return std::nullopt;
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

// The sign is added after the padding, so -5 gives "-05".
std::string twoDigits(int n) {
    std::string s = std::to_string(n < 0 ? -n : n);
    if (s.size() < 2) s = "0" + s;
    return n < 0 ? "-" + s : s;
}

TimeTexts timeTexts(const TimeOfDay& t, bool military) {
    TimeTexts f;
    f.ampm = t.hour >= 12 ? "PM" : "AM";
    int h = t.hour;
    if (!military) {
        if (h >= 13)
            h -= 12;
        else if (h == 0)
            h = 12;
    }
    f.hour = twoDigits(h);
    f.minute = twoDigits(t.minute);
    f.second = twoDigits(t.second);
    return f;
}

std::string composeTime(const TimeTexts& f, bool showSecond, bool military) {
    std::string s = f.hour + ":" + f.minute;
    if (showSecond) s += ":" + f.second;
    if (!military) s += " " + f.ampm;
    return s;
}

std::string stepTimeField(TimeField field, bool up, bool military, std::string_view text) {
    if (field == kAmPmField) return text == "AM" ? "PM" : "AM";
    int64_t n = 0;
    // Reads the leading digits only; a text without them counts as 0. The bound on n keeps it
    // below 1000000, so the casts to int cannot overflow.
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000; ++i)
        n = n * 10 + (text[i] - '0');
    if (field == kHourField) {
        if (up) {
            // In 12-hour mode 12 steps up to "01" and 1 steps down to "12". Comparing with >= also
            // brings a number above the range back to the start.
            if (n >= (military ? 23 : 12)) return military ? "00" : "01";
            return twoDigits(static_cast<int>(n + 1));
        }
        if (n <= (military ? 0 : 1)) return military ? "23" : "12";
        return twoDigits(static_cast<int>(n - 1));
    }
    if (up) return n >= 59 ? "00" : twoDigits(static_cast<int>(n + 1));
    return n > 0 ? twoDigits(static_cast<int>(n - 1)) : "59";
}

int timeUnitCount(bool military, bool showSecond) {
    // The seconds take 9 units: 37 becomes 28, and 26 becomes 17.
    return (military ? 26 : 37) - (showSecond ? 0 : 9);
}

}  // namespace lumi
