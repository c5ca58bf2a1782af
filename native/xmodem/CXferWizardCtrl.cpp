/*
 * Runs an XMODEM send as one blocking call. TransferFileByXModem refuses re-entry, hands the work
 * to a status view if one is installed, and ends in transfer(), which waits for the receiver's
 * start request, sends numbered blocks and closes with EOT. A block goes out through sendPacket
 * and is judged by awaitAnswer; when it is refused or unanswered it is sent again, up to ten
 * attempts. Cancelling works through flags that the waits and loops poll. The counters kept along
 * the way reach the view through snapshot() and refreshView, about once a second.
 */
#include "native/xmodem/CXferWizardCtrl.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Wait.h"

namespace lumi {

namespace {

using std::chrono::milliseconds;

constexpr char kSOH = 0x01;
constexpr char kSTXByte = 0x02;
constexpr char kEOT = 0x04;
constexpr char kACKByte = 0x06;
constexpr char kNAKByte = 0x15;
constexpr char kCAN = 0x18;
// With kWaitMs this bounds a silent receiver: ten waits of ten seconds, so the start phase gives
// up after about 100 seconds.
constexpr int kTries = 10;
constexpr std::int64_t kWaitMs = 10000;
constexpr std::int64_t kRefreshMs = 1000;
constexpr std::int64_t kSettleQuietMs = 100;
constexpr std::int64_t kSettleMaxMs = 1000;

// Entry i is the CRC of the single byte i, so crc16 can take a byte per step and not a bit. For i
// = 1, 0x0100 shifts up to 0x8000 in seven steps and the eighth pushes the top bit out, leaving
// 0x1021.
const std::array<std::uint16_t, 256>& crcTable() {
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            t[i] = crc;
        }
        return t;
    }();
    return table;
}

// Uses the steady clock, so a change of the system time cannot stretch or cut a wait.
std::int64_t nowMs() {
    return std::chrono::duration_cast<milliseconds>(clock().steadyNow().time_since_epoch()).count();
}

std::mutex g_uiMutex;
std::shared_ptr<IXferWizardUi> g_ui;

}  // namespace

void setXferWizardUi(std::shared_ptr<IXferWizardUi> ui) {
    std::lock_guard l(g_uiMutex);
    g_ui = std::move(ui);
}

// Returns a shared copy, so the caller's object stays alive even if another one is installed
// meanwhile.
std::shared_ptr<IXferWizardUi> xferWizardUi() {
    std::lock_guard l(g_uiMutex);
    return g_ui;
}

// attempts counts the first try too, so retries is one less, and 0 before anything was tried.
XferStatusTexts xferStatusTexts(const XferStatusSnapshot& s) {
    XferStatusTexts t;
    t.fileName = s.fileName;
    t.packet = std::to_string(s.blocksSent);
    t.packetOf = std::to_string(s.blocksInFile);
    t.errorChecking = s.mode == 1 ? "Checksum" : s.mode == 3 ? "XModem 1-K" : "XModem CRC";
    t.lastError = s.lastError;
    t.retries = std::to_string(s.attempts > 0 ? s.attempts - 1 : 0);
    t.totalRetries = std::to_string(s.totalRetries);
    t.bytesSent = std::to_string(s.bytesSent);
    t.bytesOf = std::to_string(s.fileLength);
    // Speed and remaining time stay empty until a block and a whole second have passed, which also
    // avoids a division by zero. With 1280 of 5120 bytes sent in 2 s, the speed is 640 and 3840 /
    // 640 = 6 s remain. bytesSent counts padding and can pass fileLength, so the difference is
    // held at 0 to keep the unsigned subtraction from wrapping.
    if (s.bytesSent > 0 && s.elapsedSeconds > 0) {
        const double bps = static_cast<double>(s.bytesSent) / static_cast<double>(s.elapsedSeconds);
        t.avgBps = std::to_string(static_cast<long long>(bps));
        if (bps > 0)
            t.remaining = std::to_string(static_cast<long long>(
                static_cast<double>(s.fileLength > s.bytesSent ? s.fileLength - s.bytesSent : 0) /
                bps));
    }
    t.elapsed = std::to_string(s.elapsedSeconds);
    t.byteDelay = std::to_string(s.byteDelay);
    return t;
}

CXferWizardCtrl::CXferWizardCtrl() { (void)crcTable(); }

std::uint16_t CXferWizardCtrl::crc16(const std::string& bytes) {
    const auto& table = crcTable();
    std::uint16_t crc = 0;
    for (unsigned char b : bytes)
        crc = static_cast<std::uint16_t>(table[((crc >> 8) ^ b) & 0xFF] ^ (crc << 8));
    return crc;
}

// Exercises both host events once: sends four zero bytes, then asks for up to ten and drops them.
void CXferWizardCtrl::TestGetData() {
    std::string out(4, '\0');
    if (SendData) SendData(out);
    std::string in;
    if (GetData) GetData(in, 10);
}

// Just raises flags; the transfer stops at its next check. They are plain bools, so call this on
// the transfer's own thread, for example from an event handler. userCancel_ tells this apart from
// a cancel by the receiver.
void CXferWizardCtrl::CancelTransfer() {
    cancel_ = true;
    userCancel_ = true;
}

void CXferWizardCtrl::AboutBox() {
    if (auto ui = xferWizardUi()) ui->aboutBox();
}

XferStatusSnapshot CXferWizardCtrl::snapshot() const {
    XferStatusSnapshot s;
    s.fileName = fileName_;
    s.blocksSent = blocksSent_;
    s.blocksInFile = blocksInFile_;
    s.mode = mode_;
    s.lastError = lastErrorText_;
    s.attempts = attempts_;
    s.totalRetries = totalRetries_;
    s.bytesSent = bytesSent_;
    s.fileLength = fileLength_;
    // startMs_ has meaning during a call only, so an idle sender reports 0.
    s.elapsedSeconds = busy_ ? (nowMs() - startMs_) / 1000 : 0;
    s.byteDelay = byteDelay_;
    return s;
}

void CXferWizardCtrl::refreshView(bool force) {
    if (!view_) return;
    const std::int64_t now = nowMs();
    // A lastRefreshMs_ of -1 means nothing was shown yet in this call, so the first refresh passes
    // at once.
    if (!force && lastRefreshMs_ >= 0 && now - lastRefreshMs_ < kRefreshMs) return;
    lastRefreshMs_ = now;
    view_->show(snapshot());
}

// Clears the results and flags of the previous run but leaves the settings alone. mode_ is cleared
// as well, so transfer() must save it beforehand.
void CXferWizardCtrl::resetState() {
    mode_ = 0;
    attempts_ = totalRetries_ = 0;
    blockNumber_ = 0;
    blocksInFile_ = blocksSent_ = bytesSent_ = fileLength_ = 0;
    cancel_ = userCancel_ = receiverCancel_ = false;
    lastError_ = 0;
    lastErrorText_.clear();
}

void CXferWizardCtrl::setError(std::int32_t number, const std::string& text) {
    lastError_ = number;
    lastErrorText_ = text;
}

bool CXferWizardCtrl::TransferFileByXModem(const std::string& sFileName,
                                           std::int32_t lTransferMode) {
    // Handlers and doEvents() can run host code in the middle of a transfer, and that code may
    // call this again.
    if (busy_) return false;
    busy_ = true;
    fileName_ = sFileName;
    // Keeps the low 16 bits with their sign, so 0x10003 counts as mode 3.
    const std::int32_t requested = static_cast<std::int16_t>(lTransferMode & 0xFFFF);
    startMs_ = nowMs();
    lastRefreshMs_ = -1;
    bool result = false;
    std::unique_ptr<IXferStatusView> view;
    if (auto ui = xferWizardUi()) view = ui->createStatusView();
    auto run = [this, requested] {
        mode_ = requested;
        return transfer();
    };
    // An exception from a host handler or the view becomes a false result, so the lines below
    // still clear view_ and busy_; a busy_ left set would refuse later calls.
    try {
        if (view) {
            view_ = view.get();
            result = view->run(statusDisplayMethod_ != 0, run, [this] { CancelTransfer(); });
        } else {
            result = run();
        }
    } catch (...) {
        result = false;
    }
    // view_ does not own the window, which is destroyed when this function returns.
    view_ = nullptr;
    busy_ = false;
    return result;
}

// Returns 0 to 255, or -1 when nothing came. The refresh here keeps the window current during long
// waits.
int CXferWizardCtrl::readByte() {
    std::string s;
    if (GetData) GetData(s, 1);
    refreshView();
    if (s.empty()) {
        // Nothing came: give the host and the clock a moment.
        doEvents();
        clock().sleepFor(milliseconds(1));
        return -1;
    }
    return static_cast<unsigned char>(s[0]);
}

void CXferWizardCtrl::sendPacket(const std::string& packet) {
    // The piece is taken by value because a handler gets a changeable reference, and the packet
    // may have to be sent again intact. The delay follows a piece, not a byte: 132 bytes with a
    // maximum of 50 go as 50, 50 and 32 with three delays.
    auto send = [this](std::string piece) {
        if (SendData) SendData(piece);
        if (byteDelay_ > 0) clock().sleepFor(milliseconds(byteDelay_));
    };
    if (maxBlockSize_ <= 0) {
        send(packet);
        return;
    }
    for (std::size_t off = 0; off < packet.size(); off += static_cast<std::size_t>(maxBlockSize_))
        send(packet.substr(off, static_cast<std::size_t>(maxBlockSize_)));
}

void CXferWizardCtrl::settle() {
    // A receiver flushes its input right after it refuses: wait until the
    // line has been quiet a moment so that the repeat is not flushed too.
    const std::int64_t start = nowMs();
    std::int64_t quietSince = start;
    while (!cancel_ && nowMs() - quietSince < kSettleQuietMs && nowMs() - start < kSettleMaxMs) {
        std::string s;
        if (GetData) GetData(s, 0);
        if (!s.empty()) quietSince = nowMs();
        doEvents();
        clock().sleepFor(milliseconds(10));
    }
}

// The ten seconds run from entry, so stray bytes do not extend them. A timeout and a cancel both
// give Failed; callers tell them apart by cancel_.
CXferWizardCtrl::Answer CXferWizardCtrl::awaitAnswer() {
    const std::int64_t start = nowMs();
    int cans = 0;
    while (true) {
        if (cancel_) return Answer::Failed;
        if (nowMs() - start > kWaitMs) return Answer::Failed;
        const int b = readByte();
        if (b < 0) continue;
        if (b == kACKByte) return Answer::Ack;
        if (b == kNAKByte || b == kEOT) return Answer::Refused;
        // One CAN may be line noise, so it takes two. They need not be adjacent, as other bytes do
        // not reset the count.
        if (b == kCAN && ++cans >= 2) {
            cancel_ = true;
            receiverCancel_ = true;
            return Answer::Failed;
        }
    }
}

// Tells the receiver to stop and clears the error, so a cancelled transfer reports none. Returns
// false so callers can return its result directly.
bool CXferWizardCtrl::abort() {
    std::string cans(6, kCAN);
    if (SendData) SendData(cans);
    setError(0, "");
    if (userCancel_) cancel_ = true;
    return false;
}

bool CXferWizardCtrl::transfer() {
    const std::int32_t requested = mode_;
    resetState();
    std::ifstream in(fileName_, std::ios::binary);
    if (!in) {
        const int err = errno;
        setError(err == ENOENT ? kErrFileNotFound : kErrPathFileAccess,
                 err == ENOENT ? vbErrorText(kErrFileNotFound) : std::strerror(err));
        return false;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which counts as length 0.
    fileLength_ = static_cast<std::uint32_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    mode_ = requested;
    // Drops bytes left from earlier traffic, which could pass for a start request.
    std::string drain;
    if (GetData) GetData(drain, 0);

    // Start: the receiver asks with NAK (checksum) or "C" (CRC).
    bool started = false;
    for (int w = 0; w < kTries && !started; ++w) {
        ++attempts_;
        if (w > 0) ++totalRetries_;
        const std::int64_t begin = nowMs();
        while (!cancel_ && nowMs() - begin <= kWaitMs) {
            const int b = readByte();
            // NAK switches to checksum whatever was asked for, since such a receiver does not
            // expect a CRC. "C" is ignored when checksum was requested.
            if (b == kNAKByte) {
                mode_ = 1;
                started = true;
                break;
            }
            if (b == 'C' && mode_ != 1) {
                started = true;
                break;
            }
        }
    }
    if (!started) {
        // A cancel here only ends the waits: nothing was sent to cancel.
        setError(kStartRetriesExceeded, "Retry limit has been exceeded!");
        return false;
    }

    // Must come after the start, because a NAK may have turned mode 3 into mode 1 and so 1024 into
    // 128.
    const std::size_t blockSize = mode_ == 3 ? 1024 : 128;
    const char header = mode_ == 3 ? kSTXByte : kSOH;
    // Rounds up: 300 bytes in blocks of 128 give 427 / 128 = 3.
    blocksInFile_ = static_cast<std::uint32_t>((fileLength_ + blockSize - 1) / blockSize);
    blockNumber_ = 1;
    drain.clear();
    // The receiver may have repeated its request; a leftover NAK would be read as a refusal of the
    // first block.
    if (GetData) GetData(drain, 0);
    refreshView(true);

    // An empty file still sends one block of zeros.
    std::uint32_t blocks = std::max<std::uint32_t>(1, blocksInFile_);
    for (std::uint32_t k = 0; k < blocks; ++k) {
        // A short last read leaves the rest of the block as zero padding.
        std::string buffer(blockSize, '\0');
        in.read(buffer.data(), static_cast<std::streamsize>(blockSize));
        std::string packet;
        packet += header;
        // The number is followed by its complement so the receiver can check it: block 1 is 01 FE.
        packet += static_cast<char>(blockNumber_ & 0xFF);
        packet += static_cast<char>(255 - (blockNumber_ & 0xFF));
        packet += buffer;
        if (mode_ == 1) {
            unsigned sum = 0;
            for (unsigned char c : buffer) sum += c;
            packet += static_cast<char>(sum & 0xFF);
        } else {
            const std::uint16_t crc = crc16(buffer);
            packet += static_cast<char>(crc >> 8);
            packet += static_cast<char>(crc & 0xFF);
        }
        attempts_ = 0;
        bool acked = false;
        for (int a = 0; a < kTries && !acked; ++a) {
            if (cancel_ || userCancel_) return abort();
            // A repeat also slows the sending by 1 ms a piece, and the longer delay stays for
            // later packets.
            if (a > 0) {
                ++totalRetries_;
                ++byteDelay_;
            }
            ++attempts_;
            sendPacket(packet);
            const Answer answer = awaitAnswer();
            acked = answer == Answer::Ack;
            // A timeout needs no settling, as the line was already given its full wait.
            if (answer == Answer::Refused) settle();
        }
        if (!acked) {
            // Ten failed attempts end the step, even when the last one was cancelled.
            setError(kRetriesExceeded, "Retry Limit has been exceeded!");
            return false;
        }
        ++blocksSent_;
        // Counts padding, so a 300-byte file ends at 384.
        bytesSent_ += static_cast<std::uint32_t>(blockSize);
        // The number is one byte on the wire: 255 is followed by 0, not 1.
        blockNumber_ = (blockNumber_ + 1) % 256;
        refreshView();
    }
    in.close();

    if (cancel_) return abort();
    attempts_ = 0;
    bool ended = false;
    // EOT is repeated like a block, since receivers may refuse the first one to make sure it was
    // not noise.
    for (int a = 0; a < kTries && !ended; ++a) {
        if (userCancel_) return abort();
        ++attempts_;
        std::string eot(1, kEOT);
        if (SendData) SendData(eot);
        const Answer answer = awaitAnswer();
        ended = answer == Answer::Ack;
        if (!ended && cancel_) return abort();
        if (answer == Answer::Refused) settle();
    }
    if (!ended) {
        setError(kRetriesExceeded, "Retry Limit has been exceeded!");
        return false;
    }
    // A cancel that came in while the last answer was read still makes the result false.
    if (userCancel_ || receiverCancel_) cancel_ = true;
    refreshView(true);
    return !cancel_;
}

}  // namespace lumi
