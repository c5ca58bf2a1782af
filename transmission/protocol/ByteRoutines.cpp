/*
 * Joins and splits bytes, words and 32-bit values, sums packet check bytes and formats trace text.
 * The functions work on their arguments alone and share no state. Both check byte functions finish
 * through closeSum, which lets a stuffed body be checked without unstuffing it first.
 */
#include "transmission/protocol/ByteRoutines.h"

#include "platform/Error.h"

namespace lumi {

std::int16_t GetIntegerFromBytes(std::uint8_t hi, std::uint8_t lo) noexcept {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((hi << 8) | lo));
}

std::int32_t GetLongFromBytes(std::uint8_t hi, std::uint8_t lo) noexcept {
    return (static_cast<std::int32_t>(hi) << 8) | lo;
}

std::int32_t GetLongFromVariantBytes(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                     std::uint8_t b4) noexcept {
    // Each byte is widened to unsigned before the shift; as a signed int, a first byte of 80h or
    // more would be shifted into the sign bit.
    const std::uint32_t v = (static_cast<std::uint32_t>(b1) << 24) |
                            (static_cast<std::uint32_t>(b2) << 16) |
                            (static_cast<std::uint32_t>(b3) << 8) | b4;
    return static_cast<std::int32_t>(v);
}

void SplitWord(std::int32_t value, std::uint8_t& hi, std::uint8_t& lo) {
    if (value < 0 || value > 65535) throw VbError(kErrOverflow);
    hi = static_cast<std::uint8_t>(value / 256);
    lo = static_cast<std::uint8_t>(value % 256);
}

std::uint8_t LoByte(std::int32_t value) noexcept {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

std::uint8_t HiByte(std::int32_t value) noexcept {
    // Negative values do not give their real bits: -300 returns 255, although its bits 8 to 15 are
    // FEh.
    if (value == 0) return 0;
    if (value < 0) return 255;
    return static_cast<std::uint8_t>((value / 256) % 256);
}

std::int32_t LoWord(std::int32_t value) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

std::int32_t HiWord(std::int32_t value) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> 16);
}

std::int32_t MakeLong(std::int32_t lo, std::int32_t hi) noexcept {
    // Only the upper limit is tested. A negative argument passes and is masked, so MakeLong(-1, 0)
    // gives 65535.
    if (lo > 65535 || hi > 65535) return 0;
    const std::uint32_t v = ((static_cast<std::uint32_t>(hi) & 0xFFFFu) << 16) |
                            (static_cast<std::uint32_t>(lo) & 0xFFFFu);
    return static_cast<std::int32_t>(v);
}

namespace {
// A sum of 30h gives D0h, and the two add up to 100h.
std::uint8_t closeSum(std::uint8_t sum) noexcept {
    return static_cast<std::uint8_t>(256 - sum);  // 0 stays 0 through the narrowing
}
}  // namespace

std::uint8_t CalcBCC(std::string_view text, bool newMode) noexcept {
    std::uint8_t sum = 0;
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        sum = static_cast<std::uint8_t>(sum + ((newMode && b == 0) ? 1 : b));
    }
    return closeSum(sum);
}

std::uint8_t CalcStuffedBCC(std::string_view text, bool newMode) noexcept {
    std::uint8_t sum = 0;
    // Counts the 10h bytes seen since the last skipped one, whether or not they are adjacent. For
    // 10h 10h 05h the first 10h is added, the second skipped and 05h added: the sum is 15h and the
    // check byte EBh.
    int dles = 0;
    for (const char c : text) {
        auto b = static_cast<std::uint8_t>(c);
        if (b == 0x10) {
            ++dles;
        } else if (newMode && b == 0) {
            b = 1;
        }
        if (dles == 2) {
            dles = 0;
            continue;
        }
        sum = static_cast<std::uint8_t>(sum + b);
    }
    return closeSum(sum);
}

std::string HexTrace(std::string_view text, std::string_view label) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out(label);
    // Five characters is the most a byte can take: "0x", two digits and a blank.
    out.reserve(out.size() + text.size() * 5);
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        out += "0x";
        if (b >= 16) out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

}  // namespace lumi
