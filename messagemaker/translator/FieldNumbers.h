#pragma once

// Numbers read from the fixed-width fields of command-file items.

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumi {

// The whole field as a number (blanks around it allowed), rounded half to
// even; nullopt when it is not a number or leaves a 16-bit integer.
std::optional<int16_t> fieldAsInt16(std::string_view field);

// The leading decimal number of the field (0 when none), rounded half to
// even; nullopt when it leaves a 16-bit integer.
std::optional<int16_t> leadingNumber16(std::string_view field);

}  // namespace lumi
