/*
 * Finds the user's documents folder from the environment, then the user-dirs file, then
 * "Documents" under the home folder. Each source is tried only if the one before gave nothing.
 * Whether the folder exists is not checked.
 */
#include "core/settings/clsSystemDirectory.h"

#include <cstdlib>
#include <fstream>

#include "platform/Text.h"

namespace lumi {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG_DOCUMENTS_DIR of the user-dirs file ("$HOME/Documents" form).
std::string userDirsDocuments(const std::string& home) {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (!startsWith(line, "XDG_DOCUMENTS_DIR=")) continue;
        // The prefix is 18 characters long, so the value starts at index 18.
        std::string v = line.substr(18);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return replaceAll(v, "$HOME", home);
    }
    return {};
}

}  // namespace

std::string clsSystemDirectory::FindSystemFolder(int32_t folderNumber) {
    if (folderNumber != kPersonal) return {};
    std::string home = env("HOME");
    std::string dir = env("XDG_DOCUMENTS_DIR");
    if (dir.empty()) dir = userDirsDocuments(home);
    if (dir.empty() && !home.empty()) dir = home + "/Documents";
    // Trailing slashes go too, but a lone "/" stays: "/data/docs//" becomes "/data/docs".
    dir = trim(dir);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace lumi
