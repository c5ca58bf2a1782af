#pragma once

// Display type codes: family tests and model names.

#include <cstdint>
#include <string>

namespace lumi {

bool IsSignType48To63(int16_t code);
bool IsSignType16To25Or104To105(int16_t code);
bool IsSignType104To105Or22(int16_t code);
bool IsRZ4SignType(int16_t code);  // 160 to 169
// The model name ("Zephyrline", ...); "Generic" for unknown codes.
std::string GetSignTypeName(int16_t code);

}  // namespace lumi
