#pragma once

// Short (8.3) file names. Linux has none and displays see files by such
// names, so the whole suite uses this one deterministic rule.

#include <filesystem>
#include <optional>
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
//
// Valid characters are letters, digits and !#$%&'()-@^_`{}~; bytes above 127
// are dropped too (UTF-8 on this system). The extension follows the last dot
// that is not the first character. The other long names of the folder with
// the same extension are numbered first, in case-insensitive name order, so
// the files of a folder get distinct names that stay the same while the
// folder's contents do; a name not in the folder takes the first free number.
std::string shortName(const std::filesystem::path& folder, std::string_view longName);

// The short form of an existing file or folder: every part of the path after
// its root replaced by its shortName within its folder ("/" separates);
// nullopt when the path does not exist.
std::optional<std::string> shortPath(const std::filesystem::path& path);

}  // namespace lumi
