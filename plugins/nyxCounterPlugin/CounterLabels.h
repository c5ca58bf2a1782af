#pragma once

// The counter labels of the command-key table: "CR01".."CR16", each bound to
// the four bytes that make a display show that counter (code 30, "U", the
// number in two digits).

#include <cstdint>
#include <string>

namespace lumi {

// "CR" and the counter number (1..16) in two digits.
std::string CounterLabelKey(int counter);
// Code 30, "U", the number in two ASCII digits.
std::string CounterLabelBytes(int counter);

// Binds all sixteen keys again when the table lacks "CR01" or "CR16";
// changes nothing when both exist. Failures pass silently.
void RegisterCounterLabels();

}  // namespace lumi
