#include "pluginhost/users/PasswordHash.h"

#include <sodium.h>

#include <atomic>
#include <mutex>

#include "platform/Text.h"

namespace lumi {
namespace {

bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::mutex costMutex;
PasswordHashCost currentCost = defaultPasswordHashCost();

constexpr std::string_view kPrefix = "$argon2id$";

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
    if (!ready() || !isPasswordHash(hash) || hash.size() >= crypto_pwhash_STRBYTES) return false;
    std::string h(hash);  // needs its terminating zero
    return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

bool isPasswordHash(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

std::string hashPasswordIgnoringCase(std::string_view password) {
    return hashPassword(toUpper(password));
}

bool verifyPasswordIgnoringCase(std::string_view password, std::string_view hash) {
    return verifyPassword(toUpper(password), hash);
}

}  // namespace lumi
