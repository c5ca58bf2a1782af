/*
 * Shifts each byte of a text by an amount taken from the sum of the key's bytes and the byte's
 * position. Both public functions run the same loop with opposite directions, so one undoes the
 * other under the same key.
 */
#include "pluginhost/users/PasswordScrambler.h"

#include <array>

namespace lumi {
namespace {

constexpr double kScale = 0.37;
constexpr int kDivisor = 3;
struct Step {
    int sign;
    int offset;
};
constexpr std::array<Step, 7> kTable{
    {{+1, 3}, {-1, 5}, {+1, 2}, {-1, 1}, {+1, 4}, {-1, 6}, {+1, 0}}};

long keyShift(const std::string& key) {
    long sum = 0;
    for (unsigned char c : key) sum += c;
    return static_cast<long>(static_cast<double>(sum) * kScale / kDivisor);
}

std::string shift(const std::string& text, const std::string& key, int direction) {
    const long k = keyShift(key);
    std::string out;
    out.reserve(text.size());
    size_t j = 0;
    for (unsigned char a : text) {
        // The index moves before it is used, so the first byte takes entry 1. With key "A" k is 8,
        // the first delta is -(8 - 5) + 1 = -2, and "a" (97) becomes 95.
        j = (j + 1) % kTable.size();
        const Step& s = kTable[j];
        long delta = s.sign * (k - s.offset) + static_cast<long>(j);
        long r = (static_cast<long>(a) + direction * delta) % 256;
        if (r < 0) r += 256;
        out += static_cast<char>(r);
    }
    return out;
}

}  // namespace

std::string ScrambleText(const std::string& text, const std::string& key) {
    return shift(text, key, +1);
}
std::string UnscrambleText(const std::string& text, const std::string& key) {
    return shift(text, key, -1);
}

}  // namespace lumi
