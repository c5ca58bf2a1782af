#pragma once

// The recent-playfile list "LumicueLite.MRU" in the program folder, newest
// first. Every change reloads the file first and writes it after, so
// instances in several programs share one list.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class MostRecentlyUsed {
  public:
    MostRecentlyUsed();

    void PurgeMRUList();
    std::string GetNextFile();
    std::string GetFirstFileName();
    std::string GetFileName(int16_t IndexToFind) const;  // from 1; "" outside
    void RemoveFileFromMostRecentlyUsed(const std::string& sFileName);
    void AddFileToMostRecentlyUsedList(const std::string& sFileName);
    int16_t TotalFilesInList() const;
    int32_t ClassDebugID() const { return classDebugID_; }

    // The file read (registry value "MRU" when set) and the file written.
    static std::string ReadPath();
    static std::string WritePath();

  private:
    void AddEntry(const std::string& sFileName);
    void RemoveEntry(const std::string& sFileName);
    void GetMRUFromDisk();
    void WriteMRUToDisk();

    std::vector<std::string> list_;
    int16_t walk_ = 0;
    int32_t classDebugID_ = 0;
};

}  // namespace lumi
