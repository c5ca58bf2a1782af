/*
 * Takes the file name off a path and swaps it for its short form when the file is found on disk.
 */
#include "transmission/protocol/FileNameRoutines.h"

#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/ShortName.h"

namespace lumi {

std::string FileTitleFromPath(std::string_view path) { return GetFileNameFromString(path); }

std::string FileNameFromPath(std::string_view path) { return FileTitleFromPath(path); }

std::string ShortPathName(std::string_view path) {
    const auto found = findFile(path);
    if (!found || !std::filesystem::is_regular_file(*found)) return std::string(path.substr(0, 11));
    const std::string shortTitle = shortName(found->parent_path(), found->filename().string());
    const std::string title = FileTitleFromPath(path);
    // The folder text comes from path as given, not from found; only the name part changes.
    return std::string(path.substr(0, path.size() - title.size())) + shortTitle;
}

}  // namespace lumi
