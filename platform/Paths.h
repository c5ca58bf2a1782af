#pragma once

// Paths on this system. Stored files may hold Windows paths ("C:\Shows\A.LQ3",
// "Data\x.bmp"); readers turn them into local paths with toLocalPath and find
// files whatever their letter case, as the original's file system did.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// The default program folder: $LUMI_APP_DIR when set, else
// $XDG_DATA_HOME/lumicue (~/.local/share/lumicue). Ends in '/'.
std::string defaultAppFolder();

// Where the shipped resources lie: $LUMI_RESOURCE_DIR when set, else the
// "share/lumicue" folder beside the running program's folder.
std::filesystem::path resourceFolder();

// Copies every shipped resource that the program folder lacks into it
// (existing files are never overwritten). False when the folder cannot be made.
bool installResources(const std::filesystem::path& appFolder);

// Backslashes become '/'. A drive prefix ("C:") is kept as text; callers that
// need a file on this machine use findFile.
std::string toLocalPath(std::string_view stored);

// Joins a folder and a name with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view name);

// The existing file or folder that `stored` names, compared without regard to
// letter case component by component; nullopt when none exists.
std::optional<std::filesystem::path> findFile(std::string_view stored);

// True when findFile finds a regular file.
bool fileExists(std::string_view stored);

}  // namespace lumi
