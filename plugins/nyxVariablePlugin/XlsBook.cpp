/*
 * Reads an .xls workbook by checking its compound file structure in this process, then handing the
 * bytes to a separate reader program and parsing what it prints. ReadXlsBytes runs these steps in
 * order, and a failure in one of them ends the whole read with nullopt. The child gets the
 * workbook as standard input and answers on standard output with length-prefixed records.
 * ReplySheet, ReplyCell and ReplyEnd write that format and ParseReply reads it back, so both sides
 * must change together.
 */
#include "plugins/nyxVariablePlugin/XlsBook.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

extern char** environ;

namespace lumi::xls {

namespace {

// --- compound file ---

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
// The same value as kFree, but used for directory links, where it means no entry.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

// Little-endian read without a bounds check: the caller must know that at + 1 lies inside b. The
// casts to unsigned char keep bytes from 0x80 up from being sign-extended.
std::uint16_t u16(std::string_view b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, size_t at) {
    return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2))
                                                        << 16;
}

// The compound file's sectors and its allocation table, read while checking.
class Compound {
  public:
    // Keeps only a view, so the bytes must outlive the object.
    explicit Compound(std::string_view bytes) : b_(bytes) {}

    // Meant for one call per object, since fat_ and miniFat_ are appended to. The order matters:
    // the allocation table comes first because chain() follows it, and the directory next because
    // it names the other streams.
    bool check() {
        static constexpr char kMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // 512 bytes cover every header field read below, up to the last of the 109 table sector
        // numbers, which ends at 0x4C + 4 * 109 = 512.
        if (b_.size() < 512 || b_.substr(0, 8) != std::string_view(kMagic, 8)) return false;
        const std::uint16_t major = u16(b_, 0x1A);
        const std::uint16_t shift = u16(b_, 0x1E);
        // Little-endian mark, 64-byte mini sectors and a 4096-byte limit for small streams. The
        // literal 64 and 4096 further down rely on this check.
        if (u16(b_, 0x1C) != 0xFFFE || u16(b_, 0x20) != 6 || u32(b_, 0x38) != 4096) return false;
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return false;
        version4_ = major == 4;
        size_ = size_t{1} << shift;
        if (b_.size() < 2 * size_) return false;
        // The header takes the space of one sector, hence the minus one: 5120 bytes with 512-byte
        // sectors give sectors 0 to 8.
        sectors_ = b_.size() / size_ - 1;  // a partial last sector is not one
        if (!readFat()) return false;
        // The directory, then every stream it names.
        const auto dir = chain(u32(b_, 0x30));
        if (!dir || dir->empty()) return false;
        // Directory entries are 128 bytes, so a 512-byte sector holds 4 and a 4096-byte one holds
        // 32.
        const size_t entries = dir->size() * size_ / 128;
        std::string directory;
        for (std::uint32_t s : *dir) directory.append(sector(s));
        if (directory.size() < 128 || static_cast<unsigned char>(directory[0x42]) != 5)
            return false;
        // The mini stream (the root entry's) and its table.
        const std::uint64_t miniSize = streamSize(directory, 0);
        std::vector<std::uint32_t> miniStream;
        if (miniSize > 0) {
            const auto c = chain(u32(directory, 0x74));
            if (!c || c->size() * size_ < miniSize) return false;
            miniStream = *c;
        }
        // Rounded up, so 100 bytes make 2 mini sectors. The chain test above has already bounded
        // miniSize by the file's size, so the addition cannot wrap.
        miniSectors_ = static_cast<size_t>((miniSize + 63) / 64);
        const std::uint32_t miniFatCount = u32(b_, 0x40);
        if (miniFatCount > 0) {
            const auto c = chain(u32(b_, 0x3C));
            if (!c || c->size() < miniFatCount) return false;
            for (std::uint32_t s : *c) miniFat_.append(sector(s));
        }
        if (!treeIsSound(directory, entries)) return false;
        std::vector<bool> miniUsed(miniSectors_, false);
        // Entry 0 is the root, handled above. The others are walked by position, so an entry that
        // no link reaches is checked too.
        for (size_t e = 1; e < entries; ++e) {
            const std::string_view entry = std::string_view(directory).substr(e * 128, 128);
            const auto type = static_cast<unsigned char>(entry[0x42]);
            if (type == 0) continue;
            if (type != 1 && type != 2) return false;
            if (u16(entry, 0x40) > 64) return false;
            if (type != 2) continue;
            const std::uint64_t size = streamSize(directory, e);
            // An empty stream owns no sectors, so its start field is not looked at.
            if (size == 0) continue;
            if (size < 4096) {
                if (!miniChainCovers(u32(entry, 0x74), size, miniUsed)) return false;
            } else {
                // chain() claims what it walks, so a stream that shares a sector with another
                // stream or a table fails here. A chain longer than the size needs is accepted.
                const auto c = chain(u32(entry, 0x74));
                if (!c || c->size() * size_ < size) return false;
            }
        }
        return true;
    }

  private:
    // Sector 0 follows the header, hence the + 1. Callers first check s against sectors_, which
    // ensures a full sector is returned.
    std::string_view sector(std::uint32_t s) const {
        return b_.substr((static_cast<size_t>(s) + 1) * size_, size_);
    }

    bool readFat() {
        const std::uint32_t fatCount = u32(b_, 0x2C);
        if (fatCount == 0 || fatCount > sectors_) return false;
        std::vector<std::uint32_t> fatSectors;
        // The header lists up to 109 table sectors. Only a larger count makes the loop below
        // follow the extra list that starts at 0x44.
        for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(b_, 0x4C + 4 * i));
        // The sectors of the tables belong to no stream.
        used_.assign(sectors_, false);
        std::uint32_t next = u32(b_, 0x44);
        while (fatSectors.size() < fatCount) {
            // Claiming each list sector before moving on also ends a list that loops back on
            // itself.
            if (next >= sectors_ || used_[next]) return false;
            used_[next] = true;
            const std::string_view d = sector(next);
            // The last 4 bytes of a list sector are the number of the next one, so a 512-byte
            // sector gives 127 entries, not 128.
            for (size_t i = 0; i + 4 < size_ && fatSectors.size() < fatCount; i += 4)
                fatSectors.push_back(u32(d, i));
            next = u32(d, size_ - 4);
        }
        for (std::uint32_t s : fatSectors) {
            if (s >= sectors_ || used_[s]) return false;
            used_[s] = true;
            fat_.append(sector(s));
        }
        return true;
    }

    // A sector the table does not cover reads as kFree, which chain() then refuses as lying
    // outside the file.
    std::uint32_t fatEntry(std::uint32_t s) const {
        const size_t at = static_cast<size_t>(s) * 4;
        return at + 4 <= fat_.size() ? u32(fat_, at) : kFree;
    }

    // The sectors of the chain from `start`, claimed; nullopt when it leaves
    // the file, loops, meets a sector claimed before or ends other than at
    // the end mark. An empty chain starts at the end mark.
    std::optional<std::vector<std::uint32_t>> chain(std::uint32_t start) {
        std::vector<std::uint32_t> out;
        // Each step claims a new sector, so the walk takes at most sectors_ steps even when the
        // table holds a loop.
        for (std::uint32_t s = start; s != kEnd; s = fatEntry(s)) {
            if (s >= sectors_ || used_[s]) return std::nullopt;
            used_[s] = true;
            out.push_back(s);
        }
        return out;
    }

    // Follows a small stream through the mini table. A stream of 100 bytes needs two mini sectors,
    // as 64 covers too little and 128 is enough. `used` is shared by all small streams, so no two
    // can overlap.
    bool miniChainCovers(std::uint32_t start, std::uint64_t size, std::vector<bool>& used) const {
        std::uint64_t covered = 0;
        for (std::uint32_t s = start; s != kEnd;) {
            if (s >= miniSectors_ || used[s] || static_cast<size_t>(s) * 4 + 4 > miniFat_.size())
                return false;
            used[s] = true;
            covered += 64;
            s = u32(miniFat_, static_cast<size_t>(s) * 4);
        }
        return covered >= size;
    }

    // Version 3 files keep only the low half of a stream's size.
    std::uint64_t streamSize(std::string_view directory, size_t e) const {
        const std::uint64_t low = u32(directory, e * 128 + 0x78);
        return version4_ ? low | static_cast<std::uint64_t>(u32(directory, e * 128 + 0x7C)) << 32
                         : low;
    }

    // Every sibling and child link names an entry or none, and the tree from
    // the root reaches no entry twice.
    bool treeIsSound(std::string_view directory, size_t entries) const {
        std::vector<bool> seen(entries, false);
        // An explicit stack instead of recursion, so a very deep tree cannot exhaust the call
        // stack. As an entry is expanded only once, the work stays bounded by the entry count.
        std::vector<std::uint32_t> todo{0};
        while (!todo.empty()) {
            const std::uint32_t e = todo.back();
            todo.pop_back();
            if (e == kNoStream) continue;
            if (e >= entries || seen[e]) return false;
            seen[e] = true;
            for (size_t link : {0x44, 0x48, 0x4C}) todo.push_back(u32(directory, e * 128 + link));
        }
        return true;
    }

    std::string_view b_;
    bool version4_ = false;
    size_t size_ = 512;
    size_t sectors_ = 0;
    size_t miniSectors_ = 0;
    std::string fat_;
    std::string miniFat_;
    // One flag per sector, set by readFat() for the tables and by chain() for everything else, and
    // not cleared between streams.
    std::vector<bool> used_;
};

// --- reply ---

// "<number> " or "<number>\n" at `at`, moving `at` past it.
std::optional<std::uint64_t> number(std::string_view r, size_t& at, char after) {
    std::uint64_t v = 0;
    const size_t start = at;
    for (; at < r.size() && r[at] >= '0' && r[at] <= '9'; ++at) {
        // At most 12 digits, so v cannot overflow.
        if (at - start >= 12) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(r[at] - '0');
    }
    if (at == start || at >= r.size() || r[at] != after) return std::nullopt;
    ++at;
    return v;
}

// `length` bytes and a newline at `at`.
std::optional<std::string_view> text(std::string_view r, size_t& at, std::uint64_t length) {
    // Compared by subtraction so that a huge length cannot wrap, and with >= so that the newline
    // after the text is still inside r.
    if (length >= r.size() - at || r[at + length] != '\n') return std::nullopt;
    const std::string_view t = r.substr(at, length);
    at += length + 1;
    return t;
}

// Resets the descriptor to -1, so closing it again on a later path does nothing.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

bool CompoundFileIsSound(std::string_view bytes) { return Compound(bytes).check(); }

std::string NumberText(double v) {
    if (v == static_cast<double>(static_cast<long long>(v)) && v > -1e15 && v < 1e15)
        return std::to_string(static_cast<long long>(v));
    // Six decimals, then the trailing zeros go: 2.5 becomes "2.500000" and then "2.5". Trimming
    // stops at the point, so zeros of the whole part stay.
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Needed for whole numbers outside the range above, such as 1e15, and for tiny values: 1e-7
    // prints as "0.000000" and ends as "0".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void ReplySheet(std::string& out, std::string_view name) {
    out += "S " + std::to_string(name.size()) + "\n";
    out += name;
    out += '\n';
}

// Cell (22, 2) with "hello" gives "C 22 2 5\nhello\n". The length lets the text hold newlines
// itself. The cell belongs to the last ReplySheet before it, and ParseReply refuses one with no
// sheet.
void ReplyCell(std::string& out, int row, int column, std::string_view text) {
    out += "C " + std::to_string(row) + " " + std::to_string(column) + " " +
           std::to_string(text.size()) + "\n";
    out += text;
    out += '\n';
}

void ReplyEnd(std::string& out) { out += "E\n"; }

std::optional<std::vector<SheetCells>> ParseReply(std::string_view r) {
    std::vector<SheetCells> sheets;
    size_t at = 0;
    // The shortest record is "E\n", so two bytes must be left; this also makes r[at + 1] valid.
    while (at + 2 <= r.size()) {
        const char kind = r[at];
        if (kind == 'E') {
            // Nothing may follow the end mark.
            if (r.substr(at) != "E\n") return std::nullopt;
            return sheets;
        }
        if (r[at + 1] != ' ') return std::nullopt;
        at += 2;
        if (kind == 'S') {
            const auto length = number(r, at, '\n');
            if (!length) return std::nullopt;
            const auto name = text(r, at, *length);
            if (!name) return std::nullopt;
            sheets.push_back({std::string(*name), {}});
        } else if (kind == 'C') {
            const auto row = number(r, at, ' ');
            if (!row) return std::nullopt;
            const auto column = number(r, at, ' ');
            if (!column) return std::nullopt;
            const auto length = number(r, at, '\n');
            if (!length) return std::nullopt;
            const auto t = text(r, at, *length);
            // The limits also ensure that row and column fit the int casts below.
            if (!t || sheets.empty() || *row < 1 || *row > 1048576 || *column < 1 ||
                *column > 16384)
                return std::nullopt;
            sheets.back().cells.push_back(
                {static_cast<int>(*row), static_cast<int>(*column), std::string(*t)});
        } else {
            return std::nullopt;
        }
    }
    // The reply ran out before its end mark, so it counts as cut short and the sheets read so far
    // are dropped.
    return std::nullopt;
}

std::optional<std::string> RunReader(const std::filesystem::path& program, std::string_view bytes,
                                     std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The workbook as a file of its own: the child reads exactly these bytes.
    int input = static_cast<int>(::syscall(SYS_memfd_create, "workbook", MFD_CLOEXEC));
    if (input < 0) return std::nullopt;
    // A write may take only part of the bytes, so it goes on from where the last one stopped.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(input, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closeFd(input);
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    ::lseek(input, 0, SEEK_SET);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        closeFd(input);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Keeps the child from inheriting descriptors that were opened elsewhere in the process
    // without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    closeFd(input);
    // The parent must give up its own write end, or the read below would never see the end of the
    // pipe.
    closeFd(out[1]);
    if (rc != 0) {
        closeFd(out[0]);
        return std::nullopt;
    }
    std::string reply;
    bool open = true;    // the pipe
    bool ended = false;  // the child, reaped
    bool overrun = false;
    int status = 0;
    int child = -1;  // the child's process descriptor, once the pipe is closed
    // Two phases under one deadline: read until the pipe closes, then wait for the child to exit.
    // Reading first keeps the child from blocking on a full pipe.
    while (!ended && !overrun) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int wait = static_cast<int>(std::min<long long>(left.count(), 60000));
        if (open) {
            pollfd fd{out[0], POLLIN, 0};
            // A timeout or an interrupted wait goes back to the top, where the deadline is checked
            // again.
            if (::poll(&fd, 1, wait) <= 0) continue;
            char piece[64 * 1024];
            const ssize_t n = ::read(out[0], piece, sizeof piece);
            if (n > 0) {
                reply.append(piece, static_cast<size_t>(n));
                overrun = reply.size() > 256u * 1024 * 1024;  // no workbook gives that much
            } else if (n == 0 || errno != EINTR) {
                open = false;
                child = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
            }
            continue;
        }
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR) {
            // Reaped elsewhere (children ignored): how it ended is unknown.
            closeFd(out[0]);
            closeFd(child);
            return std::nullopt;
        }
        // Without a process descriptor the end is looked for every 10 ms.
        pollfd fd{child, POLLIN, 0};
        (void)::poll(&fd, 1, child >= 0 ? wait : std::min(wait, 10));
    }
    // Out of time or too much output: the child is killed and then reaped, so it does not stay
    // behind as a zombie.
    if (!ended) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeFd(out[0]);
    closeFd(child);
    // Output counts only after a normal exit with status 0; a child that crashed after printing
    // gives nullopt.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return reply;
}

std::filesystem::path ReaderProgram() {
    // Looks up the library or program that holds this very function, so the reader is found next
    // to it even when a host program elsewhere loaded it. The running executable's directory is
    // the fallback.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ReaderProgram), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] != '\0') {
        std::error_code ec;
        const auto library = std::filesystem::canonical(info.dli_fname, ec);
        if (!ec) return library.parent_path() / "lumi-xls-reader";
    }
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "lumi-xls-reader";
}

std::optional<std::vector<SheetCells>> ReadXlsBytes(std::string_view bytes) {
    if (!CompoundFileIsSound(bytes)) return std::nullopt;
    // The 60 seconds cover copying the bytes, running the child and reading its reply.
    const auto reply = RunReader(ReaderProgram(), bytes, std::chrono::seconds(60));
    if (!reply) return std::nullopt;
    return ParseReply(*reply);
}

}  // namespace lumi::xls
