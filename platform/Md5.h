#pragma once

// MD5 digest (RFC 1321) of a text in the system's single-byte code page.

#include <string>

namespace lumi {

// The digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string MD5String(const std::string& text);

}  // namespace lumi
