#pragma once

// Reading a file a user or an outsider handed over: only a plain file (no
// device, pipe, socket or folder) is opened, without waiting on it, and no
// more than the reader's limit is taken into memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lumi {

// The whole of `file` when it is a plain file of at most `maxBytes` bytes;
// nullopt with a readable reason in *why otherwise (not found, not a plain
// file, larger than the limit, unreadable). A file that grows past the limit
// while it is read is refused too.
[[nodiscard]] std::optional<std::string> readPlainFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes,
                                                       std::string* why = nullptr);

// True when `file` is a plain file that a reader may open; false with the
// reason in *why (what it is instead) otherwise. Follows symbolic links.
[[nodiscard]] bool isPlainFile(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace lumi
