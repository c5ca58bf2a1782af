#include "core/playfile/PlayfilePaths.h"

#include "platform/FileRoutines.h"
#include "platform/Paths.h"

namespace lumi {

namespace fs = std::filesystem;

bool PlayfilePaths::fileExistsOnValidDrive(std::string_view storedPath) {
    const std::string local = toLocalPath(storedPath);
    if (local.empty() || local.front() != '/') return false;
    return fileExists(local);
}

std::string PlayfilePaths::existingFile(std::string_view storedPath) {
    auto found = findFile(storedPath);
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return {};
    return found->string();
}

std::string PlayfilePaths::lookBeside(const std::string& stored, const std::string& playfile) {
    if (stored.empty() || fileExistsOnValidDrive(stored)) return stored;
    const std::string beside = joinPath(GetPathFromString(playfile), GetFileNameFromString(stored));
    std::string found = existingFile(beside);
    return found.empty() ? stored : found;
}

fs::path PlayfilePaths::writeTarget(std::string_view fileName) {
    fs::path p(toLocalPath(fileName));
    std::error_code ec;
    if (!p.has_parent_path() || fs::is_directory(p.parent_path(), ec)) return p;
    if (auto dir = findFile(p.parent_path().string()); dir && fs::is_directory(*dir, ec)) return *dir / p.filename();
    return p;
}

}  // namespace lumi
