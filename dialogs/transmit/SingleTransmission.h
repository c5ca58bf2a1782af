#pragma once

// One playfile sent to the display or displays of one display record: the
// pre-transmit plug-ins, the link, then for every node address the
// identification, clearing, options, conversion (one region per processor of
// a grid), the files, the play order and the restart of play. The window
// dlgTransmitForm drives it with itself as the view; without a window it
// runs on a HiddenTransmitView. Also reads a display's play counter.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "converter/classPFConstructor.h"
#include "dialogs/transmit/ConvertedFileTransfer.h"
#include "dialogs/transmit/SignInfoForConversion.h"
#include "dialogs/transmit/TransmitState.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

class nyxPluginMaster;

class SingleTransmission : public QObject {
    Q_OBJECT
  public:
    // `host` runs the pre-transmit plug-ins (none when null).
    SingleTransmission(ITransmitView& view, nyxPluginMaster* host, QObject* parent = nullptr);
    ~SingleTransmission() override;

    TransmitState& state() { return state_; }
    nyxDispTrans& control() { return ctl_; }
    classPFConstructor& converter() { return conv_; }
    bool running() const { return running_; }

    // The whole transmission; True when it reached its end uncancelled.
    bool MakeandTransfer();
    [[nodiscard]] bool OpenTheConnection();
    // Runs MakeandTransfer at once, the window hidden: the window's
    // TransferToDisplay without showing.
    bool TransferHidden(int iMode);
    // The confirmed cancel: stops the converter and the running command.
    void RequestCancel();
    // The play counter: entry number x 65536 + count, or -1.
    double GetPlayCntFromDisplay();
    // Asks the display for its version when 30 s have passed since the last ask.
    void KeepLinkAlive();

    // The converter run for one processor region (tests watch the regions).
    struct Conversion {
        std::int16_t node;
        Region region;
        bool skipText;
    };
    const std::vector<Conversion>& conversions() const { return conversions_; }

  private:
    void wireEvents();
    bool failureEnd(const std::string& pendingError);
    bool closing();
    TransmitContext ctx() { return TransmitContext{state_, ctl_, conv_, view_}; }

    ITransmitView& view_;
    nyxPluginMaster* host_;
    nyxDispTrans ctl_;
    classPFConstructor conv_;
    TransmitState state_;
    QTimer timerTimeLeft_;
    bool running_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastKeepAlive_;
    std::vector<Conversion> conversions_;
    // Playfiles pre-transmit plug-ins handed back (FrameFile may point into one).
    std::vector<std::unique_ptr<QObject>> replacements_;
};

}  // namespace lumi
