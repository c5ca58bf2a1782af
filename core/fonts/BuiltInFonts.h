#pragma once

// The built-in LED fonts: the file in the program folder's bin/ folder, the
// font number and display type that load it, and its cell size in dots.

#include <cstdint>

namespace lumi {

struct BuiltInFont {
    const char* file;
    int number;
    bool useNewFont;
    int16_t displayType;
    int width;
    int height;
};

inline constexpr BuiltInFont kBuiltInFonts[] = {
    {"6x8.cmd", 0, false, 0, 6, 8},      {"Fstnd08.cmd", 1, true, 0, 6, 8},
    {"4x8.cmd", 2, false, 0, 4, 8},      {"5x8.cmd", 3, false, 0, 5, 8},
    {"Fstnd5x8.cmd", 4, true, 0, 5, 8},  {"6x8fb.cmd", 5, false, 0, 6, 8},
    {"Fstnd68b.cmd", 5, true, 22, 6, 8}, {"Fszph68b.cmd", 5, true, 16, 6, 8},
    {"16x16.cmd", 6, false, 0, 16, 16},  {"Fstnd16.cmd", 7, true, 0, 16, 16},
    {"24x24.cmd", 8, true, 0, 24, 24},   {"24x32.cmd", 11, false, 0, 24, 32},
};

// The built-in fonts of the frame editor's font box, in its order: the
// label and the font number. The picker shows "CustomFonts/<label>.BMP".
struct FontBoxFont {
    const char* label;
    int number;
};

inline constexpr FontBoxFont kFontBoxFonts[] = {{"5x8 N", 3},   {"6x8 N", 0},   {"6x8 FB", 5},
                                                {"16x16 N", 6}, {"24x24 N", 8}, {"24x32 N", 10}};

}  // namespace lumi
