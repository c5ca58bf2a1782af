/*
 * Appends numbers and texts to a caller's string as wire bytes, and reads them back from a view of
 * a reply. Encoding errors are thrown, whereas a number missing from a reply reads as 0 and clears
 * ok_ through need(). A caller can therefore test has() beforehand or read several numbers and
 * check ok() once.
 */
#include "transmission/protocol/WireBytes.h"

#include "platform/Error.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::wire {

void putByte(std::string& out, std::int32_t value) {
    // The wide parameter lets -1 or 256 be seen before narrowing, and out is still unchanged when
    // this throws.
    if (value < 0 || value > 255) throw VbError(kErrInvalidCall);
    out += static_cast<char>(value);
}

std::string byteString(std::int32_t value) {
    std::string out;
    putByte(out, value);
    return out;
}

void putSplitWord(std::string& out, std::int32_t value) {
    std::uint8_t hi = 0;
    std::uint8_t lo = 0;
    SplitWord(value, hi, lo);
    out += static_cast<char>(lo);
    out += static_cast<char>(hi);
}

// Higher bits are dropped without an error: 70000 (11170h) goes out as 70h 11h.
void putLoHi(std::string& out, std::int32_t value) {
    // HiByte alone would send FFh for every negative value.
    const std::int32_t word = LoWord(value);
    out += static_cast<char>(LoByte(word));
    out += static_cast<char>(HiByte(word));
}

// 100000 (000186A0h) goes out as A0h 86h 01h 00h.
void putLong(std::string& out, std::int32_t value) {
    const std::int32_t lo = LoWord(value);
    const std::int32_t hi = HiWord(value);
    out += static_cast<char>(LoByte(lo));
    out += static_cast<char>(HiByte(lo));
    out += static_cast<char>(LoByte(hi));
    out += static_cast<char>(HiByte(hi));
}

void putPadded(std::string& out, std::string_view text, std::size_t width) {
    out += PadWithNul(text, static_cast<std::ptrdiff_t>(width));
}

void putFixedName(std::string& out, std::string_view name, std::size_t width) {
    if (name.size() > width) throw VbError(kErrInvalidCall);
    putPadded(out, name, width);
}

std::string cutAtNul(std::string_view text) { return TrimAtNul(text); }

bool Reader::need(std::size_t offset, std::size_t count) {
    if (has(offset, count)) return true;
    // Nothing sets ok_ back to true, so one short read still shows after later good ones.
    ok_ = false;
    return false;
}

std::int16_t Reader::byte(std::size_t offset) { return need(offset, 1) ? at(offset) : 0; }

std::int16_t Reader::int16(std::size_t offset) {
    return need(offset, 2) ? GetIntegerFromBytes(at(offset + 1), at(offset)) : 0;
}

std::int32_t Reader::uint16(std::size_t offset) {
    return need(offset, 2) ? GetLongFromBytes(at(offset + 1), at(offset)) : 0;
}

std::int32_t Reader::int32(std::size_t offset) {
    if (!need(offset, 4)) return 0;
    // The helper takes the highest byte first, so the offsets run backwards.
    return GetLongFromVariantBytes(at(offset + 3), at(offset + 2), at(offset + 1), at(offset));
}

std::string Reader::raw(std::size_t offset, std::size_t count) const {
    // substr throws when the offset lies past the end; this gives an empty text instead and leaves
    // ok_ alone. A count that is too long is clipped by substr.
    if (offset >= data_.size()) return {};
    return std::string(data_.substr(offset, count));
}

std::string Reader::cut(std::size_t offset, std::size_t count) const {
    return cutAtNul(raw(offset, count));
}

}  // namespace lumi::wire
