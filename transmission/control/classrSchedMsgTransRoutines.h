#pragma once

// Messages a display shows on a schedule (CMD 5). Every result is whether the
// display answered "MESSAGE OK"; to node 255 nothing answers, so it is false.

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classSCHMSG_DELAY.h"
#include "transmission/protocol/classSCHMSG_FORMAT.h"
#include "transmission/protocol/classSCHMSG_MSG.h"
#include "transmission/protocol/classSCHMSG_PREFIX.h"
#include "transmission/protocol/classSCHMSG_SUFFIX.h"

namespace lumi {

class classrSchedMsgTransRoutines : public CommandRoutineBase {
  public:
    [[nodiscard]] bool SetSignScheduledMessageOnSign(const classSCHMSG_MSG& sMsg);  // FNC 0
    [[nodiscard]] bool SetScheduledMessageAutoManualOnSign(bool Auto);              // FNC 1 / 2
    [[nodiscard]] bool SetScheduledMsgPrefixOnSign(const classSCHMSG_PREFIX& p);    // FNC 3
    [[nodiscard]] bool SetScheduledMsgSuffixOnSign(const classSCHMSG_SUFFIX& s);    // FNC 4
    [[nodiscard]] bool SetScheduleMsgFormatOnSign(const classSCHMSG_FORMAT& f);     // FNC 5
    [[nodiscard]] bool ClearSignScheduledMessages();                                // FNC 6
    [[nodiscard]] bool SetScheduledMsgDelayOnSign(const classSCHMSG_DELAY& d);      // FNC 7
};

}  // namespace lumi
