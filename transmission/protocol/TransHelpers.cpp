/*
 * Classifies replies by bytes at fixed positions and converts byte strings between plain,
 * DLE-doubled, NUL-padded and hexadecimal forms. The functions share no state, and the reply-code
 * tests go through byteAt. Each test checks the length before it indexes, so an empty or short
 * text gives false.
 */
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

namespace {
// Where char is signed, F0h reads as -16 and would not equal 0xF0; the cast makes it 240.
unsigned char byteAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}
}  // namespace

bool IsAck(std::string_view text) noexcept {
    return text.size() >= 2 && text[0] == kDLE && (text[1] == kSTX || text[1] == kACK);
}

bool IsNak(std::string_view text) noexcept {
    return text.size() >= 2 && text[0] == kDLE && text[1] == kNAK;
}

bool IsReplyOK(std::string_view text) noexcept {
    return text.size() > 4 && byteAt(text, 4) == 0xF0;
}

bool IsReplyError(std::string_view text) noexcept {
    return text.size() >= 5 && byteAt(text, 4) == 0xF1;
}

std::string StuffDle(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    for (char c : text) {
        out += c;
        if (c == kDLE) out += kDLE;
    }
    return out;
}

std::string UnstuffDle(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skips one byte per pair, so 10h 10h 10h gives 10h 10h: the first two collapse and the
        // unpaired last one stays.
        if (text[i] == kDLE && i + 1 < text.size() && text[i + 1] == kDLE) ++i;
    }
    return out;
}

std::string TrimAtNul(std::string_view text) {
    const auto nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

std::string PadWithNul(std::string_view text, std::ptrdiff_t n) {
    std::string out(text);
    // n is tested before the cast because a negative value would become a huge size_t.
    if (n > 0 && out.size() < static_cast<std::size_t>(n))
        out.resize(static_cast<std::size_t>(n), '\0');
    return out;
}

std::string hexText(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The body runs once even for 0, which gives "0". Digits come out lowest first, hence the
    // insertion at the front.
    do {
        out.insert(out.begin(), digits[value & 15u]);
        value >>= 4;
    } while (value != 0);
    return out;
}

}  // namespace lumi
