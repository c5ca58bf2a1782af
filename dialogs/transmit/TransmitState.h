#pragma once

// The state one transmission window shares between its steps: inputs, the
// flags its steps test and the processor layout of the node being served.

#include <cstdint>
#include <string>

#include "dialogs/transmit/TransmitRules.h"
#include "dialogs/transmit/TransmitView.h"
#include "transmission/link/classCONNECTION_METHOD.h"
#include "transmission/protocol/classPLAY_ORDER.h"

namespace lumi {

class FrameInfoClass;
class DisplayDatabaseClass;
class nyxDispTrans;
class classPFConstructor;

struct TransmitState {
    // Inputs (the caller keeps owning the playfile and the display list).
    FrameInfoClass* FrameFile = nullptr;
    classCONNECTION_METHOD ConnMeth;
    DisplayDatabaseClass* dDispInfo = nullptr;
    bool bShowXmitStatus = false;
    bool bDontRunPlugin = false;
    bool Cancel = false;
    classPLAY_ORDER tPlayOrder;

    int mode = 0;
    bool bCloseWhenDone = false;
    bool result = false;
    bool bHadWarnings = false;
    bool bUseNewBcc = false;
    CpuGrid grid;
    std::int16_t iPlayOrderIndex = 1;
    bool lastQueryFailed = false;
    TimeLeftEstimator estimate;
};

// What the steps of a transmission work on.
struct TransmitContext {
    TransmitState& state;
    nyxDispTrans& ctl;
    classPFConstructor& conv;
    ITransmitView& view;

    // Caption of lblTransmitionInfo, logged black.
    void show(const std::string& text);
    // lblTransmitionInfo, logged red.
    void showRed(const std::string& text);
    // lblFileProccessed, logged black.
    void showFile(const std::string& text);
    // The failure label with the last response codes, logged in its colour.
    void ShowTransmitFailure(const std::string& text, bool success);
    void report(const std::string& text) { ShowTransmitFailure(text, false); }
};

}  // namespace lumi
