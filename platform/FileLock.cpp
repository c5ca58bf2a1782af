#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"

namespace lumi {

namespace {

// Makes the lock file whole before anyone opens it: with the group and the
// read/write bits of the file it guards, so that every sharer may take it.
void createLockFile(const std::filesystem::path& lockFile, const std::filesystem::path& guarded) {
    struct stat st {};
    const bool shared = !guarded.empty() && ::stat(guarded.c_str(), &st) == 0;
    std::string templ = lockFile.string() + ".XXXXXX";
    int fd = ::mkstemp(templ.data());
    if (fd < 0) return;
    mode_t mode = 0600;
    if (shared) {
        if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // the saver's own group, then
        }
        mode = (st.st_mode & 0666) | 0600;
    } else {
        // The file is yet to be made: in a folder its group (or everyone) may
        // write, those may lock it too, as far as the umask lets them read.
        struct stat dst {};
        const std::filesystem::path dir =
            lockFile.parent_path().empty() ? std::filesystem::path(".") : lockFile.parent_path();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::stat(dir.c_str(), &dst) == 0) {
            if (dst.st_mode & S_IWGRP) mode |= 0060 & ~mask;
            if (dst.st_mode & S_IWOTH) mode |= 0006 & ~mask;
        }
    }
    ::fchmod(fd, mode);
    ::close(fd);
    // Another process may have made it meanwhile: that one stays.
    static_cast<void>(::link(templ.c_str(), lockFile.c_str()));
    ::unlink(templ.c_str());
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, bool exclusive,
                   const std::filesystem::path& guarded) {
    for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        // An advisory lock needs no write right.
        if (fd_ < 0 && (errno == EACCES || errno == EROFS))
            fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0 && errno == ENOENT && attempt == 0) createLockFile(lockFile, guarded);
    }
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    int rc;
    while ((rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // What the holder reads is whole: a save killed while it wrote in place
    // has its old bytes put back (a failure shows when the holder saves).
    if (!guarded.empty()) static_cast<void>(restoreInterruptedSave(guarded));
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

uint64_t FileLock::generation() const {
    unsigned char b[8] = {};
    if (fd_ < 0 || ::pread(fd_, b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return 0;
    uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = (g << 8) | b[i];
    return g;
}

bool FileLock::setGeneration(uint64_t g) const {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(g >> (8 * i));
    return fd_ >= 0 && ::pwrite(fd_, b, sizeof b, 0) == static_cast<ssize_t>(sizeof b);
}

std::filesystem::path FileLock::lockFileFor(const std::filesystem::path& file) {
    // Programs that reach one file through links of their own must share a lock.
    std::filesystem::path target = linkTarget(file);
    if (target.empty()) target = file;
    return target += ".lock";
}

FileLock FileLock::forFile(const std::filesystem::path& file, bool exclusive) {
    std::filesystem::path target = linkTarget(file);
    if (target.empty()) target = file;
    return FileLock(std::filesystem::path(target) += ".lock", exclusive, target);
}

}  // namespace lumi
