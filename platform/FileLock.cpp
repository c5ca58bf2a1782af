#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"

namespace lumi {

namespace {

// Makes the lock file whole before anyone opens it: with the group and the
// read/write bits of the file it guards, so that every sharer may take it.
// 0, or the errno of the failed making.
int createLockFile(const std::filesystem::path& lockFile, const std::filesystem::path& guarded) {
    struct stat st {};
    const bool shared = !guarded.empty() && ::stat(guarded.c_str(), &st) == 0;
    std::string templ = lockFile.string() + ".XXXXXX";
    int fd = ::mkstemp(templ.data());
    if (fd < 0) return errno;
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
    const int made = ::link(templ.c_str(), lockFile.c_str()) == 0 || errno == EEXIST ? 0 : errno;
    ::unlink(templ.c_str());
    return made;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, bool exclusive,
                   const std::filesystem::path& guarded) {
    int made = 0;
    for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
        // Without following and without waiting: a link or a pipe in the
        // lock's place is refused below, not opened or waited on.
        const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        fd_ = ::open(lockFile.c_str(), O_RDWR | flags);
        // An advisory lock needs no write right.
        if (fd_ < 0 && (errno == EACCES || errno == EROFS))
            fd_ = ::open(lockFile.c_str(), O_RDONLY | flags);
        if (fd_ < 0 && errno == ENOENT && attempt == 0) made = createLockFile(lockFile, guarded);
    }
    auto refuse = [&](int number, const std::string& why) {
        error_ = number;
        why_ = why;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        // Whoever reads on without the lock still finds the file whole.
        if (!guarded.empty()) static_cast<void>(restoreInterruptedSave(guarded));
    };
    if (fd_ < 0) {
        // The reason the lock could not be made, not that it is missing.
        const int number = errno == ENOENT && made != 0 ? made : errno;
        refuse(number, "cannot lock " + lockFile.string() + ": " + std::strerror(number));
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        refuse(EINVAL, "cannot lock " + lockFile.string() + ": it is no plain file");
        return;
    }
    struct stat gst {};
    int gfd = guarded.empty() ? -1 : ::open(guarded.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const bool shared = gfd >= 0 && ::fstat(gfd, &gst) == 0 && S_ISREG(gst.st_mode);
    // A lock of a user who may not write the file is not taken: he could
    // hold it for ever.
    if (shared && st.st_uid != ::geteuid() && !mayWriteFile(st.st_uid, st.st_gid, gfd)) {
        ::close(gfd);
        refuse(EPERM, "cannot lock " + lockFile.string() +
                          ": it belongs to a user who may not write " + guarded.string());
        return;
    }
    // The lock's owner gives it the file's group and read/write bits, so
    // that a lock made while the file was hers alone opens to the team.
    if (shared && st.st_uid == ::geteuid()) {
        if (st.st_gid != gst.st_gid && ::fchown(fd_, static_cast<uid_t>(-1), gst.st_gid) != 0) {
            // not a member of that group: it stays as it is
        }
        const mode_t want = (st.st_mode & 07777) | (gst.st_mode & 0666) | 0600;
        if (want != (st.st_mode & 07777)) ::fchmod(fd_, want);
    }
    if (gfd >= 0) ::close(gfd);
    int rc;
    while ((rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int number = errno;
        refuse(number, "cannot lock " + lockFile.string() + ": " + std::strerror(number));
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
