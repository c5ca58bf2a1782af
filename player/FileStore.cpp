/*
 * Serves numbered file handles on top of POSIX descriptors. Open and create claim a free slot, and
 * the read, write, sync and close calls work on it by number, while the find calls share one
 * further slot. Each slot counts the bytes moved, and end of file is judged from that count
 * against the slot's size without asking the file. A slot is free when its state is 255, so
 * releasing a handle closes its descriptor but keeps the slot taken until it is closed. Deleting a
 * large file passes a descriptor to a helper thread.
 */
#include "player/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "player/PlayerLog.h"

namespace lumi::player {

namespace fs = std::filesystem;

std::int64_t localToUnix(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // The tm structure counts years from 1900 and months from 0, so March 2024 is stored as 124
    // and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether summer time applies to that local date.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

namespace {

void splitName(const fs::path& p, FileSlot& s) {
    const std::string file = p.filename().string();
    // Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz". A name without a dot has an empty
    // extension.
    const auto dot = file.rfind('.');
    std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    // Protocol names are 8.3, but a longer base name is kept whole (within
    // the 12 characters of a name field) so that listings give it back.
    s.name = base.substr(0, 12);
    s.ext = ext.substr(0, 3);
    s.folder = p.parent_path().string();
}

// An existing plain file opened for reading; -1 otherwise.
int openRegular(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // A folder can be opened for reading as well, so the type is checked, and on the open
    // descriptor, so the answer is about the very file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Closes descriptors of removed files on its own thread: the last close of
// an unlinked file frees its blocks, which on a large file takes longer than
// a block of an upload.
class FileStore::Reaper {
  public:
    // run() empties the queue before it returns, so the join waits until every handed-over
    // descriptor is closed.
    ~Reaper() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
        for (const int fd : fds_) ::close(fd);
    }
    // Takes over ownership of fd. The thread is started at the first call, so a store that deletes
    // no large file never has one.
    void close(int fd) {
        {
            std::lock_guard lock(m_);
            if (!thread_.joinable()) {
                try {
                    thread_ = std::thread([this] { run(); });
                } catch (...) {
                    ::close(fd);  // no thread: closed here
                    return;
                }
            }
            fds_.push_back(fd);
        }
        cv_.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(m_);
        while (true) {
            // The condition is tested under the lock, so a notification sent while the thread was
            // busy closing is not lost.
            cv_.wait(lock, [this] { return stop_ || !fds_.empty(); });
            // Waking with an empty queue means stop_ is set. Testing the queue and not stop_ gets
            // the remaining descriptors closed before the thread ends.
            if (fds_.empty()) return;
            const int fd = fds_.front();
            fds_.pop_front();
            // The lock is dropped for the slow part, so a caller queueing another descriptor does
            // not wait for this close.
            lock.unlock();
            ::close(fd);
            lock.lock();
        }
    }

    // Guards fds_ and stop_, which both threads use.
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<int> fds_;
    bool stop_ = false;
    std::thread thread_;
};

FileStore::FileStore(PlayerLog& log) : log_(log), reaper_(std::make_unique<Reaper>()) {}

FileStore::~FileStore() { resetAll(); }

// Looks at slots 0 to 2, so the find slot is never handed out for an open or a create.
int FileStore::freeSlot() const {
    for (int i = 0; i < kMaxFiles; ++i)
        if (slots_[static_cast<std::size_t>(i)].state == 255) return i;
    return -1;
}

// Closes without applying the stamps of created files, unlike cf_file_close, and makes every slot
// free, including the find slot.
void FileStore::resetAll() {
    for (auto& s : slots_) {
        if (s.fd >= 0) ::close(s.fd);
        s = FileSlot{};
    }
    filesopened_ = 0;
}

// Packs local time the DOS way. 2024-03-15 13:45:30 gives the time 13<<11 | 45<<5 | 15 = 0x6DAF
// and the date 44<<9 | 3<<5 | 15 = 0x586F. Seconds are halved to fit five bits, and a year before
// 1980 becomes 1980 because the field cannot go lower.
void FileStore::fillDos(FileSlot& s, std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    const int year = std::max(tm.tm_year + 1900, 1980);
    s.dosTime = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    s.dosDate =
        static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

void FileStore::fillFromFile(FileSlot& s, const fs::path& p, int fd) {
    splitName(p, s);
    s.transferred = 0;
    s.state = 1;
    s.fd = fd;
    s.path = p.string();
    struct stat st {};
    // Without a descriptor the path is asked, which lets cf_find_next describe a file it does not
    // open.
    const int rc = fd >= 0 ? ::fstat(fd, &st) : ::stat(p.c_str(), &st);
    if (rc == 0) {
        s.size = static_cast<std::uint32_t>(st.st_size);
        fillDos(s, st.st_mtime);
    }
}

int FileStore::cf_file_open(const std::string& path) {
    const int fd = openRegular(path);
    if (fd < 0) return -1;
    if (filesopened_ + 1 > kMaxFiles) {
        log_.write("cf_file_open - ( filesopened + 1 > MAX_FILES )");
        ::close(fd);
        return -1;
    }
    // The count above covers opened files but not created ones. Three created files fill all slots
    // while the count is still 0, so this search can fail on its own.
    const int fh = freeSlot();
    if (fh < 0) {
        log_.write("cf_file_open - ( ( fh < 0 ) || ( fh > MAX_FILES ) )");
        ::close(fd);
        return -1;
    }
    fillFromFile(slots_[static_cast<std::size_t>(fh)], path, fd);
    ++filesopened_;
    return fh;
}

int FileStore::cf_file_create(const std::string& path, const std::uint8_t* stamp,
                              std::int64_t nowSeconds) {
    // The slot is looked for first, because O_TRUNC would empty an existing file even if no slot
    // could then hold it.
    const int fh = freeSlot();
    if (fh < 0) return -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    auto& s = slots_[static_cast<std::size_t>(fh)];
    s = FileSlot{};
    splitName(path, s);
    // State 3 makes cf_file_close apply the stamp and keeps the file out of the opened count.
    s.state = 3;
    s.fd = fd;
    s.path = path;
    if (stamp) {
        const int yy = stamp[5];
        // Two-digit years up to 80 belong to the 2000s: 80 is 2080 and 81 is 1981.
        const int year = yy <= 80 ? 2000 + yy : 1900 + yy;
        s.stampSeconds = localToUnix(year, stamp[3], stamp[4], stamp[0], stamp[1], stamp[2]);
    } else {
        s.stampSeconds = nowSeconds;
    }
    fillDos(s, s.stampSeconds);
    return fh;
}

int FileStore::cf_file_readn(std::size_t count, std::uint8_t* buf, int fh, std::size_t* read) {
    *read = 0;
    if (bad(fh)) {
        log_.write("cf_file_readn - ( ( fh < 0 ) || ( fh > MAX_FILES ) )");
        return -1;
    }
    auto& s = slots_[static_cast<std::size_t>(fh)];
    // A released slot, or one filled by cf_find_next, has no descriptor; the call then succeeds
    // with 0 bytes.
    if (s.fd < 0) return 1;
    std::size_t done = 0;
    // A read may return less than asked for, so it is repeated until count, end of file or an
    // error. Bytes read before an error are still counted and reported with a result of 1.
    while (done < count) {
        const ssize_t n = ::read(s.fd, buf + done, count - done);
        if (n < 0) {
            log_.logf("cf_file_readn - ReadFile failed ( LastError=%d )", errno);
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    s.transferred += static_cast<std::uint32_t>(done);
    *read = done;
    return 1;
}

int FileStore::cf_file_write(std::size_t count, const std::uint8_t* buf, int fh,
                             std::size_t* written) {
    if (bad(fh)) {
        log_.write("cf_file_write - ( ( fh < 0 ) || ( fh > MAX_FILES ) )");
        return -1;
    }
    *written = 0;
    auto& s = slots_[static_cast<std::size_t>(fh)];
    // The position before the write is what takeBack returns to; -1, when there is none, makes it
    // do nothing.
    const off_t start = s.fd >= 0 ? ::lseek(s.fd, 0, SEEK_CUR) : -1;
    // A write that stops short is taken back, so the file ends where it did.
    auto takeBack = [&] {
        if (start >= 0 && (::ftruncate(s.fd, start) != 0 || ::lseek(s.fd, start, SEEK_SET) < 0))
            log_.logf("   Taking back a short write failed ( LastError=%d )", errno);
    };
    std::size_t done = 0;
    while (done < count && s.fd >= 0) {
        const ssize_t n = ::write(s.fd, buf + done, count - done);
        // Zero counts as a failure too, since the loop would otherwise make no progress.
        if (n <= 0) {
            log_.logf("   WriteFile failed ( LastError=%d )", errno);
            // If 600 of 1000 bytes were stored, the file is cut back to start and transferred is
            // left as it was, so the same block can be written again without doubling data.
            takeBack();
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    // Reached with bytes outstanding when the slot has no descriptor; a write of 0 bytes succeeds
    // even then.
    if (done < count) return 0;
    *written = done;
    s.transferred += static_cast<std::uint32_t>(done);
    s.size = s.transferred;
    return 1;
}

int FileStore::cf_file_close(int fh) {
    if (bad(fh)) {
        log_.write("cf_file_close - ( ( fh < 0 ) || ( fh > MAX_FILES ) )");
        return -1;
    }
    auto& s = slots_[static_cast<std::size_t>(fh)];
    if (s.fd >= 0) {
        // The stamp goes on after the last write and before the close, as a later write would set
        // the time anew.
        if (s.state == 3 && s.stampSeconds != 0) {
            const struct timespec ts[2] = {{static_cast<time_t>(s.stampSeconds), 0},
                                           {static_cast<time_t>(s.stampSeconds), 0}};
            ::futimens(s.fd, ts);
        }
        ::close(s.fd);
        s.fd = -1;
    }
    // The find slot also has state 1 but was never counted, hence the test on fh. A second close
    // finds state 255 and does not lower the count again.
    const bool wasOpened = s.state == 1 && fh < kMaxFiles;
    s.state = 255;
    if (wasOpened && filesopened_ > 0) --filesopened_;
    return 0;
}

int FileStore::cf_file_sync(int fh) {
    if (bad(fh)) return -1;
    const auto& s = slots_[static_cast<std::size_t>(fh)];
    return s.fd >= 0 && ::fsync(s.fd) == 0 ? 0 : -1;
}

// Making a new or removed name durable needs a sync of the folder itself, not just of the file.
// Nothing is reported if it fails.
void FileStore::syncFolder(const std::string& folder) {
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    (void)::fsync(dfd);
    ::close(dfd);
}

// State and opened count stay as they are, so cf_file_close must still follow to free the slot.
// That close finds no descriptor and applies no stamp.
int FileStore::cf_file_release(int fh) {
    if (bad(fh)) return -1;
    auto& s = slots_[static_cast<std::size_t>(fh)];
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
    return 1;
}

int FileStore::cf_file_eof(int fh) const {
    if (bad(fh)) return 0;
    const auto& s = slots_[static_cast<std::size_t>(fh)];
    // An empty file is at its end at once, since 0 >= 0.
    return s.transferred >= s.size ? 1 : 0;
}

int FileStore::cf_file_delete(const std::string& path) {
    // A large plain file is held open across the unlink, so that its blocks
    // stay until the reaper closes it; a small one is freed at once.
    constexpr off_t kLarge = 256 * 1024;
    struct stat st {};
    int fd = -1;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kLarge)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    const int rc = ::unlink(path.c_str()) == 0 ? 0 : -999;
    if (fd >= 0) {
        if (rc == 0)
            reaper_->close(fd);
        else
            ::close(fd);
    }
    return rc;
}

int FileStore::cf_find_file(const std::string& path, int* fh) {
    // Opened before the slot is touched, so a failed search leaves the previous find in place. On
    // success the descriptor stays open and the find slot can be read from.
    const int fd = openRegular(path);
    if (fd < 0) return -1;
    auto& s = slots_[kFindSlot];
    if (s.fd >= 0) ::close(s.fd);
    s = FileSlot{};
    fillFromFile(s, path, fd);
    *fh = kFindSlot;
    return 0;
}

int FileStore::cf_find_first(const std::string& folder, FindRecord& rec) {
    rec = FindRecord{};
    std::error_code ec;
    // An error while stepping through the folder ends the loop, and the matches gathered so far
    // are used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (!it->is_regular_file(ec)) continue;
        rec.matches.push_back(it->path());
    }
    std::sort(rec.matches.begin(), rec.matches.end());
    if (rec.matches.empty()) return -1;
    rec.slot = kFindSlot;
    rec.open = true;
    return cf_find_next(rec);
}

int FileStore::cf_find_next(FindRecord& rec) {
    if (!rec.open) return -1;
    if (rec.next >= rec.matches.size()) {
        // The record is closed after the last match, so further calls keep returning -1; the slot
        // still describes that last match.
        rec.open = false;
        return -1;
    }
    auto& s = slots_[kFindSlot];
    if (s.fd >= 0) ::close(s.fd);
    s = FileSlot{};
    // The list was made earlier, so a file may have gone since; the freshly reset slot then shows
    // size 0 and no date.
    fillFromFile(s, rec.matches[rec.next++], -1);
    s.folder.clear();
    return 0;
}

}  // namespace lumi::player
