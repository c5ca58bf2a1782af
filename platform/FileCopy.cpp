#include "platform/FileCopy.h"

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
    const bool copied = fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return copied && !ec;
}

}  // namespace lumi
