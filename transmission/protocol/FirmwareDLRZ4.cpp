/*
 * Turns the fields of one loader frame into bytes and reads a received header back into them.
 * Callers set Length themselves, as neither setting Data nor building the frame updates it.
 * Address is a double, which holds every unsigned 32-bit value exactly.
 */
#include "transmission/protocol/FirmwareDLRZ4.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/FrameCheckWord.h"
#include "transmission/protocol/WireBytes.h"

namespace lumi {

void FirmwareDLRZ4::NewCMD() {
    Flag_ = kFlag;
    Command_ = 0;
    Status_ = 0;
    Length_ = 0;
    Address_ = 0;
    Data_.clear();
}

void FirmwareDLRZ4::ClearCMD() {
    Flag_ = 0;
    Command_ = 0;
    Status_ = 0;
    Address_ = 0;
    Data_.clear();
}

std::string FirmwareDLRZ4::GetStreamData() const {
    const double address = roundHalfEven(Address_);
    // NaN fails both comparisons, so isfinite has to catch it before the cast.
    if (!std::isfinite(address) || address < 0 || address > 4294967295.0)
        throw VbError(kErrOverflow);
    const auto a = static_cast<std::int32_t>(static_cast<std::uint32_t>(address));

    std::string frame;
    frame += static_cast<char>(Flag_);
    frame += static_cast<char>(Command_);
    frame += static_cast<char>(Status_);
    frame += static_cast<char>(LoByte(Length_));
    frame += static_cast<char>(HiByte(Length_));
    wire::putLong(frame, a);
    frame += Data_;
    // -1 masks to the start value FFFFh. The word is computed before it is appended, so it covers
    // header and data only.
    wire::putLoHi(frame, FrameCheckWord(frame, -1));
    return frame;
}

bool FirmwareDLRZ4::SetStreamData(std::string_view sData) {
    if (sData.size() < kHeaderSize) return false;
    wire::Reader r(sData);
    Flag_ = static_cast<std::uint8_t>(r.byte(0));
    Command_ = static_cast<std::uint8_t>(r.byte(1));
    Status_ = static_cast<std::uint8_t>(r.byte(2));
    Length_ = r.uint16(3);
    Address_ = static_cast<double>(static_cast<std::uint32_t>(r.int32(5)));
    return true;
}

}  // namespace lumi
