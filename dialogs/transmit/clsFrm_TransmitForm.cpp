#include "dialogs/transmit/clsFrm_TransmitForm.h"

#include <cmath>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/transmit/TransmitRules.h"
#include "dialogs/transmit/dlgTransmitForm.h"

namespace lumi {

classCONNECTION_METHOD ConnectionFromDisplay(const DisplayDatabaseClass& disp) {
    classCONNECTION_METHOD m;
    switch (disp.ConnectionMethod()) {
        case 1:
            m.HowToConnect(DirectConnect);
            m.CommPort(disp.CommPort());
            m.BaudRate(disp.BaudRate());
            break;
        case 2:
            m.HowToConnect(NetworkConnect);
            m.IPAddress(disp.IPAddress());
            m.CommPort(disp.CommPort());
            break;
        default:
            m.HowToConnect(ModemConnect);
            m.CommPort(disp.CommPort());
            m.BaudRate(disp.BaudRate());
            m.PhoneNumber(disp.PhoneNumber());
            break;
    }
    m.dispID(FirstDisplayID(disp.DisplayIDs()));
    return m;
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
    if (v < 0) return static_cast<std::int32_t>(v);
    iCurrentPlayEntry = static_cast<std::int16_t>(std::floor(v / 65536.0));
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v) & 65535);
}

}  // namespace lumi
