/*
 * Maps type codes to module geometry through one fixed table, and narrows a family code by whether
 * the pixel height and width divide evenly. RefineSignType overwrites the caller's code, while the
 * three lookups only read theirs. A code must therefore be refined first if the lookups are to
 * reflect the pixel size.
 */
#include "dialogs/info/modSign.h"

namespace lumi {

namespace {

struct Geometry {
    std::int16_t code, height, width, bits;
};

constexpr Geometry kTable[] = {
    {16, 42, 120, 0},   {17, 42, 120, 128}, {19, 28, 40, 32}, {20, 28, 60, 64},  {21, 28, 90, 96},
    {22, 56, 150, 160}, {32, 16, 16, 0},    {33, 8, 16, 0},   {48, 24, 16, 0},   {49, 8, 32, 0},
    {50, 8, 24, 0},     {51, 32, 32, 0},    {52, 16, 32, 0},  {80, 16, 40, 0},   {81, 32, 64, 128},
    {82, 32, 32, 64},   {83, 48, 48, 192},  {84, 8, 40, 32},  {85, 16, 48, 96},  {86, 16, 56, 32},
    {87, 24, 48, 224},  {104, 7, 80, 0},    {105, 7, 40, 0},  {112, 84, 150, 0}, {113, 105, 150, 0},
    {128, 8, 16, 0},    {144, 16, 16, 0},   {145, 16, 16, 0}, {146, 80, 24, 0},
};

// Stands in for codes the table lacks, such as 23, so a lookup cannot fail and module sizes are
// never 0.
constexpr Geometry kDefault{0, 8, 8, 0};

const Geometry& lookup(std::int16_t code) {
    for (const auto& g : kTable)
        if (g.code == code) return g;
    return kDefault;
}

// C++ % truncates toward zero as the 16-bit signed division does.
bool divisible(std::int16_t n, int by) { return n % by == 0; }

}  // namespace

std::int16_t RefineSignType(std::int16_t& code, std::int16_t& height, std::int16_t& width) {
    const std::int16_t h = height, w = width;
    if (code >= 16 && code <= 25) {
        // These are separate tests, so the last match wins and their order matters; with no match
        // the code stays.
        if (divisible(h, 24) && divisible(w, 40)) code = 19;
        if (divisible(h, 42) && divisible(w, 120)) code = 16;
        if (divisible(h, 56) && divisible(w, 150)) code = 22;
    } else if (code >= 80 && code <= 89) {
        // A size of 16 by 80 gets 84 here, then 80 from the next test; 0 by 0 passes them all and
        // ends as 82.
        if ((divisible(h, 8) || divisible(h, 7)) && divisible(w, 40)) code = 84;
        if (divisible(h, 16) && divisible(w, 40)) code = 80;
        if (divisible(h, 48) && divisible(w, 48)) code = 83;
        if (divisible(h, 32) && divisible(w, 32)) code = 82;
    }
    return code;
}

std::int16_t ModuleHeightOfType(std::int16_t& code) { return lookup(code).height; }
std::int16_t ModuleWidthOfType(std::int16_t& code) { return lookup(code).width; }
std::int16_t ModuleTypeSwitchBits(std::int16_t& code) { return lookup(code).bits; }

}  // namespace lumi
