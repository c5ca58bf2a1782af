#pragma once

// The one file copy of the suite: a copy onto a file that already lies at the
// destination replaces it, and a copy of a file onto itself leaves it alone.

#include <filesystem>
#include <system_error>

namespace lumi {

// True when `a` and `b` name one file on disk (the same file by identity: a
// hard link, another spelling of the same path, a symbolic link to it), not
// merely equal names. False when either does not exist.
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies `from` to `to`, replacing a file at `to`. When both are the same
// file nothing is copied or removed and the answer is true. The destination is
// never removed before the copy: a failed copy leaves what was there, whole
// (the copy is an atomic save, with its rules for links and rights). False
// with `ec` set when the copy failed.
[[nodiscard]] bool copyFileOnto(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::error_code& ec);

}  // namespace lumi
