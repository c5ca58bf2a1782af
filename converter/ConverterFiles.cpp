/*
 * Turns stored file names into real files on disk and supplies their times, short names and
 * contents to the converter. The lookups go through existingFile, which accepts regular files
 * only, so a missing file and a folder are treated alike. Failure is not thrown from here but
 * shows as an empty optional, the current time or an empty table.
 */
#include "converter/ConverterFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Clock.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/ShortName.h"

namespace lumi::conv {

namespace fs = std::filesystem;

std::optional<std::string> existingFile(const std::string& stored) {
    if (stored.empty()) return std::nullopt;
    auto found = findFile(stored);
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    return found->string();
}

std::optional<TimeStamp> fileTimeStamp(const std::string& stored) {
    auto file = existingFile(stored);
    if (!file) return std::nullopt;
    std::error_code ec;
    auto t = fs::last_write_time(*file, ec);
    if (ec) return std::nullopt;
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(t));
}

TimeStamp fileTimeOrNow(const std::string& stored) {
    auto t = fileTimeStamp(stored);
    return t ? *t : clock().now();
}

std::string programFolder() { return GetAppPath(); }

std::string shortFileName(const std::string& stored) {
    if (auto file = existingFile(stored)) {
        if (auto sp = shortPath(*file)) return GetFileNameFromString(*sp);
    }
    return shortName({}, GetFileNameFromString(stored));
}

// Rounds half to even and pads with zeros; the sign is not counted, so -5 at width 2 gives "-05".
// Longer numbers are not cut.
std::string formatDigits(double value, int width) {
    const auto n = static_cast<long long>(roundHalfEven(value));
    std::string s = std::to_string(std::llabs(n));
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return n < 0 ? "-" + s : s;
}

std::u32string readIndexFile(const std::string& stored) {
    std::u32string chars;
    auto file = existingFile(stored);
    if (!file) return chars;
    FILE* f = std::fopen(file->c_str(), "rb");
    if (!f) return chars;
    int hi, lo;
    // Each character is two bytes, high byte first: 0 and 225 give á. An odd last byte is ignored.
    while ((hi = std::fgetc(f)) != EOF && (lo = std::fgetc(f)) != EOF)
        chars += static_cast<char32_t>(hi * 256 + lo);
    std::fclose(f);
    return chars;
}

}  // namespace lumi::conv
