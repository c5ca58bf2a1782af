#pragma once

// Play orders and playback of a display (CMD 7). "Judged" results: after a
// broadcast, whether the request went out; otherwise whether the display
// answered F0h.

#include <cstdint>
#include <functional>
#include <string>

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/protocol/classPLAY_DESC_READ.h"
#include "transmission/protocol/classPLAY_DESC_WRITE.h"
#include "transmission/protocol/classPLAY_GET_NEXT.h"
#include "transmission/protocol/classPLAY_ORDER.h"
#include "transmission/protocol/classPLAY_ORDER_APP.h"
#include "transmission/protocol/classPLAY_POLL.h"
#include "transmission/protocol/classPLAY_RESTART.h"

namespace lumi {

class classrPlayCmdTransRoutines : public CommandRoutineBase {
  public:
    // BroadcastTRDelay is the settings ini's, handed in by the control.
    classrPlayCmdTransRoutines() = default;

    std::function<void(const std::string&)> Status;   // not raised
    std::function<void(const std::string&)> Message;  // "Receiving Entry n of the PlayOrder"

    // Any length: FNC 0 with the first 40 entries, then FNC 2 with each
    // further 40, stopping at the first chunk that fails. The caller's record
    // is left as it was.
    [[nodiscard]] bool TransmitSignPlayOrder(const classPLAY_ORDER& pOrder);
    [[nodiscard]] bool SetSignPlayOrder(const classPLAY_ORDER& pOrder);         // FNC 0
    [[nodiscard]] bool AppendSignPlayOrder(const classPLAY_ORDER_APP& pOrder);  // FNC 2
    [[nodiscard]] bool ClearSignPlayOrder();                                    // FNC 1
    // FNC 3, then FNC 4 until an entry without a name.
    classPLAY_GET_NEXT GetSignPlayOrder();
    [[nodiscard]] bool RestartPlayOnSign(const classPLAY_RESTART& rPlay);  // FNC 5
    [[nodiscard]] bool ResumePlayOnSign();                                 // FNC 6
    [[nodiscard]] bool StopPlayOnSign();                                   // FNC 7
    [[nodiscard]] bool PausePlayOnSign();                                  // FNC 8
    classPLAY_POLL PollPlayOnSign();                                       // FNC 10
    [[nodiscard]] bool StopPlayOnSignImmediately();                        // FNC 11
    [[nodiscard]] bool PausePlayOnSignImmediately();                       // FNC 12
    // FNC 13; True only when the display answered F0h.
    [[nodiscard]] bool WritePlayOrderDescriptionOnSign(const classPLAY_DESC_WRITE& dWrite);
    classPLAY_DESC_READ GetPlayOrderDescriptionOnSign();              // FNC 14
    [[nodiscard]] bool SetSignSubPlayOrder(std::int16_t nPlayOrder);  // FNC 15
    // FNC 17, tried once: the counter, or -1 when no good reply came.
    std::int32_t PlayCountRead();
    [[nodiscard]] bool PlayCountClear();                 // FNC 18
    [[nodiscard]] bool SetAutoPlayOnSign(bool Enabled);  // FNC 64 / 65

    std::int16_t BroadcastTRDelay = 500;  // ms more after each broadcast chunk

    static constexpr int kEntriesPerFrame = 40;

  private:
    [[nodiscard]] bool simple(std::uint8_t fnc, const std::string& data = {});
};

}  // namespace lumi
