/*
 * Each public method here is one request to the display, sent through exchange() of the base class
 * under the command number kDiag with its own function number. Setters turn a record or a flag
 * into bytes and let ruleA or ruleB judge the answer. Getters start from a fresh record and fill
 * it from part of the reply, so the caller gets a record back even when no answer came. The two
 * text settings share getText and setText, and nothing is kept here from one call to the next.
 */
#include "transmission/control/classrDiagTransRoutines.h"

#include "platform/Text.h"

namespace lumi {

namespace {
constexpr std::uint8_t kDiag = 0;
// Limits texts in both directions: getText cuts the reply to it, setText cuts the caller's string
// before sending.
constexpr std::size_t kTextReplyBytes = 32;
}  // namespace

// The broadcast mark is cleared on the local exchange only after sending, so it changes how the
// result is judged and not what was sent.
bool classrDiagTransRoutines::ruleA(std::uint8_t fnc, const std::string& data, std::int16_t len) {
    Exchange e = exchange(kDiag, fnc, len, data);
    e.broadcast = false;  // no reply is no success here, also for every display
    return e.judged();
}

bool classrDiagTransRoutines::ruleB(std::uint8_t fnc, const std::string& data, std::int16_t len) {
    return exchange(kDiag, fnc, len, data).judged();
}

bool classrDiagTransRoutines::SetSignTime(const classDIAG_STIME& t) {
    return ruleB(0, t.ConvertDataIntoStr(), 7);
}

classDIAG_GTIME classrDiagTransRoutines::GetSignTime() {
    classDIAG_GTIME rec;
    const Exchange e = exchange(kDiag, 1, 19);
    // Parsed only after a good exchange; a failed one returns the record as constructed.
    if (e.ok) (void)rec.SetDataByStr(e.data().substr(0, 7));
    return rec;
}

classDIAG_SIGNTYPE classrDiagTransRoutines::GetSignType() {
    classDIAG_SIGNTYPE rec;
    (void)rec.SetDataByStr(exchange(kDiag, 2, 76).data().substr(0, 72));
    return rec;
}

bool classrDiagTransRoutines::SetSignBrightness(const classDIAG_BRIGHTNESS& b) {
    return ruleB(3, b.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignGroups(const classDIAG_GROUPS& g) {
    return ruleA(4, g.GetStringFromData());
}

// Unlike the other getters, this one hands the record the whole reply, not the part that data()
// gives.
classDIAG_VERSION classrDiagTransRoutines::GetSignVersion() {
    classDIAG_VERSION rec;
    (void)rec.SetDataByStr(exchange(kDiag, 5, 13).reply);
    return rec;
}

bool classrDiagTransRoutines::SetSignTest(const classDIAG_TEST& t) {
    return ruleA(6, t.GetStringFromData());
}
// On is the higher number here, while SetSignDST and SetSignDefault use the lower number for on.
bool classrDiagTransRoutines::SetSignScan(bool ScanOn) { return ruleA(ScanOn ? 8 : 7, {}); }
bool classrDiagTransRoutines::SetSignBrightnessRange(const classDIAG_BRIGHTNESS_RANGE& r) {
    return ruleB(13, r.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignBrightnessSchedule(const classDIAG_BRIGHTNESS_SCHEDULE& s) {
    return ruleB(14, s.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignTempAdjust(const classDIAG_TEMP_CALIBRATION& t) {
    return ruleB(15, t.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignSoftSwitches(const classDIAG_SOFT_SWITCHES& s) {
    return ruleA(16, s.GetStringFromData(), 6);
}
bool classrDiagTransRoutines::SetSignDST(bool DSTEnabled) {
    return ruleB(DSTEnabled ? 17 : 18, {});
}
bool classrDiagTransRoutines::SetSignHWTemp(const classDIAG_HWTEMP& h) {
    return ruleA(19, h.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignGroupMaster(classDIAG_GROUP_MASTERS& g) {
    return ruleA(20, g.GetStringFromData());
}

classDIAG_STATS classrDiagTransRoutines::GetSignStats() {
    classDIAG_STATS rec;
    std::string data = exchange(kDiag, 21, 365).data();
    // The last three bytes are not passed to the record: 10 bytes become 7. Data of three bytes or
    // fewer stays whole, which also keeps the subtraction from wrapping below zero.
    if (data.size() > 3) data.resize(data.size() - 3);
    (void)rec.SetDataByStr(data);
    return rec;
}

bool classrDiagTransRoutines::ClearSign_RXTX_Counts() { return ruleA(22, {}); }
bool classrDiagTransRoutines::SetSignScrollOptions(const classDIAG_SCROLL_OPTIONS& s) {
    return ruleA(23, s.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignPixel_Control(const classDIAG_PIXEL_CONTROL& p) {
    return ruleA(24, p.GetStringFromData());
}
bool classrDiagTransRoutines::SetSignDefault(bool EnableDefault) {
    return ruleA(EnableDefault ? 30 : 31, {});
}

std::string classrDiagTransRoutines::getText(std::uint8_t fnc) {
    return exchange(kDiag, fnc, 32).data().substr(0, kTextReplyBytes);
}

// The caller's string is changed before sending, so it stays cut and upper-cased even when the
// call returns false. A text of 40 characters becomes 32 and goes out as 33 bytes.
bool classrDiagTransRoutines::setText(std::uint8_t fnc, std::string& text) {
    text = toUpper(text.substr(0, kTextReplyBytes));
    return exchange(kDiag, fnc, 0, PadWithNul(text, static_cast<std::ptrdiff_t>(text.size()) + 1))
        .ok;
}

std::string classrDiagTransRoutines::GetSerialNumber() { return getText(41); }
std::string classrDiagTransRoutines::GetDisplayName() { return getText(43); }
bool classrDiagTransRoutines::SetSerialNumber(std::string& s) { return setText(219, s); }
bool classrDiagTransRoutines::SetDisplayName(std::string& s) { return setText(42, s); }

std::int16_t classrDiagTransRoutines::SetBCCMode() {
    const Exchange e = exchange(kDiag, 44, 12);
    if (e.ok) return 2;
    // A reply under six bytes is not examined for a refusal and counts as no usable answer.
    if (e.reply.size() >= 6 && IsReplyError(e.reply)) return 1;
    return 0;
}

bool classrDiagTransRoutines::ResetSign() { return exchange(kDiag, 170, 12, {}, true).ok; }
bool classrDiagTransRoutines::PrepareForDownload() { return exchange(kDiag, 171, 12, {}, true).ok; }

}  // namespace lumi
