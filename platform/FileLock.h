#pragma once

// A lock file beside a file serialises the processes that read, change and
// write that file. The lock is held while the object lives. The first eight
// bytes of the lock file can count the changes made to the file, so that a
// process can tell whether the state it keeps is still the file's.

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumi {

class FileLock {
  public:
    // Opens and locks `lockFile`; waits for other holders. A missing lock
    // file is made with the group and read/write bits of `guarded` (else
    // mode 0600), and the lock's owner gives an existing one those when she
    // opens it; one this user may only read is locked read-only. No link,
    // pipe or other non-plain file is taken, nor the lock of a user who may
    // not write `guarded`. Once locked (and when the lock is refused), a save
    // of `guarded` killed while it wrote in place is undone.
    FileLock(const std::filesystem::path& lockFile, bool exclusive,
             const std::filesystem::path& guarded = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked; error() is
    // then the errno of the failure.
    bool ok() const { return fd_ >= 0; }
    int error() const { return error_; }
    // The readable reason of the failure ("cannot lock <file>: ...").
    const std::string& why() const { return why_; }

    uint64_t generation() const;
    [[nodiscard]] bool setGeneration(uint64_t g) const;

    // "<file>.lock", beside the file a save replaces: a symbolic link's
    // lock is its target's.
    static std::filesystem::path lockFileFor(const std::filesystem::path& file);
    // The lock of the file a save of `file` replaces, made to its measure.
    static FileLock forFile(const std::filesystem::path& file, bool exclusive);

  private:
    int fd_ = -1;
    int error_ = 0;
    std::string why_;
};

}  // namespace lumi
