#pragma once

// What the XMODEM sender's status window shows, and the interface through
// which a windowed host gives the sender its window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lumi {

// One look at a running transfer.
struct XferStatusSnapshot {
    std::string fileName;
    std::uint32_t blocksSent = 0;
    std::uint32_t blocksInFile = 0;
    std::int32_t mode = 0;            // 1 checksum, 3 1K with CRC, other CRC
    std::string lastError;
    std::uint32_t attempts = 0;
    std::uint32_t totalRetries = 0;
    std::uint32_t bytesSent = 0;
    std::uint32_t fileLength = 0;
    std::int64_t elapsedSeconds = 0;  // whole seconds since the call began
    std::int32_t byteDelay = 0;
};

// The texts of the status window's fields, worked out from a snapshot.
struct XferStatusTexts {
    std::string fileName, packet, packetOf, errorChecking, lastError, retries, totalRetries, bytesSent, bytesOf,
        avgBps, elapsed, remaining, byteDelay;
};
XferStatusTexts xferStatusTexts(const XferStatusSnapshot& s);

// A status window. run() shows it, calls `transfer` once from a short timer
// after it is up, closes itself when that returns and gives back its result;
// `modal` chooses a modal dialog or a modeless window with its own loop.
// `cancel` is what the window's Cancel button calls.
class IXferStatusView {
public:
    virtual ~IXferStatusView() = default;
    virtual bool run(bool modal, const std::function<bool()>& transfer, const std::function<void()>& cancel) = 0;
    // Shows the texts now (the sender calls it when a refresh is due).
    virtual void show(const XferStatusSnapshot& s) = 0;
};

// Windows for the sender, installed by a windowed host; without them the
// sender runs with no window.
class IXferWizardUi {
public:
    virtual ~IXferWizardUi() = default;
    virtual std::unique_ptr<IXferStatusView> createStatusView() = 0;
    virtual void aboutBox() = 0;
};
void setXferWizardUi(std::shared_ptr<IXferWizardUi> ui);
std::shared_ptr<IXferWizardUi> xferWizardUi();

}  // namespace lumi
