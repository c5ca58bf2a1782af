#pragma once

// The handle-based file layer: four slots (0..2 for open and create, 3 for
// finds), each remembering the file's name, extension, folder, DOS date and
// time, size and the bytes moved, so that directory replies can report them.
// Only the play thread uses it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumi::player {

class PlayerLog;

inline constexpr int kMaxFiles = 3;
inline constexpr int kFindSlot = 3;

struct FileSlot {
    std::uint32_t transferred = 0;
    std::uint8_t state = 255;  // 255 free, 1 read or found, 3 created
    std::string name;          // base name, at most 12 characters
    std::string ext;           // at most 3 characters, no dot
    std::uint16_t dosTime = 0, dosDate = 0;
    std::uint32_t size = 0;
    std::string folder;
    int fd = -1;
    std::string path;
    // A stamp to put on a created file when it is closed (0 = none).
    std::int64_t stampSeconds = 0;
};

struct FindRecord {
    int slot = -1;
    bool open = false;
    std::vector<std::filesystem::path> matches;
    std::size_t next = 0;
};

class FileStore {
  public:
    explicit FileStore(PlayerLog& log);
    ~FileStore();

    int cf_file_open(const std::string& path);
    // `stamp` is the 6 bytes hour, minute, second, month, day, two-digit year;
    // null stamps the file with `nowSeconds` (local time as Unix seconds).
    int cf_file_create(const std::string& path, const std::uint8_t* stamp, std::int64_t nowSeconds);
    int cf_file_readn(std::size_t count, std::uint8_t* buf, int fh, std::size_t* read);
    int cf_file_write(std::size_t count, const std::uint8_t* buf, int fh, std::size_t* written);
    int cf_file_close(int fh);
    // Writes a created file's bytes through to the disk; 0 when done.
    int cf_file_sync(int fh);
    // Writes a folder's entries through to the disk.
    static void syncFolder(const std::string& folder);
    int cf_file_release(int fh);
    int cf_file_eof(int fh) const;
    // The name is gone when this returns; the blocks of a file with no other
    // name are freed on a helper thread (closing the last descriptor).
    int cf_file_delete(const std::string& path);
    int cf_find_file(const std::string& path, int* fh);
    // `folder` is searched for plain files (names starting with '.' skipped),
    // in name order.
    int cf_find_first(const std::string& folder, FindRecord& rec);
    int cf_find_next(FindRecord& rec);

    const FileSlot& slot(int fh) const { return slots_[static_cast<std::size_t>(fh)]; }
    int filesOpened() const { return filesopened_; }
    void resetAll();

    static void fillDos(FileSlot& s, std::int64_t unixSeconds);

  private:
    bool bad(int fh) const { return fh < 0 || fh > kMaxFiles; }
    int freeSlot() const;
    void fillFromFile(FileSlot& s, const std::filesystem::path& p, int fd);

    class Reaper;

    PlayerLog& log_;
    std::unique_ptr<Reaper> reaper_;
    std::array<FileSlot, 4> slots_{};
    int filesopened_ = 0;
};

// Local time as Unix seconds for DOS stamps: the fields given are local.
std::int64_t localToUnix(int year, int month, int day, int hour, int minute, int second);

}  // namespace lumi::player
