#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/Error.h"

namespace fs = std::filesystem;

namespace lumi {

namespace {

// The mark an in-place save puts on the file before its first byte is
// written: the file's own identity and the identity and name of the copy of
// its old bytes. Only a user who may write the file can set it, and a copy is
// put back only while the mark names it and the file it stands on.
constexpr const char* kMark = "user.lumi.restore";
constexpr size_t kBlock = size_t{1} << 20;

struct Tie {
    unsigned long long fileDev = 0, fileIno = 0, copyDev = 0, copyIno = 0;
    std::string copy;
};

std::string markText(const Tie& t) {
    std::ostringstream out;
    out << "1 " << t.fileDev << ' ' << t.fileIno << ' ' << t.copyDev << ' ' << t.copyIno << ' '
        << t.copy;
    return out.str();
}

// The mark of the open file; nullopt when it has none (or one unreadable).
std::optional<Tie> readMark(int fd) {
    const ssize_t size = ::fgetxattr(fd, kMark, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    const ssize_t n = ::fgetxattr(fd, kMark, text.data(), text.size());
    if (n < 0 && errno == ENODATA) return std::nullopt;
    if (n <= 0) return Tie{};
    text.resize(static_cast<size_t>(n));
    std::istringstream in(text);
    int version = 0;
    Tie t;
    if (!(in >> version >> t.fileDev >> t.fileIno >> t.copyDev >> t.copyIno) || version != 1)
        return Tie{};
    in.get();
    std::getline(in, t.copy, '\0');
    return t;
}

bool sameFile(const struct stat& st, unsigned long long dev, unsigned long long ino) {
    return static_cast<unsigned long long>(st.st_dev) == dev &&
           static_cast<unsigned long long>(st.st_ino) == ino;
}

// What was passed over, once per process and text, to the error log.
void passOver(const std::string& what) {
    static std::mutex m;
    static std::set<std::string> told;
    {
        std::lock_guard<std::mutex> hold(m);
        if (!told.insert(what).second) return;
    }
    ErrorReport::report("saveFileAtomically", 0, what);
}

// True when the user `uid` of group `gid` may write the file: its owner,
// root, its group or everyone by the mode bits, or an entry of its access list.
bool mayWrite(uid_t uid, gid_t gid, const struct stat& file, int fd) {
    if (uid == 0 || uid == file.st_uid) return true;
    if ((file.st_mode & S_IWOTH) != 0) return true;
    std::string acl(1024, '\0');
    const ssize_t n = ::fgetxattr(fd, "system.posix_acl_access", acl.data(), acl.size());
    if (n < 4) return gid == file.st_gid && (file.st_mode & S_IWGRP) != 0;
    acl.resize(static_cast<size_t>(n));
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(acl[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    bool granted = false, mask = true;
    for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
        const unsigned tag = u16(at), perm = u16(at + 2), id = u32(at + 4);
        const bool w = (perm & 2) != 0;
        if (tag == 0x02 && id == uid && w) granted = true;
        if (tag == 0x04 && gid == file.st_gid && w) granted = true;
        if (tag == 0x08 && id == gid && w) granted = true;
        if (tag == 0x10) mask = w;
    }
    return granted && mask;
}

void syncFolder(const fs::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// LUMI_TEST_SAVE_STOP stops the saving process (SIGSTOP) at one step of an
// in-place write, so that a test can kill it there: "aside" (old bytes copied,
// the copy not yet named), "named" (before the first byte), a number of bytes
// written, "written" (all bytes, the file not yet cut to size), "synced"
// (before the copy aside is removed).
const char* stopPoint() {
    const char* s = std::getenv("LUMI_TEST_SAVE_STOP");
    return s && *s ? s : nullptr;
}

void stopAt(const char* step) {
    const char* s = stopPoint();
    if (s && std::strcmp(s, step) == 0) ::raise(SIGSTOP);
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Temporary files of `file` left by a save that was killed: older than a
// minute and not locked by a save in progress. A copy aside goes too when it
// is this user's and the file's mark no longer names it.
void sweepStaleTemporaries(const fs::path& dir, const fs::path& file) {
    const std::string prefix = "." + file.filename().string() + ".";
    const std::string suffix = ".restore";
    std::optional<Tie> mark;
    if (int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); fd >= 0) {
        mark = readMark(fd);
        ::close(fd);
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    const auto now = fs::file_time_type::clock::now();
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const bool temporary = name.size() == prefix.size() + 6;
        const bool copy = name.size() == prefix.size() + 6 + suffix.size() &&
                          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!temporary && !copy) continue;
        int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           now - fs::file_time_type::clock::from_sys(
                                     std::chrono::system_clock::from_time_t(st.st_mtime)) >=
                               std::chrono::minutes(1);
        const bool named = mark && sameFile(st, mark->copyDev, mark->copyIno);
        if (stale && !named && (!copy || st.st_uid == ::geteuid()) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat again {};
            if (::lstat(it->path().c_str(), &again) == 0 && again.st_ino == st.st_ino &&
                again.st_dev == st.st_dev)
                ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

bool writeAll(int fd, const char* p, size_t left, off_t at) {
    while (left > 0) {
        ssize_t n = ::pwrite(fd, p, left, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the bytes of `from` from `begin` on, `limit` of them at most (all
// to its end when negative), to the same places of `to`, in blocks; the
// number copied, or -1.
off_t copyBlocks(int from, int to, off_t begin, off_t limit = -1) {
    std::vector<char> buf(kBlock);
    off_t at = begin;
    while (limit < 0 || at - begin < limit) {
        size_t want = buf.size();
        if (limit >= 0) want = std::min(want, static_cast<size_t>(limit - (at - begin)));
        const ssize_t n = ::pread(from, buf.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        if (!writeAll(to, buf.data(), static_cast<size_t>(n), at)) return -1;
        at += n;
    }
    return at - begin;
}

// What a save writes: bytes in memory, or an open file read in blocks.
struct Source {
    std::string_view bytes;
    int fd = -1;

    // Writes [begin, begin + limit) (all from begin when limit < 0) at the
    // same places of `to`; the end written, or -1.
    off_t writeTo(int to, off_t begin, off_t limit = -1) const {
        if (fd >= 0) {
            const off_t n = copyBlocks(fd, to, begin, limit);
            return n < 0 ? -1 : begin + n;
        }
        const size_t from = std::min(bytes.size(), static_cast<size_t>(begin));
        size_t count = bytes.size() - from;
        if (limit >= 0) count = std::min(count, static_cast<size_t>(limit));
        if (!writeAll(to, bytes.data() + from, count, static_cast<off_t>(from))) return -1;
        return static_cast<off_t>(from + count);
    }
};

// Copies the extended attributes of `from` (its access list among them) to
// the open file; false when one cannot be copied. The mark of an in-place
// save is not copied.
bool copyAttributes(const fs::path& from, int to) {
    ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    std::string names(static_cast<size_t>(size), '\0');
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty() || name == kMark) continue;
        ssize_t n = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (n < 0) return false;
        std::string value(static_cast<size_t>(n), '\0');
        n = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (n < 0) return false;
        value.resize(static_cast<size_t>(n));
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// The copy's bytes back into the open file, cut to the copy's size, on disk.
bool putBack(int copy, int file) {
    struct stat st {};
    return ::fstat(copy, &st) == 0 && copyBlocks(copy, file, 0) == st.st_size &&
           ::ftruncate(file, st.st_size) == 0 && ::fsync(file) == 0;
}

// The copy aside ends once its bytes are back or no longer needed: the mark
// first (from then on nothing is put back), then the copy's name, unless that
// name meanwhile names another file.
void endCopyAside(int file, const fs::path& copy, const struct stat& copySt) {
    ::fremovexattr(file, kMark);
    ::fsync(file);
    struct stat named {};
    if (::lstat(copy.c_str(), &named) == 0 && named.st_ino == copySt.st_ino &&
        named.st_dev == copySt.st_dev && ::unlink(copy.c_str()) == 0)
        syncFolder(folderOf(copy));
    else if (errno != ENOENT)
        passOver("the copy aside " + copy.string() + " cannot be removed: " + std::strerror(errno));
}

// Writes the source into `file` itself (`fd`, open for writing), so that its
// owner, group, attributes and every other name stay. `aside` (open, locked,
// named `temp`, in the same folder) first receives the old bytes; named and
// marked on the file once they are on disk, they are put back when the write
// fails or, when the saver was killed, by the next save or lock.
bool writeInPlace(int fd, const Source& src, int aside, const fs::path& temp, std::string& why) {
    auto give = [&](const char* what) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        why = what;
        return false;
    };
    struct stat fst {};
    struct stat ast {};
    if (::fstat(fd, &fst) != 0 || ::fstat(aside, &ast) != 0) return give("cannot open");
    if (copyBlocks(fd, aside, 0) != fst.st_size || ::fsync(aside) != 0)
        return give("cannot copy aside");
    stopAt("aside");
    const fs::path named = temp.string() + ".restore";
    if (::link(temp.c_str(), named.c_str()) != 0) return give("cannot name the copy aside of");
    ::unlink(temp.c_str());
    const fs::path dir = named.parent_path();
    syncFolder(dir);
    // The tie: from here on a save killed leaves a copy the next one takes.
    Tie tie{static_cast<unsigned long long>(fst.st_dev),
            static_cast<unsigned long long>(fst.st_ino),
            static_cast<unsigned long long>(ast.st_dev),
            static_cast<unsigned long long>(ast.st_ino), fs::absolute(named).string()};
    const std::string mark = markText(tie);
    if (::fsetxattr(fd, kMark, mark.data(), mark.size(), XATTR_CREATE) != 0 || ::fsync(fd) != 0) {
        const int saved = errno;
        ::unlink(named.c_str());
        errno = saved;
        why = saved == EEXIST ? "another save is writing"
              : saved == ENOTSUP || saved == EPERM
                  ? "this file system keeps no mark for an in-place save of"
                  : "cannot mark the in-place save of";
        return false;
    }
    stopAt("named");

    bool ok = true;
    off_t from = 0;
    if (const char* s = stopPoint(); s && std::isdigit(static_cast<unsigned char>(*s))) {
        const off_t cut = static_cast<off_t>(std::strtoul(s, nullptr, 10));
        const off_t end = src.writeTo(fd, 0, cut);
        ok = end >= 0;
        if (ok && end == cut) ::raise(SIGSTOP);
        from = ok ? end : 0;
    }
    const off_t size = ok ? src.writeTo(fd, from) : -1;
    ok = size >= 0;
    if (ok) stopAt("written");
    ok = ok && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    if (ok) {
        stopAt("synced");
        endCopyAside(fd, named, ast);
        return true;
    }
    const int saved = errno;
    // The old bytes fit where they were: put them back. Until they are, the
    // mark and the copy stay for the next save to put back.
    if (putBack(aside, fd)) endCopyAside(fd, named, ast);
    errno = saved;
    why = "cannot write";
    return false;
}

// One component at a time: "/" then each name.
std::deque<std::string> partsOf(const fs::path& p) {
    std::deque<std::string> parts;
    for (const fs::path& part : p.relative_path()) parts.push_back(part.string());
    return parts;
}

}  // namespace

fs::path linkTarget(const fs::path& file, std::string* why) {
    std::error_code ec;
    const fs::path start = file.is_absolute() ? file : fs::current_path(ec) / file;
    if (ec) {
        errno = ec.value();
        return {};
    }
    std::deque<std::string> todo = partsOf(start);
    fs::path done = start.root_path();
    for (int hops = 0; !todo.empty();) {
        const std::string part = todo.front();
        todo.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return {};
            // Not there (yet): the rest names what would be made.
            done = next;
            for (const std::string& rest : todo)
                done = rest == ".." ? done.parent_path() : done / rest;
            return done.lexically_normal();
        }
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (++hops > 40) {
            errno = ELOOP;
            return {};
        }
        // A link on the way is followed when it belongs to this user, to root
        // or to the owner of its folder: not one another user planted in a
        // shared folder.
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            struct stat dst {};
            if (::stat(done.c_str(), &dst) != 0 || dst.st_uid != st.st_uid) {
                if (why)
                    *why = "the link " + next.string() +
                           " belongs to another user and is not followed";
                errno = EPERM;
                return {};
            }
        }
        const fs::path to = fs::read_symlink(next, ec);
        if (ec) {
            errno = ec.value();
            return {};
        }
        if (to.is_absolute()) done = to.root_path();
        std::deque<std::string> more = partsOf(to);
        todo.insert(todo.begin(), more.begin(), more.end());
    }
    return done;
}

namespace {

// Puts back the old bytes of an in-place save of `file` that was killed
// while it wrote, when the file's mark ties a copy to it.
bool restoreMarked(const fs::path& file, std::string* error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return true;  // nothing there to put anything back into
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    auto fail = [&](const std::string& what, const std::string& copy) {
        const int saved = errno;
        if (error)
            *error = what + " " + file.string() + " kept in " + copy + ": " + std::strerror(saved);
        errno = saved;
        return false;
    };
    // A copy aside that no mark of the file names is not this file's.
    const fs::path beside = folderOf(file) / ("." + file.filename().string() + ".restore");
    for (int round = 0; round < 100; ++round) {
        const std::optional<Tie> tie = readMark(fd);
        if (!tie) {
            struct stat lst {};
            if (::lstat(beside.c_str(), &lst) == 0)
                passOver(beside.string() + " is no copy aside of " + file.string() +
                         " and is passed over");
            ::close(fd);
            return true;
        }
        // Whoever may not write the file cannot end the mark: the save does.
        const bool writable = ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
        auto drop = [&](const std::string& why) {
            passOver("the mark on " + file.string() + " is passed over: " + why);
            if (writable) {
                if (int w = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
                    w >= 0) {
                    struct stat wst {};
                    if (::fstat(w, &wst) == 0 && wst.st_ino == st.st_ino && wst.st_dev == st.st_dev)
                        ::fremovexattr(w, kMark);
                    ::close(w);
                }
            }
            ::close(fd);
            return true;
        };
        if (!sameFile(st, tie->fileDev, tie->fileIno)) return drop("it was made on another file");
        const int copy = ::open(tie->copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat cst {};
        if (copy < 0 || ::fstat(copy, &cst) != 0) {
            if (copy >= 0) ::close(copy);
            return drop("its copy " + tie->copy + " cannot be opened: " + std::strerror(errno));
        }
        if (!S_ISREG(cst.st_mode) || !sameFile(cst, tie->copyDev, tie->copyIno) ||
            !mayWrite(cst.st_uid, cst.st_gid, st, fd)) {
            ::close(copy);
            return drop("its copy " + tie->copy +
                        " is not the plain file of a user who may write the file");
        }
        // Its saver holds the lock while it writes; a killed saver's is gone.
        int rc;
        while ((rc = ::flock(copy, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            const int saved = errno;
            ::close(copy);
            ::close(fd);
            errno = saved;
            return fail("cannot lock the old bytes of", tie->copy);
        }
        const std::optional<Tie> now = readMark(fd);
        if (!now || markText(*now) != markText(*tie)) {
            // That save ended and took its mark away: look again.
            ::close(copy);
            continue;
        }
        const int to = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat tst {};
        bool put = to >= 0 && ::fstat(to, &tst) == 0 && tst.st_ino == st.st_ino &&
                   tst.st_dev == st.st_dev && putBack(copy, to);
        const int saved = errno;
        if (put) endCopyAside(to, tie->copy, cst);
        if (to >= 0) ::close(to);
        ::close(copy);
        ::close(fd);
        errno = saved;
        return put || fail("cannot put back the old bytes of", tie->copy);
    }
    ::close(fd);
    errno = EBUSY;
    return fail("cannot put back the old bytes of", "its copy aside");
}

std::string reasonOf(const std::string& what, const fs::path& about) {
    return what + " " + about.string() + ": " + std::strerror(errno);
}

bool saveFrom(const fs::path& link, const Source& src, std::string* error, mode_t newMode,
              bool modeGiven) {
    auto fail = [&](const std::string& what, const fs::path& about) {
        if (error) *error = reasonOf(what, about);
        return false;
    };
    // A link (to a shared copy, say) stays a link: the file it leads to is
    // replaced, beside itself.
    std::string refused;
    const fs::path file = linkTarget(link, &refused);
    if (file.empty()) {
        if (refused.empty()) return fail("cannot follow the link", link);
        if (error) *error = "cannot save " + link.string() + ": " + refused;
        return false;
    }
    struct stat st {};
    bool exists = ::lstat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return fail("cannot save (no plain file)", file);
    }
    // A rename needs only the folder's right: the file's own is asked first.
    if (exists && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        if (error)
            *error = "cannot save " + file.string() +
                     ": the file is read-only or this user may not write it (" +
                     std::strerror(errno) + ")";
        return false;
    }
    // A save killed while it wrote in place left the old bytes aside: they
    // go back first.
    if (!restoreMarked(file, error)) return false;
    exists = ::lstat(file.c_str(), &st) == 0;
    fs::path dir = folderOf(file);
    std::string templ = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    sweepStaleTemporaries(dir, file);
    int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS) {
            if (error)
                *error = "cannot save " + file.string() + ": the folder " + dir.string() +
                         " cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
        return fail("cannot create a temporary file for", file);
    }
    // Held until the file is closed, so a sweep never takes a save in progress.
    ::flock(fd, LOCK_EX);
    auto drop = [&](const std::string& what) {
        const int saved = errno;
        ::close(fd);
        ::unlink(templ.c_str());
        errno = saved;
        return fail(what, file);
    };

    mode_t mode = newMode;
    // What a rename would lose (the owner or the group, a second name, an
    // attribute or the access list) is kept by writing the file in place.
    bool inPlace = false;
    int target = -1;
    if (exists) {
        // Opened without following and without waiting: a plain file only.
        target = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat tst {};
        if (target < 0) return drop("cannot open");
        if (::fstat(target, &tst) != 0 || !S_ISREG(tst.st_mode) || tst.st_ino != st.st_ino ||
            tst.st_dev != st.st_dev) {
            ::close(target);
            errno = EINVAL;
            return drop("cannot save (the file changed while it was opened)");
        }
        // Only root or the owner herself, a member of the file's group,
        // keeps both on a new file.
        const bool kept = ::fchown(fd, st.st_uid, st.st_gid) == 0;
        mode = st.st_mode & 07777;
        inPlace = !kept || st.st_nlink > 1;
    } else if (!modeGiven) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    // After the mode: the access list holds the group bits as its mask.
    if (exists && !inPlace && !copyAttributes(file, fd)) inPlace = true;

    if (inPlace) {
        // The old bytes, for whoever may read the file and may have to put
        // them back: its group when the copy has it, everyone when everyone may.
        if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // the saver's own group, then
        }
        struct stat ast {};
        mode_t asideMode = 0600 | (st.st_mode & 0004);
        if (::fstat(fd, &ast) == 0 && ast.st_gid == st.st_gid) asideMode |= st.st_mode & 0040;
        ::fchmod(fd, asideMode);
        std::string why;
        const bool ok = writeInPlace(target, src, fd, templ, why);
        const int saved = errno;
        ::close(target);
        ::close(fd);
        errno = saved;
        return ok || fail(why, file);
    }
    if (target >= 0) ::close(target);

    if (src.writeTo(fd, 0) < 0) return drop("cannot write");
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(templ.c_str());
        errno = saved;
        return fail("cannot flush", file);
    }
    if (::rename(templ.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(templ.c_str());
        errno = saved;
        return fail("cannot replace", file);
    }
    syncFolder(dir);
    return true;
}

}  // namespace

bool restoreInterruptedSave(const fs::path& file, std::string* error) {
    return restoreMarked(file, error);
}

bool saveFileAtomically(const fs::path& link, std::string_view bytes, std::string* error,
                        bool ownerOnly) {
    return saveFrom(link, Source{bytes, -1}, error, 0600, ownerOnly);
}

bool saveFileFrom(const fs::path& file, int source, mode_t newMode, std::string* error) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return saveFrom(file, Source{{}, source}, error, newMode & 07777 & ~mask, true);
}

bool mayWriteFile(uid_t uid, gid_t gid, int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && mayWrite(uid, gid, st, fd);
}

std::optional<std::string> loadFile(const fs::path& file, std::string* error) {
    // Without waiting: a pipe planted in a file's place reads as empty.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = "cannot read " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace lumi
