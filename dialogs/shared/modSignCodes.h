#pragma once

// Names of display type codes and of the effect numbers a display reports
// for its play-order entries.

#include <cstdint>
#include <string>

namespace lumi {

// The display model name; "Generic" for codes of no model.
std::string SignTypeName(int16_t code);
// 0 "No Effect", 1 to 99 "Start Loop [n] Times", -1 to -29 the entry
// effects; "Unknown Effect" for anything else.
std::string EntryEffectName(int16_t code);
// 0 "No Effect", 1 "End Loop", -1 to -29 the exit effects; "Unknown Effect"
// for anything else.
std::string ExitEffectName(int16_t code);

}  // namespace lumi
