/*
 * Each call that transmits or reads the counter builds a fresh window object, copies the form's
 * inputs into its state and lets it do the work; the window is gone when the call returns.
 * ConnMeth must be filled beforehand, since handOver passes it on as it stands.
 */
#include "dialogs/transmit/clsFrm_TransmitForm.h"

#include <cmath>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/transmit/TransmitRules.h"
#include "dialogs/transmit/dlgTransmitForm.h"

namespace lumi {

classCONNECTION_METHOD ConnectionFromDisplay(const DisplayDatabaseClass& disp) {
    return ConnectionFromDisplay(disp, ConnectionRules{});
}

bool clsFrm_TransmitForm::MakeConnectionInfoFromCurrentDisplay() {
    if (!dDispInfo || dDispInfo->CurrentDisplayNumber() <= 0) return false;
    ConnMeth = ConnectionFromDisplay(*dDispInfo);
    return false;
}

void clsFrm_TransmitForm::handOver(dlgTransmitForm& w) const {
    auto& st = w.state();
    st.ConnMeth = ConnMeth;
    st.dDispInfo = dDispInfo;
    st.FrameFile = FrameFile;
    st.bShowXmitStatus = bShowXmitStatus;
}

void clsFrm_TransmitForm::Show(int /*iMode*/) {
    Startup();
    dlgTransmitForm w;
    handOver(w);
    w.exec();
    bRefreshGrid = true;
}

bool clsFrm_TransmitForm::TransferToDisplay(int iMode) {
    Startup();
    dlgTransmitForm w;
    handOver(w);
    return w.TransferToDisplay(iMode);
}

std::int32_t clsFrm_TransmitForm::GetPlayCounter(bool /*bStopPlaying*/) {
    Startup();
    dlgTransmitForm w;
    handOver(w);
    const double v = w.GetPlayCntFromDisplay();
    // A negative result passes through and leaves iCurrentPlayEntry unchanged. Otherwise the entry
    // sits above the low 16 bits: 196613 is 3 * 65536 + 5, so entry 3 and count 5.
    if (v < 0) return static_cast<std::int32_t>(v);
    iCurrentPlayEntry = static_cast<std::int16_t>(std::floor(v / 65536.0));
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v) & 65535);
}

}  // namespace lumi
