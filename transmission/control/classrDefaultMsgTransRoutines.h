#pragma once

// The default message of a display (CMD 4); True when the display answered F0h.

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classDEFMSG_HORZVERT.h"
#include "transmission/protocol/classDEFMSG_MSG.h"

namespace lumi {

class classrDefaultMsgTransRoutines : public CommandRoutineBase {
  public:
    [[nodiscard]] bool SetDefaultMessageOnSign(const classDEFMSG_MSG& dMsg);          // FNC 0
    [[nodiscard]] bool SetDefaultMsgHorzVertOnSign(const classDEFMSG_HORZVERT& dHV);  // FNC 1
};

}  // namespace lumi
