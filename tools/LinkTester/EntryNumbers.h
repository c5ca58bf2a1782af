#pragma once

// The conversions the panels apply to their entries. Each throws BadEntry
// when the entry cannot become the field it feeds, so that nothing is sent
// with a wrong value.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lumi::linktester {

struct BadEntry : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The number at the start of the text (blanks anywhere ignored, &H and &O
// read as hexadecimal and octal, 0 without a number), rounded half to even.
std::int16_t numberOf(const std::string& text);
std::int32_t number32Of(const std::string& text);
// The whole text as a number, rounded half to even.
std::int16_t integerOf(const std::string& text);
// As integerOf, 0 to 255.
std::int16_t byteOf(const std::string& text);

// The node-box number of the connection dialog: as numberOf, without the
// range check (a number outside 16 bits gives -1).
std::int16_t nodeNumberOf(const std::string& text);

}  // namespace lumi::linktester
