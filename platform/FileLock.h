#pragma once

// A lock file beside a file serialises the processes that read, change and
// write that file. The lock is held while the object lives. The first eight
// bytes of the lock file can count the changes made to the file, so that a
// process can tell whether the state it keeps is still the file's.

#include <cstdint>
#include <filesystem>

namespace lumi {

class FileLock {
  public:
    // Opens (creating it, mode 0600) and locks `lockFile`; waits for other holders.
    FileLock(const std::filesystem::path& lockFile, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked.
    bool ok() const { return fd_ >= 0; }

    uint64_t generation() const;
    [[nodiscard]] bool setGeneration(uint64_t g) const;

    // "<file>.lock", beside the file a save replaces: a symbolic link's
    // lock is its target's.
    static std::filesystem::path lockFileFor(const std::filesystem::path& file);

  private:
    int fd_ = -1;
};

}  // namespace lumi
