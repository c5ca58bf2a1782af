// Text (CMD 1), file (CMD 2), default message (CMD 4), scheduled message
// (CMD 5) and paged text (CMD 6) records.

#include "platform/Error.h"
#include "platform/Text.h"
#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classDEFMSG_HORZVERT.h"
#include "transmission/protocol/classDEFMSG_MSG.h"
#include "transmission/protocol/classGRAPHIC_DEL.h"
#include "transmission/protocol/classGRAPHIC_DSP.h"
#include "transmission/protocol/classGRAPHIC_GET.h"
#include "transmission/protocol/classGRAPHIC_REC_1stBLK.h"
#include "transmission/protocol/classGRAPHIC_REC_FLWBLK.h"
#include "transmission/protocol/classPAGE_DSP.h"
#include "transmission/protocol/classPAGE_GET_Req.h"
#include "transmission/protocol/classPAGE_GET_Resp.h"
#include "transmission/protocol/classPAGE_MSG.h"
#include "transmission/protocol/classSCHMSG_DELAY.h"
#include "transmission/protocol/classSCHMSG_FORMAT.h"
#include "transmission/protocol/classSCHMSG_MSG.h"
#include "transmission/protocol/classSCHMSG_PREFIX.h"
#include "transmission/protocol/classSCHMSG_SUFFIX.h"
#include "transmission/protocol/classTEXT_BLINK_RATE.h"
#include "transmission/protocol/classTEXT_MSG.h"
#include "transmission/protocol/classTEXT_PAUSE_RATE.h"
#include "transmission/protocol/classTEXT_SCRMSG.h"
#include "transmission/protocol/classTEXT_SCRSPEED.h"
#include "transmission/protocol/classTEXT_SETTABS.h"

namespace lumi {

using wire::putByte;
using wire::putLoHi;

namespace {

constexpr std::size_t kNameWidth = 13;

// Texts closed by one NUL.
void putClosed(std::string& out, const std::string& text) {
    out += text;
    out += '\0';
}

}  // namespace

std::string classTEXT_MSG::GetStringFromData() const {
    std::string out;
    putByte(out, row_);
    putByte(out, col_);
    putByte(out, mode_);
    putClosed(out, msg_);
    return out;
}

std::string classTEXT_SCRMSG::GetStringFromData() const {
    std::string out;
    putByte(out, row_);
    putByte(out, col_);
    // Sent as the caller set it; it is not worked out from msg_.
    putByte(out, Length_);
    putByte(out, mode_);
    putClosed(out, msg_);
    return out;
}

std::string classTEXT_SCRSPEED::GetStringFromData() const { return wire::byteString(speed_); }

std::string classTEXT_SETTABS::GetStringFromData() const {
    std::string out;
    putByte(out, table_num_);
    putClosed(out, tabs_);
    return out;
}

std::string classTEXT_PAUSE_RATE::GetStringFromData() const { return wire::byteString(Value_); }
std::string classTEXT_BLINK_RATE::GetStringFromData() const { return wire::byteString(Value_); }

std::string classGRAPHIC_REC_1stBLK::GetStringFromData() {
    // The capitals are written back to the field, so FileName() returns them after the call. This
    // is why the encoders that do so are not const.
    FileName_ = toUpper(FileName_);
    std::string out;
    putLoHi(out, blk_num_);
    wire::putFixedName(out, FileName_, kNameWidth);
    wire::putLong(out, size_);
    // The order is that of the time stamp in a directory entry. With number, name and size in
    // front, the record is 2 + 13 + 4 + 6 = 25 bytes.
    for (std::int16_t v : {hour_, min_, sec_, mon_, mday_, year_}) putByte(out, v);
    return out;
}

std::string classGRAPHIC_DEL::GetStringFromData() {
    FileName_ = toUpper(FileName_);
    std::string out;
    wire::putFixedName(out, FileName_, kNameWidth);
    return out;
}

std::string classGRAPHIC_DSP::GetStringFromData() {
    FileName_ = toUpper(FileName_);
    std::string out;
    wire::putFixedName(out, FileName_, kNameWidth);
    for (std::int16_t v : {left_, top_, right_, bot_}) putByte(out, v);
    return out;
}

std::string classGRAPHIC_GET::GetStringFromData(std::int16_t blocknum) const {
    return blockString(blocknum, blocknum);
}

std::string classGRAPHIC_REC_FLWBLK::GetStringFromData(std::int16_t block) const {
    // blockString takes the wire number first and the real block second. A 16-bit block never
    // needs wrapping, so both are the same here.
    return blockString(block, block);
}

void classGRAPHIC_REC_FLWBLK::GetStringFromData(std::int16_t block, std::string& out) const {
    blockString(block, block, out);
}

namespace {
std::int32_t wireBlockNumber(std::int32_t block) {
    // Block numbers have two bytes on the wire, so after 65535 they start again at 2, not 0: 65536
    // gives 2, 65537 gives 3, 131069 gives 65535 and 131070 gives 2 again. The cycle is 65534
    // long, and 0 and 1 do not come back.
    return block > 0xFFFF ? (block - 0x10000) % 0xFFFE + 2 : block;
}
}  // namespace

std::string classGRAPHIC_REC_FLWBLK::GetStringFromDataEx(std::int32_t block) const {
    // The real block goes along because the wrapped number alone is ambiguous: 2 stands for blocks
    // 2, 65536 and 131070.
    return blockString(wireBlockNumber(block), block);
}

void classGRAPHIC_REC_FLWBLK::GetStringFromDataEx(std::int32_t block, std::string& out) const {
    blockString(wireBlockNumber(block), block, out);
}

std::string classDEFMSG_MSG::GetStringFromData() const {
    std::string out;
    putByte(out, msg_num_);
    putClosed(out, msg_);
    return out;
}

std::string classDEFMSG_HORZVERT::GetStringFromData() const { return wire::byteString(horz_); }

std::string classSCHMSG_MSG::GetStringFromData() const {
    std::string out;
    // Eleven single bytes whose list order is the wire order; a field added in the middle would
    // shift all that follow.
    for (std::int16_t v : {msg_num_, prefix_mode_, suffix_mode_, start_hr_, start_min_, stop_hr_,
                           stop_min_, month_, mday_, year_, msg_format_})
        putByte(out, v);
    // Appended without a closing NUL, unlike the default message above, so the text runs to the
    // end of the data.
    out += msg_;
    return out;
}

std::string classSCHMSG_PREFIX::GetStringFromData() const { return wire::byteString(prefix_mode_); }
std::string classSCHMSG_SUFFIX::GetStringFromData() const { return wire::byteString(suffix_mode_); }
std::string classSCHMSG_DELAY::GetStringFromData() const { return wire::byteString(delay_); }

std::string classSCHMSG_FORMAT::GetStringFromData() const {
    std::string out;
    putByte(out, format_code_);
    putByte(out, num_lines_);
    // Copied at whatever length it has, so its size decides where reserved_ lands.
    out += maxlen_;
    putByte(out, reserved_);
    return out;
}

namespace {
// Five bytes shared by the page records: three single bytes, then the delay with its low byte
// first. classPAGE_GET_Resp reads the same layout back.
std::string pageHeader(std::int16_t page, std::int16_t prefix, std::int16_t suffix,
                       std::int16_t delay) {
    std::string out;
    putByte(out, page);
    putByte(out, prefix);
    putByte(out, suffix);
    putLoHi(out, delay);
    return out;
}
}  // namespace

std::string classPAGE_DSP::GetStringFromData() const {
    return pageHeader(page_num_, prefix_mode_, suffix_mode_, delay_);
}

std::string classPAGE_MSG::GetStringFromData() const {
    std::string out = pageHeader(page_num_, prefix_mode_, suffix_mode_, delay_);
    // A size of 20 by 4 adds 80 NULs, for a record of 85 bytes. Both factors are widened before
    // they are multiplied.
    out.append(static_cast<std::size_t>(xs_) * static_cast<std::size_t>(ys_), '\0');
    return out;
}

void classPAGE_MSG::XsYs(std::int16_t Xdata, std::int16_t value) {
    // Both values are tested before either is stored, so a failed call keeps the old size. A
    // negative one would become a huge count in the size_t cast of GetStringFromData.
    if (Xdata < 1 || value < 1) throw VbError(kErrSubscript);
    xs_ = Xdata;
    ys_ = value;
}

std::string classPAGE_GET_Req::GetStringFromData() const { return wire::byteString(pagenum_); }

bool classPAGE_GET_Resp::GetDataFromString(std::string_view sData) {
    wire::Reader r(sData);
    // The last field read is the two-byte delay at offset 3, so five bytes are needed. Fewer leave
    // the fields as they were, and bytes past the fifth are ignored.
    if (!r.has(0, 5)) return false;
    page_num_ = r.byte(0);
    prefix_mode_ = r.byte(1);
    suffix_mode_ = r.byte(2);
    delay_ = r.int16(3);
    return true;
}

}  // namespace lumi
