#pragma once

// The texts of the playfile properties window: eight labels, each its fixed
// text followed by one figure of the playfile.

#include <array>
#include <cstdint>
#include <string>

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;

struct PropertyLabel {
    const char* control;  // the label's name
    std::string text;
};

// "1h 02min 05sec" from milliseconds: seconds rounded half to even, hours and
// minutes left out when 0, minutes two digits after hours, seconds always two.
std::string PlayTimeText(int32_t milliseconds);
// The delay total in seconds, in the shortest general form ("2.5", "3").
std::string DelaySecondsText(int32_t milliseconds);

// The labels in the order the figures are fetched.
std::array<PropertyLabel, 8> CalculateNumbers(const FrameInfoClass& playfile,
                                              const DisplayDatabaseClass& display);

}  // namespace lumi
