#pragma once

// The link to one display: opens and closes a serial line, a dialled modem
// line or a TCP connection as a classCONNECTION_METHOD says, writes bytes,
// reads bytes with time-outs, reads one reply frame or one acknowledgement,
// sends the handshakes and reconnects a dropped TCP link. Reads wait on the
// device (or poll on the suite's clock when it is not real time), run
// doEvents() between waits and end once the host cancels. No member throws.
//
// Settings ("Lumicue3", "Settings"): MessageResponseTime (ms, read at
// creation), ResponseLongestWait (ms, at creation), SendBufferedAck,
// ConnectTimeOut and NetworkRetryInterval (ms, at each open), SerialDevice<n>
// (the device of CommPort n).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "transmission/link/LinkSettings.h"
#include "transmission/link/Transport.h"
#include "transmission/link/classCONNECTION_METHOD.h"
#include "transmission/link/classrTransVars.h"

namespace lumi {

class TcpTransport;

class classrOutPutRoutines {
  public:
    // `vars` is the state shared with the engine; it must outlive the link.
    // Reads the stored settings at creation and again at each open.
    explicit classrOutPutRoutines(classrTransVars& vars);
    // Uses `settings` throughout instead of the stored ones.
    classrOutPutRoutines(classrTransVars& vars, const LinkSettings& settings);
    ~classrOutPutRoutines();
    classrOutPutRoutines(const classrOutPutRoutines&) = delete;
    classrOutPutRoutines& operator=(const classrOutPutRoutines&) = delete;

    classrTransVars& m_ConnectVars;
    std::string m_LastErrorMessage;    // why the last operation of the link or the display failed
    bool m_CancelConnect = false;      // stop opening or transmitting
    std::int32_t ResponseTimeWait;     // ms one read waits
    std::int32_t ResponseLongestWait;  // ms, the upper reply wait of the buffered transfer
    bool SendBufferedAck = false;      // acknowledgements wait in m_TransBuffer for the next output

    // Events.
    std::function<void(const std::string&)> Disconnect;  // an open TCP link failed
    std::function<void(const std::string&)> status;      // "Trying to reconnect..."

    // Opens the link the record names; True when open. On failure
    // m_LastErrorMessage says why.
    [[nodiscard]] bool OpenConnection(const classCONNECTION_METHOD& ConnectMeth);
    // Closes whatever is open; sets m_CancelConnect. Never fails.
    void CloseConnection();
    // Reopens a dropped TCP link. Only network links reconnect: on other
    // links it sets the lost-link text and returns False.
    [[nodiscard]] bool OpenWinConnection();

    // Sends a waiting acknowledgement and then the bytes; serial and modem
    // output goes in slices of 100 bytes. False when the link is closed or a
    // write failed or made no progress for ResponseTimeWait; writeError() says
    // why. Any length.
    [[nodiscard]] bool TransmitOutStr(std::string_view sTheString);
    // Up to CharsToWaitfor bytes, waiting up to ResponseTimeWait ms for them;
    // 0 takes what waits without waiting. Empty when the link is closed.
    std::string InputStr(const std::string& StringToWaitFor, int CharsToWaitfor);
    // One reply frame, unstuffed, or empty when none completes in time or it
    // grows past kMaxReplyFrameBytes. `myInputBuffer` DLE STX continues a
    // frame an acknowledgement read already began.
    std::string GetPacket(const std::string& myInputBuffer);
    // The next DLE x pair (x not DLE); what it holds when the input runs dry.
    std::string GetAck();
    void SendAck();
    void SendNak();
    // Drops waiting input, sends a waiting acknowledgement, drops input again.
    void ClearInputBuffer();
    // Waits PauseSeconds seconds, keeping the host alive.
    void delay(double PauseSeconds);

    // Drops waiting input only and returns it; notices a link the peer has dropped.
    std::string discardInput();
    // Names the byte stream now held: a line by its device (a reopened line
    // carries what the display sent before), each TCP connection anew.
    const std::string& peer() const { return peer_; }
    // The kind of the link now held, or 0 when none was opened.
    int linkType() const { return linkType_; }
    bool isNetworkLink() const { return linkType_ == NetworkConnect; }
    // The record of the current link, kept from the last open.
    const classCONNECTION_METHOD& connectionMethod() const { return method_; }
    // The text for a serial or modem link that is closed.
    std::string lostLinkText() const;
    // Why the last TransmitOutStr failed.
    const std::string& writeError() const { return writeError_; }
    // Why the last open failed; empty once a link is open.
    const std::string& openFailure() const { return openFailure_; }

    // A time after which no read waits any more, whatever arrives: the
    // engine bounds each phase of a transaction with it. nullopt: none.
    void setReadDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
        readDeadline_ = deadline;
    }
    // Adopts an already open transport as the link of the given kind.
    void attachTransport(std::unique_ptr<Transport> transport, ConnectionType kind,
                         const classCONNECTION_METHOD& method = {});

  private:
    // The settings given at creation, if any.
    std::optional<LinkSettings> givenSettings_;
    LinkSettings settings() const;
    bool openDirect(const classCONNECTION_METHOD& m);
    bool openNetwork(const classCONNECTION_METHOD& m);
    bool openModem(const classCONNECTION_METHOD& m);
    std::unique_ptr<TcpTransport> startTcp(const classCONNECTION_METHOD& m, std::string* error);
    void dropTransport();
    void newPeer(const char* kind);
    std::string peer_;
    // Notices a transport that closed under us and updates the link state.
    void syncState();
    [[nodiscard]] bool writeAll(std::string_view bytes);
    std::string takeAll();
    // Waits for input up to `until`, a slice at a time: on the device when
    // the clock is real, else one poll interval on the clock.
    void awaitInput(std::chrono::steady_clock::time_point until);
    std::chrono::milliseconds responseWait() const;

    std::unique_ptr<Transport> transport_;
    TcpTransport* tcp_ = nullptr;  // transport_ when the link is TCP
    int linkType_ = 0;
    classCONNECTION_METHOD method_;
    std::string lostReason_;
    std::string writeError_;
    std::string openFailure_;
    std::optional<std::chrono::steady_clock::time_point> readDeadline_;
    // The end of a wait that should last `wait`, cut at the read deadline.
    std::chrono::steady_clock::time_point waitEnd(std::chrono::steady_clock::time_point start,
                                                  std::chrono::milliseconds wait) const;
};

}  // namespace lumi
