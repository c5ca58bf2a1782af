#pragma once

// Opening a log for appending by the rules of every save: links followed
// only when this user's, root's or their folder owner's, at every part of
// the path (see linkTarget); the file itself opened without following and
// without waiting, and taken only when it is a plain file.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lumi {

// The open file (write-only, appending, close-on-exec), made with `mode`
// less the umask when missing; -1 with errno set and the reason in *why
// when given.
[[nodiscard]] int openForAppend(const std::filesystem::path& file, mode_t mode,
                                std::string* why = nullptr);

}  // namespace lumi
