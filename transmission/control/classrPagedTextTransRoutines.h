#pragma once

// Paged text (CMD 6). Writing and reading a page are not carried: they send
// nothing. Results are judged as for scheduled messages.

#include <optional>

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classPAGE_DSP.h"
#include "transmission/protocol/classPAGE_GET_Req.h"
#include "transmission/protocol/classPAGE_GET_Resp.h"
#include "transmission/protocol/classPAGE_MSG.h"

namespace lumi {

class classrPagedTextTransRoutines : public CommandRoutineBase {
  public:
    [[nodiscard]] bool SetSignPagedTextMessage(
        const classPAGE_MSG& tMessage);                              // always False, sends nothing
    [[nodiscard]] bool StartStopPagedTextMessageOnSign(bool Start);  // FNC 1 / 2
    [[nodiscard]] bool ShowPagedTextOnSign(const classPAGE_DSP& tMessage);  // FNC 3
    [[nodiscard]] std::optional<classPAGE_GET_Resp> GetSignPagedMessage(
        const classPAGE_GET_Req& tMessage);  // always none
};

}  // namespace lumi
