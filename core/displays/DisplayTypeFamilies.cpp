/*
 * Sorts display type codes into families and gives them model names. The tests answer directly
 * from the code, while the name comes from a table search with a fallback; no state is kept
 * between calls.
 */
#include "core/displays/DisplayTypeFamilies.h"

#include <array>

#include "platform/SharedRoutines.h"

namespace lumi {
namespace {

struct NamedRange {
    int16_t first;
    int16_t last;
    const char* name;
};

// Both ends are included and no ranges overlap, so the order does not affect the result. Codes in
// the gaps, such as 42, get the fallback name.
constexpr std::array<NamedRange, 15> kModelNames{{
    {16, 25, "Zephyrline"},
    {32, 41, "Orbfire"},
    {48, 57, "Herald Single Color"},
    {64, 73, "Deskora"},
    {80, 89, "Herald MultiColor"},
    {96, 103, "Other"},
    {104, 111, "One Line Kestrel"},
    {112, 121, "Quorvane"},
    {128, 137, "Gridon"},
    {144, 153, "Tessaline"},
    {160, 160, "RZ-4 - Imagoflare"},
    {161, 161, "RZ-4 - Glidecast"},
    {162, 162, "RZ-4 - Chromaquad"},
    {163, 169, "RZ-4 - Imagoflare"},
    {176, 177, "Zantor-HD"},
}};

}  // namespace

bool IsSignType48To63(int16_t code) { return code >= 48 && code <= 63; }

bool IsSignType16To25Or104To105(int16_t code) {
    return (code >= 16 && code <= 25) || code == 104 || code == 105;
}

bool IsSignType104To105Or22(int16_t code) { return code == 104 || code == 105 || code == 22; }

bool IsRZ4SignType(int16_t code) { return IsSignRZ4(code); }

std::string GetSignTypeName(int16_t code) {
    for (const auto& r : kModelNames)
        if (code >= r.first && code <= r.last) return r.name;
    return "Generic";
}

}  // namespace lumi
