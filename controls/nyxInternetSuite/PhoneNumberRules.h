#pragma once

// Text rules of the telephone entries: the ten-digit number in three fields,
// the free-form dial string and the telephony canonical address
// "+country (area) number". Texts are Windows-1252 bytes.

#include <string>
#include <string_view>

namespace lumi {

// Area code, prefix and suffix of a ten-digit number.
struct PhoneFields {
    std::string area, prefix, suffix;
    bool operator==(const PhoneFields&) const = default;
};

// Cuts a number by position: three characters, three more, and the rest
// however long. Nothing is filtered.
PhoneFields splitPhoneNumber(std::string_view number);

// `text` prefixed with "0" up to `width`; longer texts stay as they are.
std::string zeroPad(std::string_view text, size_t width);

// Pads area (3), prefix (3) and suffix (4) in this order; stops with false at
// the first text longer than its width, leaving the later fields unpadded.
[[nodiscard]] bool padPhoneFields(PhoneFields& f);

// A character that may be typed into a dial string: a digit, "-", "#", ","
// or "*".
bool isDialChar(char c);

// Country code, area code and subscriber number of a dialling number.
struct TapiFields {
    std::string country, area, number;
    bool operator==(const TapiFields&) const = default;
};

// Length limits of the three dialling fields.
inline constexpr size_t kTapiCountryMax = 3, kTapiAreaMax = 3, kTapiNumberMax = 12;

// "+country (area) number", or the number alone when the country is empty.
std::string tapiFormat(const TapiFields& f);

// Fills the fields from a number. A text starting with "+" gives the country
// up to the first blank and the area inside the parentheses that follow
// (one digit or more); a field the text does not supply keeps its text from
// `current`. Any other text empties country and area and becomes the number.
// Every field is cut to its length limit.
TapiFields tapiParse(std::string_view text, const TapiFields& current);

}  // namespace lumi
