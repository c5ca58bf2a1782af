/*
 * Hashes and verifies passwords with Argon2id through libsodium, in a plain form and in a typed
 * form marked by kTypedHashPrefix. Typed passwords pass through typedUpper both when hashed and
 * when verified; a change to that folding would make stored hashes stop matching. The cost setting
 * affects new hashes only, since each hash string carries its own parameters.
 */
#include "pluginhost/users/PasswordHash.h"

#include <sodium.h>

#include <atomic>
#include <mutex>

#include "platform/Text.h"

namespace lumi {
namespace {

bool ready() {
    // The static makes initialisation happen once, even with several threads; sodium_init returns
    // 1 when the library was already set up, hence >= 0.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::mutex costMutex;
PasswordHashCost currentCost = defaultPasswordHashCost();

constexpr std::string_view kPrefix = "$argon2id$";

// The typed text with every character that Windows-1252 holds in its capital
// form there; other characters, and bytes that are no UTF-8, as they are.
std::string typedUpper(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the UTF-8 sequence: 0xC3 >> 5 is 6, so two bytes; 0xE2
        // >> 4 is 14, so three. A stray continuation byte gives 0.
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > utf8.size()) {
            // Moves on by a single byte, so malformed or cut-off input is kept and the loop still
            // ends.
            out += utf8[i++];
            continue;
        }
        std::string_view one = utf8.substr(i, n);
        std::string cp = utf8ToCp1252(one);
        // The way there and back proves that Windows-1252 really holds the character and that no
        // substitute took its place.
        if (cp.size() == 1 && cp1252ToUtf8(cp) == one)
            out += cp1252ToUtf8(std::string(1, toUpper(cp[0])));
        else
            out += one;
        i += n;
    }
    return out;
}

}  // namespace

PasswordHashCost defaultPasswordHashCost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void setPasswordHashCost(PasswordHashCost cost) {
    std::lock_guard l(costMutex);
    currentCost = cost;
}

std::string hashPassword(std::string_view password) {
    if (!ready()) return {};
    PasswordHashCost cost;
    {
        // Copied under the lock, so the slow hashing below does not hold up other threads.
        std::lock_guard l(costMutex);
        cost = currentCost;
    }
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opsLimit, cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool verifyPassword(std::string_view password, std::string_view hash) {
    if (!ready() || hash.substr(0, kPrefix.size()) != kPrefix ||
        hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::string h(hash);  // needs its terminating zero
    return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

bool isPasswordHash(std::string_view text) {
    return text.substr(0, kPrefix.size()) == kPrefix || isTypedPasswordHash(text);
}

std::string hashPasswordIgnoringCase(std::string_view password) {
    return hashPassword(toUpper(password));
}

bool verifyPasswordIgnoringCase(std::string_view password, std::string_view hash) {
    return verifyPassword(toUpper(password), hash);
}

std::optional<std::string> typedAsCp1252(std::string_view typedUtf8) {
    std::string text = utf8ToCp1252(typedUtf8);
    if (cp1252ToUtf8(text) != typedUtf8) return std::nullopt;
    return text;
}

std::string hashTypedPassword(std::string_view typedUtf8) {
    std::string hash = hashPassword(typedUpper(typedUtf8));
    // An empty hash signals failure and must stay empty; with the prefix added it would look like
    // a result.
    return hash.empty() ? hash : std::string(kTypedHashPrefix) + hash;
}

bool verifyTypedPassword(std::string_view typedUtf8, std::string_view stored) {
    if (isTypedPasswordHash(stored))
        return verifyPassword(typedUpper(typedUtf8), stored.substr(kTypedHashPrefix.size()));
    auto cp = typedAsCp1252(typedUtf8);
    return cp && verifyPasswordIgnoringCase(*cp, stored);
}

bool isTypedPasswordHash(std::string_view stored) {
    // The order matters: the second substr would throw on a text shorter than the prefix, and the
    // first comparison rules that out.
    return stored.substr(0, kTypedHashPrefix.size()) == kTypedHashPrefix &&
           stored.substr(kTypedHashPrefix.size(), kPrefix.size()) == kPrefix;
}

}  // namespace lumi
