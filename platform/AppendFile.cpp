/*
 * Resolves the path through linkTarget, opens the result for appending and hands the descriptor to
 * the caller only after fstat has shown a plain file.
 */
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"

namespace lumi {

int openForAppend(const std::filesystem::path& file, mode_t mode, std::string* why) {
    std::string refused;
    const std::filesystem::path target = linkTarget(file, &refused);
    if (target.empty()) {
        // Saved first, since building the reason may change errno.
        const int saved = errno;
        if (why) *why = refused.empty() ? std::string(std::strerror(saved)) : refused;
        errno = saved;
        return -1;
    }
    // O_NONBLOCK makes the open of a pipe without a reader fail at once instead of hanging.
    const int fd = ::open(
        target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0) {
        const int saved = errno;
        if (why) *why = std::strerror(saved);
        errno = saved;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (why) *why = "it is no plain file";
        errno = EINVAL;
        return -1;
    }
    // Writes wait as on any file from here on.
    ::fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

}  // namespace lumi
