#pragma once

// The directory of a display (CMD 8).

#include <functional>
#include <string>

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classDIR_ALL.h"
#include "transmission/protocol/classDIR_FILE.h"
#include "transmission/protocol/classDIR_FIRST.h"
#include "transmission/protocol/classDIR_NEXT.h"

namespace lumi {

class classrDirCmdTransRoutines : public CommandRoutineBase {
  public:
    // "Receiving Entry n of the Directory" while the whole directory is read.
    std::function<void(const std::string& sMessage)> Message;

    classDIR_FIRST GetFirstSignDirInfo();   // FNC 0
    classDIR_NEXT GetNextSignDirInfo();     // FNC 1
    [[nodiscard]] bool ClearSignDirInfo();  // FNC 2; deletes the display's files
    // FNC 3 with the name as given (neither padded nor upper-cased).
    classDIR_FILE GetSignDirInfo(const std::string& sFileName);
    // FNC 0, then FNC 1 until the entry without name and size that closes it.
    classDIR_ALL GetAllSignDirInfo();
};

}  // namespace lumi
