#pragma once

#include <cstdint>
#include <string_view>

namespace lumi {

// True for the display types of the RZ4 controller family (160..169).
bool IsSignRZ4(int16_t displayType);

// 1 when the last three characters of the name, upper-cased, are "AVI"; else 0.
int16_t IsMovieFile(std::string_view fileName);

}  // namespace lumi
