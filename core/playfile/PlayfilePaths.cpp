/*
 * Finds the files that stored playfile paths name and picks the folder for files to be written.
 * Absolute paths are tested directly, other searches go through findFile, and lookBeside falls
 * back to a FolderIndex, which remembers one folder's files under upper-case names. File system
 * errors in the checks made here count as "not found" and are not thrown.
 */
#include "core/playfile/PlayfilePaths.h"

#include <cctype>

#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

bool PlayfilePaths::fileExistsOnValidDrive(std::string_view storedPath) {
    const std::string local = toLocalPath(storedPath);
    if (local.empty() || local.front() != '/') return false;
    return fileExists(local);
}

namespace {

bool hasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

}  // namespace

std::string PlayfilePaths::existingFile(std::string_view storedPath) {
    if (hasDriveLetter(storedPath)) return {};
    auto found = findFile(storedPath);
    std::error_code ec;
    // The search result is checked once more, because only an ordinary file counts here, not a
    // folder.
    if (!found || !fs::is_regular_file(*found, ec)) return {};
    return found->string();
}

std::string PlayfilePaths::FolderIndex::find(std::string_view name) {
    if (!listed_) {
        // Set before the listing, so a folder that cannot be found is not searched for again.
        // Files added to the folder later are not seen by this index.
        listed_ = true;
        if (auto dir = findFile(folder_.empty() ? std::string(".") : folder_)) {
            std::error_code ec;
            for (auto it = fs::directory_iterator(*dir, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec)) {
                std::error_code typeError;
                // emplace keeps the first entry when two names differ only in letter case.
                if (it->is_regular_file(typeError))
                    files_.emplace(toUpper(storedNameOf(it->path().filename())),
                                   it->path().string());
            }
        }
    }
    auto it = files_.find(toUpper(name));
    return it == files_.end() ? std::string() : it->second;
}

std::string PlayfilePaths::lookBeside(const std::string& stored, FolderIndex& beside) {
    if (stored.empty() || fileExistsOnValidDrive(stored)) return stored;
    const std::string name = GetFileNameFromString(stored);
    std::string found = name.empty() ? std::string() : beside.find(name);
    return found.empty() ? stored : found;
}

fs::path PlayfilePaths::writeTarget(std::string_view fileName) {
    fs::path p(toLocalPath(fileName));
    std::error_code ec;
    // A bare file name or an existing folder needs no search. If the search below fails too, the
    // path is returned unchanged and no folder is created.
    if (!p.has_parent_path() || fs::is_directory(p.parent_path(), ec)) return p;
    if (auto dir = findFile(p.parent_path().string()); dir && fs::is_directory(*dir, ec))
        return *dir / p.filename();
    return p;
}

}  // namespace lumi
