#pragma once

// Enumerations of the command-file model. Each is wrapped in a struct so that
// its members read qualified (MM_TEXT_TYPE::Paged) and convert to the 32-bit
// or 16-bit integers that the item properties hold.

#include <cstdint>
#include <string>

namespace lumi {

struct MM_TEXT_TYPE {
    enum Value : int32_t { Scrolling = 1, StaticText = 2, scrolltrailer = 3, Paged = 4 };
};

struct MM_TEXT_SIZE {
    enum Value : int16_t {
        SixXEight = 0,
        FiveXSeven = 1,
        SixteenXSixteen = 2,
        TwentyFourXTwentyFour = 3,
        TwentyFourXThirtyTwo = 4,
        CustomFont = 5
    };
};

struct MM_SCROLL_PLACE {
    enum Value : int32_t { NeitherScroll = 0, BeginScroll = 1, EndScroll = 2, AllScroll = 3 };
};

struct MM_BMP_DispMethod {
    enum Value : int32_t { Crop = 1, Stretch = 2, Scroll = 3 };
};

struct MM_BMP_Quadrant {
    enum Value : int32_t { TopLeft = 1, TopRight = 2, BottomLeft = 3, BottomRight = 4, Fixed = 5 };
};

// Two text coordinates; no operation takes or returns it.
struct Point {
    std::string X;
    std::string Y;
};

// Largest command file, in bytes.
inline constexpr size_t kMaxCommandFileBytes = 32767;

}  // namespace lumi
