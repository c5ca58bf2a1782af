#pragma once

// The single transmissions a multi-display run drives: through a
// transmission window (shown while it runs when asked), or hidden without
// any window.

#include <functional>

#include "dialogs/transmit/MultiTransmitRun.h"

class QWidget;

namespace lumi {

class SingleTransmission;
class nyxPluginMaster;

// Each call builds a transmission window over `parent`.
TransmitOneDisplay WindowTransmitter(QWidget* parent);
// Each call runs a SingleTransmission on a hidden view; `host` runs the
// pre-transmit plug-ins (none when null); `onStart` sees the transmission
// before it runs.
TransmitOneDisplay HiddenTransmitter(nyxPluginMaster* host,
                                     std::function<void(SingleTransmission&)> onStart = {});

}  // namespace lumi
