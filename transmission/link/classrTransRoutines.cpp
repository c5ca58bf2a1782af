#include "transmission/link/classrTransRoutines.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Wait.h"
#include "transmission/link/DTFileRoutines.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/TransferLogState.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

namespace {

// Every request of the process takes its number from one counter, over
// every control: no two requests share a number within the 10000 numbers,
// so that no display takes a new request for a resend of another one with
// the same bytes. The first open adds a random start.
constexpr std::uint64_t kNumbers = 10000;
std::atomic<std::uint64_t> g_draws{0};
std::atomic<bool> g_started{false};

std::int16_t drawNumber() { return static_cast<std::int16_t>(g_draws.fetch_add(1) % kNumbers + 1); }

// The numbers this process sent to each node since it started, with the
// copies sent of each and the replies seen carrying it (by their hash).
struct SentNumber {
    int copies = 0;
    std::vector<std::size_t> replies;
    bool seen(std::size_t h) const {
        return std::find(replies.begin(), replies.end(), h) != replies.end();
    }
};
struct SentNumbers {
    std::mutex m;
    std::map<std::uint8_t, std::unordered_map<std::uint16_t, SentNumber>> byNode;
};
SentNumbers& sentNumbers() {
    static SentNumbers s;
    return s;
}

// Answers the displays may still send on one byte stream (a line, a TCP
// connection): one time per copy sent whose answer has not come, after
// which it is no longer awaited. Counted for the stream, whatever node the
// request went to: several nodes may share it, and a reply does not say
// which node's request it answers.
using Due = std::chrono::steady_clock::time_point;
struct Owed {
    Due due;
    std::uint8_t cmd = 0, fnc = 0;  // the request's
    bool operator<(const Owed& o) const { return due < o.due; }
};
struct OwedAnswers {
    std::mutex m;
    std::map<std::string, std::vector<Owed>> byPeer;
};
OwedAnswers& owedStore() {
    static OwedAnswers s;
    return s;
}

// Reply frames for the host among bytes read at once (stuffed: DLE DLE is
// a data byte).
int framesForHost(const std::string& bytes) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        if (bytes[i] != kDLE) continue;
        if (bytes[i + 1] == kSTX && bytes[i + 2] == '\0') ++n;
        ++i;
    }
    return n;
}

// What a reply says, without the numbers and check byte a display fills
// as it likes: code, function and data.
std::string replyContent(const std::string& frame) {
    if (frame.size() < kMinReplyBytes) return frame;
    std::string c = frame.substr(2, 3);
    c += frame.substr(8, frame.size() - 11);
    return c;
}

using std::chrono::milliseconds;

// How long an answer owed is awaited: a copy's for a while after it went
// (the link may hold it and the display may be busy), the answer of a
// command never answered (one that runs long, answered when it ends) far
// longer.
constexpr milliseconds kCopyAnswerAwaited{10000};
constexpr milliseconds kLongAnswerAwaited{120000};
// Copies of one request sent only to tell its answer from earlier ones.
constexpr int kMostTellingCopies = 12;

constexpr milliseconds kBusyWait{8000};
constexpr milliseconds kReplyPoll{5};
constexpr milliseconds kLateReplyPause{500};
constexpr milliseconds kReconnectPause{1000};
constexpr std::uint8_t kPseudoCommand = 255;
constexpr std::uint8_t kLastCommandGroup = 11;

std::string cmdFncText(std::uint8_t cmd, std::uint8_t fnc) {
    return "CMD:[" + hexText(cmd) + "] FNC:[" + hexText(fnc) + "]";
}

// Clears m_Transmitting on every way out of a transaction.
class TransmittingMark {
  public:
    explicit TransmittingMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~TransmittingMark() { flag_ = false; }
    TransmittingMark(const TransmittingMark&) = delete;
    TransmittingMark& operator=(const TransmittingMark&) = delete;

  private:
    bool& flag_;
};

// Lifts the link's read deadline on every way out of a transaction.
class ReadDeadlineReset {
  public:
    explicit ReadDeadlineReset(classrOutPutRoutines& link) : link_(link) {}
    ~ReadDeadlineReset() { link_.setReadDeadline(std::nullopt); }
    ReadDeadlineReset(const ReadDeadlineReset&) = delete;
    ReadDeadlineReset& operator=(const ReadDeadlineReset&) = delete;

  private:
    classrOutPutRoutines& link_;
};

}  // namespace

classrTransRoutines::classrTransRoutines(classrTransVars& vars, classrOutPutRoutines& link)
    : classrTransRoutines(vars, link, LinkSettings::read()) {
    givenSettings_.reset();
}

classrTransRoutines::classrTransRoutines(classrTransVars& vars, classrOutPutRoutines& link,
                                         const LinkSettings& settings)
    : m_ConnectVars(vars),
      m_OutPutRoutines(link),
      lTransmitRetries(static_cast<std::int32_t>(settings.transmitRetry + 1)),
      BroadcastTRDelay(settings.broadcastTRDelay),
      givenSettings_(settings) {
    m_OutPutRoutines.Disconnect = [this](const std::string& text) {
        if (Disconnect) Disconnect(text);
    };
}

const char* classrTransRoutines::busyText() {
    return "Link Busy - another transmission is still running";
}

std::string classrTransRoutines::LookUpCommandErrorCode(std::uint8_t bCMD) {
    return lumi::LookUpCommandErrorCode(bCMD);
}
std::string classrTransRoutines::LookUpFunctionErrorCode(std::uint8_t bFNC) {
    return lumi::LookUpFunctionErrorCode(bFNC);
}

bool classrTransRoutines::canceled() const { return m_ConnectVars.m_Canceled; }

bool classrTransRoutines::LastCommandGood() const { return m_ConnectVars.m_LastCMD == kReplyDone; }

void classrTransRoutines::GetLastResponseCodes(std::uint8_t& bCMD, std::uint8_t& bFNC) const {
    bCMD = m_ConnectVars.m_LastCMD;
    bFNC = m_ConnectVars.m_LastFNC;
}

bool classrTransRoutines::CheckPacket(std::uint8_t bCMD, std::uint8_t bFNC,
                                      const std::string& sPacket) {
    const ReplyVerdict v = judgeReply(bCMD, bFNC, sPacket, m_ConnectVars.m_BCC_MODE);
    m_ConnectVars.m_LastCMD = v.lastCmd;
    m_ConnectVars.m_LastFNC = v.lastFnc;
    if (!v.message.empty()) m_OutPutRoutines.m_LastErrorMessage = v.message;
    return v.good;
}

std::string classrTransRoutines::CreatePacket(std::uint8_t tCmd, std::uint8_t tFNC,
                                              std::int16_t /*goodPackLength*/,
                                              const std::string& DtaStr,
                                              std::string& /*ReceiveString*/, bool& isBroadCast) {
    std::string frame;
    CreatePacket(tCmd, tFNC, DtaStr, isBroadCast, frame);
    return frame;
}

void classrTransRoutines::CreatePacket(std::uint8_t tCmd, std::uint8_t tFNC,
                                       const std::string& DtaStr, bool& isBroadCast,
                                       std::string& out) {
    out.clear();
    try {
        m_OutPutRoutines.m_LastErrorMessage.clear();
        if (m_OutPutRoutines.m_CancelConnect) return;
        if (m_ConnectVars.m_DestNode == kBroadcastNode) isBroadCast = true;
        m_ConnectVars.m_TransNum = drawNumber();
        noteNew(static_cast<std::uint16_t>(m_ConnectVars.m_TransNum));
        if (PacketSent) PacketSent(m_ConnectVars.m_TransNum, 0);
        writeRequestFrame(out, m_ConnectVars.m_DestNode, tCmd, tFNC,
                          static_cast<std::uint16_t>(m_ConnectVars.m_TransNum), DtaStr,
                          m_ConnectVars.m_BCC_MODE);
        out += kDLE;
        out += kACK;
    } catch (...) {
        out.clear();
    }
}

void classrTransRoutines::WaitUntiTransmittionIsDone() {
    (void)waitUntil(
        [this] {
            return !m_ConnectVars.m_Transmitting || m_ConnectVars.m_Canceled ||
                   !m_ConnectVars.m_ConnectionOpen;
        },
        kBusyWait);
}

void classrTransRoutines::raiseStatus(const std::string& text) {
    if (Status) Status(text);
    WriteDebugLog(text, 2);
}

bool classrTransRoutines::TransmitPacket(std::uint8_t tCmd, std::uint8_t tFNC,
                                         std::int16_t goodPackLength, const std::string& DtaStr,
                                         std::string& ReceiveString, bool& isBroadCast,
                                         const std::string& sPrefix) {
    if (m_ConnectVars.m_Transmitting) {
        WaitUntiTransmittionIsDone();
        // Running interleaved with the other transaction would mix their replies.
        if (m_ConnectVars.m_Transmitting) {
            m_OutPutRoutines.m_LastErrorMessage = busyText();
            WriteDebugLog(busyText(), 2);
            return false;
        }
    }
    try {
        // A read awaits a reply longer than a bare one.
        return transmit(tCmd, tFNC, DtaStr, ReceiveString, isBroadCast, sPrefix,
                        goodPackLength > static_cast<std::int16_t>(kMinReplyBytes));
    } catch (const std::exception& e) {
        m_ConnectVars.m_Transmitting = false;
        WriteDebugLog(std::string("DTCon:Transmit Packet - Unexpected Error Occurred ") + e.what(),
                      2);
        return false;
    } catch (...) {
        m_ConnectVars.m_Transmitting = false;
        WriteDebugLog("DTCon:Transmit Packet - Unexpected Error Occurred ", 2);
        return false;
    }
}

// STS, TNL and TNH are the display's to fill. Late replies to earlier
// requests are dropped where they show: the echo of another command or
// function, or a number other than the request's from a display that echoes
// the numbers.
bool classrTransRoutines::otherCommandsAnswer(const std::string& frame, std::uint8_t cmd,
                                              std::uint8_t fnc) const {
    if (frame.size() < 5) return false;
    const auto code = static_cast<std::uint8_t>(frame[4]);
    // Codes 1 to 11 are echoes of command groups; 00h also means COMMAND ERROR.
    if (code >= 1 && code <= kLastCommandGroup && code != cmd) return true;
    if (code == cmd && code != 0 && frame.size() >= 9 && static_cast<std::uint8_t>(frame[8]) != fnc)
        return true;
    // 00h with data is a diagnostics read's answer: of another function,
    // another request's (unless the number says so, for a display that
    // echoes them). A COMMAND ERROR carries no data.
    return code == 0 && frame.size() > kMinReplyBytes &&
           static_cast<std::uint8_t>(frame[8]) != fnc && replyNumbering() != Numbering::Echoes;
}

bool classrTransRoutines::lateReply(const std::string& frame, const Request& r) {
    if (otherCommandsAnswer(frame, r.cmd, r.fnc)) return true;
    if (frame.size() >= 5) {
        const auto code = static_cast<std::uint8_t>(frame[4]);
        // A read is answered with its data: an OK without any is another
        // request's, unless its number is the read's.
        if (r.dataAwaited && code == kReplyDone && frame.size() <= kMinReplyBytes &&
            replyNumbering() != Numbering::Echoes && replyTransactionNumber(frame) != r.transNum)
            return true;
    }
    return !numberFits(frame, r.transNum);
}

classrTransRoutines::Numbering classrTransRoutines::replyNumbering() const {
    const auto it = numbering_.find(m_ConnectVars.m_DestNode);
    return it == numbering_.end() ? Numbering::Unknown : it->second;
}

int classrTransRoutines::owedAnswers(int consumed) {
    OwedAnswers& all = owedStore();
    std::lock_guard l(all.m);
    auto& due = all.byPeer[m_OutPutRoutines.peer()];
    const Due now = clock().steadyNow();
    std::erase_if(due, [now](const Owed& d) { return d.due <= now; });
    std::sort(due.begin(), due.end());
    // Any answer may be any owed one: the soonest due go first, which
    // never leaves fewer awaited than may still come.
    due.erase(due.begin(), due.begin() + std::min<std::ptrdiff_t>(consumed, std::ssize(due)));
    const int left = static_cast<int>(due.size());
    if (left == 0) all.byPeer.erase(m_OutPutRoutines.peer());
    return left;
}

classrTransRoutines::ReplyKind classrTransRoutines::kindOf(const std::string& frame) {
    ReplyKind k;
    if (frame.size() >= 5) k.code = static_cast<std::uint8_t>(frame[4]);
    if (frame.size() >= 9) k.fnc = static_cast<std::uint8_t>(frame[8]);
    k.data = frame.size() > kMinReplyBytes;
    return k;
}

void classrTransRoutines::settleAnswers(const std::vector<Due>& copies, int answers,
                                        const std::vector<ReplyKind>& others, std::uint8_t cmd,
                                        std::uint8_t fnc) {
    // An answer passed over is no answer to this request's copies: it
    // settles an earlier one, and a command given up stays owed its own.
    const int unanswered = static_cast<int>(copies.size()) - answers;
    (void)owedAnswers(std::max(0, -unanswered));
    OwedAnswers& all = owedStore();
    std::lock_guard l(all.m);
    auto& due = all.byPeer[m_OutPutRoutines.peer()];
    // A reply passed over settles only an owed answer it could be: a read's
    // data, or a command group's echo, is no other command's answer (and
    // may answer a copy the link made, which nothing is owed for).
    std::sort(due.begin(), due.end());
    for (const ReplyKind& k : others) {
        const bool read = k.code == 0 && k.data;
        const bool echo = k.code >= 1 && k.code <= kLastCommandGroup;
        const auto it = std::find_if(due.begin(), due.end(), [&](const Owed& o) {
            if (read) return o.cmd == 0 && o.fnc == k.fnc;
            if (echo) return o.cmd == k.code && o.fnc == k.fnc;
            return true;
        });
        if (it != due.end()) due.erase(it);
    }
    if (unanswered <= 0) {
        if (due.empty()) all.byPeer.erase(m_OutPutRoutines.peer());
        return;
    }
    const milliseconds copyWait = std::max(
        kCopyAnswerAwaited, milliseconds(3 * std::max(0, m_OutPutRoutines.ResponseTimeWait)));
    // The answers taken count as this request's; the latest copies remain.
    for (int k = 0; k < unanswered; ++k)
        due.push_back(
            Owed{copies[copies.size() - 1 - static_cast<std::size_t>(k)] + copyWait, cmd, fnc});
    // Never answered: the command may run long (its acknowledgement may be
    // lost too) and is answered once, when it ends.
    if (answers == 0) due.back().due = clock().steadyNow() + kLongAnswerAwaited;
}

void classrTransRoutines::noteNew(std::uint16_t transNum) {
    SentNumbers& all = sentNumbers();
    std::lock_guard l(all.m);
    all.byNode[m_ConnectVars.m_DestNode][transNum] = SentNumber{1, {}};
}

void classrTransRoutines::noteSent(std::uint16_t transNum) {
    SentNumbers& all = sentNumbers();
    std::lock_guard l(all.m);
    ++all.byNode[m_ConnectVars.m_DestNode][transNum].copies;
}

void classrTransRoutines::startSession() {
    numbering_.clear();
    // The process's first request carries 2 to 10000: rarely a number a
    // display writes of its own.
    bool started = false;
    if (g_started.compare_exchange_strong(started, true)) {
        std::mt19937 draw{std::random_device{}()};
        g_draws.fetch_add(
            static_cast<std::uint64_t>(std::uniform_int_distribution<int>(1, 9999)(draw)));
    }
}

void classrTransRoutines::restartNumbers(std::uint16_t last) {
    SentNumbers& all = sentNumbers();
    std::lock_guard l(all.m);
    all.byNode.clear();
    g_draws.store(last % kNumbers);
    g_started.store(false);
}

bool classrTransRoutines::intact(const std::string& frame) const {
    const std::size_t n = frame.size();
    if (n < kMinReplyBytes || frame[0] != kDLE || frame[1] != kSTX || frame[n - 3] != kDLE ||
        frame[n - 2] != kETX)
        return false;
    return static_cast<std::uint8_t>(frame[n - 1]) ==
           CalcBCC(std::string_view(frame).substr(2, n - 5), m_ConnectVars.m_BCC_MODE);
}

bool classrTransRoutines::numberFits(const std::string& frame, std::uint16_t transNum) {
    const auto n = replyTransactionNumber(frame);
    if (!n) return true;
    // A damaged frame teaches nothing; CheckPacket refuses it.
    if (!intact(frame)) return true;
    Numbering& numbering = numbering_[m_ConnectVars.m_DestNode];
    const std::size_t h = std::hash<std::string>{}(frame);
    SentNumbers& all = sentNumbers();
    std::lock_guard l(all.m);
    auto& sent = all.byNode[m_ConnectVars.m_DestNode];
    const auto it = sent.find(*n);
    if (*n == transNum) {
        if (it != sent.end() && !it->second.seen(h)) it->second.replies.push_back(h);
        if (numbering == Numbering::Unknown) numbering = Numbering::Echoes;
        return true;
    }
    if (numbering == Numbering::Own) return true;
    SentNumber* s = it != sent.end() ? &it->second : nullptr;
    // Several nodes may share the line, and a reply does not say which node
    // answered: a number sent to another node is that node's late answer.
    for (auto node = all.byNode.begin(); !s && node != all.byNode.end(); ++node) {
        if (node->first == m_ConnectVars.m_DestNode) continue;
        const auto other = node->second.find(*n);
        if (other != node->second.end()) s = &other->second;
    }
    if (s) {
        // A late answer to any request this process sent: one seen already
        // (a copy's, or the link's duplicate), or another while copies
        // remain unanswered.
        if (s->seen(h)) return false;
        if (static_cast<int>(s->replies.size()) < s->copies) {
            s->replies.push_back(h);
            return false;
        }
    }
    numbering = Numbering::Own;
    return true;
}

bool classrTransRoutines::acceptable(const std::string& frame, const Request& r) {
    if (frame.size() < 4 || frame[2] != '\0') return false;
    return !r.realFrame || !lateReply(frame, r);
}

std::string classrTransRoutines::readReply(const std::string& ackBytes, const Request& r) {
    auto& c = clock();
    auto& link = m_OutPutRoutines;
    // The reply has the response time, whatever the peer sends meanwhile.
    const long waitMs =
        TransferLogMode() != 0
            ? CachedResponseTime()
            : (givenSettings_
                   ? givenSettings_->messageResponseTime
                   : linkSettingNumber("MessageResponseTime", LinkSettings{}.messageResponseTime));
    const auto deadline = c.steadyNow() + milliseconds(std::max(0L, waitMs));
    link.setReadDeadline(deadline);
    std::string frame = link.GetPacket(ackBytes);
    if (frame.size() > 3) {
        while (!acceptable(frame, r)) {
            if (frame.size() > 3) {
                if (frame[2] == '\0') passedOver_.push_back(kindOf(frame));
                if (debugLogSelects(2))
                    WriteDebugLog("Reply ignored - not for this request: " + AnnotatePacket(frame),
                                  2);
                frame.clear();
            }
            if (c.steadyNow() >= deadline || !m_ConnectVars.m_ConnectionOpen ||
                m_ConnectVars.m_Canceled)
                break;
            if (frame.empty()) c.sleepFor(kReplyPoll);
            frame = link.GetPacket("");
        }
    }
    if (frame.empty() && m_ConnectVars.m_ConnectionOpen && !canceled()) {
        // A late reply gets one more chance; Cancel ends the pause.
        (void)waitUntil([this] { return canceled(); }, kLateReplyPause);
        if (canceled()) return {};
        link.setReadDeadline(c.steadyNow() + milliseconds(std::max(0, link.ResponseTimeWait)));
        frame = link.GetPacket("");
        if (!acceptable(frame, r)) {
            if (frame.size() > 3 && frame[2] == '\0') passedOver_.push_back(kindOf(frame));
            frame.clear();
        }
    }
    link.setReadDeadline(std::nullopt);
    return frame;
}

bool classrTransRoutines::transmit(std::uint8_t tCmd, std::uint8_t tFNC, const std::string& DtaStr,
                                   std::string& ReceiveString, bool& isBroadCast,
                                   const std::string& sPrefix, bool dataAwaited) {
    auto& c = clock();
    auto& link = m_OutPutRoutines;
    auto& vars = m_ConnectVars;
    link.m_LastErrorMessage.clear();
    const std::int32_t passes = lTransmitRetries;
    if (vars.m_Canceled || link.m_CancelConnect) {
        // A link that never opened says why, rather than that the user stopped it.
        link.m_LastErrorMessage =
            !vars.m_Canceled && !link.openFailure().empty() ? link.openFailure() : "User Canceled";
        return false;
    }
    TransmittingMark mark(vars.m_Transmitting);
    ReadDeadlineReset deadlineReset(link);
    const bool realFrame = tCmd != kPseudoCommand;
    // Answers owed to earlier requests are counted on this request's stream:
    // from a display that writes its own numbers, an answer that fits
    // several requests is taken only when more of it came than may be owed.
    const bool counted =
        realFrame && sPrefix.empty() && !isBroadCast && vars.m_DestNode != kBroadcastNode;
    // A late reply to an earlier request must not pass for this one's.
    if (realFrame && sPrefix.empty()) {
        const std::string stale = link.discardInput();
        if (counted) (void)owedAnswers(framesForHost(stale));
    }
    if (!vars.m_ConnectionOpen) {
        if (!link.isNetworkLink()) {
            link.m_LastErrorMessage = link.lostLinkText();
            ReceiveString.clear();
            return false;
        }
        (void)link.OpenWinConnection();
    }
    isBroadCast = isBroadCast || vars.m_DestNode == kBroadcastNode;
    vars.m_TransNum = drawNumber();
    const std::int16_t transNum = vars.m_TransNum;
    Request request{tCmd, tFNC, static_cast<std::uint16_t>(transNum), realFrame, 0, dataAwaited};

    // The stream may change (a reconnect): what is owed is the new one's.
    std::string peer = link.peer();
    int owed = counted ? owedAnswers(0) : 0;
    passedOver_.clear();
    std::vector<Due> copies;           // when each copy of this request went
    std::map<std::string, int> tally;  // answers taken, by what they say
    int answers = 0;
    int telling = 0;  // copies sent to tell the answer from earlier ones
    bool untold = false;
    Due lastSent{};
    // Whether an answer may still be another request's: then it is
    // acknowledged and the request sent again under its number (the
    // display answers that copy from memory and does not run it again).
    const auto undecided = [&](const std::string& frame) {
        if (!counted) return false;
        ++answers;
        const int n = ++tally[replyContent(frame)];
        if (replyNumbering() != Numbering::Own) return false;
        return n <= owed - static_cast<int>(passedOver_.size());
    };

    std::string held;
    bool acked = false;
    bool good = false;
    bool broadcastSent = false;
    std::int32_t passLimit = passes;
    std::int32_t pass = 0;
    while (!vars.m_Canceled) {
        held.clear();
        acked = false;
        good = false;
        bool again = false;
        request.pass = pass + telling;
        if (PacketSent) PacketSent(transNum, static_cast<std::int16_t>(pass + telling));
        if (counted && link.peer() != peer) {
            peer = link.peer();
            owed = owedAnswers(0);
            copies.clear();
            tally.clear();
            answers = 0;
            passedOver_.clear();
        }
        // The frame buffer keeps its room from one request to the next.
        std::string& out = frameOut_;
        if (realFrame) {
            writeRequestFrame(out, vars.m_DestNode, tCmd, tFNC,
                              static_cast<std::uint16_t>(transNum), DtaStr, vars.m_BCC_MODE);
            if (!sPrefix.empty()) out.insert(0, sPrefix);
            if (pass + telling == 0)
                noteNew(request.transNum);
            else
                noteSent(request.transNum);
        } else {
            out = sPrefix;
        }
        const bool written = link.TransmitOutStr(out);
        lastSent = c.steadyNow();
        if (written && counted) copies.push_back(lastSent);
        if (!written) {
            link.m_LastErrorMessage =
                "Xmit Error - Could not send " + cmdFncText(tCmd, tFNC) + " - " + link.writeError();
        } else if (isBroadCast) {
            broadcastSent = true;
            c.sleepFor(milliseconds(std::max(0, BroadcastTRDelay)));
            break;
        } else {
            // Wait for the acknowledgement; junk pairs end the wait like silence.
            const auto ackDeadline =
                c.steadyNow() + milliseconds(std::max(0, link.ResponseTimeWait));
            link.setReadDeadline(ackDeadline);
            while (true) {
                const std::string ack = link.GetAck();
                if (IsAck(ack)) {
                    acked = true;
                    doEvents();
                    if (TransferLogMode() == 0) c.sleepFor(milliseconds(2));
                    held = readReply(ack, request);
                    if (held.size() >= 10 && static_cast<std::uint8_t>(held[4]) == kReplyRefused) {
                        if (undecided(held)) {
                            link.SendAck();
                            held.clear();
                            acked = false;
                            again = true;
                            break;
                        }
                        vars.m_LastCMD = kReplyRefused;
                        vars.m_LastFNC = static_cast<std::uint8_t>(held[8]);
                        if (link.m_LastErrorMessage.empty())
                            link.m_LastErrorMessage = displayReportedError(
                                kReplyRefused, static_cast<std::uint8_t>(held[8]), tCmd, tFNC);
                        link.SendAck();
                        acked = false;
                        passLimit = 0;
                    }
                    break;
                }
                if (IsNak(ack)) {
                    link.m_LastErrorMessage = "Display has sent NAK for " + cmdFncText(tCmd, tFNC);
                    held = ack;
                    break;
                }
                if (vars.m_Canceled) break;
                if (ack.size() < 2 || c.steadyNow() >= ackDeadline || !vars.m_ConnectionOpen) {
                    link.setReadDeadline(std::nullopt);
                    raiseStatus("Ack was not received - Inquiring Trans: " +
                                std::to_string(transNum) + "  ");
                    (void)link.TransmitOutStr(buildInquiry(vars.m_DestNode, vars.m_BCC_MODE));
                    break;
                }
            }
            if (acked) {
                good = CheckPacket(tCmd, tFNC, held);
                if (good && undecided(held)) {
                    link.SendAck();
                    held.clear();
                    good = false;
                    acked = false;
                    again = true;
                } else if (good) {
                    link.SendAck();
                } else if (!held.empty()) {
                    link.SendNak();
                    held.clear();
                }
            }
        }
        doEvents();
        if (link.m_CancelConnect || vars.m_Canceled) break;
        if (!vars.m_ConnectionOpen) {
            if (!link.isNetworkLink()) {
                link.m_LastErrorMessage = link.lostLinkText();
                break;
            }
            (void)link.OpenWinConnection();
            (void)waitUntil([this] { return canceled(); }, kReconnectPause);
            if (vars.m_Canceled) {
                held = " ";
                link.m_LastErrorMessage = "User Canceled";
                break;
            }
        }
        if (again) {
            untold = true;
            if (telling >= std::min(kMostTellingCopies, owed + passes)) break;
            ++telling;
            raiseStatus("Resending - Transaction: " + std::to_string(transNum) +
                        "  the answer may be an earlier request's");
            continue;
        }
        ++pass;
        if (pass >= passLimit || (acked && good)) break;
        if (sPrefix.empty()) link.ClearInputBuffer();
        raiseStatus("Retrying - Transaction: " + std::to_string(transNum) + "  " +
                    std::to_string(pass) + " time(s)");
    }
    const bool taken = acked && good;
    if (counted && taken && telling > 0) {
        // The answers to the last copies come at once: counted now, they
        // are not awaited by the next request.
        const auto rtt = std::chrono::duration_cast<milliseconds>(c.steadyNow() - lastSent);
        const auto until =
            c.steadyNow() + std::clamp(3 * rtt, milliseconds(20),
                                       milliseconds(std::max(20, link.ResponseTimeWait)));
        link.setReadDeadline(until);
        while (c.steadyNow() < until && vars.m_ConnectionOpen && !canceled()) {
            const std::string more = link.GetPacket("");
            if (more.size() > 3 && more[2] == '\0') {
                ++answers;
                if (intact(more)) link.SendAck();
            } else if (more.empty()) {
                c.sleepFor(kReplyPoll);
            }
        }
        link.setReadDeadline(std::nullopt);
    }
    if (counted && link.peer() == peer) settleAnswers(copies, answers, passedOver_, tCmd, tFNC);
    if (!isBroadCast && !taken && untold && !vars.m_Canceled) {
        link.m_LastErrorMessage =
            "Xmit Error - the display's answer could not be told from an "
            "earlier request's for " +
            cmdFncText(tCmd, tFNC);
        WriteDebugLog(link.m_LastErrorMessage, 2);
    }
    if (!isBroadCast && held.empty() && link.m_LastErrorMessage.empty()) {
        link.m_LastErrorMessage =
            "Timed Out " + std::to_string(passes) + " time(s) for " +
            formatNumber(static_cast<double>(link.ResponseTimeWait) / 1000.0) + " sec. for " +
            cmdFncText(tCmd, tFNC);
        WriteDebugLog(link.m_LastErrorMessage, 2);
    }
    if (isBroadCast) {
        ReceiveString.clear();
        return broadcastSent;
    }
    ReceiveString = held;
    return taken;
}

}  // namespace lumi
