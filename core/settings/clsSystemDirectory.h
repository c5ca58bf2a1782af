#pragma once

// Special folders of the user.

#include <cstdint>
#include <string>

namespace lumi {

class clsSystemDirectory {
  public:
    static constexpr int32_t kPersonal = 5;  // the user's documents folder

    // The folder's path without a trailing separator; "" for a number this
    // system does not know. Documents: $XDG_DOCUMENTS_DIR, else the user-dirs
    // setting, else ~/Documents.
    static std::string FindSystemFolder(int32_t folderNumber);
};

}  // namespace lumi
