/*
 * Folds each byte into a 16-bit register with shifts instead of a table, then swaps and inverts
 * the result.
 */
#include "transmission/protocol/FrameCheckWord.h"

namespace lumi {

namespace {
std::uint16_t swapBytes(std::uint16_t r) noexcept {
    return static_cast<std::uint16_t>((r << 8) | (r >> 8));
}
}  // namespace

std::int32_t FrameCheckWord(std::string_view text, std::int32_t start) noexcept {
    if (text.empty()) return 0;
    auto r = static_cast<std::uint16_t>(start & 0xFFFF);
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        r = static_cast<std::uint16_t>(swapBytes(r) ^ (b << 8));
        r = static_cast<std::uint16_t>(r ^ (((r & 0xFF00u) << 4) & 0xFFFFu));
        r = static_cast<std::uint16_t>(r ^ ((r & 0xFF00u) >> 5));
    }
    // One 00h byte from FFFFh leaves 0F87h in the register; swapped to 870Fh and inverted it gives
    // 78F0h.
    return static_cast<std::uint16_t>(swapBytes(r) ^ 0xFFFFu);
}

}  // namespace lumi
