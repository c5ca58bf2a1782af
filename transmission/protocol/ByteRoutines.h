#pragma once

// Byte routines of the display protocol and the packet check byte.
//
// Byte strings are std::string, one char per byte (0..255). Integer is a
// signed 16-bit value, Long a signed 32-bit value. The joins take the high
// byte first; which byte a record puts first on the wire is the record's own
// layout.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumi {

// hi * 256 + lo read as a 16-bit two's-complement value (FFh FFh gives -1).
std::int16_t GetIntegerFromBytes(std::uint8_t hi, std::uint8_t lo) noexcept;

// hi * 256 + lo, 0 to 65535.
std::int32_t GetLongFromBytes(std::uint8_t hi, std::uint8_t lo) noexcept;

// b1 * 2^24 + b2 * 2^16 + b3 * 256 + b4 as a 32-bit two's-complement value.
std::int32_t GetLongFromVariantBytes(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                     std::uint8_t b4) noexcept;

// hi = value / 256, lo = value % 256. Throws VbError(6) (overflow) when value
// is outside 0 to 65535; hi and lo are then left unchanged.
void SplitWord(std::int32_t value, std::uint8_t& hi, std::uint8_t& lo);

// Low 8 bits of the two's-complement value (-1 gives 255).
std::uint8_t LoByte(std::int32_t value) noexcept;

// 0 for 0, 255 for any negative value, otherwise bits 8 to 15.
std::uint8_t HiByte(std::int32_t value) noexcept;

// Low 16 bits, 0 to 65535.
std::int32_t LoWord(std::int32_t value) noexcept;

// Bits 16 to 31 of the two's-complement value, 0 to 65535 (-1 gives 65535).
std::int32_t HiWord(std::int32_t value) noexcept;

// 0 when lo or hi is above 65535; otherwise the low 16 bits of hi and of lo
// joined as a 32-bit two's-complement value (MakeLong(0, 65535) is -65536).
std::int32_t MakeLong(std::int32_t lo, std::int32_t hi) noexcept;

// Check byte of plain (unstuffed) bytes: the byte that makes the sum of the
// counted bytes and itself a multiple of 256. In the new mode every 00h byte
// counts as 1. An empty text gives 0.
std::uint8_t CalcBCC(std::string_view text, bool newMode) noexcept;

// Check byte of a DLE-stuffed body: as CalcBCC, but the 2nd, 4th, 6th ... 10h
// byte of the text is not counted, so that CalcStuffedBCC(stuffed body) equals
// CalcBCC(unstuffed body) in either mode.
std::uint8_t CalcStuffedBCC(std::string_view text, bool newMode) noexcept;

// Trace line of a block written or read: label followed by "0x" + upper-case
// hex without leading zero + blank for each byte ("Out=0x10 0x2 0xFF ").
std::string HexTrace(std::string_view text, std::string_view label);

}  // namespace lumi
