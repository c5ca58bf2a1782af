/*
 * Loads a file into memory under a byte limit, refusing whatever is not a regular file. The type
 * is tested twice, first by name and then on the open descriptor, and the size and bytes are taken
 * from that descriptor, so a later change of the name cannot affect them. Each refusal leaves its
 * reason in the caller's optional string.
 */
#include "platform/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumi {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Returns false so that a bool caller can report and return in one statement; a null `why` drops
// the text.
bool refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

bool isPlainFile(const std::filesystem::path& file, std::string* why) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return refuse(why, "cannot open " + file.string() + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(why, file.string() + " is " + kindOf(st.st_mode) + ", not a plain file");
    return true;
}

std::optional<std::string> readPlainFile(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string* why) {
    const auto tooLarge = [&](unsigned long long size) {
        refuse(why, file.string() + " is too large: " + std::to_string(size) + " bytes, at most " +
                        std::to_string(maxBytes) + " allowed");
        return std::nullopt;
    };
    // Looked at before the open: opening a device may already act on it.
    if (!isPlainFile(file, why)) return std::nullopt;
    // Should the name have become a pipe since the check, O_NONBLOCK keeps the open from waiting
    // for a writer; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        refuse(why, "cannot open " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        refuse(why, "cannot read " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // The name may have been swapped for something else after the look.
    if (!S_ISREG(st.st_mode)) {
        refuse(why, file.string() + " is " + kindOf(st.st_mode) + ", not a plain file");
        return std::nullopt;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        return tooLarge(static_cast<unsigned long long>(st.st_size));
    std::string out(static_cast<size_t>(st.st_size), '\0');
    size_t have = 0;
    char extra = 0;
    for (;;) {
        // One byte past the limit tells a file that grew.
        char* at = have < out.size() ? out.data() + have : &extra;
        // Never zero, so a read of 0 bytes can only mean the end of the file.
        const size_t room = have < out.size() ? out.size() - have : 1;
        const ssize_t n = ::read(fd, at, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            refuse(why, "cannot read " + file.string() + ": " + std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        // The buffer was full, so the byte landed in `extra`. With a limit of 10, a file sized 9
        // that grows gains its tenth byte here and is refused at the eleventh.
        if (have >= out.size()) {
            if (out.size() + 1 > maxBytes) return tooLarge(out.size() + 1);
            out.push_back(extra);
            have = out.size();
            continue;
        }
        have += static_cast<size_t>(n);
    }
    // Drops the unfilled zero bytes when the file shrank after its size was taken.
    out.resize(have);
    return out;
}

}  // namespace lumi
