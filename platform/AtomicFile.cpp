#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace lumi {

namespace {

// Temporary files of `file` left by a save that was killed: older than a
// minute and not locked by a save in progress.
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

fs::path linkTarget(const fs::path& file) {
    fs::path p = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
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

bool saveFileAtomically(const fs::path& link, std::string_view bytes, std::string* error,
                        bool ownerOnly) {
    auto fail = [&](const std::string& what, const fs::path& about) {
        if (error) *error = what + " " + about.string() + ": " + std::strerror(errno);
        return false;
    };
    // A link (to a shared copy, say) stays a link: the file it leads to is
    // replaced, beside itself.
    const fs::path file = linkTarget(link);
    if (file.empty()) return fail("cannot follow the link", link);
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string templ = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    sweepStaleTemporaries(dir, file);
    int fd = mkstemp(templ.data());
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
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        // The copy keeps its owner and group as far as the saver may give
        // them: root both, a member of the file's group that group.
        const bool kept = ::fchown(fd, st.st_uid, st.st_gid) == 0 ||
                          ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
        static_cast<void>(kept);  // otherwise the saver's own, as before
        mode = st.st_mode & 07777;
    } else if (!ownerOnly) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(templ.c_str());
            errno = saved;
            return fail("cannot write", file);
        }
        p += n;
        left -= static_cast<size_t>(n);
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
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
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
