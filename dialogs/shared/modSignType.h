#pragma once

// Display-type family tests on a display type code. The model names are in
// modSignCodes.h.

#include <cstdint>

namespace lumi {

bool IsSignOrbfire(int16_t code);              // 32 to 47
bool IsSignZephyrlineOrKestrel(int16_t code);  // 16 to 25, 104, 105
bool IsSignGlidecast(int16_t code);            // 161
bool IsSignGridon(int16_t code);               // 128 to 143
bool IsSignKestrelOrType22(int16_t code);      // 104, 105, 22
// IsSignRZ4 (160 to 169) is platform/SharedRoutines.h.

}  // namespace lumi
