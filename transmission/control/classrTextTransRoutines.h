#pragma once

// Plain text on a display (CMD 1); every result is judged (a broadcast counts
// as sent).

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classTEXT_BLINK_RATE.h"
#include "transmission/protocol/classTEXT_MSG.h"
#include "transmission/protocol/classTEXT_PAUSE_RATE.h"
#include "transmission/protocol/classTEXT_SCRMSG.h"
#include "transmission/protocol/classTEXT_SCRSPEED.h"
#include "transmission/protocol/classTEXT_SETTABS.h"

namespace lumi {

class classrTextTransRoutines : public CommandRoutineBase {
  public:
    [[nodiscard]] bool SetSignTextMessage(const classTEXT_MSG& tMessage);       // FNC 0
    [[nodiscard]] bool SetSignScrollMessage(const classTEXT_SCRMSG& tMessage);  // FNC 1
    [[nodiscard]] bool ClearSign();                                             // FNC 4
    [[nodiscard]] bool SetSignScrollSpeed(const classTEXT_SCRSPEED& sSpeed);    // FNC 5
    [[nodiscard]] bool SetSignTextTabs(const classTEXT_SETTABS& tTabs);         // FNC 6
    [[nodiscard]] bool SetSignPauseRate(const classTEXT_PAUSE_RATE& pRate);     // FNC 7
    [[nodiscard]] bool SetSignBlinkRate(const classTEXT_BLINK_RATE& bRate);     // FNC 14
};

}  // namespace lumi
