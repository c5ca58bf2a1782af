#pragma once

// Text rules of the IP address entry: the address-form test and the change
// rule of a number field. Texts are Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// The number at the start of a text: blanks skipped, an optional sign, then
// digits; whatever follows is ignored; no digits give 0. Saturates far
// beyond any field value.
int64_t leadingNumber(std::string_view text);

// A part counts as numeric when it holds, between optional blanks, an
// optional sign and at least one decimal digit.
bool isNumericPart(std::string_view part);

// The four parts of a text of address form (exactly four numeric parts
// between "."), unchanged; nullopt for any other text.
std::optional<std::array<std::string, 4>> addressParts(std::string_view text);

// The change rule of a number field: "255" for a value above 255, "0" for a
// value of 0 or less, nullopt when the text stays.
std::optional<std::string> clampedOctet(std::string_view text);

// The four field texts joined by ".".
std::string joinOctets(const std::array<std::string, 4>& fields);

}  // namespace lumi
