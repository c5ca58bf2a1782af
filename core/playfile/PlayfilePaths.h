#pragma once

// Path helpers of the playfile files: stored paths may be Windows paths and
// are matched without regard to letter case.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumi {

class PlayfilePaths {
  public:
    // True when the stored path is absolute and names an existing ordinary file.
    static bool fileExistsOnValidDrive(std::string_view storedPath);
    // The existing file that a search for `storedPath` finds, as a path text;
    // empty when there is none. A path on a Windows drive ("C:\...") is
    // never found here.
    static std::string existingFile(std::string_view storedPath);

    // Finds files by name in one folder without regard to letter case; the
    // folder is listed once, on first use.
    class FolderIndex {
      public:
        explicit FolderIndex(std::string folder) : folder_(std::move(folder)) {}
        // The path of the file named `name` in the folder; empty when none.
        std::string find(std::string_view name);

      private:
        std::string folder_;
        bool listed_ = false;
        std::unordered_map<std::string, std::string> files_;  // upper-case name -> path
    };

    // `stored` when it names a file; otherwise the file of the same name in
    // the playfile's folder (`beside`) when that exists; otherwise `stored`.
    static std::string lookBeside(const std::string& stored, FolderIndex& beside);
    // Where a file named by the caller is written: its folder found without
    // regard to letter case when the exact folder does not exist.
    static std::filesystem::path writeTarget(std::string_view fileName);
};

}  // namespace lumi
