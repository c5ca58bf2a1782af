#pragma once

// Path helpers of the playfile files: stored paths may be Windows paths and
// are matched without regard to letter case.

#include <filesystem>
#include <string>
#include <string_view>

namespace lumi {

class PlayfilePaths {
public:
    // True when the stored path is absolute and names an existing ordinary file.
    static bool fileExistsOnValidDrive(std::string_view storedPath);
    // The existing file that a search for `storedPath` finds, as a path text;
    // empty when there is none.
    static std::string existingFile(std::string_view storedPath);
    // `stored` when it names a file; otherwise the file of the same name in
    // the folder of `playfile` when that exists; otherwise `stored`.
    static std::string lookBeside(const std::string& stored, const std::string& playfile);
    // Where a file named by the caller is written: its folder found without
    // regard to letter case when the exact folder does not exist.
    static std::filesystem::path writeTarget(std::string_view fileName);
};

}  // namespace lumi
