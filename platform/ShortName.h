#pragma once

// Short (8.3) file names. Linux has none and displays see files by such
// names, so the whole suite uses this one deterministic rule.

#include <filesystem>
#include <string>
#include <string_view>

namespace lumi {

// True when `name` is a valid 8.3 name (1-8 character base, optional 1-3
// character extension, no blanks or characters that short names exclude).
bool isShortName(std::string_view name);

// A name that is already a valid 8.3 name comes back upper-cased and
// otherwise unchanged. A longer name becomes BASE~N.EXT: its first base
// characters (invalid ones dropped, upper-cased) shortened so that "~N" fits
// in eight, the first three extension characters, and the smallest N >= 1
// that no other file of `folder` uses (compared without regard to case).
// `folder` may be empty: then N is 1.
std::string shortName(const std::filesystem::path& folder, std::string_view longName);

}  // namespace lumi
