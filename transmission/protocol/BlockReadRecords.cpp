// Records of a file read back from a display.

#include "platform/Text.h"
#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classGRAPHIC_GET_REQ.h"
#include "transmission/protocol/classGRAPHIC_GET_RES.h"

namespace lumi {

std::string classGRAPHIC_GET_REQ::GetStringFromData(std::int16_t blocknum) {
    if (blocknum == BlockNumber_) BlockNumber_ = 0;
    // The cut, upper-cased name is stored back, so the call changes the record as well as building
    // the request.
    FileName_ = toUpper(std::string_view(FileName_).substr(0, 13));
    std::string out;
    wire::putLoHi(out, BlockNumber_);
    wire::putPadded(out, FileName_, 13);
    return out;
}

bool classGRAPHIC_GET_RES::SetDataByStr(std::string_view sData) {
    // Two bytes of block number and at least eleven of data are needed; a shorter reply leaves the
    // record unchanged.
    if (sData.size() <= 12) return false;
    wire::Reader r(sData);
    blocknum_ = r.int16(0);
    FileData_ = std::string(sData.substr(2));
    return true;
}

}  // namespace lumi
