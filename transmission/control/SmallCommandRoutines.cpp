// The command groups whose routines are one exchange each: text, scheduled
// messages, paged text, fonts, default message, cells and counters.

#include "transmission/control/classrCellCmdsTransRoutines.h"
#include "transmission/control/classrCounterCmdTransRoutines.h"
#include "transmission/control/classrDefaultMsgTransRoutines.h"
#include "transmission/control/classrFontTransRoutines.h"
#include "transmission/control/classrPagedTextTransRoutines.h"
#include "transmission/control/classrSchedMsgTransRoutines.h"
#include "transmission/control/classrTextTransRoutines.h"

namespace lumi {

// ---- CMD 1 ------------------------------------------------------------------

bool classrTextTransRoutines::SetSignTextMessage(const classTEXT_MSG& t) {
    // The CMD 1 routines use judged(): after a broadcast the engine's result counts, and a reply
    // without the OK leaves a reason in the link's error text. The 12 is the length of a reply
    // without data, nine bytes before the data and the closing three.
    return exchange(1, 0, 12, t.GetStringFromData()).judged();
}
bool classrTextTransRoutines::SetSignScrollMessage(const classTEXT_SCRMSG& t) {
    return exchange(1, 1, 12, t.GetStringFromData()).judged();
}
bool classrTextTransRoutines::ClearSign() { return exchange(1, 4, 12).judged(); }
bool classrTextTransRoutines::SetSignScrollSpeed(const classTEXT_SCRSPEED& s) {
    return exchange(1, 5, 12, s.GetStringFromData()).judged();
}
bool classrTextTransRoutines::SetSignTextTabs(const classTEXT_SETTABS& t) {
    return exchange(1, 6, 12, t.GetStringFromData()).judged();
}
bool classrTextTransRoutines::SetSignPauseRate(const classTEXT_PAUSE_RATE& p) {
    return exchange(1, 7, 12, p.GetStringFromData()).judged();
}
// The function numbers are the codes sent to the display, so gaps such as 7 to 14 must stay.
bool classrTextTransRoutines::SetSignBlinkRate(const classTEXT_BLINK_RATE& b) {
    return exchange(1, 14, 12, b.GetStringFromData()).judged();
}

// ---- CMD 5 ------------------------------------------------------------------

bool classrSchedMsgTransRoutines::SetSignScheduledMessageOnSign(const classSCHMSG_MSG& m) {
    // From here on the routines test the reply frame alone. The engine's result and the broadcast
    // flag are not consulted, and no reason is composed when the OK is lacking. The temporary
    // outcome lives to the end of the full expression, so its reply can be passed on directly.
    return IsReplyOK(exchange(5, 0, 12, m.GetStringFromData()).reply);
}
bool classrSchedMsgTransRoutines::SetScheduledMessageAutoManualOnSign(bool Auto) {
    // Automatic and manual are two functions without data, 1 and 2, not one function with a flag.
    return IsReplyOK(exchange(5, Auto ? 1 : 2, 12).reply);
}
bool classrSchedMsgTransRoutines::SetScheduledMsgPrefixOnSign(const classSCHMSG_PREFIX& p) {
    return IsReplyOK(exchange(5, 3, 12, p.GetStringFromData()).reply);
}
bool classrSchedMsgTransRoutines::SetScheduledMsgSuffixOnSign(const classSCHMSG_SUFFIX& s) {
    return IsReplyOK(exchange(5, 4, 12, s.GetStringFromData()).reply);
}
bool classrSchedMsgTransRoutines::SetScheduleMsgFormatOnSign(const classSCHMSG_FORMAT& f) {
    return IsReplyOK(exchange(5, 5, 12, f.GetStringFromData()).reply);
}
bool classrSchedMsgTransRoutines::ClearSignScheduledMessages() {
    return IsReplyOK(exchange(5, 6, 12).reply);
}
bool classrSchedMsgTransRoutines::SetScheduledMsgDelayOnSign(const classSCHMSG_DELAY& d) {
    return IsReplyOK(exchange(5, 7, 12, d.GetStringFromData()).reply);
}

// ---- CMD 6 ------------------------------------------------------------------

bool classrPagedTextTransRoutines::SetSignPagedTextMessage(const classPAGE_MSG&) { return false; }
bool classrPagedTextTransRoutines::StartStopPagedTextMessageOnSign(bool Start) {
    // As with the scheduled messages, the choice lies in the function number: 1 starts, 2 stops.
    return IsReplyOK(exchange(6, Start ? 1 : 2, 12).reply);
}
bool classrPagedTextTransRoutines::ShowPagedTextOnSign(const classPAGE_DSP& p) {
    return IsReplyOK(exchange(6, 3, 12, p.GetStringFromData()).reply);
}
std::optional<classPAGE_GET_Resp> classrPagedTextTransRoutines::GetSignPagedMessage(
    const classPAGE_GET_Req&) {
    return std::nullopt;
}

// ---- CMD 3 and 4 ------------------------------------------------------------

bool classrFontTransRoutines::ClearSignFonts() { return IsReplyOK(exchange(3, 0, 12).reply); }

bool classrDefaultMsgTransRoutines::SetDefaultMessageOnSign(const classDEFMSG_MSG& m) {
    return IsReplyOK(exchange(4, 0, 12, m.GetStringFromData()).reply);
}
bool classrDefaultMsgTransRoutines::SetDefaultMsgHorzVertOnSign(const classDEFMSG_HORZVERT& h) {
    return IsReplyOK(exchange(4, 1, 12, h.GetStringFromData()).reply);
}

// ---- CMD 10 -----------------------------------------------------------------

classCELL_READ_Res classrCellCmdsTransRoutines::GetSignCell(const classCELL_READ_Req& r) {
    // This record is returned in every case. If the engine reports failure it comes back just as
    // constructed, so the caller gets no separate sign of the failure.
    classCELL_READ_Res rec;
    // 73 is the 12 bytes of a bare reply plus 61 bytes of data.
    const Exchange e = exchange(10, 0, 73, r.GetStringFromData());
    // The string handed over starts at the reply's tenth byte and still has the closing three
    // bytes at its end; a reply of nine bytes or fewer gives an empty string. The result of the
    // parse is dropped on purpose, so the record is returned whether or not it was accepted.
    if (e.ok) (void)rec.GetDataFromString(e.data());
    return rec;
}
bool classrCellCmdsTransRoutines::SetSignCell(const classCELL_WRITE& c) {
    return IsReplyOK(exchange(10, 1, 12, c.GetStringFromData()).reply);
}
bool classrCellCmdsTransRoutines::ClearSignCells() { return IsReplyOK(exchange(10, 2, 12).reply); }
// Function 4 follows 2 here; no routine of this group sends 3.
bool classrCellCmdsTransRoutines::SetSignCellAttributes(const classVARIABLE_ATTRIBUTES& a) {
    return IsReplyOK(exchange(10, 4, 12, a.GetStringFromData()).reply);
}
bool classrCellCmdsTransRoutines::SetSignLocalCellWrite(const classCELL_LOCAL_WRITE& l) {
    return IsReplyOK(exchange(10, 5, 12, l.GetStringFromData()).reply);
}

// ---- CMD 11 -----------------------------------------------------------------

classCOUNTER_READ_Res classrCounterCmdTransRoutines::GetSignCounter(
    const classCOUNTER_READ_Req& r) {
    classCOUNTER_READ_Res rec;
    // Works like the cell read, with a length of 36: the 12 bytes of a bare reply and 24 of data.
    const Exchange e = exchange(11, 0, 36, r.GetStringFromData());
    if (e.ok) (void)rec.GetDataFromString(e.data());
    return rec;
}
bool classrCounterCmdTransRoutines::DefineSignCounter(const classCOUNTER_DEFINE& d) {
    return IsReplyOK(exchange(11, 1, 12, d.GetStringFromData()).reply);
}
bool classrCounterCmdTransRoutines::ControlSignCounter(const classCOUNTER_CONTROL& c) {
    return IsReplyOK(exchange(11, 2, 12, c.GetStringFromData()).reply);
}
// Carries no data, so the function number is the whole request.
bool classrCounterCmdTransRoutines::ClearSignCounters() {
    return IsReplyOK(exchange(11, 3, 12).reply);
}

}  // namespace lumi
