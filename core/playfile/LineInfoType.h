#pragma once

// One text line of a frame, fields in their declared order. Integer fields are
// 16-bit, Long fields 32-bit; the empty record has empty texts, zeros and False.

#include <cstdint>
#include <string>

namespace lumi {

struct LineInfoType {
    int16_t LineFontSize = 0;     // font number 0..12; 12 = LineCustomFont
    std::string CurrentLineText;  // the line's text, usually RTF
    bool Scrolling = false;
    bool Blinking = false;
    bool Inverse = false;
    std::string LineCustomFont;  // path of the custom font file (font 12)
    int16_t LineReservedInt1 = 0;
    int16_t LineReservedInt2 = 0;
    std::string LineReservedString1;
    std::string LineReservedString2;
    std::string LineReservedString3;
    bool Merge = false;  // paint mode: True merges, False stamps
    bool LineReservedBool1 = false;
    bool LineReservedBool2 = false;
    int32_t LineReservedLong1 = 0;
    int32_t LineReservedLong2 = 0;
    int32_t LineReservedLong3 = 0;

    bool operator==(const LineInfoType&) const = default;
};

}  // namespace lumi
