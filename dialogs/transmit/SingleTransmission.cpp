/*
 * Carries out a transmission as one long blocking call, MakeandTransfer, whose two outcomes both
 * end in closing(). While it runs, signals of the control and the converter are turned into view
 * updates, and several of their handlers pump events, so a cancel can arrive in the middle of the
 * call. The cancel sets a flag in the shared state, which the transmission looks at between its
 * steps. Identification and file transfer work on that same state through the context built by
 * ctx(), so values such as the grid pass between the steps without being returned.
 */
#include "dialogs/transmit/SingleTransmission.h"

#include <QString>

#include "converter/classPlayOrderList.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/transmit/modRunPlugin.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"

namespace lumi {

SingleTransmission::SingleTransmission(ITransmitView& view, nyxPluginMaster* host, QObject* parent)
    : QObject(parent), view_(view), host_(host) {
    timerTimeLeft_.setInterval(1000);
    wireEvents();
}

SingleTransmission::~SingleTransmission() = default;

void SingleTransmission::wireEvents() {
    connect(&ctl_, &nyxDispTrans::PacketSent, this, [this](std::int16_t n, std::int16_t retries) {
        trappedVoid("PacketSent", [&] {
            view_.setTransInfo("Transaction Number: " + std::to_string(n) +
                               " Retry Count: " + std::to_string(retries));
            doEvents();
        });
    });
    connect(&ctl_, &nyxDispTrans::FileTransferStatus, this,
            [this](std::int32_t packet, std::int32_t total, std::int32_t sent, std::int32_t bytes) {
                trappedVoid("FileTransferStatus", [&] {
                    // The first packet of a file restarts the measured interval, which keeps the
                    // pause between two files out of the time per packet.
                    if (packet == 1) state_.estimate.restartInterval();
                    view_.setFileTransInfo(FileTransferText(packet, total, sent, bytes));
                    // The bar moves only strictly between start and end. Packet 3 of 5 shows 3 of
                    // 5, while packet 0 or 5 puts it back to 0; the maximum falls back to 100 when
                    // no total is known.
                    if (packet > 0 && packet < total)
                        view_.setFileBar(packet, total);
                    else
                        view_.setFileBar(0, total > 0 ? total : 100);
                    if (state_.estimate.active() && packet > 0) state_.estimate.packetSent();
                });
            });
    connect(&ctl_, &nyxDispTrans::Status, this, [this](const std::string& s) {
        trappedVoid("Status", [&] {
            view_.setTransmitionInfo(s);
            view_.appendLog(s, kColourBlack, true);
            doEvents();
        });
    });
    connect(&ctl_, &nyxDispTrans::Message, this, [this](const std::string& s) {
        trappedVoid("Message", [&] {
            view_.setTransmitionInfo(s);
            view_.appendLog(s, kColourBlack, false);
            doEvents();
        });
    });
    connect(&conv_, &classPFConstructor::CurrentFile, this, [this](const QString& file) {
        trappedVoid("CurrentFile", [&] {
            const std::string f = fromQString(file);
            // Only text with a backslash is treated as a path and cut to its file name; other text
            // is shown as it came.
            const std::string text =
                "Processing " + (f.find('\\') != std::string::npos ? GetFileNameFromString(f) : f);
            view_.setFileProccessed(text);
            view_.appendLog(text, kColourBlack, false);
            doEvents();
            // Events have just been pumped, so a cancel clicked up to now stops the converter at
            // this file.
            if (state_.Cancel) conv_.CancelCreation();
            // The link is already open during conversion but carries no file data then, so the
            // converter's file changes serve as the occasion to use it.
            KeepLinkAlive();
        });
    });
    connect(&conv_, &classPFConstructor::ErrorMessage, this, [this](const QString& message) {
        trappedVoid("ErrorMessage", [&] { ctx().showRed(fromQString(message)); });
    });
    connect(&conv_, &classPFConstructor::myProgress, this, [this](int percent) {
        trappedVoid("myProgress", [&] {
            view_.setTotal(percent);
            doEvents();
            if (state_.Cancel) conv_.CancelCreation();
        });
    });
    connect(&timerTimeLeft_, &QTimer::timeout, this, [this] {
        trappedVoid("timerTimeLeft", [&] {
            // The estimator gives no text until a packet has been counted; the label then stays as
            // it is.
            if (const auto text = state_.estimate.tick()) view_.setEstimate(*text);
        });
    });
}

// The first call asks at once because no time is stored yet. Later calls return early up to and
// including 30 seconds. The reply itself is discarded, and the steady clock keeps changes of the
// system time from affecting the interval.
void SingleTransmission::KeepLinkAlive() {
    const auto now = clock().steadyNow();
    if (lastKeepAlive_ && now - *lastKeepAlive_ <= std::chrono::seconds(30)) return;
    (void)ctl_.GetDisplayVersion();
    lastKeepAlive_ = now;
}

// Sets the flag before aborting, so that a command failing because of the abort already finds the
// run marked as cancelled. It does not wait: MakeandTransfer unwinds by itself and closes the
// link.
void SingleTransmission::RequestCancel() {
    state_.Cancel = true;
    conv_.CancelCreation();
    ctl_.UserAbort();
}

// Also records in the settings whether the connection is by modem. The result starts as false and
// changes only when the control reports an open link.
bool SingleTransmission::OpenTheConnection() {
    auto c = ctx();
    bool opened = false;
    trappedVoid("OpenTheConnection", [&] {
        SetRegValue("Lumicue3", "Settings", "SignTypeModem",
                    state_.ConnMeth.HowToConnect() == ModemConnect ? "True" : "False");
        c.show("Attempting to open the connection to the display!");
        opened = ctl_.OpenConnectionToDisplay(state_.ConnMeth);
        c.show(opened ? "Connection Established!" : "Unable to Open Connection!");
    });
    return opened;
}

// The mode has to be set before the call because closing() reads it. With bCloseWhenDone set, the
// view is hidden even after warnings or a failure.
bool SingleTransmission::TransferHidden(int iMode) {
    state_.Cancel = false;
    state_.bCloseWhenDone = true;
    state_.mode = iMode;
    state_.result = MakeandTransfer();
    return state_.result;
}

// Common end for a run that stopped early. It logs the exception text, if there was one, then the
// control's own reason, and closes the link whichever step failed. Setting bHadWarnings keeps
// closing() from hiding the view on its own account, so the user can read the log.
bool SingleTransmission::failureEnd(const std::string& pendingError) {
    state_.bHadWarnings = true;
    if (!pendingError.empty()) view_.appendLog(pendingError, kColourRed, false);
    // The control's own reason, when it gave one.
    if (const std::string reason = ctl_.LastErrorMessage(); !trim(reason).empty())
        view_.appendLog("Error: " + reason, kColourRed, false);
    trappedVoid("MakeandTransfer", [&] {
        ctl_.CloseConnectionToDisplay();
        view_.setButton("Close");
        view_.setTotal(200);
        if (state_.Cancel) ctx().show("Transmission Process Cancelled!");
    });
    view_.setButtonEnabled(true);
    // Must be set before closing(), which hands this value back to the caller.
    state_.result = false;
    return closing();
}

// The view stays open only if there were warnings, the mode is not 1, the status is to be shown
// and nobody asked for closing beforehand. Both ends of a transmission pass through here, which is
// what resets running_.
bool SingleTransmission::closing() {
    if (state_.mode == 1 || !state_.bShowXmitStatus) state_.bCloseWhenDone = true;
    if (!state_.bHadWarnings) state_.bCloseWhenDone = true;
    if (state_.bCloseWhenDone) trappedVoid("hide", [&] { view_.hideView(); });
    running_ = false;
    return state_.result;
}

// The steps stand in the lambda `body`, which returns true only after the last address has been
// served. A false return or a caught exception leads to failureEnd(), so a step can simply return
// without closing the link itself.
bool SingleTransmission::MakeandTransfer() {
    running_ = true;
    conversions_.clear();
    auto c = ctx();
    SignInfoForConversion sign(c);
    ConvertedFileTransfer files(c);
    std::string pending;
    const auto fail = [&](const std::string& text) {
        if (!text.empty()) c.report(text);
        return false;
    };
    const auto body = [&]() -> bool {
        state_.Cancel = false;
        state_.bHadWarnings = false;
        // Ends without a message of its own when no display is selected or no playfile is set;
        // both pointers are dereferenced further down.
        if (!state_.dDispInfo || state_.dDispInfo->CurrentDisplayNumber() <= 0 || !state_.FrameFile)
            return false;
        auto& disp = *state_.dDispInfo;
        ctl_.ShowTransmission(state_.bShowXmitStatus);
        view_.setButton("Cancel");
        const auto ids = ParseDisplayIDs(disp.DisplayIDs());
        // Raised here because front() on an empty list would be undefined behaviour.
        if (ids.empty()) throw VbError(kErrSubscript);
        view_.setCurrentDisplayID("Current Display ID: " + std::to_string(ids.front()));
        // Options that cannot be sent stop the run before any display is cleared.
        if (!BuildDisplayOptionRecords(disp)) return fail("Unable to Set Display Info!");
        if (!OpenTheConnection()) return false;
        // The plug-ins get the open link on the first node, before converting.
        ctl_.DestinationNode(ids.front());
        c.show("Running Pre-Transmission Plugin Methods!");
        // A plug-in may exchange the playfile, so this has to come before the first conversion
        // reads FrameFile.
        if (!state_.bDontRunPlugin && host_)
            RunPreTransmitPlugins(ctl_, *host_, state_.FrameFile, replacements_);
        // The converter's percentage fills the first half of the bar; the later steps set 150 and
        // 200.
        view_.setTotalMaximum(200);
        // One address is completed, including the restart of play, before the next begins. A
        // failure at the second address therefore leaves the first one updated and the remaining
        // ones untouched.
        for (const std::int16_t address : ids) {
            view_.setFailureStatus("Status nominal", kColourBlue);
            ctl_.DestinationNode(address);
            view_.setCurrentDisplayID("Current Display ID: " +
                                      std::to_string(ctl_.DestinationNode()));
            // Fills state_.grid and the converter's pixel size, which the lines below depend on.
            if (!sign.GetSignInfoForPFC()) return fail("Unable to get display information!");
            const std::int16_t first = address;
            const auto grid = state_.grid;
            // Processors of a grid have consecutive IDs: six of them starting at 10 end at 15.
            // From here on, last != first means a grid.
            const std::int16_t last = static_cast<std::int16_t>(first + grid.processors() - 1);
            std::int16_t group = first;
            if (last != first) {
                ctl_.TransmitTimeOut(10000);
                group = sign.SetMultiCPUGroups(first, last);
                if (group == 0) return false;
            }
            if (group == 0) return fail("Unable to set group for Multi-cpu Display!");
            ctl_.DestinationNode(group);
            // The first set is converted and checked before anything on the
            // display is cleared: a set that cannot be sent leaves it as it was.
            int row = grid.rowMax, col = grid.colMax;
            // In a grid the highest ID belongs to the last row and column, so node, row and column
            // all start at their maximum and count down together.
            const std::int16_t firstNode = last != first ? last : first;
            ctl_.DestinationNode(firstNode);
            c.show("Converting Playfile into Display Files!");
            const Region firstRegion =
                last != first
                    ? ProcessorRegion(conv_.PixelsWide(), conv_.PixelsHigh(), grid, row, col)
                    : Region{0, 0, conv_.PixelsWide(), conv_.PixelsHigh()};
            conversions_.push_back({firstNode, firstRegion, firstNode != first});
            std::shared_ptr<classPlayOrderList> list = conv_.LoadFrameInfoAndMakeFileWithObject(
                *state_.FrameFile, firstRegion.xStart, firstRegion.yStart, firstRegion.xStop,
                firstRegion.yStop, firstNode != first);
            // Tested before the list, so that a cancelled conversion is not reported as a failure
            // to send.
            if (state_.Cancel) return false;
            if (!list) return fail("Unable to send playfiles properly!");
            if (!files.CheckFilesToSend(*list, true, true))
                return fail("Unable to send playfiles properly!");
            // Back from the converting node to the group, so that stopping and clearing are
            // addressed to the whole grid. With a single processor the group is the node itself.
            ctl_.DestinationNode(group);
            const auto timeOut = ctl_.TransmitTimeOut();
            ctl_.TransmitTimeOut(3000);
            if (ctl_.DestinationNode() != kBroadcastNode) {
                bool stopped = false;
                // Tries up to four times and ends at the first success. The previous time-out is
                // put back before the result is examined, hence also when all tries fail.
                for (int attempt = 0; attempt < 4 && !stopped; ++attempt)
                    stopped = ctl_.StopPlayOnDisplayImmediately();
                ctl_.TransmitTimeOut(timeOut);
                if (!stopped) return fail("Unable to stop play on the display!");
                c.show("Clearing custom fonts!");
                // A refusal is only reported and the run goes on, unlike the clearing steps below.
                if (!ctl_.ClearDisplayFonts())
                    c.report("WARNING: Display firmware version may not support custom fonts!");
            }
            if (state_.bUseNewBcc) ctl_.UseNewBccMethod(true);
            const auto counter =
                parseBool(GetRegValue("Lumicue3", "PlayCounter", "Enabled", "True"));
            // A setting that cannot be read as a boolean ends the run here, before the play order
            // is cleared.
            if (!counter) throw VbError(kErrTypeMismatch);
            if (*counter) (void)ctl_.PlayCountClear();
            c.show("Clearing Play Order!");
            // Buffered mode clears display and play order with one command. Otherwise two commands
            // are sent, the play order first, and a failure of either ends the run.
            if (GetRegValue("Lumicue3", "Settings", "BufferedXmit", "False") == "True") {
                if (!ctl_.ClearDisplayAndPlayOrder())
                    return fail("Unable to Clear Display Play Order!");
            } else {
                if (!ctl_.ClearDisplayPlayOrder())
                    return fail("Unable to Clear Display Play Order!");
                c.show("Clearing Display!");
                if (!ctl_.ClearDisplay()) return fail("Unable to Clear Display !");
            }
            ctl_.DestinationNode(group);
            view_.setCurrentDisplayID("Current Display ID: " + std::to_string(first));
            c.show("Setting Display Info!");
            if (!ApplyDisplayOptions(ctl_, disp)) return fail("Unable to Set Display Info!");
            view_.setTotal(150);
            if (!files.DeleteUnneededFiles()) return fail("Unable to delete files!");
            view_.setTotal(200);

            classPLAY_ORDER order;
            if (last != first) {
                // Each pass pairs one ID with one cell. In a grid of two by two starting at 10, ID
                // 13 gets row 1 column 1, 12 gets row 1 column 0, 11 gets row 0 column 1 and 10
                // gets row 0 column 0.
                for (std::int16_t j = last; j >= first; --j) {
                    if (state_.Cancel) return false;
                    ctl_.DestinationNode(j);
                    view_.setCurrentDisplayID("Current Display ID: " + std::to_string(j));
                    // The last processor's list was already converted and checked before the
                    // display was cleared, so it is used as it is.
                    if (j != last) {
                        const Region r =
                            ProcessorRegion(conv_.PixelsWide(), conv_.PixelsHigh(), grid, row, col);
                        c.show("Converting Playfile into Display Files!");
                        conversions_.push_back({j, r, j != first});
                        list = conv_.LoadFrameInfoAndMakeFileWithObject(
                            *state_.FrameFile, r.xStart, r.yStart, r.xStop, r.yStop, j != first);
                        if (state_.Cancel) return false;
                        if (!list) return fail("Unable to send playfile properly!");
                        if (!files.CheckFilesToSend(*list, true, false))
                            return fail("Unable to send playfile properly!");
                    }
                    c.show("Playfile has been converted and will now be transmitted!");
                    order.num_entries(list->num_entries());
                    // Numbering begins again for every processor, since each one works through its
                    // own list.
                    state_.iPlayOrderIndex = 1;
                    if (!files.TransferPlayfileFiles(*list, order, true, false))
                        return fail("Unable to send playfile properly!");
                    // Steps to the preceding cell, wrapping from column 0 to the last column of
                    // the row above. This must match the descending IDs, or a processor would show
                    // another one's region.
                    if (--col < 0) {
                        col = grid.colMax;
                        --row;
                    }
                }
                ctl_.DestinationNode(group);
                // Support files go once to the group address instead of to each processor. The
                // separate record keeps `order`, which is transmitted below, out of this second
                // transfer.
                classPLAY_ORDER second;
                second.num_entries(list->num_entries());
                state_.iPlayOrderIndex = 1;
                c.show("Sending support files to Display!");
                if (!files.CheckFilesToSend(*list, false, true) ||
                    !files.TransferPlayfileFiles(*list, second, false, true))
                    return fail("Unable to send playfiles properly!");
            } else {
                ctl_.DestinationNode(first);
                view_.setCurrentDisplayID("Current Display ID: " + std::to_string(first));
                c.show("Playfile has been converted and will now be transmitted!");
                order.num_entries(list->num_entries());
                state_.iPlayOrderIndex = 1;
                c.show("Sending support files to Display!");
                // Display files and support files go in one call here; both kinds were checked
                // before the clearing.
                if (!files.TransferPlayfileFiles(*list, order, true, true))
                    return fail("Unable to send playfiles properly!");
            }
            const bool autoPlay = librarySettings().PlayAutoEnable();
            (void)ctl_.SetAutoPlayOnDisplay(autoPlay);
            c.show("Transmitting PlayOrder to Display!");
            // For a grid this is the record as the pass for the first processor left it, and it is
            // sent to the group address.
            state_.tPlayOrder = order;
            if (!ctl_.TransmitDisplayPlayOrder(state_.tPlayOrder))
                return fail("Unable to send playorder!");
            classPLAY_RESTART restart;
            restart.loopctr(255);
            c.show("Resuming Play On Display!");
            (void)ctl_.RestartPlayOnDisplay(restart);
            // Play is restarted in either case; with auto play switched off it is stopped again
            // straight away.
            if (!autoPlay) (void)ctl_.StopPlayOnDisplayImmediately();
        }
        return true;
    };

    bool reachedEnd = false;
    try {
        reachedEnd = body();
    } catch (const VbError& e) {
        pending = std::to_string(e.number()) + e.description();
    } catch (const std::exception& e) {
        // Exceptions without an error number are logged with 0 in its place.
        pending = std::string("0") + e.what();
    }
    if (!reachedEnd) return failureEnd(pending);

    trappedVoid("MakeandTransfer", [&] {
        c.show("Closing Connection to Display!");
        ctl_.CloseConnectionToDisplay();
        view_.setButton("Close");
        c.show("Connection closed!");
        view_.setTotal(200);
        // A cancel confirmed after the last checkpoint still ends the
        // transmission as cancelled.
        if (state_.Cancel)
            c.ShowTransmitFailure("Transmission Process Cancelled!", false);
        else if (state_.bHadWarnings)
            c.ShowTransmitFailure("Transmission DONE with Warnings", false);
        else
            c.ShowTransmitFailure("Transmission SUCCESS!", true);
    });
    // Warnings still count as success, but a late cancel gives false although all addresses were
    // served.
    state_.result = !state_.Cancel;
    view_.setButtonEnabled(true);
    if (state_.bShowXmitStatus) view_.focusButton();
    ctl_.ShowTransmission(state_.bShowXmitStatus);
    return closing();
}

// Combines two readings into one number: entry 2 with a count of 100 gives 2 x 65536 + 100 =
// 131172. A double is used because the product can exceed 32 bits. If the link does not open, both
// parts keep -1 and the result is -1.
double SingleTransmission::GetPlayCntFromDisplay() {
    std::int32_t count = -1;
    std::int32_t entry = -1;
    if (ctl_.OpenConnectionToDisplay(state_.ConnMeth)) {
        entry = 0;
        const auto retries = ctl_.RetryCount();
        trappedVoid("GetPlayCntFromDisplay", [&] {
            // One retry applies to these readings only; the former number is put back after the
            // trapped block.
            ctl_.RetryCount(1);
            count = ctl_.PlayCountRead();
            // A successful reading also clears the counter on the display, so a second call does
            // not return the same count again.
            if (count >= 0) {
                (void)ctl_.PlayCountClear();
                const classDIAG_STATS stats = ctl_.GetDisplayStats();
                // A negative entry number reads as 0, not as a failed read.
                entry = std::max<std::int32_t>(0, stats.currentplayentrynum());
            }
            doEvents();
        });
        ctl_.RetryCount(retries);
    }
    ctl_.CloseConnectionToDisplay();
    const double result = count == -1 ? -1.0 : static_cast<double>(entry) * 65536.0 + count;
    doEvents();
    return result;
}

}  // namespace lumi
