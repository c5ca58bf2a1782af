#pragma once

// Reads one reply frame of the RZ4 loader protocol from a link: bytes before
// the 7Eh flag are skipped, the nine header bytes go into the record, a
// query's reply text runs to its 00h byte, and the two check-word bytes are
// read and dropped (the host does not verify them).

#include <chrono>
#include <cstddef>

#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/protocol/FirmwareDLRZ4.h"

namespace lumi {

// Longest query reply text taken; a board that sends more is cut off there.
inline constexpr std::size_t kMaxLoaderQueryText = 4096;
// How long the flag, and then a query's text, may take.
inline constexpr std::chrono::seconds kLoaderReplyWait{10};

// False when no 7Eh came within kLoaderReplyWait or the link closed first;
// the record then keeps Flag 0 from its ClearCMD. True otherwise, with what
// the header held (a header cut short by the link's read time-out leaves the
// record as ClearCMD made it, apart from Flag).
[[nodiscard]] bool ReadLoaderFrame(classrOutPutRoutines& link, FirmwareDLRZ4& reply);

}  // namespace lumi
