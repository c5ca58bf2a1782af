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

// A folder of this user's own under the shared temporary folder,
// "<tmp>/<name>-<uid>", for when the user has no home folder. Made with mode
// 0700 when missing; an existing one is used only when it is a real folder
// (not a link), owned by this user and open to nobody else. Empty with
// `error` set otherwise.
std::filesystem::path privateTempFolder(const std::string& name, std::string* error = nullptr);

// Copies every shipped resource that the program folder lacks into it
// (existing files are never overwritten). False when the folder cannot be made.
bool installResources(const std::filesystem::path& appFolder);

// The one routine from a stored name to a path of this machine and back.
// Stored names are Windows-1252 text with either separator; the file system's
// names are UTF-8. toLocalPath makes every backslash '/' and each component
// UTF-8 (a component already UTF-8, as a path handed back from findFile is,
// stays). A drive prefix ("C:") is kept as text; callers that need a file on
// this machine use findFile, which also matches letter case.
std::string toLocalPath(std::string_view stored);

// A path of this machine as the system's text (Windows-1252; characters it
// cannot hold become '?'): for names read from the file system.
std::string storedNameOf(const std::filesystem::path& path);

// Joins a folder and a name with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view name);

// The existing file or folder that `stored` names, compared without regard to
// letter case component by component; nullopt when none exists.
std::optional<std::filesystem::path> findFile(std::string_view stored);

// True when findFile finds a regular file.
bool fileExists(std::string_view stored);

}  // namespace lumi
