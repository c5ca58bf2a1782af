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
// replaced in that file's folder. An existing file must be writable by the
// saver; it keeps its permissions, attributes and access list, and its owner
// and group as far as the saver may set them (root keeps both, a member of
// the file's group keeps the group). A file whose owner and group both, a
// second name or an attribute a new file cannot keep is written in place,
// its old bytes copied aside first (".<name>.restore", on disk before the
// first byte is written) and put back when the write fails or, when the saver
// was killed, by the next save. A new
// one gets the default permissions, or owner read/write only when `ownerOnly`.
// On failure returns false, leaves `file` as it was and puts a readable reason
// into *error when given.
[[nodiscard]] bool saveFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                      std::string* error = nullptr, bool ownerOnly = false);

// Puts the old bytes that an in-place save of `file` (a link's target) left
// aside back into the file, in place, when that save was killed while it
// wrote; waits for one still writing. Every save does this first, and so does
// the file's lock (FileLock::forFile). False, the copy kept and the reason in
// *error, when they cannot be put back.
[[nodiscard]] bool restoreInterruptedSave(const std::filesystem::path& file,
                                          std::string* error = nullptr);

// The file that `file` names once its symbolic links are followed (a link
// that leads nowhere names the file it would lead to): the file a save
// replaces. Only links of this user, of root or of their folder's owner are
// followed. Empty, with errno set, when the links go round or cannot be
// read, or (EPERM, the reason in *why) a link belongs to another user.
[[nodiscard]] std::filesystem::path linkTarget(const std::filesystem::path& file,
                                               std::string* why = nullptr);

// The whole file as bytes; nullopt (and a reason) when it cannot be read.
[[nodiscard]] std::optional<std::string> loadFile(const std::filesystem::path& file,
                                                  std::string* error = nullptr);

}  // namespace lumi
