#pragma once

// Identifies the display at the control's DestinationNode for the
// conversion: type, switches, size, firmware description and processor grid
// go to the converter and the display record; a playfile larger than the
// display holds is refused. Also puts the processors of a grid into one group.

#include <cstdint>

#include "dialogs/transmit/TransmitState.h"

namespace lumi {

class SignInfoForConversion {
  public:
    explicit SignInfoForConversion(TransmitContext& c) : c_(c) {}

    // True when the converter and the record are prepared for the node.
    [[nodiscard]] bool GetSignInfoForPFC();
    // Stops and groups the processors iLastID down to iFirstID and appoints
    // the first master of the group; the group address, or 0 on failure.
    std::int16_t SetMultiCPUGroups(std::int16_t iFirstID, std::int16_t iLastID);

  private:
    TransmitContext& c_;
};

}  // namespace lumi
