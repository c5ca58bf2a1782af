#pragma once

// Stored passwords as salted slow hashes (Argon2id, libsodium's string form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash"). The suite compares passwords
// without regard to letter case, so callers hash and verify the upper-cased
// password (see hashPasswordIgnoringCase).

#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// The hash string of `password`; empty only when hashing failed (out of memory).
std::string hashPassword(std::string_view password);
// True when `hash` is a hash string that `password` matches.
[[nodiscard]] bool verifyPassword(std::string_view password, std::string_view hash);
// True when the text has the form of a hash string written here (either form).
[[nodiscard]] bool isPasswordHash(std::string_view text);

// The same on the password in upper case (Windows-1252 bytes).
std::string hashPasswordIgnoringCase(std::string_view password);
[[nodiscard]] bool verifyPasswordIgnoringCase(std::string_view password, std::string_view hash);

// Typed passwords, as UTF-8 text: what a window's text box holds.
//
// The current form hashes the UTF-8 bytes of the typed text, every letter
// that Windows-1252 has in capitals (other characters as typed). Its hash
// string is kTypedHashPrefix followed by an Argon2id hash string, so it never
// passes for the older Argon2id form, which hashed the Windows-1252 bytes of
// the upper-cased password. The older forms can hold only text that fits
// Windows-1252, so they are compared only when the typed text does.
inline constexpr std::string_view kTypedHashPrefix = "$utf8";

// The typed text in Windows-1252; nullopt when a character does not fit (or
// the text is no UTF-8).
std::optional<std::string> typedAsCp1252(std::string_view typedUtf8);
// The current form's hash string of the typed text; empty when hashing failed.
std::string hashTypedPassword(std::string_view typedUtf8);
// True when `stored` is a hash string of either form that the typed text matches.
bool verifyTypedPassword(std::string_view typedUtf8, std::string_view stored);
// True when `stored` is a hash string of the current form.
bool isTypedPasswordHash(std::string_view stored);

// The work a hash costs. The default is libsodium's "interactive" level;
// tests lower it. Hashes keep their own cost, so any hash verifies.
struct PasswordHashCost {
    unsigned long long opsLimit;
    size_t memLimit;
};
PasswordHashCost defaultPasswordHashCost();
void setPasswordHashCost(PasswordHashCost cost);

}  // namespace lumi
