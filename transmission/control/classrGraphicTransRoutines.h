#pragma once

// Files on a display (CMD 2): sending a file in numbered blocks (from block
// records, by name one exchange per block, or pipelined), the transfer buffer
// of small files sent in one write, reading a file back, deleting and showing
// one. Block size B is FileBlockSize() of the calling thread, which the
// control sets to its own value around each call.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transmission/control/CommandRoutineBase.h"
#include "transmission/control/clsBufferEntry.h"
#include "transmission/protocol/classGRAPHIC_DEL.h"
#include "transmission/protocol/classGRAPHIC_DSP.h"
#include "transmission/protocol/classGRAPHIC_REC_1stBLK.h"
#include "transmission/protocol/classGRAPHIC_REC_FLWBLK.h"

namespace lumi {

// A file's time stamp; empty asks for the file's last-modified time.
using FileTime = std::optional<std::chrono::system_clock::time_point>;

class classrGraphicTransRoutines : public CommandRoutineBase {
  public:
    // BroadcastTRDelay is the settings ini's, handed in by the control.
    classrGraphicTransRoutines() = default;

    // Events, in the order of their declaration.
    std::function<void(std::int32_t iPacketNumber, std::int32_t iTotalPackets,
                       std::int32_t iBytesSent, std::int32_t iTotalBytes)>
        FileTransferStatus;
    std::function<void(const std::string&)> Status;
    std::function<void(const std::string&)> Message;

    // Relays of the engine's Disconnect and Status notices.
    void m_TransmitionRoutines_Disconnect(const std::string& text);
    void m_TransmitionRoutines_Status(const std::string& text);

    [[nodiscard]] bool TransferGraphicFileToSign(classGRAPHIC_REC_1stBLK& gFirstRec,
                                                 classGRAPHIC_REC_FLWBLK& gFollRecs);
    // False, sending nothing, when the file does not exist. An empty
    // CustomFileTime is filled with the file's last-modified time.
    [[nodiscard]] bool TransferGraphicFileToSignByFileName(const std::string& sFileName,
                                                           const std::string& sDispFileName,
                                                           FileTime& CustomFileTime);
    [[nodiscard]] bool TransferFileAssync(const std::string& sFileName,
                                          const std::string& sDispFileName,
                                          FileTime& CustomFileTime);

    // The buffer entry of a file of at most one block; its BufferString, or
    // empty (nothing added) when the file does not exist or is longer than
    // one block.
    std::string CreateBufferedFile(const std::string& sFileName, const std::string& sDispFileName,
                                   FileTime& CustomFileTime);
    [[nodiscard]] bool TransferBufferedFile();
    [[nodiscard]] bool ClearBuffer();
    std::int32_t iBufferSize = 0;
    bool bIsTheLastXmit = true;
    const std::vector<clsBufferEntry>& buffer() const { return buffer_; }

    // Reads a file of the display into sDestFileName. The file is written
    // under a temporary name and replaces sDestFileName only when every
    // block came, in order, and the length matches the directory entry;
    // otherwise sDestFileName is left as it was.
    [[nodiscard]] bool GetFileFromSign(const std::string& sFileName,
                                       const std::string& sDestFileName);
    [[nodiscard]] bool DeleteFileFromSign(classGRAPHIC_DEL& gFile);     // FNC 1
    [[nodiscard]] bool ShowGraphicFileOnSign(classGRAPHIC_DSP& gFile);  // FNC 2

    [[nodiscard]] static bool IsCommandForFileAcceptable(const std::string& sRcvStr);

    std::string CreatePacket(std::uint8_t tCmd, std::uint8_t tFNC, std::int16_t goodPackLength,
                             const std::string& DtaStr, std::string& ReceiveString,
                             bool& isBroadCast);

    // Set by the control: the display is the PC display player, which would
    // store a read-back request as a file.
    bool bPeerRefusesReadBack = false;
    std::int16_t BroadcastTRDelay = 500;

  private:
    struct Start {
        std::ifstream in;
        classGRAPHIC_REC_1stBLK first;
        std::int64_t length = 0;
        std::int32_t blocks = 0;
    };
    [[nodiscard]] std::optional<Start> commonStart(const std::string& sFileName,
                                                   const std::string& sDispFileName,
                                                   FileTime& CustomFileTime);
    static std::string readBlock(std::ifstream& in, std::int32_t bytes);
    // The same into `out`, which keeps its room.
    static void readBlock(std::ifstream& in, std::int32_t bytes, std::string& out);
    // Every file transfer fixes the control's debug state (1 when the log is
    // on, else 2) and caches the reply wait, as the engine then expects.
    static void startTransferLogState();
    // Judges one block: a broadcast waits BroadcastTRDelay more and counts as
    // the engine said.
    [[nodiscard]] bool blockResult(const Exchange& e, bool responseOkRule);
    void progress(std::int32_t packet, std::int32_t total, std::int64_t sent, std::int64_t length);
    // Reads the reply to a written packet (trying it again up to three
    // times); false with the reason in the link's LastErrorMessage.
    [[nodiscard]] bool awaitPipelined(const std::string& packet, std::int32_t index,
                                      std::uint16_t transNum);

    void lengthenReplyWait();
    void sendInquiry();
    void fail(const std::string& text);
    void match(const std::string& reply);
    std::string f1Message(const std::string& reply) const;

    std::vector<clsBufferEntry> buffer_;
};

}  // namespace lumi
