#include "platform/FileCopy.h"

#include <cerrno>
#include <string>

#include "platform/AtomicFile.h"

namespace lumi {

namespace fs = std::filesystem;

bool isSameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool copyFileOnto(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    if (!fs::exists(from, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    if (isSameFile(from, to)) return true;
    ec.clear();
    // Through the atomic save: a copy that fails half-way leaves the old file whole.
    std::string why;
    errno = 0;
    auto bytes = loadFile(from, &why);
    if (!bytes || !saveFileAtomically(to, *bytes, &why)) {
        ec = std::error_code(errno ? errno : EIO, std::generic_category());
        return false;
    }
    return true;
}

}  // namespace lumi
