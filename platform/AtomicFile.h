#pragma once

// Every file the system saves goes through saveFileAtomically: the bytes are
// written to a temporary file beside the target, flushed, and renamed over it,
// so an interrupted or failed save leaves the old file whole.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// Replaces `file` with `bytes`. A symbolic link stays: the file it leads to is
// replaced in that file's folder. An existing file must be a plain file the
// saver may write; it keeps its permissions, attributes, access list, owner
// and group. A file whose owner or group, second name or attribute a new
// file cannot keep (a teammate's save, say) is written in place: its old
// bytes are copied aside first (".<name>.XXXXXX.restore", on disk), the file
// is marked with the identity of that copy and its own before the first byte
// is written, and the copy is put back when the write fails or, when the
// saver was killed, by the next save or lock through any name of the file.
// A new one gets the default permissions, or owner read/write only when
// `ownerOnly`.
// On failure returns false, leaves `file` as it was and puts a readable reason
// into *error when given.
[[nodiscard]] bool saveFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                      std::string* error = nullptr, bool ownerOnly = false);

// As saveFileAtomically, the bytes read in blocks from the open `source`
// (from its start); a new file gets `newMode` less the umask.
[[nodiscard]] bool saveFileFrom(const std::filesystem::path& file, int source, mode_t newMode,
                                std::string* error = nullptr);

// Puts the old bytes that an in-place save of `file` (a link's target) left
// aside back into the file, in place, when that save was killed while it
// wrote; waits for one still writing. Only a copy the file's mark names, a
// plain file of a user who may write the file, is put back; anything else
// is passed over (and logged). Every save does this first, and so does the
// file's lock (FileLock::forFile). False, the copy kept and the reason in
// *error, when they cannot be put back.
[[nodiscard]] bool restoreInterruptedSave(const std::filesystem::path& file,
                                          std::string* error = nullptr);

// The file that `file` names once its symbolic links are followed, part by
// part of the path (a link that leads nowhere names the file it would lead
// to), as an absolute path: the file a save replaces. Only links of this
// user, of root or of their folder's owner are followed, at every part. Empty, with errno set, when
// the links go round or cannot be read, or (EPERM, the reason in *why) a link belongs to another
// user.
[[nodiscard]] std::filesystem::path linkTarget(const std::filesystem::path& file,
                                               std::string* why = nullptr);

// True when the user `uid` of group `gid` may write the open file: root, its
// owner, its group or everyone by the mode, or an entry of its access list.
[[nodiscard]] bool mayWriteFile(uid_t uid, gid_t gid, int fd);

// The whole file as bytes; nullopt (and a reason) when it cannot be read.
[[nodiscard]] std::optional<std::string> loadFile(const std::filesystem::path& file,
                                                  std::string* error = nullptr);

}  // namespace lumi
