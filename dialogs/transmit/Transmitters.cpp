/*
 * Both factories return a callable that builds a new transmission for each call, so no
 * transmission state carries over between displays. The inputs go into that state first, the
 * transfer runs, and then success, the cancel flag and the failure text are copied into the
 * outcome.
 */
#include "dialogs/transmit/Transmitters.h"

#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/dlgTransmitForm.h"

namespace lumi {

namespace {

void handOver(TransmitState& st, const classCONNECTION_METHOD& conn, DisplayDatabaseClass& disp,
              FrameInfoClass* playfile, bool dontRunPlugin, bool show) {
    st.ConnMeth = conn;
    st.dDispInfo = &disp;
    st.FrameFile = playfile;
    st.bShowXmitStatus = show;
    st.bDontRunPlugin = dontRunPlugin;
}

}  // namespace

TransmitOneDisplay WindowTransmitter(QWidget* parent) {
    return [parent](const classCONNECTION_METHOD& conn, DisplayDatabaseClass& disp,
                    FrameInfoClass*& playfile, bool dontRunPlugin, int mode, bool show) {
        dlgTransmitForm w(parent);
        auto& st = w.state();
        handOver(st, conn, disp, playfile, dontRunPlugin, show);
        SingleOutcome out;
        out.success = w.TransferToDisplay(mode);
        // st refers to the window's own state, so this picks up a cancel made during the transfer.
        out.cancelled = st.Cancel;
        out.failureText = w.failureStatus();
        return out;
    };
}

TransmitOneDisplay HiddenTransmitter(nyxPluginMaster* host,
                                     std::function<void(SingleTransmission&)> onStart) {
    return [host, onStart](const classCONNECTION_METHOD& conn, DisplayDatabaseClass& disp,
                           FrameInfoClass*& playfile, bool dontRunPlugin, int mode, bool) {
        HiddenTransmitView view;
        SingleTransmission run(view, host);
        auto& st = run.state();
        handOver(st, conn, disp, playfile, dontRunPlugin, false);
        // Called after the inputs are handed over, so the hook sees them and can still change the
        // state before the transfer.
        if (onStart) onStart(run);
        SingleOutcome out;
        out.success = run.TransferHidden(mode);
        out.cancelled = st.Cancel;
        out.failureText = view.failureStatus();
        return out;
    };
}

}  // namespace lumi
