#pragma once

// Cells of a display (CMD 10); setters True when the display answered F0h.

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classCELL_LOCAL_WRITE.h"
#include "transmission/protocol/classCELL_READ_Req.h"
#include "transmission/protocol/classCELL_READ_Res.h"
#include "transmission/protocol/classCELL_WRITE.h"
#include "transmission/protocol/classVARIABLE_ATTRIBUTES.h"

namespace lumi {

class classrCellCmdsTransRoutines : public CommandRoutineBase {
  public:
    classCELL_READ_Res GetSignCell(const classCELL_READ_Req& sVar);                  // FNC 0
    [[nodiscard]] bool SetSignCell(const classCELL_WRITE& sVar);                     // FNC 1
    [[nodiscard]] bool ClearSignCells();                                             // FNC 2
    [[nodiscard]] bool SetSignCellAttributes(const classVARIABLE_ATTRIBUTES& sVar);  // FNC 4
    [[nodiscard]] bool SetSignLocalCellWrite(const classCELL_LOCAL_WRITE& sVar);     // FNC 5
};

}  // namespace lumi
