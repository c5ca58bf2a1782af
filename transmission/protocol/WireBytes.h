#pragma once

// Field encoders and a bounds-checked reader shared by the message records.
// Numbers of two and four bytes go low byte first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumi::wire {

// One byte; throws VbError(5) when value is outside 0 to 255.
void putByte(std::string& out, std::int32_t value);

// The one byte of a single-field request; throws VbError(5) outside 0 to 255.
std::string byteString(std::int32_t value);

// Two bytes split by SplitWord, low byte first; throws VbError(6) when value is
// outside 0 to 65535.
void putSplitWord(std::string& out, std::int32_t value);

// Two bytes, low byte first: the low 16 bits of the value, so a negative
// Integer goes out in two's complement (-300 as D4h FEh).
void putLoHi(std::string& out, std::int32_t value);

// Four bytes, low byte first (two's complement).
void putLong(std::string& out, std::int32_t value);

// The text followed by NULs up to `width`; a longer text goes out whole.
void putPadded(std::string& out, std::string_view text, std::size_t width);

// A name in a fixed field of `width` bytes, NUL filled; throws VbError(5) when
// the name is longer than the field, since it would shift every later field.
void putFixedName(std::string& out, std::string_view name, std::size_t width);

// The part of the text before its first NUL.
std::string cutAtNul(std::string_view text);

// Reads fields at fixed offsets of a reply. A read whose bytes do not all lie
// within the input gives 0 and clears ok(); texts take only the characters
// present.
class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    bool ok() const { return ok_; }

    std::int16_t byte(std::size_t offset);    // 0..255
    std::int16_t int16(std::size_t offset);   // signed, low byte first
    std::int32_t uint16(std::size_t offset);  // 0..65535, low byte first
    std::int32_t int32(std::size_t offset);   // signed, low byte first

    // Up to `count` characters from `offset`.
    std::string raw(std::size_t offset, std::size_t count) const;
    // As raw, ending before the first NUL.
    std::string cut(std::size_t offset, std::size_t count) const;

  private:
    std::uint8_t at(std::size_t offset) const { return static_cast<std::uint8_t>(data_[offset]); }
    bool need(std::size_t offset, std::size_t count);

    std::string_view data_;
    bool ok_ = true;
};

}  // namespace lumi::wire
