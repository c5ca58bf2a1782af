#pragma once

// Control characters of the display protocol and the small byte tests the
// links and the message records share. Byte strings are std::string, one
// char per byte; every routine leaves its argument unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumi {

inline constexpr char kDLE = '\x10';
inline constexpr char kSTX = '\x02';
inline constexpr char kETX = '\x03';
inline constexpr char kENQ = '\x05';
inline constexpr char kACK = '\x06';
inline constexpr char kNAK = '\x15';

// At least 2 bytes, DLE first, then STX or ACK (a reply that comes without its
// acknowledgement counts as acknowledged).
bool IsAck(std::string_view text) noexcept;
// At least 2 bytes, DLE first, then NAK.
bool IsNak(std::string_view text) noexcept;
// More than 4 bytes and byte 5 (the reply code) is F0h.
bool IsReplyOK(std::string_view text) noexcept;
// At least 5 bytes and byte 5 is F1h.
bool IsReplyError(std::string_view text) noexcept;

// Every 10h doubled.
std::string StuffDle(std::string_view text);
// Every 10h 10h pair reduced to one 10h; a 10h that is the last byte stays.
std::string UnstuffDle(std::string_view text);

// The bytes before the first 00h; the whole text when it holds none.
std::string TrimAtNul(std::string_view text);
// The text with 00h appended up to n bytes; unchanged when already n or longer.
std::string PadWithNul(std::string_view text, std::ptrdiff_t n);

// Upper-case hexadecimal without leading zeros ("F0", "7", "2C", "0").
std::string hexText(unsigned value);

}  // namespace lumi
