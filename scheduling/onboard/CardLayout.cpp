/*
 * Maps a file's extension to its card sub-folder through a fixed table and creates those
 * sub-folders, so the table and the list of created names must agree on every folder.
 */
#include "scheduling/onboard/CardLayout.h"

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "scheduling/onboard/ScheduleListCells.h"

namespace lumi::onboard {

std::string GetTargetDirectory(std::string_view file) {
    static const std::pair<const char*, const char*> kFolders[] = {
        {"TXT", "TEXT\\"}, {"FST", "FTEXT\\"},  {"CMD", "CMD\\"}, {"BMP", "BMP\\"},
        {"AVI", "AVI\\"},  {"SCR", "SCROLL\\"}, {"WAV", "WAV\\"}, {"FNT", "FONT\\"},
        {"CFF", "FONT\\"}, {"INI", "PLAY\\"},   {"DAT", "PLAY\\"}};
    const std::string extension = GetExtensionFromString(file);
    // Exact comparison, first match wins: CFF and FNT share one folder, while cff matches no row
    // and gets the root.
    for (const auto& [ext, folder] : kFolders)
        if (extension == ext) return folder;
    return "\\";
}

void CreateDirectories(const std::string& root) {
    for (const char* name :
         {"TEXT", "FTEXT", "CMD", "BMP", "AVI", "SCROLL", "WAV", "FONT", "PLAY"}) {
        std::error_code ec;
        std::filesystem::create_directory(toLocalPath(root + name), ec);
    }
}

}  // namespace lumi::onboard
