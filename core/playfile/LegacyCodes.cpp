/*
 * Translates the codes of a legacy record into current numbers and keys. Both effect conversions
 * search one table that holds an appear and a disappear code for each abbreviation, and an
 * abbreviation it does not hold gives 0. Token replacement walks a list that is built on the first
 * call and shared by later ones; beyond that list the functions keep no state, so they can be
 * called in any order.
 */
#include "core/playfile/LegacyCodes.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace lumi {
namespace {

struct EffectAbbreviation {
    const char* text;
    int16_t appear;
    int16_t disappear;
};

// "LP" is the one row whose codes differ: it gives 0 as an appear effect and 20001 as a disappear
// effect.
constexpr std::array<EffectAbbreviation, 12> kEffects{{
    {"OT", 0, 0},
    {"JO", 1000, 1000},
    {"LW", 2000, 2000},
    {"LR", 5001, 5001},
    {"RL", 5000, 5000},
    {"BT", 5002, 5002},
    {"TB", 5003, 5003},
    {"RM", 5, 5},
    {"LD", 10000, 10000},
    {"FD", 11006, 11006},
    {"TW", 12005, 12005},
    {"LP", 0, 20001},
}};

const std::vector<std::pair<std::string, std::string>>& tokenTable() {
    static const auto table = [] {
        std::vector<std::pair<std::string, std::string>> t = {
            {"{time}", "|h:m|"},
            {"{mtime}", "|hm|"},
            {"{temp_c}", "##C"},
            {"{temp_f}", "##F"},
            {"{tdays}", ""},
            {"{years}", ""},
            {"{months}", ""},
            {"{days}", ""},
            {"{hours}", ""},
            {"{seconds}", ""},
            {"{date1}", "|m/dd/y|"},
            {"{date2}", "|mmmmmmm_dd,_yyy|"},
            {"{date3}", "|dddddddd_mmmmmmmm_dd,_yyy|"},
            {"{date4}", "|mm_d|"},
            {"{date5}", "|ddddddd|"},
            {"{date6}", "|mmmmmmm_dd,_yyy|"},
            {"{date7}", "|dddddddd_mmmmmmmm_dd,_yyy|"},
            {"{date8}", "|mm_d|"},
            {"{date9}", "|mmmmmmm_dd,_yyy|"},
            {"{minutes}", ""},
        };
        // The numbers are padded with zeros in the key but not in the token: "{vbl 7}" becomes
        // "VBL007" and "{cnt 3}" becomes "CR03".
        char buf[32];
        for (int n = 1; n <= 416; ++n) {
            std::snprintf(buf, sizeof buf, "VBL%03d", n);
            t.emplace_back("{vbl " + std::to_string(n) + "}", buf);
        }
        for (int n = 1; n <= 16; ++n) {
            std::snprintf(buf, sizeof buf, "CR%02d", n);
            t.emplace_back("{cnt " + std::to_string(n) + "}", buf);
        }
        return t;
    }();
    return table;
}

}  // namespace

std::string ReadCountedText(const std::string& text) {
    if (text.empty()) throw VbError(kErrInvalidCall);
    // The cast keeps lengths of 128 to 255 from turning negative. A length beyond the end of the
    // text is cut by substr to what is there.
    size_t length = static_cast<unsigned char>(text[0]);
    return text.substr(1, length);
}

int16_t ConvertLegacyPrefixCode(const std::string& abbreviation) {
    double number = Val(abbreviation);
    // "15" gives 20015. Zero and negative numbers fall through to the table.
    if (number > 0) return toInt16(20000 + number);
    for (const auto& e : kEffects)
        if (abbreviation == e.text) return e.appear;
    return 0;
}

int16_t ConvertLegacySuffixCode(const std::string& abbreviation) {
    for (const auto& e : kEffects)
        if (abbreviation == e.text) return e.disappear;
    return 0;
}

int16_t ConvertLegacyFontCode(uint8_t fontByte) {
    switch (fontByte) {
        case 1:
            return 6;
        case 2:
            return 3;
        case 3:
            return 8;
        case 4:
            return 10;
        default:
            return 0;
    }
}

std::string ConvertLegacyTokens(const std::string& text) {
    std::string out = text;
    // Tokens are replaced in table order, each in the result of the one before, and match only in
    // lower case.
    for (const auto& [token, replacement] : tokenTable())
        if (out.find(token) != std::string::npos) out = replaceAll(out, token, replacement);
    return out;
}

}  // namespace lumi
