/*
 * Searches a folder tree for names that match a mask and passes each one to the caller's sink as
 * it is found, with a second callback that lets the caller stay responsive and cancel. Paths are
 * kept in the file system's own form for opening folders, while matching and reporting use the
 * converted names. A few path helpers stand beside the walk.
 */
#include "dialogs/choosers/FileSearch.h"

#include <dirent.h>

#include <cctype>
#include <vector>

#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/ShortName.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

bool MatchesMask(std::string_view name, std::string_view mask) {
    auto eq = [](char a, char b) {
        // The cast matters for letters above 127, which are negative where char is signed and not
        // valid arguments for tolower.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    // Iterative wildcard match with back-tracking to the last '*'.
    std::size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || eq(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // A mismatch after a '*' lets that star take one more character and retries the rest.
            // For mask "*ab" and name "aab", the first try fails at the second 'a'; the star then
            // takes the first 'a' and "ab" matches.
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

void FileWalker::SearchDriveForFiles(const std::string& mask, const std::string& startFolder) {
    cancel_ = false;
    std::string folder = toLocalPath(startFolder);
    if (folder.empty() || folder.back() != '/') folder += '/';
    SearchFolderTree(folder, mask);
}

void FileWalker::SearchFolderTree(const std::string& folder, const std::string& mask) {
    // The flag is tested on entry only: a folder already being listed still reports its matches,
    // and the calls for its sub-folders return at once.
    if (cancel_) return;
    struct Entry {
        std::string name;
        bool folder;
    };
    // The listing is read completely and the directory closed before any sub-folder is entered, so
    // deep trees don't hold one open handle per level. A folder that can't be opened counts as
    // empty.
    std::vector<Entry> entries;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            bool isFolder = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN) {
                // Some file systems leave the type out: ask without following links.
                std::error_code ec;
                isFolder = std::filesystem::symlink_status(folder + name, ec).type() ==
                           std::filesystem::file_type::directory;
            }
            entries.push_back({name, isFolder});
        }
        closedir(dir);
    }
    const std::string shownFolder = storedNameOf(folder);
    for (const Entry& e : entries) {
        const std::string name = storedNameOf(e.name);
        if (MatchesMask(name, mask)) sink_({name, shownFolder});
    }
    if (entries.empty() && hook_) hook_(shownFolder);  // a folder that lists nothing
    for (const Entry& e : entries) {
        if (e.folder && e.name[0] != '.') SearchFolderTree(folder + e.name + "/", mask);
        if (hook_) hook_(shownFolder);
    }
}

std::string GetShortFileName(const std::string& path) {
    if (auto found = findFile(path)) {
        if (auto s = shortPath(*found)) return *s;
    }
    return path.substr(0, 11);
}

std::string GetSystemDirectoryPath() {
    // The size test keeps a lone "/" as it is instead of reducing it to an empty text, which means
    // "not set".
    std::string folder = GetRegValue("Lumicue3", "Settings", "SystemDirectory", "");
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string TrimAtNull(const std::string& text) { return TrimAtNul(text); }

}  // namespace lumi
