#pragma once

// Sends one file by XMODEM (checksum, CRC or 1K) to a receiver. The sender
// owns no link: bytes come in through the GetData event and go out through
// SendData, which the host serves. Waits run on the suite's clock and sleep
// between empty reads, so a host's handler may pump window messages.

#include <cstdint>
#include <functional>
#include <string>

#include "native/xmodem/XferStatus.h"

namespace lumi {

class CXferWizardCtrl {
public:
    CXferWizardCtrl();

    // Settings.
    std::int32_t MaxBlockSize() const { return maxBlockSize_; }
    void MaxBlockSize(std::int32_t v) { maxBlockSize_ = v; }
    std::int32_t ByteDelay() const { return byteDelay_; }
    void ByteDelay(std::int32_t v) { byteDelay_ = v; }
    std::int32_t StatusDisplayMethod() const { return statusDisplayMethod_; }
    void StatusDisplayMethod(std::int32_t v) { statusDisplayMethod_ = v; }

    // Events. GetData: put up to iAmount received bytes into sData (with 0,
    // whatever has arrived, without waiting); empty when none came within the
    // host's read wait. SendData: send sData's bytes in order.
    std::function<void(std::string& sData, std::int16_t iAmount)> GetData;
    std::function<void(std::string& sData)> SendData;

    void TestGetData();
    void CancelTransfer();
    std::int32_t GetLastError() const { return lastError_; }
    std::string GetLastErrorDescription() const { return lastErrorText_; }
    std::int32_t GetFileLength() const { return static_cast<std::int32_t>(fileLength_); }
    std::int32_t GetBytesSent() const { return static_cast<std::int32_t>(bytesSent_); }
    std::int16_t GetRetries() const { return static_cast<std::int16_t>(attempts_); }
    std::int16_t GetTotalRetries() const { return static_cast<std::int16_t>(totalRetries_); }
    std::int32_t GetCurrentSectorNumber() const { return blockNumber_; }
    std::int32_t GetTotalSectorsSent() const { return static_cast<std::int32_t>(blocksSent_); }
    std::int32_t GetTransmitMethod() const { return mode_; }

    // Sends the file; lTransferMode 1 checksum, 3 XMODEM-1K, other CRC. True
    // when every block and the end were acknowledged. A call made while a
    // transfer runs returns False and leaves that transfer alone.
    bool TransferFileByXModem(const std::string& sFileName, std::int32_t lTransferMode);
    void AboutBox();

    XferStatusSnapshot snapshot() const;

    // CRC-16 of XMODEM (polynomial 1021h, start 0).
    static std::uint16_t crc16(const std::string& bytes);

    // Last-error values.
    static constexpr std::int32_t kStartRetriesExceeded = 1;
    static constexpr std::int32_t kRetriesExceeded = 2;

private:
    bool transfer();
    enum class Answer { Ack, Refused, Failed };
    // Waits up to 10 s for ACK; NAK/EOT refuse; two CANs cancel.
    Answer awaitAnswer();
    int readByte();
    void sendPacket(const std::string& packet);
    void resetState();
    bool abort();
    void setError(std::int32_t number, const std::string& text);
    void refreshView(bool force = false);

    std::int32_t maxBlockSize_ = 0;
    std::int32_t byteDelay_ = 0;
    std::int32_t statusDisplayMethod_ = 1;

    std::string fileName_;
    std::int32_t mode_ = 0;
    std::uint32_t attempts_ = 0;
    std::uint32_t totalRetries_ = 0;
    std::int32_t blockNumber_ = 0;
    std::uint32_t blocksInFile_ = 0;
    std::uint32_t blocksSent_ = 0;
    std::uint32_t bytesSent_ = 0;
    std::uint32_t fileLength_ = 0;
    bool cancel_ = false;
    bool userCancel_ = false;
    bool receiverCancel_ = false;
    std::int32_t lastError_ = 0;
    std::string lastErrorText_;
    bool busy_ = false;
    std::int64_t startMs_ = 0;
    std::int64_t lastRefreshMs_ = -1;
    IXferStatusView* view_ = nullptr;
};

}  // namespace lumi
