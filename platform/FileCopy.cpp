/*
 * Copies one regular file by opening the source, checking what was opened and handing the
 * descriptor to the atomic save. Failures come back as an error code.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/AtomicFile.h"

namespace lumi {

namespace fs = std::filesystem;

bool isSameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // The overload with ec does not throw; an error counts as "not the same".
    return fs::equivalent(a, b, ec) && !ec;
}

bool copyFileOnto(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the type check below then
    // refuses it.
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (source < 0 || ::fstat(source, &st) != 0) {
        // errno is read before close, which may change it.
        ec = std::error_code(errno, std::generic_category());
        if (source >= 0) ::close(source);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(source);
        ec = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                      : std::errc::invalid_argument);
        return false;
    }
    if (isSameFile(from, to)) {
        ::close(source);
        return true;
    }
    // Through the atomic save, in blocks: a copy that fails half-way leaves
    // the old file whole; a new one gets the source's permission bits.
    std::string why;
    // Cleared so that an older error is not taken for the save's; a failure that sets none is
    // reported as EIO.
    errno = 0;
    const bool ok = saveFileFrom(to, source, st.st_mode & 0777, &why);
    const int saved = errno;
    ::close(source);
    if (!ok) {
        ec = std::error_code(saved ? saved : EIO, std::generic_category());
        return false;
    }
    return true;
}

}  // namespace lumi
