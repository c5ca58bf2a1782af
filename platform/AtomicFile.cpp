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
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace lumi {

namespace {

// The copy aside of the file an in-place save is writing: the file's old
// bytes, named only once they are whole and on disk.
fs::path asideOf(const fs::path& file) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return dir / ("." + file.filename().string() + ".restore");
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

// Temporary files of `file` left by a save that was killed: older than a
// minute and not locked by a save in progress. The copy aside of an in-place
// save is never one of them: it is put back, not swept.
void sweepStaleTemporaries(const fs::path& dir, const fs::path& file) {
    const std::string prefix = "." + file.filename().string() + ".";
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    const auto now = fs::file_time_type::clock::now();
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code tec;
        auto stamp = fs::last_write_time(it->path(), tec);
        if (tec || now - stamp < std::chrono::minutes(1)) continue;
        int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
        ::close(fd);
    }
}

}  // namespace

fs::path linkTarget(const fs::path& file, std::string* why) {
    fs::path p = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        // A link is followed when it belongs to this user, to root or to the
        // owner of its folder: not one another user planted in a shared folder.
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            struct stat dst {};
            const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
            if (::stat(dir.c_str(), &dst) != 0 || dst.st_uid != st.st_uid) {
                if (why)
                    *why =
                        "the link " + p.string() + " belongs to another user and is not followed";
                errno = EPERM;
                return {};
            }
        }
        std::error_code ec;
        fs::path to = fs::read_symlink(p, ec);
        if (ec) {
            errno = ec.value();
            return {};
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    errno = ELOOP;
    return {};
}

namespace {

bool writeAll(int fd, std::string_view bytes, off_t at) {
    const char* p = bytes.data();
    size_t left = bytes.size();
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

// Copies the extended attributes of `from` (its access list among them) to
// the open file; false when one cannot be copied.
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
        if (name.empty()) continue;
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

// The file written, cut to the size of `bytes` and on disk.
bool overwrite(int fd, std::string_view bytes) {
    return writeAll(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

std::optional<std::string> readAll(int fd) {
    std::string out;
    char buf[65536];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return out;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
}

// Writes `bytes` into `file` itself, so that its owner, group, attributes and
// every other name stay. `aside` (open, locked, named `temp`, in the same
// folder) first receives the old bytes and, once they are on disk, the name
// a later save looks for; a failed write puts them back. `temp` is removed.
bool writeInPlace(const fs::path& file, std::string_view bytes, int aside, const fs::path& temp,
                  std::string& why) {
    auto give = [&](const char* what, int fd) {
        const int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        why = what;
        return false;
    };
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return give("cannot open", -1);
    auto old = loadFile(file);
    if (!old) return give("cannot read", fd);
    if (!writeAll(aside, *old, 0) || ::fsync(aside) != 0) return give("cannot copy aside", fd);
    stopAt("aside");
    // Named only now, whole and on disk: a save killed from here on leaves
    // the old bytes where the next save finds them.
    const fs::path named = asideOf(file);
    if (::link(temp.c_str(), named.c_str()) != 0)
        return give(errno == EEXIST ? "another save is writing" : "cannot copy aside", fd);
    ::unlink(temp.c_str());
    const fs::path dir = named.parent_path();
    syncFolder(dir);
    stopAt("named");

    bool ok = true;
    size_t from = 0;
    if (const char* s = stopPoint(); s && std::isdigit(static_cast<unsigned char>(*s))) {
        const size_t cut = std::strtoul(s, nullptr, 10);
        if (cut < bytes.size()) {
            ok = writeAll(fd, bytes.substr(0, cut), 0);
            if (ok) ::raise(SIGSTOP);
            from = cut;
        }
    }
    ok = ok && writeAll(fd, bytes.substr(from), static_cast<off_t>(from));
    if (ok) stopAt("written");
    ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (ok && ::close(fd) == 0) {
        stopAt("synced");
        ::unlink(named.c_str());
        syncFolder(dir);
        return true;
    }
    if (ok) fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    const int saved = errno;
    // The old bytes fit where they were: put them back. Until they are, the
    // copy aside stays for the next save to put back.
    bool restored = false;
    if (fd >= 0) {
        restored = overwrite(fd, *old);
        ::close(fd);
    }
    if (restored) {
        ::unlink(named.c_str());
        syncFolder(dir);
    }
    errno = saved;
    why = "cannot write";
    return false;
}

}  // namespace

namespace {

bool restoreThrough(const fs::path& file, std::string* error) {
    const fs::path aside = asideOf(file);
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + " " + file.string() + " kept in " + aside.string() + ": " +
                     std::strerror(errno);
        return false;
    };
    for (int round = 0; round < 100; ++round) {
        int fd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return errno == ENOENT || fail("cannot read the old bytes of");
        // Its saver holds the lock while it writes; a killed saver's is gone.
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held {};
        struct stat named {};
        if (rc != 0 || ::fstat(fd, &held) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return fail("cannot lock the old bytes of");
        }
        if (::lstat(aside.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
            named.st_dev != held.st_dev) {
            // That save ended and took its copy away: look again.
            ::close(fd);
            continue;
        }
        const auto old = readAll(fd);
        bool put = false;
        if (old) {
            int to = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (to >= 0) {
                put = overwrite(to, *old);
                const int saved = errno;
                put = ::close(to) == 0 && put;
                if (!put) errno = saved;
            } else if (errno == ENOENT) {
                // The file went meanwhile: the copy takes its place.
                put = ::link(aside.c_str(), file.c_str()) == 0;
            }
        }
        if (!put || ::unlink(aside.c_str()) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return fail(put ? "cannot remove the copy aside of"
                            : "cannot put back the old bytes of");
        }
        syncFolder(aside.parent_path());
        ::close(fd);
        return true;
    }
    errno = EBUSY;
    return fail("cannot put back the old bytes of");
}

}  // namespace

bool restoreInterruptedSave(const fs::path& file, std::string* error) {
    if (!restoreThrough(file, error)) return false;
    // A save through another name of the file in its folder left its copy
    // aside under that name.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_nlink < 2) return true;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string suffix = ".restore";
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= suffix.size() + 1 || name[0] != '.' ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const fs::path other = dir / name.substr(1, name.size() - suffix.size() - 1);
        struct stat ost {};
        if (other.filename() == file.filename() || ::stat(other.c_str(), &ost) != 0 ||
            ost.st_ino != st.st_ino || ost.st_dev != st.st_dev)
            continue;
        if (!restoreThrough(other, error)) return false;
    }
    return true;
}

bool saveFileAtomically(const fs::path& link, std::string_view bytes, std::string* error,
                        bool ownerOnly) {
    auto fail = [&](const std::string& what, const fs::path& about) {
        if (error) *error = what + " " + about.string() + ": " + std::strerror(errno);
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
    bool exists = ::stat(file.c_str(), &st) == 0;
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
    if (!restoreInterruptedSave(file, error)) return false;
    exists = ::stat(file.c_str(), &st) == 0;
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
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

    mode_t mode = ownerOnly ? 0600 : 0644;
    // What a rename would lose (the group, a second name, an attribute or the
    // access list) is kept by writing the file in place instead.
    bool inPlace = false;
    if (exists) {
        // The copy keeps its owner and group as far as the saver may give
        // them: root both, a member of the file's group that group.
        const bool kept = ::fchown(fd, st.st_uid, st.st_gid) == 0 ||
                          ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
        mode = st.st_mode & 07777;
        inPlace = !kept || st.st_nlink > 1;
    } else if (!ownerOnly) {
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
        struct stat ast {};
        mode_t asideMode = 0600 | (st.st_mode & 0004);
        if (::fstat(fd, &ast) == 0 && ast.st_gid == st.st_gid) asideMode |= st.st_mode & 0040;
        ::fchmod(fd, asideMode);
        std::string why;
        const bool ok = writeInPlace(file, bytes, fd, templ, why);
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return ok || fail(why, file);
    }

    if (!writeAll(fd, bytes, 0)) {
        int saved = errno;
        ::close(fd);
        ::unlink(templ.c_str());
        errno = saved;
        return fail("cannot write", file);
    }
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

std::optional<std::string> loadFile(const fs::path& file, std::string* error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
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
