#pragma once

// Module geometry of the display types: the refined type code for a display's
// pixel size, the pixel size of one module and the module-type bits of soft
// switch 2. Codes not in the table have 8 by 8 modules and bits 0.

#include <cstdint>

namespace lumi {

// Refines the families 16 to 25 and 80 to 89 by height and width in pixels;
// writes the result into `code` and returns it. Other codes stay as they are.
std::int16_t RefineSignType(std::int16_t& code, std::int16_t& height, std::int16_t& width);
std::int16_t ModuleHeightOfType(std::int16_t& code);
std::int16_t ModuleWidthOfType(std::int16_t& code);
// One of 0, 32, 64, ... 224.
std::int16_t ModuleTypeSwitchBits(std::int16_t& code);

}  // namespace lumi
