#pragma once

// The transaction engine: one TransmitPacket call is one exchange with one
// display. It builds the request frame, sends it, waits for the display's
// acknowledgement and reply, judges the reply, acknowledges it and retries on
// silence (after an inquiry), refusal or a bad reply. The reason of a failure
// is left in the link's m_LastErrorMessage; no member throws.
//
// Settings ("Lumicue3", "Settings"): TransmitRetry (passes = value + 1, read
// at creation), MessageResponseTime (ms a reply frame for the host may take,
// read at each transaction); the settings ini's BroadcastTRDelay.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "transmission/link/LinkSettings.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransVars.h"

namespace lumi {

class classrTransRoutines {
  public:
    // `vars` and `link` must outlive the engine. Takes over the link's
    // Disconnect event and raises it as its own.
    // Reads the stored settings at creation and at each transaction.
    classrTransRoutines(classrTransVars& vars, classrOutPutRoutines& link);
    // Uses `settings` throughout instead of the stored ones.
    classrTransRoutines(classrTransVars& vars, classrOutPutRoutines& link,
                        const LinkSettings& settings);
    classrTransRoutines(const classrTransRoutines&) = delete;
    classrTransRoutines& operator=(const classrTransRoutines&) = delete;

    classrTransVars& m_ConnectVars;
    classrOutPutRoutines& m_OutPutRoutines;
    std::int32_t lTransmitRetries;  // sending passes of one transaction
    // ms to pause after a frame to node 255; at creation the settings ini's
    // BroadcastTRDelay ("LumicueLite.ini", 500 by default).
    std::int32_t BroadcastTRDelay = 500;

    // Events, raised on the caller's thread.
    std::function<void(std::int16_t iTransactionNumber, std::int16_t iRetryCount)> PacketSent;
    std::function<void(const std::string&)> Disconnect;
    std::function<void(const std::string&)> Status;

    // One transaction. tCmd 255 builds no frame and sends sPrefix alone
    // (frames made before with CreatePacket). sPrefix goes out in front of
    // the frame. On return ReceiveString holds the unstuffed reply frame
    // (empty after a broadcast or when nothing usable came); isBroadCast is
    // True when DST was 255 or the caller said so. True when a good reply
    // was acknowledged, and always for a broadcast. goodPackLength is unused.
    // A reply counts only when it carries the request's transaction number
    // (except for tCmd 255, whose frames were numbered by CreatePacket).
    bool TransmitPacket(std::uint8_t tCmd, std::uint8_t tFNC, std::int16_t goodPackLength,
                        const std::string& DtaStr, std::string& ReceiveString, bool& isBroadCast,
                        const std::string& sPrefix);

    // Waits while another transaction runs: at most 8 seconds, less when
    // the host cancels or the link closes.
    void WaitUntiTransmittionIsDone();

    // One request frame followed by DLE ACK, for sending later in one write
    // with others (tCmd 255). Empty while m_CancelConnect is set.
    std::string CreatePacket(std::uint8_t tCmd, std::uint8_t tFNC, std::int16_t goodPackLength,
                             const std::string& DtaStr, std::string& ReceiveString,
                             bool& isBroadCast);
    // The same written into `out`, which keeps its room.
    void CreatePacket(std::uint8_t tCmd, std::uint8_t tFNC, const std::string& DtaStr,
                      bool& isBroadCast, std::string& out);

    // Judges an unstuffed reply against the request's CMD and FNC; records
    // the response codes and leaves a failure text in the link.
    bool CheckPacket(std::uint8_t bCMD, std::uint8_t bFNC, const std::string& sPacket);
    bool LastCommandGood() const;
    void GetLastResponseCodes(std::uint8_t& bCMD, std::uint8_t& bFNC) const;
    static std::string LookUpCommandErrorCode(std::uint8_t bCMD);
    static std::string LookUpFunctionErrorCode(std::uint8_t bFNC);

    // The text of a transaction refused because another one still runs.
    static const char* busyText();

    // How the display numbers its replies, learnt per destination node from
    // replies whose framing and check byte are good. Every request of the
    // process takes its number from one counter; the process keeps, for each
    // node, every number it sent with the copies sent of each and the replies
    // seen carrying it. A reply carrying one of them is a late answer when it
    // repeats a reply seen (a copy's answer, a link's duplicate) or while
    // copies remain unanswered; a reply carrying a number the process never
    // sent the node, or more different replies than copies, means the display
    // writes its own numbers, and they are no longer compared.
    enum class Numbering { Unknown, Echoes, Own };
    Numbering replyNumbering() const;
    // Whether `frame` may answer request `transNum` by its number (for
    // frames read outside TransmitPacket); learns from it.
    bool numberFits(const std::string& frame, std::uint16_t transNum);
    // A copy of request `transNum` goes out to the current node.
    void noteSent(std::uint16_t transNum);
    // What a reply passed over as another request's could answer: its code
    // and function, and whether it carries data.
    struct ReplyKind {
        std::uint8_t code = 0, fnc = 0;
        bool data = false;
    };
    static ReplyKind kindOf(const std::string& frame);
    // A request `cmd` (`fnc`) read outside TransmitPacket ends: `copies`
    // went (when each), `answers` came for it or for earlier ones, and
    // `others` came that were surely earlier requests' (passed over); the
    // rest stay owed on the stream (TransmitPacket keeps this count itself).
    void settleAnswers(const std::vector<std::chrono::steady_clock::time_point>& copies,
                       int answers, const std::vector<ReplyKind>& others, std::uint8_t cmd,
                       std::uint8_t fnc);
    // Whether `frame`, a reply for the host, is by its code another
    // command's than `cmd` (`fnc`): a late answer to another request.
    bool otherCommandsAnswer(const std::string& frame, std::uint8_t cmd, std::uint8_t fnc) const;
    // A new connection: nothing learnt of the displays kept; the process's
    // first one draws the start of the numbers.
    void startSession();
    // As when the process started: the next number is `last` + 1, no start
    // drawn yet, no number known as sent (for tests).
    static void restartNumbers(std::uint16_t last = 0);

  private:
    std::optional<LinkSettings> givenSettings_;  // the settings given at creation, if any
    std::string frameOut_;                       // the request frame being sent
    bool transmit(std::uint8_t tCmd, std::uint8_t tFNC, const std::string& DtaStr,
                  std::string& ReceiveString, bool& isBroadCast, const std::string& sPrefix,
                  bool dataAwaited);
    // The request a reply is read for.
    struct Request {
        std::uint8_t cmd = 0, fnc = 0;
        std::uint16_t transNum = 0;
        bool realFrame = true;     // false for tCmd 255
        int pass = 0;              // copies sent before this one
        bool dataAwaited = false;  // a read: its answer carries data
    };
    // Reads the reply that follows an acknowledgement; empty when none for
    // this request came.
    std::string readReply(const std::string& ackBytes, const Request& r);
    // A frame for the host that is not a late reply to an earlier request.
    bool acceptable(const std::string& frame, const Request& r);
    bool lateReply(const std::string& frame, const Request& r);
    // How each node numbers its replies, learnt on this connection.
    std::map<std::uint8_t, Numbering> numbering_;
    // Answers owed to earlier requests on the current stream (of any node), once
    // `consumed` answers that came are counted off (the soonest due first).
    int owedAnswers(int consumed);
    // Replies for the host passed over as earlier requests' in this request.
    std::vector<ReplyKind> passedOver_;
    // Request `transNum` goes out to the current node for the first time.
    void noteNew(std::uint16_t transNum);
    // Framing and check byte good (what CheckPacket checks first).
    bool intact(const std::string& frame) const;
    void raiseStatus(const std::string& text);
    // The host asked to stop (UserAbort).
    bool canceled() const;
};

}  // namespace lumi
