#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"

namespace lumi {

FileLock::FileLock(const std::filesystem::path& lockFile, bool exclusive) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int rc;
    while ((rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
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

}  // namespace lumi
