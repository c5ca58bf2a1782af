/*
 * Converts between Windows-1252 bytes, Unicode code points and UTF-8, and compares, trims,
 * searches and splits text held as such bytes. Both directions of conversion rest on one table,
 * read forwards by cp1252ToUnicode and searched backwards by unicodeToCp1252. The case-insensitive
 * functions come down to toUpper on single bytes, so a change there alters ordering, equality and
 * searching together. Nothing here keeps state, and the functions that return text return new
 * strings, never views into their arguments.
 */
#include "platform/Text.h"

#include <array>

namespace lumi {
namespace {

// 0x80..0x9F of Windows-1252; undefined codes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks the UTF-8 length by range: the lead byte carries the top bits and each following byte six
// more, marked by 0x80. 0x20AC takes three bytes: 0xE0|0x02, 0x80|0x02, 0x80|0x2C, which is E2 82
// AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

int unicodeToCp1252(char32_t cp) {
    // Up to 0xFF the code page and Unicode agree outside 0x80..0x9F, so these need no search.
    // 0x0160 is found at index 10 and gives 0x8A; 0x80 itself is not in the table and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) appendUtf8(out, cp1252ToUnicode(c));
    return out;
}

std::string utf8ToCp1252(std::string_view s, char replacement) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        // len is still 0 for a byte that cannot begin a sequence. A sequence that would run past
        // the end fails here, before s[i + k] is read.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Only one byte is skipped, so decoding resumes at the next possible lead byte. The
        // cut-off text E2 82 therefore gives two replacements, one for each byte.
        if (!ok) {
            out += replacement;
            ++i;
            continue;
        }
        int b = unicodeToCp1252(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
        i += len;
    }
    return out;
}

char toUpper(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    // These letters lie 32 above their capitals, as in ASCII: 0xE9 becomes 0xC9. 0xF7 is the
    // division sign, and 0xDF (ß) lies below the range and stays as it is.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char>(c - 32);
    if (c == 0x9A) return static_cast<char>(0x8A);  // š
    if (c == 0x9C) return static_cast<char>(0x8C);  // œ
    if (c == 0x9E) return static_cast<char>(0x8E);  // ž
    if (c == 0xFF) return static_cast<char>(0x9F);  // ÿ
    return ch;
}

char toLower(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    // 0xD7 is the multiplication sign, which has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char>(c + 32);
    if (c == 0x8A) return static_cast<char>(0x9A);
    if (c == 0x8C) return static_cast<char>(0x9C);
    if (c == 0x8E) return static_cast<char>(0x9E);
    if (c == 0x9F) return static_cast<char>(0xFF);
    return ch;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toUpper(c);
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLower(c);
    return out;
}

int icompare(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Folding to capitals settles how letters sort against the signs between the two ASCII
        // letter ranges: 'a' counts as 0x41 and so comes before '_' (0x5F).
        unsigned char x = static_cast<unsigned char>(toUpper(a[i]));
        unsigned char y = static_cast<unsigned char>(toUpper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With one text a prefix of the other, the shorter sorts first: "lab" before "LABEL".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && icompare(a, b) == 0;
}

std::string ltrim(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return std::string(t.substr(i));
}

std::string rtrim(std::string_view t) {
    size_t n = t.size();
    while (n > 0 && t[n - 1] == ' ') --n;
    return std::string(t.substr(0, n));
}

std::string trim(std::string_view t) { return ltrim(rtrim(t)); }

// substr cuts the length to what is there, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view t, std::string_view p) { return t.substr(0, p.size()) == p; }
bool endsWith(std::string_view t, std::string_view s) {
    // The size test must come first: the subtraction would wrap around for a longer suffix.
    return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}
bool istartsWith(std::string_view t, std::string_view p) {
    return t.size() >= p.size() && iequals(t.substr(0, p.size()), p);
}
bool iendsWith(std::string_view t, std::string_view s) {
    return t.size() >= s.size() && iequals(t.substr(t.size() - s.size()), s);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at pos without moving it on, and the loop would not end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // Continues behind the match in the source, so inserted text is not searched again: "aaa"
        // with "aa" replaced by "b" gives "ba".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

size_t ifind(std::string_view text, std::string_view what, size_t from) {
    // An empty search text is found at `from` itself, up to and including the end of the text.
    if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (iequals(text.substr(i, what.size()), what)) return i;
    return std::string_view::npos;
}

// Neighbouring separators and one at the end give empty items: "a,,b," splits at ',' into "a", "",
// "b" and "".
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(sep, pos);
        if (hit == std::string_view::npos) {
            out.emplace_back(text.substr(pos));
            return out;
        }
        out.emplace_back(text.substr(pos, hit - pos));
        pos = hit + 1;
    }
}

}  // namespace lumi
