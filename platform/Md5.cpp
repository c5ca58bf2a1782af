/*
 * Computes an MD5 digest in one call, keeping no state between calls. The text is copied into a
 * padded array of 32-bit words, each block of 16 words is mixed into four running values over 64
 * steps, and those values are written as hex. The additions rely on uint32_t wrapping around on
 * overflow.
 */
#include "platform/Md5.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumi {
namespace {

constexpr std::array<uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// n must lie between 1 and 31, as shifting a 32-bit value by 32 is undefined; the kShift entries
// do.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

std::string MD5String(const std::string& text) {
    // The padding needs nine bytes after the text, one for 0x80 and eight for the length: 55 bytes
    // fit one block of 16 words, 56 need two.
    const uint64_t n = text.size();
    // Padded message words: the bytes lowest first, 0x80, zeros, the bit length.
    std::vector<uint32_t> words(((n + 8) / 64 + 1) * 16, 0);
    // The cast to unsigned char keeps a byte of 0x80 or more from setting the higher bits of its
    // word.
    for (uint64_t k = 0; k < n; ++k)
        words[k / 4] |= uint32_t(static_cast<unsigned char>(text[k])) << (8 * (k % 4));
    words[n / 4] |= uint32_t(0x80) << (8 * (n % 4));
    words[words.size() - 2] = static_cast<uint32_t>(n * 8);
    // The upper half of the 64-bit length: n >> 29 equals (n * 8) >> 32.
    words[words.size() - 1] = static_cast<uint32_t>(n >> 29);

    uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
    for (size_t block = 0; block < words.size(); block += 16) {
        uint32_t a = a0, b = b0, c = c0, d = d0;
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (b & d) | (c & ~d);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // Taken before the four values move round, as it needs the old a. Step 17 uses word 6
            // of the block and kShift[5], which is 9.
            const uint32_t sum = a + f + kSine[i] + words[block + g];
            a = d;
            d = c;
            c = b;
            b = b + rotl(sum, kShift[(i / 16) * 4 + i % 4]);
        }
        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }

    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint32_t w : {a0, b0, c0, d0})
        for (int byte = 0; byte < 4; ++byte) {
            // Lowest byte first: 0x67452301 would come out as "01234567".
            const unsigned v = (w >> (8 * byte)) & 0xff;
            out += hex[v >> 4];
            out += hex[v & 15];
        }
    return out;
}

}  // namespace lumi
