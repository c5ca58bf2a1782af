/*
 * Holds one link to a display and moves bytes over it, whatever the transport. OpenConnection
 * picks the serial, TCP or modem opener, which installs the transport; from then on output passes
 * through TransmitOutStr to writeAll, and input through InputStr, which GetPacket and GetAck call
 * one byte at a time. Around these calls syncState carries a closed transport over into the shared
 * m_ConnectionOpen flag, so a drop is noticed at the next read or write. Acknowledgements can wait
 * in the shared m_TransBuffer until the next output. CloseConnection leaves m_CancelConnect set;
 * OpenConnection or attachTransport clears it.
 */
#include "transmission/link/classrOutPutRoutines.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "transmission/link/DTFileRoutines.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/ModemTransport.h"
#include "transmission/link/SerialTransport.h"
#include "transmission/link/TcpTransport.h"
#include "transmission/link/TransferLogState.h"
#include "transmission/protocol/AckReader.h"
#include "transmission/protocol/FrameReader.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

namespace {

using std::chrono::milliseconds;

// Each slice must have left the transport before the next is offered, so 250 bytes go out as 100,
// 100 and 50.
constexpr std::size_t kSerialSlice = 100;
constexpr milliseconds kPoll{1};
// Longest stretch a read blocks on the device before the host's events get
// their turn.
constexpr milliseconds kInputSlice{10};
constexpr milliseconds kConnectPoll{5};
constexpr long kDirectRetryWindowMs = 2000;

std::string seconds(std::int32_t ms) { return formatNumber(static_cast<double>(ms) / 1000.0); }

// Mode 2 mutes the lines that carry packet bytes; state and error lines do not ask here.
bool dataLinesLogged() { return TransferLogMode() != 2; }

}  // namespace

classrOutPutRoutines::classrOutPutRoutines(classrTransVars& vars)
    : classrOutPutRoutines(vars, LinkSettings::read()) {
    // The delegated constructor stored the settings just read. Dropping them makes settings() read
    // the stored values afresh at each open, while the two response waits keep their values from
    // creation.
    givenSettings_.reset();
}

classrOutPutRoutines::classrOutPutRoutines(classrTransVars& vars, const LinkSettings& settings)
    : m_ConnectVars(vars),
      ResponseTimeWait(static_cast<std::int32_t>(settings.messageResponseTime)),
      ResponseLongestWait(static_cast<std::int32_t>(settings.responseLongestWait)),
      givenSettings_(settings) {}

LinkSettings classrOutPutRoutines::settings() const {
    return givenSettings_ ? *givenSettings_ : LinkSettings::read();
}

// Closes the transport directly, without the one-second pause and the log line of CloseConnection.
classrOutPutRoutines::~classrOutPutRoutines() {
    if (transport_) transport_->close();
}

// A negative wait counts as zero: a read then looks once and does not wait.
milliseconds classrOutPutRoutines::responseWait() const {
    return milliseconds(std::max(0, ResponseTimeWait));
}

// With a wait of 3000 ms and a read deadline 1200 ms after start, the wait ends at 1200 ms.
std::chrono::steady_clock::time_point classrOutPutRoutines::waitEnd(
    std::chrono::steady_clock::time_point start, milliseconds wait) const {
    const auto end = start + wait;
    return readDeadline_ && *readDeadline_ < end ? *readDeadline_ : end;
}

void classrOutPutRoutines::delay(double PauseSeconds) {
    if (PauseSeconds > 0) waitMilliseconds(static_cast<int>(std::lround(PauseSeconds * 1000.0)));
}

std::string classrOutPutRoutines::lostLinkText() const {
    std::string text;
    switch (linkType_) {
        case DirectConnect:
            text = "Lost Direct Connection ";
            break;
        case ModemConnect:
            text = "Lost Modem Connection ";
            break;
        case NetworkConnect:
            text = "Lost Network Connection ";
            break;
        default:
            return "No Connection Open ";
    }
    if (!lostReason_.empty()) text += "- " + lostReason_;
    return text;
}

void classrOutPutRoutines::attachTransport(std::unique_ptr<Transport> transport,
                                           ConnectionType kind,
                                           const classCONNECTION_METHOD& method) {
    dropTransport();
    transport_ = std::move(transport);
    // The cast gives null for a network link whose transport is not a TcpTransport, so users of
    // tcp_ test it first.
    tcp_ = kind == NetworkConnect ? dynamic_cast<TcpTransport*>(transport_.get()) : nullptr;
    linkType_ = kind;
    method_ = method;
    // The record may name another kind, as the default argument does, so it is brought in line
    // with linkType_.
    method_.HowToConnect(kind);
    newPeer("attached");
    lostReason_.clear();
    m_CancelConnect = false;
    // A null or closed transport is accepted, but the link then counts as closed.
    m_ConnectVars.m_ConnectionOpen = transport_ && transport_->isOpen();
}

// The counter is shared by all link objects and atomic, so two connections never get the same
// number, even when opened on different threads. The first one attached gives "attached#1".
void classrOutPutRoutines::newPeer(const char* kind) {
    static std::atomic<std::uint64_t> connections{0};
    peer_ = std::string(kind) + "#" + std::to_string(++connections);
}

// tcp_ points into transport_, so both are cleared together. m_ConnectionOpen is left alone; the
// callers set it.
void classrOutPutRoutines::dropTransport() {
    if (transport_) transport_->close();
    transport_.reset();
    tcp_ = nullptr;
}

// Acts only on the change from open to closed, so one loss is logged once and raises Disconnect at
// most once. The closed transport stays in place, because its error text and the bytes it still
// holds are needed afterwards.
void classrOutPutRoutines::syncState() {
    if (!transport_ || transport_->isOpen() || !m_ConnectVars.m_ConnectionOpen) return;
    // Cleared before the Disconnect handler runs, so a handler that calls back into the link finds
    // it closed and does not set off the event again.
    m_ConnectVars.m_ConnectionOpen = false;
    lostReason_ = transport_->lastError();
    if (linkType_ == NetworkConnect) {
        // A close by the peer is only logged; Disconnect is raised for errors alone.
        if (tcp_ && tcp_->peerClosed()) {
            WriteDebugLog("Winsock Closed", 1);
        } else {
            const std::string text = "Winsock Error # " +
                                     std::to_string(tcp_ ? tcp_->errorNumber() : 0) +
                                     " Desc: " + transport_->lastError() + " Source Winsock";
            WriteDebugLog(text, 1);
            if (Disconnect) Disconnect(text);
        }
    } else {
        WriteDebugLog(lostLinkText(), 2);
    }
}

// ---- opening and closing -------------------------------------------------

bool classrOutPutRoutines::OpenConnection(const classCONNECTION_METHOD& ConnectMeth) {
    m_LastErrorMessage = "Setting for Ack";
    const LinkSettings settingsNow = settings();
    SendBufferedAck = settingsNow.sendBufferedAck;
    m_LastErrorMessage = "Couldn't Close Connection";
    // Also sets m_CancelConnect and, when a transport was held, pauses a second.
    CloseConnection();
    m_LastErrorMessage = "Couldn't Add Message to Log";
    WriteDebugLog("Entering Open Connection with ID of" + std::to_string(ConnectMeth.dispID()), 2);
    try {
        // Must come after CloseConnection. With the flag still set, openNetwork would skip its
        // wait and the first pass below would close whatever it had opened.
        m_CancelConnect = false;
        // The failure text is set ahead of each step, so that when a step throws, the catch below
        // finds the matching reason and keeps it in openFailure_.
        m_LastErrorMessage = "Couldn't Read ConnectTimeOut from Registry";
        long timeoutMs = settingsNow.connectTimeOut;
        m_LastErrorMessage = "Couldn't Open Connection";
        delay(1);
        auto& c = clock();
        const auto start = c.steadyNow();
        bool open = false;
        // The time is checked between attempts only, so a running attempt may outlast the limit.
        // With a time-out of 10000 ms and a network retry interval of 4000 ms, attempts start at
        // about 0, 4 and 8 seconds and the last ends near 12. A time-out of zero makes no attempt
        // at all.
        while (!open && c.steadyNow() - start < milliseconds(timeoutMs)) {
            linkType_ = ConnectMeth.HowToConnect();
            switch (ConnectMeth.HowToConnect()) {
                case DirectConnect:
                    open = openDirect(ConnectMeth);
                    // From the first attempt on, the short window replaces the configured
                    // time-out, still counted from the same start. A port that fails quickly is
                    // tried about every 200 ms for 2 seconds; if the first try alone took longer,
                    // there is no second.
                    timeoutMs = kDirectRetryWindowMs;
                    if (!open) c.sleepFor(milliseconds(200));
                    break;
                case NetworkConnect:
                    open = openNetwork(ConnectMeth);
                    // Cancelling ends the retries at once. The link is already marked closed,
                    // since CloseConnection ran before the loop.
                    if (!open && m_LastErrorMessage == "User Canceled") return false;
                    break;
                case ModemConnect:
                    open = openModem(ConnectMeth);
                    if (!open && m_LastErrorMessage == "User Canceled") return false;
                    break;
                default:
                    m_LastErrorMessage = "Unknown Connection Type";
                    // No elapsed time is below zero, so the loop ends after this pass.
                    timeoutMs = 0;
                    break;
            }
            m_ConnectVars.m_ConnectionOpen = open;
            // Keeps the low byte: a dispID of 300 (0x012C) gives 44 (0x2C), and -1 gives 255.
            m_ConnectVars.m_DestNode = static_cast<std::uint8_t>(ConnectMeth.dispID() & 0xFF);
            method_ = ConnectMeth;
            // The host may cancel while an attempt runs, so even a link that has just opened is
            // closed again.
            if (m_CancelConnect) {
                CloseConnection();
                open = false;
                break;
            }
            m_ConnectVars.m_BCC_MODE = false;
        }
        if (!open) {
            const std::string why = m_LastErrorMessage;
            CloseConnection();
            m_LastErrorMessage = why;
            openFailure_ = why;
        } else {
            m_LastErrorMessage.clear();
            openFailure_.clear();
        }
        WriteDebugLog(std::string("Connection opened?") + (open ? "True" : "False"), 2);
        return m_ConnectVars.m_ConnectionOpen;
    } catch (const std::exception&) {
        CloseConnection();
        openFailure_ = m_LastErrorMessage;
        return false;
    }
}

bool classrOutPutRoutines::openDirect(const classCONNECTION_METHOD& m) {
    const std::string device = serialDeviceForPort(m.CommPort());
    // serialSettingsText: 8 data bits, no parity, 1 stop bit; the speed varies.
    const double baud = Val(m.BaudRate());
    std::string error;
    std::unique_ptr<SerialTransport> port;
    // The range test comes before the cast, so the speed always fits an int; a speed outside it
    // fails without touching the port.
    if (!device.empty() && baud >= 1 && baud <= 4000000)
        port = SerialTransport::open(device, static_cast<int>(baud), &error);
    if (!port) {
        m_LastErrorMessage = "Could not open Direct Connection ";
        return false;
    }
    transport_ = std::move(port);
    tcp_ = nullptr;
    peer_ = "line:" + device;
    lostReason_.clear();
    return true;
}

std::unique_ptr<TcpTransport> classrOutPutRoutines::startTcp(const classCONNECTION_METHOD& m,
                                                             std::string* error) {
    return TcpTransport::start(trim(m.IPAddress()), networkPortOf(m.CommPort()), error);
}

bool classrOutPutRoutines::openNetwork(const classCONNECTION_METHOD& m) {
    dropTransport();
    std::string error;
    auto tcp = startTcp(m, &error);
    const long intervalMs = settings().networkRetryInterval;
    // m_Canceled is looked at once per attempt; the wait below watches m_CancelConnect.
    if (m_ConnectVars.m_Canceled) {
        m_LastErrorMessage = "User Canceled";
        return false;
    }
    bool open = tcp && tcp->state() == TcpTransport::State::Connected;
    auto& c = clock();
    const auto deadline = c.steadyNow() + milliseconds(intervalMs);
    // A failed or null tcp does not end this wait early. Sitting out the whole interval is what
    // spaces the retries of OpenConnection, which adds no pause of its own for network links.
    while (!open && !m_CancelConnect && c.steadyNow() < deadline) {
        doEvents();
        c.sleepFor(kConnectPoll);
        open = tcp && tcp->state() == TcpTransport::State::Connected;
    }
    if (!open) {
        m_LastErrorMessage = "Could not open Network Connection - " + m.IPAddress();
        return false;
    }
    WriteDebugLog("Winsock Connected", 1);
    // Taken before the move, which leaves tcp empty.
    tcp_ = tcp.get();
    transport_ = std::move(tcp);
    newPeer("tcp");
    lostReason_.clear();
    return true;
}

bool classrOutPutRoutines::openModem(const classCONNECTION_METHOD& m) {
    const std::string device = serialDeviceForPort(m.CommPort());
    const double baudValue = Val(m.BaudRate());
    // Unlike openDirect, a speed out of range is replaced, not refused: 150 becomes 9600, while
    // 19200 stays.
    const int baud =
        (baudValue >= 300 && baudValue <= 4000000) ? static_cast<int>(baudValue) : 9600;
    // Each dial gets at least a second, so a time-out of 500 ms becomes 1000.
    const milliseconds dialWait(std::max(1000L, settings().connectTimeOut));
    auto canceled = [this] { return m_ConnectVars.m_Canceled || m_CancelConnect; };
    std::string statusText;
    // Up to three dials, each after a two-second pause, all within one attempt of OpenConnection.
    for (int attempt = 0; attempt < 3; ++attempt) {
        delay(2);
        if (attempt > 0 && m_ConnectVars.m_Canceled) {
            m_LastErrorMessage = "User Canceled";
            return false;
        }
        auto dialled = ModemTransport::dial(device, baud, m.PhoneNumber(), dialWait, canceled);
        statusText = dialled.status;
        if (dialled.line) {
            transport_ = std::move(dialled.line);
            tcp_ = nullptr;
            peer_ = "line:" + device;
            lostReason_.clear();
            return true;
        }
        if (statusText == "Canceled") {
            // OpenConnection compares this exact text to stop retrying, so the two must stay the
            // same.
            m_LastErrorMessage = "User Canceled";
            return false;
        }
    }
    m_LastErrorMessage = "Could not open Modem Connection - " + statusText;
    return false;
}

void classrOutPutRoutines::CloseConnection() {
    try {
        if (transport_) {
            dropTransport();
            delay(1);
        }
    } catch (...) {
        // Closing never fails.
    }
    m_ConnectVars.m_ConnectionOpen = false;
    // Ends a connect wait in progress when the host closes the link from within doEvents().
    m_CancelConnect = true;
    WriteDebugLog("Closing Connection", 2);
}

bool classrOutPutRoutines::OpenWinConnection() {
    if (linkType_ != NetworkConnect) {
        m_LastErrorMessage = lostLinkText();
        return false;
    }
    auto& c = clock();
    const auto deadline = c.steadyNow() + milliseconds(settings().connectTimeOut);
    // Cleared up front, so every failing path leaves the link marked closed.
    m_ConnectVars.m_ConnectionOpen = false;
    if (status) status("Trying to reconnect...");
    WriteDebugLog("Trying to reconnect", 1);
    dropTransport();
    std::string error;
    auto tcp = startTcp(method_, &error);
    // A null tcp counts as failed. The loop below therefore runs only with a real object, and a
    // failure ends it at once instead of using up the time-out. This is a single attempt, made
    // with the record kept from the last open.
    auto state = tcp ? tcp->state() : TcpTransport::State::Failed;
    while (state == TcpTransport::State::Connecting && !m_CancelConnect &&
           c.steadyNow() < deadline) {
        doEvents();
        c.sleepFor(kConnectPoll);
        state = tcp->state();
    }
    if (state == TcpTransport::State::Connected) {
        WriteDebugLog("Winsock Connected", 1);
        tcp_ = tcp.get();
        transport_ = std::move(tcp);
        newPeer("tcp");
        lostReason_.clear();
        m_ConnectVars.m_ConnectionOpen = true;
        return true;
    }
    m_LastErrorMessage =
        "Failed to reconnect after waiting " + seconds(ResponseTimeWait) + " sec. ";
    return false;
}

// ---- output --------------------------------------------------------------

bool classrOutPutRoutines::writeAll(std::string_view bytes) {
    // Succeeds only when the transport has taken every byte and has nothing left unsent. The limit
    // applies to time without progress, not to the whole write, so a slow link that keeps moving
    // may take as long as it needs.
    auto& c = clock();
    // At least a second: a ResponseTimeWait of 300 ms gives 1000, and 3000 stays 3000.
    const milliseconds stall = std::max(responseWait(), milliseconds(1000));
    auto lastProgress = c.steadyNow();
    std::size_t off = 0;
    std::size_t pending = 0;
    while (true) {
        if (!transport_ || !transport_->isOpen()) {
            // The reason is saved before syncState, which may run the host's Disconnect handler.
            writeError_ = transport_ && !transport_->lastError().empty() ? transport_->lastError()
                                                                         : "link closed";
            syncState();
            return false;
        }
        bool progress = false;
        if (off < bytes.size()) {
            const long n = transport_->send(bytes.substr(off));
            if (n < 0) {
                writeError_ =
                    transport_->lastError().empty() ? "write failed" : transport_->lastError();
                syncState();
                return false;
            }
            // send may take only part: if it accepts 100 of 250 bytes, the next pass offers the
            // remaining 150.
            off += static_cast<std::size_t>(n);
            progress = n > 0;
        }
        const std::size_t nowPending = transport_->unsent();
        // Draining counts as progress too. With all bytes handed over, unsent() falling from 40 to
        // 25 still restarts the stall timer.
        progress = progress || nowPending < pending;
        pending = nowPending;
        if (off >= bytes.size() && pending == 0) return true;
        if (progress) {
            lastProgress = c.steadyNow();
        } else if (c.steadyNow() - lastProgress >= stall) {
            writeError_ = "write timed out after " +
                          seconds(static_cast<std::int32_t>(stall.count())) + " sec.";
            return false;
        }
        c.sleepFor(kPoll);
    }
}

bool classrOutPutRoutines::TransmitOutStr(std::string_view sTheString) {
    // Held acknowledgements go out in front; without them the bytes are
    // written as given.
    std::string joined;
    // A view of either the caller's bytes or joined, which is declared outside the if so that it
    // lives until the write is done.
    std::string_view out = sTheString;
    if (!m_ConnectVars.m_TransBuffer.empty()) {
        joined = m_ConnectVars.m_TransBuffer;
        joined += sTheString;
        out = joined;
    }
    // Emptied before the write is tried, so a held acknowledgement goes out at most once and is
    // not repeated after a failure.
    m_ConnectVars.m_TransBuffer.clear();
    writeError_.clear();
    // Nothing to send counts as success, even on a closed link.
    if (out.empty()) return true;
    try {
        // Picks up a drop since the last call, before the flag is trusted.
        syncState();
        if (!m_ConnectVars.m_ConnectionOpen || !transport_) {
            writeError_ = "link closed";
            return false;
        }
        bool ok = true;
        if (linkType_ == NetworkConnect) {
            ok = writeAll(out);
        } else {
            for (std::size_t off = 0; ok && off < out.size(); off += kSerialSlice) {
                if (!m_ConnectVars.m_ConnectionOpen) {
                    writeError_ = "link closed";
                    ok = false;
                    break;
                }
                ok = writeAll(out.substr(off, kSerialSlice));
            }
        }
        if (!ok) {
            WriteDebugLog("Error in transmitoutstr:" + writeError_, 2);
            return false;
        }
        // The level is tested first, which spares building the annotated text when the line would
        // not be logged.
        if (dataLinesLogged() && debugLogSelects(1))
            WriteDebugLog("Data Out:" + AnnotatePacket(out), 1);
        return true;
    } catch (const std::exception& e) {
        writeError_ = e.what();
        WriteDebugLog("Error in transmitoutstr:" + writeError_, 2);
        return false;
    }
}

void classrOutPutRoutines::SendAck() {
    const std::string ack{kDLE, kACK};
    if (SendBufferedAck) {
        // Assigned, not appended: two acknowledgements in a row without output between them leave
        // a single DLE ACK.
        m_ConnectVars.m_TransBuffer = ack;
    } else {
        (void)TransmitOutStr(ack);
    }
}

void classrOutPutRoutines::SendNak() {
    // Clears the rest of the rejected reply, which could otherwise be read as the answer to the
    // NAK. This also sends a held acknowledgement ahead of it.
    ClearInputBuffer();
    (void)TransmitOutStr(std::string{kDLE, kNAK});
}

// ---- input ---------------------------------------------------------------

std::string classrOutPutRoutines::takeAll() {
    if (!transport_) return {};
    const std::size_t n = transport_->bytesAvailable();
    std::string out = n > 0 ? transport_->read(n) : std::string();
    // Comes after the read, so bytes that arrived before the link closed are still returned.
    syncState();
    return out;
}

std::string classrOutPutRoutines::discardInput() { return takeAll(); }

// May return well before `until`, so callers loop and test again. With 500 ms left it blocks for
// at most 10, which lets doEvents() run in between.
void classrOutPutRoutines::awaitInput(std::chrono::steady_clock::time_point until) {
    auto& c = clock();
    if (c.realTime() && transport_) {
        // Rounded up, so that 0.4 ms left asks for 1 ms and not for zero. A time already past
        // turns negative and is clamped to zero.
        const auto left = std::chrono::ceil<milliseconds>(until - c.steadyNow());
        if (transport_->waitForInput(std::clamp(left, milliseconds(0), kInputSlice))) return;
    }
    // Also reached when the device wait brought nothing, which keeps the caller's loop from
    // spinning.
    c.sleepFor(kPoll);
}

// The empty string makes TransmitOutStr write just the held acknowledgement, if there is one. The
// second take removes what came in meanwhile.
void classrOutPutRoutines::ClearInputBuffer() {
    (void)takeAll();
    (void)TransmitOutStr("");
    (void)takeAll();
}

std::string classrOutPutRoutines::InputStr(const std::string& /*StringToWaitFor*/,
                                           int CharsToWaitfor) {
    try {
        syncState();
        if (!m_ConnectVars.m_ConnectionOpen || !transport_) return {};
        auto& c = clock();
        std::string got;
        // Negative counts are treated as 0, which takes what is there without waiting.
        const std::size_t want = CharsToWaitfor > 0 ? static_cast<std::size_t>(CharsToWaitfor) : 0;
        if (want == 0) {
            got = takeAll();
        } else if (linkType_ == NetworkConnect) {
            // Byte-by-byte reads are logged as one burst by their caller.
            const bool logged = dataLinesLogged() && want > 1;
            if (logged) WriteDebugLog("Waiting for Input Data...", 2);
            auto deadline = waitEnd(c.steadyNow(), responseWait());
            std::size_t seen = 0;
            while (true) {
                // Bytes already held need no call on the device.
                const std::size_t held = transport_->buffered();
                const std::size_t n = held >= want ? held : transport_->bytesAvailable();
                syncState();
                // A closed link ends the read here only when no bytes are left; what arrived
                // before the close is still handed over.
                if (!m_ConnectVars.m_ConnectionOpen && n == 0) return {};
                if (n >= want) break;
                if (m_ConnectVars.m_Canceled) {
                    m_LastErrorMessage = "User Canceled";
                    // Cancelling stops the wait, but the bytes already there are still read below.
                    break;
                }
                if (n != seen) {
                    WriteDebugLog("*********** BUFFER SIZE IS " + std::to_string(n), 2);
                    // On TCP the wait restarts whenever more bytes arrive. With a wait of 3000 ms
                    // and 20 bytes wanted, 5 bytes arriving at 2900 ms move the end to 5900,
                    // unless the read deadline comes first.
                    if (n > seen) deadline = waitEnd(c.steadyNow(), responseWait());
                    seen = n;
                }
                if (!m_ConnectVars.m_ConnectionOpen || c.steadyNow() >= deadline) break;
                doEvents();
                awaitInput(deadline);
            }
            got = transport_ ? transport_->read(want) : std::string();
            if (logged && debugLogSelects(2))
                WriteDebugLog("#### Data Received Size [" + std::to_string(got.size()) +
                                  "] Data [" + got + "] ####",
                              2);
        } else {
            // On a serial or modem line one wait covers the whole request: 5 of 20 bytes arriving
            // at 2900 ms do not extend an end at 3000, and those 5 are returned.
            const auto end = waitEnd(c.steadyNow(), responseWait());
            std::size_t n = 0;
            while (true) {
                n = transport_->bytesAvailable();
                syncState();
                // Unlike the TCP branch, a line that closed gives nothing, even if bytes were
                // waiting.
                if (!m_ConnectVars.m_ConnectionOpen) return {};
                if (n >= want) break;
                if (m_ConnectVars.m_Canceled) {
                    m_LastErrorMessage = "User Canceled";
                    break;
                }
                if (c.steadyNow() >= end) break;
                doEvents();
                awaitInput(end);
            }
            if (n == 0) return {};
            got = transport_->read(std::min(want, n));
        }
        // Single-byte reads are left out; GetPacket logs their bytes together.
        if (CharsToWaitfor != 1 && debugLogSelects(1))
            WriteDebugLog("Data In: " + AnnotatePacket(got), 1);
        return got;
    } catch (const std::exception& e) {
        WriteDebugLog(std::string("Error in inputstr:") + e.what(), 2);
        // Marks the link closed, which also ends the read loops of GetPacket and GetAck.
        CloseConnection();
        return {};
    }
}

std::string classrOutPutRoutines::GetPacket(const std::string& myInputBuffer) {
    FrameReader reader;
    // GetAck has already consumed these two bytes, so the reader must start inside the frame
    // instead of looking for its beginning.
    if (myInputBuffer == std::string{kDLE, kSTX}) reader.startInFrame();
    auto& c = clock();
    // A frame that keeps trickling in still has to end some time.
    const auto deadline =
        waitEnd(c.steadyNow(),
                4 * std::max(responseWait(), milliseconds(std::max(0, ResponseLongestWait))));
    while (m_ConnectVars.m_ConnectionOpen && !m_ConnectVars.m_Canceled) {
        // Needed besides the limit inside InputStr, which still returns bytes already buffered
        // after the deadline; a steady stream would otherwise keep this loop going.
        if (readDeadline_ && c.steadyNow() >= *readDeadline_) break;
        const std::string b = InputStr("", 1);
        // Empty means that no byte came within one response wait, or that the link closed.
        if (b.empty()) break;
        const auto step = reader.feed(b[0]);
        // Reading byte by byte leaves whatever follows the frame in the transport for the next
        // read.
        if (step == FrameReader::Step::Complete) break;
        if (step == FrameReader::Step::TooLong) {
            WriteDebugLog(
                "Reply dropped - longer than " + std::to_string(kMaxReplyFrameBytes) + " bytes", 2);
            break;
        }
        // The limit is four times the larger of the two waits: 3000 and 5000 ms allow 20 seconds
        // for the frame, less if the read deadline falls earlier. Each byte also has its own
        // response wait, so a silent link ends sooner.
        if (c.steadyNow() >= deadline) {
            WriteDebugLog("Reply dropped - not complete in time", 2);
            break;
        }
    }
    if (dataLinesLogged() && debugLogSelects(1))
        WriteDebugLog("Data In: " + AnnotatePacket(reader.held()), 1);
    return reader.frame();
}

std::string classrOutPutRoutines::GetAck() {
    AckReader reader;
    auto& c = clock();
    while (m_ConnectVars.m_ConnectionOpen && !m_ConnectVars.m_Canceled) {
        // There is no limit here for the pair as a whole: each byte gets its own response wait,
        // and the read deadline, when set, bounds them together.
        if (readDeadline_ && c.steadyNow() >= *readDeadline_) break;
        const std::string b = InputStr("", 1);
        if (b.empty()) break;
        if (reader.feed(b[0]) != AckReader::Step::More) break;
    }
    // May be empty or incomplete after a time-out, cancel or close, so callers must compare it
    // with the full pair they expect.
    return reader.held();
}

}  // namespace lumi
