// Diagnostic and settings records (CMD 0).

#include "platform/Error.h"
#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_RANGE.h"
#include "transmission/protocol/classDIAG_BRIGHTNESS_SCHEDULE.h"
#include "transmission/protocol/classDIAG_GROUPS.h"
#include "transmission/protocol/classDIAG_GROUP_MASTERS.h"
#include "transmission/protocol/classDIAG_GTIME.h"
#include "transmission/protocol/classDIAG_HWTEMP.h"
#include "transmission/protocol/classDIAG_PIXEL_CONTROL.h"
#include "transmission/protocol/classDIAG_SCROLL_OPTIONS.h"
#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"
#include "transmission/protocol/classDIAG_STIME.h"
#include "transmission/protocol/classDIAG_TEMP_CALIBRATION.h"
#include "transmission/protocol/classDIAG_TEST.h"
#include "transmission/protocol/classDIAG_VERSION.h"

namespace lumi {

using wire::putByte;
using wire::putSplitWord;

std::string classDIAG_STIME::ConvertDataIntoStr() const {
    std::string out;
    // The list order is the wire order, with the day of the month before the month.
    // classDIAG_GTIME reads its seven bytes in the same order, so the two must change together.
    for (std::int16_t v : {hour_, min_, sec_, mday_, mon_, year_, wday_}) putByte(out, v);
    return out;
}

bool classDIAG_GTIME::SetDataByStr(std::string_view InfoStr) {
    // The length must be exactly seven; with any other the fields keep their values.
    if (InfoStr.size() != 7) return false;
    wire::Reader r(InfoStr);
    hour_ = r.byte(0);
    min_ = r.byte(1);
    sec_ = r.byte(2);
    mday_ = r.byte(3);
    mon_ = r.byte(4);
    year_ = r.byte(5);
    wday_ = r.byte(6);
    return true;
}

std::string classDIAG_BRIGHTNESS::GetStringFromData() const { return wire::byteString(dimlevel_); }

std::string classDIAG_GROUPS::GetStringFromData() const {
    std::string out;
    wire::putPadded(out, groups_, 10);
    return out;
}

bool classDIAG_VERSION::SetDataByStr(std::string_view InfoStr) {
    if (InfoStr.size() < 10) return false;
    // The cast keeps bytes from 80h up positive where char is signed: C8h is stored as 200, not
    // -56.
    version_ = static_cast<std::uint8_t>(InfoStr[9]);
    return true;
}

std::string classDIAG_TEST::GetStringFromData() const {
    std::string out;
    putByte(out, testcode_);
    putSplitWord(out, row_);
    putSplitWord(out, col_);
    return out;
}

std::string classDIAG_BRIGHTNESS_RANGE::GetStringFromData() const {
    std::string out;
    putByte(out, low_level_);
    putByte(out, hi_level_);
    return out;
}

void classDIAG_BRIGHTNESS_SCHEDULE::Num_Periods(std::int16_t count) {
    numPeriods_ = count;
    // The list keeps at least one entry even for a count of 0, while numPeriods_ holds the count
    // as given. Periods that still fit keep their contents when the count changes.
    periods_.resize(count > 0 ? static_cast<std::size_t>(count) : 1u);
}

const classDIAG_BRIGHTNESS_SCHEDULE::Period& classDIAG_BRIGHTNESS_SCHEDULE::entry(
    std::int16_t PeriodNum) const {
    // Periods are numbered from 1, in step with the loop in GetStringFromData, so the list needs
    // no spare slot.
    return entryAt(periods_, PeriodNum, 1);
}

classDIAG_BRIGHTNESS_SCHEDULE::Period& classDIAG_BRIGHTNESS_SCHEDULE::entry(
    std::int16_t PeriodNum) {
    return entryAt(periods_, PeriodNum, 1);
}

std::string classDIAG_BRIGHTNESS_SCHEDULE::GetStringFromData() const {
    std::string out;
    putSplitWord(out, numPeriods_);
    putByte(out, default_brightness_);
    // A count of 0 sends just the three leading bytes. Each period adds five more, so two periods
    // make a record of 13 bytes.
    for (std::int16_t p = 1; p <= numPeriods_; ++p) {
        const Period& period = entry(p);
        putByte(out, period.start_hour);
        putByte(out, period.start_min);
        putByte(out, period.stop_hour);
        putByte(out, period.stop_min);
        putByte(out, period.brightness_level);
    }
    return out;
}

std::string classDIAG_TEMP_CALIBRATION::GetStringFromData() const {
    std::string out;
    // This word goes through putLoHi, unlike the other words in these records, which use
    // putSplitWord; the two calls are not to be swapped without checking the byte order.
    wire::putLoHi(out, calibration_);
    return out;
}

std::string classDIAG_SOFT_SWITCHES::GetStringFromData() const {
    std::string out;
    for (std::int16_t v :
         {modebyte_, switch1byte_, switch2byte_, switch3byte_, switch4byte_, switch5byte_})
        putByte(out, v);
    return out;
}

std::string classDIAG_HWTEMP::GetStringFromData() const {
    std::string out;
    putSplitWord(out, hwfrequency_);
    return out;
}

// Not const, unlike the other GetStringFromData methods here, because the padded list replaces
// group_ids_. The padding is done in a string of its own, as `out` already starts with the
// broadcast id.
std::string classDIAG_GROUP_MASTERS::GetStringFromData() {
    std::string out;
    putByte(out, broadcast_id_);
    std::string padded;
    wire::putPadded(padded, group_ids_, 10);
    group_ids_ = padded;
    out += padded;
    return out;
}

std::string classDIAG_SCROLL_OPTIONS::GetStringFromData() const {
    std::string out;
    putByte(out, scrollclear_);
    putByte(out, scrollrepeat_);
    wire::putPadded(out, scrolltrailer_, 32);
    return out;
}

void classDIAG_PIXEL_CONTROL::num_pixels(std::int16_t count) {
    // Refused before anything is stored, so the former count and pixels stay in force.
    if (count < 0) throw VbError(kErrSubscript);
    numPixels_ = count;
    // One slot more than the count, because entries run from 0 to count. Entry 0 can be set but is
    // not sent, as GetStringFromData starts at 1.
    pixels_.resize(static_cast<std::size_t>(count) + 1);
}

const classDIAG_PIXEL_CONTROL::Pixel& classDIAG_PIXEL_CONTROL::entry(
    std::int16_t PixToControl) const {
    return entryAt(pixels_, PixToControl, 0);
}

classDIAG_PIXEL_CONTROL::Pixel& classDIAG_PIXEL_CONTROL::entry(std::int16_t PixToControl) {
    return entryAt(pixels_, PixToControl, 0);
}

std::string classDIAG_PIXEL_CONTROL::GetStringFromData() const {
    std::string out;
    // The pixel count takes a single byte here, whereas the schedule record sends its count as a
    // word. Four words follow for each pixel, so two pixels make 17 bytes.
    putByte(out, numPixels_);
    for (std::int16_t i = 1; i <= numPixels_; ++i) {
        const Pixel& p = entry(i);
        putSplitWord(out, p.pixelx);
        putSplitWord(out, p.pixely);
        putSplitWord(out, p.pixelc);
        putSplitWord(out, p.pixels);
    }
    return out;
}

}  // namespace lumi
