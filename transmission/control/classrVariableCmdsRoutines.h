#pragma once

// Text variables of a display (CMD 9). Results are judged: to node 255 a
// request that went out counts as done.

#include <string>

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classVARIABLE_ATTRIBUTES.h"
#include "transmission/protocol/classVARIABLE_MULTIWRITE.h"
#include "transmission/protocol/classVARIABLE_READ_Req.h"
#include "transmission/protocol/classVARIABLE_READ_Res.h"
#include "transmission/protocol/classVARIABLE_WRITE.h"

namespace lumi {

class classrVariableCmdsRoutines : public CommandRoutineBase {
  public:
    // Filled only when the exchange succeeded.
    classVARIABLE_READ_Res GetSignVariable(const classVARIABLE_READ_Req& sVar,
                                           bool isBroadCast = false);                  // FNC 0
    [[nodiscard]] bool SetSignVariable(const classVARIABLE_WRITE& sVar);               // FNC 1
    [[nodiscard]] bool ClearSignVariable();                                            // FNC 2
    [[nodiscard]] bool SetSignMultipleVariable(const classVARIABLE_MULTIWRITE& sVar);  // FNC 3
    [[nodiscard]] bool SetSignVariableAttributes(const classVARIABLE_ATTRIBUTES& sVar,
                                                 bool isBroadCast = false);  // FNC 4

    // Sends the variables in as many FNC 3 requests as needed, each under
    // kMultiWriteBudget bytes as counted below, and stops at the first that
    // fails. A variable too big for any request is sent alone in a request
    // of its own when that request still fits one frame; otherwise nothing
    // further is sent and the result is False with a text in the link.
    [[nodiscard]] bool SetSignMultipleVariablesAutoProcess(const classVARIABLE_MULTIWRITE& sVar);

    // Size budget of one request: 16, plus Length + 5 per variable.
    static constexpr int kMultiWriteBudget = 1000;
    // Largest data a frame of the display protocol carries.
    static constexpr int kMaxFrameData = 16000 + 2;
};

}  // namespace lumi
