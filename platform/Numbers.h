#pragma once

// Numbers as the system's runtime converts them. Whole-number conversions
// round halves to the even neighbour and throw VbError(6, "Overflow") when the
// result does not fit. Numbers are written with a '.' decimal point and read
// with '.' or ',' so that a file written under one locale reads under another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

double roundHalfEven(double value);

int16_t toInt16(double value);  // CInt
int32_t toInt32(double value);  // CLng
uint8_t toByte(double value);   // CByte

// The leading-number reader (Val): leading blanks and tabs are skipped, then an
// optional sign, digits, an optional '.' fraction and an optional exponent
// (E or D) are read; reading stops at the first character that cannot continue
// the number. "&H" and "&O" read hexadecimal and octal whole numbers. No number
// gives 0.
double Val(std::string_view text);

// The whole text as a number (surrounding blanks allowed; '.' or ',' as the
// decimal separator; exponent allowed); nullopt when it is not one.
[[nodiscard]] std::optional<double> parseNumber(std::string_view text);

// Like parseNumber, but throws VbError(13, "Type mismatch") for a non-number;
// the empty text gives 0 only when `emptyIsZero`.
double toDouble(std::string_view text, bool emptyIsZero = false);

// General-format text of a Double: up to 15 significant digits, no trailing
// zeros, '.' as the decimal point, "1E+16" style beyond 15 digits of whole part
// and "1E-05" style below 0.0001 (as CStr does).
std::string formatNumber(double value);
std::string formatNumber(int64_t value);
inline std::string formatNumber(int value) { return formatNumber(static_cast<int64_t>(value)); }

// "True" / "False".
const char* boolText(bool value);
// "True"/"False" in any letter case, or a number (non-zero is True).
[[nodiscard]] std::optional<bool> parseBool(std::string_view text);

}  // namespace lumi
