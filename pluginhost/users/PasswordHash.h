#pragma once

// Stored passwords as salted slow hashes (Argon2id, libsodium's string form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash"). The suite compares passwords
// without regard to letter case, so callers hash and verify the upper-cased
// password (see hashPasswordIgnoringCase).

#include <string>
#include <string_view>

namespace lumi {

// The hash string of `password`; empty only when hashing failed (out of memory).
std::string hashPassword(std::string_view password);
// True when `hash` is a hash string that `password` matches.
[[nodiscard]] bool verifyPassword(std::string_view password, std::string_view hash);
// True when the text has the form of a hash string written here.
[[nodiscard]] bool isPasswordHash(std::string_view text);

// The same on the password in upper case.
std::string hashPasswordIgnoringCase(std::string_view password);
[[nodiscard]] bool verifyPasswordIgnoringCase(std::string_view password, std::string_view hash);

// The work a hash costs. The default is libsodium's "interactive" level;
// tests lower it. Hashes keep their own cost, so any hash verifies.
struct PasswordHashCost {
    unsigned long long opsLimit;
    size_t memLimit;
};
PasswordHashCost defaultPasswordHashCost();
void setPasswordHashCost(PasswordHashCost cost);

}  // namespace lumi
