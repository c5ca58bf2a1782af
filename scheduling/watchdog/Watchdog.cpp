/*
 * Walks folders for the engine program and hands the match back through the Found that the caller
 * passes in. The near search tries the program's own tree first, then the parent folder and its
 * direct sub-folders without going deeper. Errors on opening a folder make it count as empty.
 */
#include "scheduling/watchdog/Watchdog.h"

#include <filesystem>

#include "platform/Text.h"

namespace lumi::watchdog {

namespace fs = std::filesystem;

int FindEngineProgram(const std::string& folder, bool recurse, Found& found) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::error_code ec2;
        // Links to folders are not followed, so a link back up the tree cannot make the recursion
        // endless.
        if (e.is_directory(ec2) && !e.is_symlink(ec2)) {
            if (recurse) (void)FindEngineProgram(e.path().string(), true, found);
            continue;
        }
        if (!e.is_regular_file(ec2)) continue;
        if (iequals(e.path().filename().string().substr(0, 259), kEngineProgram)) {
            found.folder = folder;
            found.path = (fs::path(folder) / kEngineProgram).string();
            return 0;
        }
    }
    return 1;
}

int FindEngineNear(const std::string& programFolder, Found& found) {
    (void)FindEngineProgram(programFolder, true, found);
    // The return value speaks only for the top folder, so a deeper match shows only in found.path;
    // found must therefore come in empty.
    if (!found.path.empty()) return 0;
    const fs::path parent = fs::path(programFolder).parent_path();
    // A root folder is its own parent and a bare name has an empty one; neither leaves a place to
    // look.
    if (parent.empty() || parent == fs::path(programFolder)) return 1;
    (void)FindEngineProgram(parent.string(), false, found);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(parent, ec)) {
        std::error_code ec2;
        if (e.is_directory(ec2) && !e.is_symlink(ec2) && e.path() != fs::path(programFolder))
            (void)FindEngineProgram(e.path().string(), false, found);
    }
    return found.path.empty() ? 1 : 0;
}

}  // namespace lumi::watchdog
