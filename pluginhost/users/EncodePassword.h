#pragma once

#include <string>

namespace lumi {

// The old password digest "XXXX-XXXX": the first eight digits of the
// upper-case MD5 digest of `password`, four and four around a hyphen. Callers
// hand in the password already in upper case.
std::string EncodePassword(const std::string& password);

}  // namespace lumi
