#pragma once

// Every file the system saves goes through saveFileAtomically: the bytes are
// written to a temporary file beside the target, flushed, and renamed over it,
// so an interrupted or failed save leaves the old file whole.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// Replaces `file` with `bytes`. A symbolic link stays: the file it leads to is
// replaced in that file's folder. An existing file keeps its permissions, and
// its owner and group as far as the saver may set them (root keeps both, a
// member of the file's group keeps the group); a new
// one gets the default permissions, or owner read/write only when `ownerOnly`.
// On failure returns false, leaves `file` as it was and puts a readable reason
// into *error when given.
[[nodiscard]] bool saveFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                      std::string* error = nullptr, bool ownerOnly = false);

// The file that `file` names once its symbolic links are followed (a link
// that leads nowhere names the file it would lead to): the file a save
// replaces. Empty, with errno set, when the links go round or cannot be read.
[[nodiscard]] std::filesystem::path linkTarget(const std::filesystem::path& file);

// The whole file as bytes; nullopt (and a reason) when it cannot be read.
[[nodiscard]] std::optional<std::string> loadFile(const std::filesystem::path& file,
                                                  std::string* error = nullptr);

}  // namespace lumi
