#pragma once

// One file of the transfer buffer: its two prebuilt packets and the state of
// their replies.

#include <string>

namespace lumi {

class clsBufferEntry {
public:
    std::string BufferString;      // first block, then closing block, as on the wire
    std::string FirstTransaction;  // TNL, TNH of the first packet
    std::string SecTransaction;    // TNL, TNH of the closing packet
    bool FirstTransOK = false;
    bool SecTransOK = false;
    std::string ItemStatus;        // "NEW", then "SENT"
};

}  // namespace lumi
