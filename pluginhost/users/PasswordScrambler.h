#pragma once

// The reversible scrambling of the "Enc1" and "Enc2" stored password forms: a
// position-dependent shift of each character code, keyed by a user name. It
// hides nothing from a reader who has this code; the suite only reads these
// forms now and stores passwords as salted slow hashes (PasswordHash.h).
// Codes wrap around modulo 256, so no character is lost whatever the key.

#include <string>

namespace lumi {

std::string ScrambleText(const std::string& text, const std::string& key);
std::string UnscrambleText(const std::string& text, const std::string& key);

// The login family's name for UnscrambleText.
inline std::string DecipherPassword(const std::string& stored, const std::string& key) {
    return UnscrambleText(stored, key);
}

}  // namespace lumi
