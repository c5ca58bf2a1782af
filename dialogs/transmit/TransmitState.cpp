/*
 * Each message goes to a label of the view and to its log in the same call, so the two stay in
 * step. The failure path also reads the last response codes from the control before it builds its
 * text.
 */
#include "dialogs/transmit/TransmitState.h"

#include "transmission/control/nyxDispTrans.h"

namespace lumi {

void TransmitContext::show(const std::string& text) {
    view.setTransmitionInfo(text);
    view.appendLog(text, kColourBlack, false);
}

void TransmitContext::showRed(const std::string& text) {
    view.setTransmitionInfo(text);
    view.appendLog(text, kColourRed, false);
}

void TransmitContext::showFile(const std::string& text) {
    view.setFileProccessed(text);
    view.appendLog(text, kColourBlack, false);
}

void TransmitContext::ShowTransmitFailure(const std::string& text, bool success) {
    std::int16_t cmd = 0, fnc = 0;
    ctl.GetDispLastResponseCodes(cmd, fnc);
    const std::string shown = FailureStatusText(text, success, cmd, ctl.LookupDispCommandCode(cmd),
                                                fnc, ctl.LookupDispFunctionCode(fnc));
    const std::int32_t colour = success ? kColourBlue : kColourRed;
    view.setFailureStatus(shown, colour);
    // The flag is only ever raised here, so a later success leaves an earlier failure on record.
    if (!success) state.bHadWarnings = true;
    view.appendLog(shown, colour, false);
}

}  // namespace lumi
