#pragma once

// Counters of a display (CMD 11); setters True when the display answered F0h.

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classCOUNTER_CONTROL.h"
#include "transmission/protocol/classCOUNTER_DEFINE.h"
#include "transmission/protocol/classCOUNTER_READ_Req.h"
#include "transmission/protocol/classCOUNTER_READ_Res.h"

namespace lumi {

class classrCounterCmdTransRoutines : public CommandRoutineBase {
  public:
    classCOUNTER_READ_Res GetSignCounter(const classCOUNTER_READ_Req& sVar);  // FNC 0
    [[nodiscard]] bool DefineSignCounter(const classCOUNTER_DEFINE& sVar);    // FNC 1
    [[nodiscard]] bool ControlSignCounter(const classCOUNTER_CONTROL& sVar);  // FNC 2
    [[nodiscard]] bool ClearSignCounters();                                   // FNC 3
};

}  // namespace lumi
