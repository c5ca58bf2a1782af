#pragma once

// What every command routine class shares: the control's one transaction
// engine and the exchange of one request with its reply.

#include <cstdint>
#include <string>

#include "transmission/link/classrTransRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

// The outcome of one exchange.
struct Exchange {
    bool ok = false;                // the engine's result
    bool broadcast = false;         // the request went to every display
    std::string reply;              // the unstuffed reply frame, or empty
    std::uint8_t cmd = 0, fnc = 0;  // the request's codes
    std::string* why = nullptr;     // the link's failure text

    // After a broadcast the engine's result, otherwise whether the display
    // answered F0h; a reply without it leaves its reason in `why`.
    [[nodiscard]] bool judged() const;
    // The reply frame from its tenth byte (the data and the closing three).
    std::string data() const { return reply.size() > 9 ? reply.substr(9) : std::string(); }
};

class CommandRoutineBase {
  public:
    // The control's engine; set once by the control before any routine runs.
    classrTransRoutines* m_TransmitionRoutines = nullptr;

    // Passes everything to the engine; True as the engine says.
    [[nodiscard]] bool TransmitPacket(std::uint8_t tCmd, std::uint8_t tFNC,
                                      std::int16_t goodPackLength, const std::string& DtaStr,
                                      std::string& ReceiveString, bool& isBroadCast,
                                      const std::string& myBuffer = {});

  protected:
    // One request; `broadcast` asks to send without awaiting any answer.
    Exchange exchange(std::uint8_t cmd, std::uint8_t fnc, std::int16_t goodPackLength,
                      const std::string& data = {}, bool broadcast = false);
    classrTransRoutines& engine() const;
};

}  // namespace lumi
