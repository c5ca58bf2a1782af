/*
 * Sends graphic files to a display in numbered blocks, reads them back, and deletes or shows them.
 * A file goes out block by block, with each block answered before the next, or pipelined, where
 * the next frame is built and read ahead while the last one is outstanding. Small files can
 * instead be framed into a buffer, sent together in one transmission and ticked off as OK replies
 * arrive by transaction number. The by-name paths share commonStart for the opening record and the
 * block count. CreateBufferedFile must have queued entries before TransferBufferedFile has
 * anything to send, and both keep iBufferSize in step with buffer_.
 */
#include "transmission/control/classrGraphicTransRoutines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "transmission/link/DTFileRoutines.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/TransferLogState.h"
#include "transmission/protocol/FileBlockSize.h"
#include "transmission/protocol/FileNameRoutines.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/classDIR_FILE.h"
#include "transmission/protocol/classGRAPHIC_GET_REQ.h"

namespace lumi {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

constexpr std::uint8_t kFile = 2;
// Bytes of file data counted per block when reading back. GetFileFromSign derives the number of
// blocks to ask for from it, so a display using another size would fail the sequence or total size
// check.
constexpr std::int32_t kReadBackBlock = 1000;
// One sending and up to two resendings of what is still unconfirmed in the buffer.
constexpr int kPasses = 3;

// Falls back to the current time when the file cannot be examined, so the opening record still
// gets a valid date.
std::chrono::system_clock::time_point modifiedTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return clock().now();
    return std::chrono::system_clock::from_time_t(st.st_mtime);
}

// Low byte first, the order in which match() finds the number in a reply: 258 (0102h) becomes the
// bytes 02h 01h.
std::string transPair(std::uint16_t n) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
}

std::string pairHex(const std::string& pair) {
    return hexText(static_cast<unsigned char>(pair[0])) + " " +
           hexText(static_cast<unsigned char>(pair[1]));
}

}  // namespace

// Passes link events on to the same Status callback as the texts made here; without a callback
// they are dropped.
void classrGraphicTransRoutines::m_TransmitionRoutines_Disconnect(const std::string& text) {
    if (Status) Status(text);
}
void classrGraphicTransRoutines::m_TransmitionRoutines_Status(const std::string& text) {
    if (Status) Status(text);
}

// Looser than IsReplyOK: looks just at the byte at index 4. The length test also makes an empty
// reply, meaning silence, count as not accepted.
bool classrGraphicTransRoutines::IsCommandForFileAcceptable(const std::string& s) {
    return s.size() >= 6 && static_cast<unsigned char>(s[4]) == kReplyDone;
}

std::string classrGraphicTransRoutines::CreatePacket(std::uint8_t tCmd, std::uint8_t tFNC,
                                                     std::int16_t len, const std::string& data,
                                                     std::string& reply, bool& isBroadCast) {
    return engine().CreatePacket(tCmd, tFNC, len, data, reply, isBroadCast);
}

std::string classrGraphicTransRoutines::readBlock(std::ifstream& in, std::int32_t bytes) {
    std::string out;
    readBlock(in, bytes, out);
    return out;
}

// Sizes the string to the request, reads into it, then cuts it to what arrived, so a caller can
// reuse one string without new allocations. At the end of the file the result is short or empty,
// which is no error; only a bad stream throws.
void classrGraphicTransRoutines::readBlock(std::ifstream& in, std::int32_t bytes,
                                           std::string& out) {
    out.resize(static_cast<std::size_t>(std::max(0, bytes)));
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    if (in.bad()) throw VbError(kErrDeviceIO);
}

// Gives nothing for an empty name or a path that is no regular file, and throws when an existing
// file cannot be measured or opened or exceeds 32 bits. On success the stream stands at the first
// byte, ready for the data blocks.
std::optional<classrGraphicTransRoutines::Start> classrGraphicTransRoutines::commonStart(
    const std::string& sFileName, const std::string& sDispFileName, FileTime& CustomFileTime) {
    std::error_code ec;
    if (sFileName.empty() || !fs::is_regular_file(sFileName, ec)) return std::nullopt;
    // Writes the file's own time into the caller's variable when none was given, so the caller
    // sees which time was sent.
    if (!CustomFileTime) CustomFileTime = modifiedTime(sFileName);
    const std::tm t = localTime(*CustomFileTime);
    Start s;
    s.length = static_cast<std::int64_t>(fs::file_size(sFileName, ec));
    if (ec) throw VbError(kErrDeviceIO, ec.message());
    if (s.length > INT32_MAX) throw VbError(kErrOverflow);
    // A given display name is cut to 12 characters, the length of an 8.3 name; otherwise the short
    // form of the local name is used.
    s.first.FileName(!sDispFileName.empty() ? sDispFileName.substr(0, 12)
                                            : FileNameFromPath(ShortPathName(sFileName)));
    s.first.blk_num(1);
    s.first.hour(static_cast<std::int16_t>(t.tm_hour));
    s.first.min(static_cast<std::int16_t>(t.tm_min));
    s.first.sec(static_cast<std::int16_t>(t.tm_sec));
    // std::tm counts months from 0 and years from 1900, and the record takes a two-digit year:
    // month 11 becomes 12, and year 124 becomes 2024 % 100 = 24.
    s.first.mon(static_cast<std::int16_t>(t.tm_mon + 1));
    s.first.mday(static_cast<std::int16_t>(t.tm_mday));
    s.first.year(static_cast<std::int16_t>((t.tm_year + 1900) % 100));
    s.first.size(static_cast<std::int32_t>(s.length));
    s.in.open(sFileName, std::ios::binary);
    if (!s.in) throw VbError(kErrPermissionDenied, "Cannot open " + sFileName);
    // At least 1, so the division below is defined. The senders read FileBlockSize() again for
    // their own reads, so it must not change between here and the transfer. Rounding up, 2500
    // bytes in blocks of 1000 make 3; an empty file makes 0.
    const std::int64_t b = std::max<std::int16_t>(1, FileBlockSize());
    s.blocks = static_cast<std::int32_t>((s.length + b - 1) / b);
    return s;
}

// Log mode is 1 when the DebugMode setting begins with ON in any letter case, else 2. The response
// time is clamped before the cast because it is kept in 16 bits: a setting of 40000 becomes 32767.
void classrGraphicTransRoutines::startTransferLogState() {
    TransferLogMode() = istartsWith(toUpper(linkSetting("DebugMode", "Off")), "ON") ? 1 : 2;
    CachedResponseTime() = static_cast<std::int16_t>(
        std::clamp<long>(linkSettingNumber("MessageResponseTime", 5000), 0, INT16_MAX));
}

// Judges one exchange. A broadcast has no reply to inspect, so the display is given time instead
// and the exchange's own success counts. Otherwise the opening record needs a full OK
// (responseOkRule true), while data blocks need just the done byte.
bool classrGraphicTransRoutines::blockResult(const Exchange& e, bool responseOkRule) {
    if (e.broadcast) {
        clock().sleepFor(milliseconds(std::max<int>(0, BroadcastTRDelay)));
        return e.ok;
    }
    return responseOkRule ? IsReplyOK(e.reply) : IsCommandForFileAcceptable(e.reply);
}

// The floor of 0 matters for an empty file: with N = 0 the callers compute (0 - 1) * B + 0, which
// is negative.
void classrGraphicTransRoutines::progress(std::int32_t packet, std::int32_t total,
                                          std::int64_t sent, std::int64_t length) {
    if (FileTransferStatus)
        FileTransferStatus(packet, total,
                           static_cast<std::int32_t>(std::max<std::int64_t>(0, sent)),
                           static_cast<std::int32_t>(length));
}

// ---- from block records ------------------------------------------------------

bool classrGraphicTransRoutines::TransferGraphicFileToSign(classGRAPHIC_REC_1stBLK& gFirstRec,
                                                           classGRAPHIC_REC_FLWBLK& gFollRecs) {
    bool result = IsReplyOK(exchange(kFile, 0, 12, gFirstRec.GetStringFromData()).reply);
    auto& link = engine().m_OutPutRoutines;
    const std::int16_t total = gFollRecs.TotalBlocks();
    for (std::int16_t i = 2; result && i <= total; ++i) {
        result = IsReplyOK(exchange(kFile, 0, 12, gFollRecs.GetStringFromData(i)).reply);
        if (link.m_CancelConnect) break;
    }
    if (!result) return false;
    return IsReplyOK(exchange(kFile, 0, 12, gFollRecs.GetStringFromData(0)).reply);
}

// ---- by name, one exchange per block ----------------------------------------------

bool classrGraphicTransRoutines::TransferGraphicFileToSignByFileName(
    const std::string& sFileName, const std::string& sDispFileName, FileTime& CustomFileTime) {
    std::error_code ec;
    if (sFileName.empty() || !fs::is_regular_file(sFileName, ec)) return false;
    startTransferLogState();
    auto s = commonStart(sFileName, sDispFileName, CustomFileTime);
    if (!s) return false;
    const std::int32_t B = std::max<std::int16_t>(1, FileBlockSize());
    const std::int32_t N = s->blocks;
    classGRAPHIC_REC_FLWBLK blocks;
    blocks.TotalBlocksEx(N);
    if (Message) Message("Creating File " + sFileName);
    auto& link = engine().m_OutPutRoutines;

    bool result = blockResult(exchange(kFile, 0, 12, s->first.GetStringFromData()), true);
    if (!result) return false;
    std::string bytes = readBlock(s->in, B);
    std::string request;  // keeps its room from block to block
    std::int32_t i = 1;
    for (; i <= N - 1; ++i) {
        // The data is moved into the record and taken back after the exchange, so the same storage
        // is refilled for the next block. After this line bytes must not be read until TakeDataEx
        // has returned it.
        blocks.DataEx(i + 1, std::move(bytes));
        progress(i, N, static_cast<std::int64_t>(i) * B, s->length);
        blocks.GetStringFromDataEx(i + 1, request);
        result = blockResult(exchange(kFile, 0, 12, request), false);
        bytes = blocks.TakeDataEx(i + 1);
        readBlock(s->in, B, bytes);
        if (link.m_CancelConnect) break;
        if (!result) return false;
    }
    if (!result) return false;
    blocks.DataEx(0, bytes);
    // For a file of one block or none the loop does not run, and progress still reports packet 1.
    const std::int32_t last = N <= 1 ? 1 : std::min(i, N);
    progress(last, N,
             static_cast<std::int64_t>(N - 1) * B + static_cast<std::int64_t>(bytes.size()),
             s->length);
    return blockResult(exchange(kFile, 0, 12, blocks.GetStringFromDataEx(0)), false);
}

// ---- pipelined ------------------------------------------------------------------

bool classrGraphicTransRoutines::awaitPipelined(const std::string& packet, std::int32_t index,
                                                std::uint16_t transNum) {
    auto& eng = engine();
    auto& link = eng.m_OutPutRoutines;
    auto& vars = eng.m_ConnectVars;
    // Nobody answers a broadcast, so both delays, the engine's and this class's, stand in for the
    // wait.
    if (vars.m_DestNode == kBroadcastNode) {
        clock().sleepFor(milliseconds(std::max<int>(0, eng.BroadcastTRDelay) +
                                      std::max<int>(0, BroadcastTRDelay)));
        return true;
    }
    // A display that echoes the numbers answers every copy of a resent
    // packet; only its answer carrying this packet's number is taken.
    auto repeatedAnswer = [&](const std::string& reply) {
        return !reply.empty() && !eng.numberFits(reply, transNum);
    };
    int tries = 0;
    bool judged = false;  // a reply came and CheckPacket wrote why it was bad
    bool naked = false;
    // Copies sent and answers read, for the answers still owed after.
    std::vector<std::chrono::steady_clock::time_point> copies{clock().steadyNow()};
    int answers = 0;
    std::vector<classrTransRoutines::ReplyKind> others;  // other commands' late answers
    // Runs on every return below and tells the engine how many copies went out and how many
    // answers came, so late ones can be accounted for. It holds references to see the final
    // values, and is declared after them so that it is destroyed first.
    struct Settle {
        classrTransRoutines& eng;
        const std::vector<std::chrono::steady_clock::time_point>& copies;
        const int& answers;
        const std::vector<classrTransRoutines::ReplyKind>& others;
        ~Settle() { eng.settleAnswers(copies, answers, others, kFile, 0); }
    } settle{eng, copies, answers, others};
    // Pass 0 only listens, because the caller has sent the first copy. Passes 1 to 3 drop stale
    // input, pause and send again; a failed send goes straight to the next pass without listening
    // or counting as a try.
    for (int j = 0; j <= 3 && !vars.m_Canceled; ++j) {
        if (j > 0) {
            if (Status)
                Status("Retrying Packet # " + std::to_string(index) + " - " + std::to_string(j) +
                       " time(s)");
            doEvents();
            link.ClearInputBuffer();
            waitMilliseconds(500);
            if (!link.TransmitOutStr(packet)) continue;
            eng.noteSent(transNum);
            copies.push_back(clock().steadyNow());
        }
        ++tries;
        std::string reply;
        // Reads up to four packets per pass, so that late answers to other commands or to earlier
        // frames do not use up a resend. Each unsuitable reply is cleared; if none fits, the pass
        // ends as if the display had been silent.
        for (int skipped = 0; skipped < 4; ++skipped) {
            const std::string ack = link.GetAck();
            if (IsNak(ack)) naked = true;
            if (!IsAck(ack)) break;
            reply = link.GetPacket(ack);
            const bool forHost = reply.size() > 3 && reply[2] == '\0';
            if (forHost && eng.otherCommandsAnswer(reply, kFile, 0)) {
                // Another request's late answer: the block's own may follow.
                others.push_back(classrTransRoutines::kindOf(reply));
                reply.clear();
                continue;
            }
            if (forHost) ++answers;
            if (!repeatedAnswer(reply)) break;
            reply.clear();
        }
        if (IsCommandForFileAcceptable(reply)) {
            // The block is already accepted; CheckPacket's verdict is not used here.
            eng.CheckPacket(kFile, 0, reply);
            return true;
        }
        // Remembers whether the latest reply that arrived was explained by CheckPacket. Silence on
        // a later pass leaves this alone, so the more exact message outlives a time-out.
        if (!reply.empty()) judged = !eng.CheckPacket(kFile, 0, reply);
    }
    // Every way out says why.
    if (vars.m_Canceled) {
        link.m_LastErrorMessage = "User Canceled";
    } else if (!vars.m_ConnectionOpen) {
        link.m_LastErrorMessage = link.lostLinkText();
    } else if (!judged || link.m_LastErrorMessage.empty()) {
        link.m_LastErrorMessage =
            naked
                ? "Display has sent NAK for Packet # " + std::to_string(index) + " CMD:[2] FNC:[0]"
                : "Timed Out " + std::to_string(std::max(1, tries)) + " time(s) for " +
                      formatNumber(static_cast<double>(link.ResponseTimeWait) / 1000.0) +
                      " sec. for Packet # " + std::to_string(index) + " CMD:[2] FNC:[0]";
    }
    return false;
}

// Keeps one data frame outstanding. Step i builds the frame for block i + 1, waits for the answer
// to the frame before it, sends the new one, and reads the file while the display works. Numbering
// is as in TransferGraphicFileToSignByFileName, but in 16 bits, hence the limit of 32767 blocks.
// The opening and closing records use ordinary exchanges.
bool classrGraphicTransRoutines::TransferFileAssync(const std::string& sFileName,
                                                    const std::string& sDispFileName,
                                                    FileTime& CustomFileTime) {
    auto s = commonStart(sFileName, sDispFileName, CustomFileTime);
    if (!s) return false;
    if (s->blocks > INT16_MAX) throw VbError(kErrOverflow);
    startTransferLogState();
    const std::int32_t B = std::max<std::int16_t>(1, FileBlockSize());
    const std::int32_t N = s->blocks;
    classGRAPHIC_REC_FLWBLK blocks;
    blocks.TotalBlocks(static_cast<std::int16_t>(N));
    if (Message) Message("Creating File " + sFileName);
    auto& eng = engine();
    auto& link = eng.m_OutPutRoutines;
    auto& vars = eng.m_ConnectVars;

    bool result = blockResult(exchange(kFile, 0, 12, s->first.GetStringFromData()), true);
    if (!result) return false;
    std::string bytes = readBlock(s->in, B);
    // The block, the request and the two frames in flight keep their room
    // from block to block.
    std::string request, packet, previous;
    std::uint16_t previousNum = 0;
    std::int32_t previousIndex = 0;
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        const auto number = static_cast<std::int16_t>(i + 1);
        blocks.Data(number, std::move(bytes));
        progress(i, N, static_cast<std::int64_t>(i) * B, s->length);
        bool broadcast = false;
        blocks.GetStringFromData(number, request);
        eng.CreatePacket(kFile, 0, request, broadcast, packet);
        bytes = blocks.TakeData(number);
        // Must be taken before another packet is created, since m_TransNum then moves on. It
        // travels with the frame as previousNum, for matching its answer one step later.
        const auto packetNum = static_cast<std::uint16_t>(vars.m_TransNum);
        // At the first step no data frame is outstanding, and result still holds the accepted
        // opening record.
        if (i > 1) result = awaitPipelined(previous, previousIndex, previousNum);
        // Tested only after a good wait, so the message awaitPipelined left on failure is not
        // overwritten.
        if (result && (vars.m_Canceled || packet.empty())) {
            // CreatePacket sends nothing once the host has stopped the link.
            link.m_LastErrorMessage = "User Canceled";
            result = false;
        }
        if (!result) break;
        // previous must hold the exact frame sent, because awaitPipelined resends it; packet gets
        // the old string, whose room serves the next frame.
        previous.swap(packet);
        previousNum = packetNum;
        // Awaited at the next step, whose index is this packet's block number.
        previousIndex = i + 1;
        if (!link.TransmitOutStr(previous)) {
            link.m_LastErrorMessage =
                "Xmit Error - Could not send file block - " + link.writeError();
            result = false;
            break;
        }
        readBlock(s->in, B, bytes);
        if (link.m_CancelConnect) break;
    }
    // The last data block written is judged like the others (retried as block N).
    if (result && !previous.empty()) result = awaitPipelined(previous, previousIndex, previousNum);
    if (!result) return false;
    blocks.Data(0, bytes);
    progress(N <= 1 ? 1 : N, N,
             static_cast<std::int64_t>(N - 1) * B + static_cast<std::int64_t>(bytes.size()),
             s->length);
    return blockResult(exchange(kFile, 0, 12, blocks.GetStringFromData(0)), false);
}

// ---- the transfer buffer ---------------------------------------------------------

std::string classrGraphicTransRoutines::CreateBufferedFile(const std::string& sFileName,
                                                           const std::string& sDispFileName,
                                                           FileTime& CustomFileTime) {
    auto s = commonStart(sFileName, sDispFileName, CustomFileTime);
    if (!s) return {};
    const std::int32_t B = std::max<std::int16_t>(1, FileBlockSize());
    if (s->length > B) {
        engine().m_OutPutRoutines.m_LastErrorMessage =
            "File " + sFileName + " is longer than one block and cannot be buffered";
        return {};
    }
    auto& vars = engine().m_ConnectVars;
    clsBufferEntry entry;
    std::string unused;
    bool broadcast = false;
    const std::string first =
        CreatePacket(kFile, 0, 12, s->first.GetStringFromData(), unused, broadcast);
    if (first.empty()) return {};
    // Read straight after CreatePacket, because the closing packet below takes a number of its
    // own.
    entry.FirstTransaction = transPair(static_cast<std::uint16_t>(vars.m_TransNum));
    WriteDebugLog("Send Command for " + pairHex(entry.FirstTransaction), 2);
    classGRAPHIC_REC_FLWBLK block;
    block.TotalBlocks(1);
    block.Data(0, readBlock(s->in, B));
    const std::string closing =
        CreatePacket(kFile, 0, 12, block.GetStringFromData(0), unused, broadcast);
    if (closing.empty()) return {};
    entry.SecTransaction = transPair(static_cast<std::uint16_t>(vars.m_TransNum));
    WriteDebugLog("Send Command for " + pairHex(entry.SecTransaction), 2);
    entry.BufferString = first + closing;
    entry.ItemStatus = "NEW";
    // Every entry counts as its frames plus 5: frames of 600 bytes add 605. match() subtracts the
    // same amount, so the two must be changed together. The limit is tested before anything is
    // stored, so a throw leaves the buffer as it was.
    const std::int64_t grown = static_cast<std::int64_t>(iBufferSize) +
                               static_cast<std::int64_t>(entry.BufferString.size()) + 5;
    if (grown > INT16_MAX) throw VbError(kErrOverflow);
    iBufferSize = static_cast<std::int32_t>(grown);
    buffer_.push_back(entry);
    return entry.BufferString;
}

bool classrGraphicTransRoutines::ClearBuffer() {
    buffer_.clear();
    iBufferSize = 0;
    return true;
}

// Moves the wait a quarter of the way to the longest one: from 2000 with a longest of 10000,
// ((2000 + 10000) / 2 + 2000) / 2 = 4000. Repeated misses thus approach the limit without jumping
// to it.
void classrGraphicTransRoutines::lengthenReplyWait() {
    auto& link = engine().m_OutPutRoutines;
    const double w = link.ResponseTimeWait;
    link.ResponseTimeWait =
        static_cast<std::int32_t>(std::lround(((w + link.ResponseLongestWait) / 2.0 + w) / 2.0));
}

void classrGraphicTransRoutines::sendInquiry() {
    auto& eng = engine();
    (void)eng.m_OutPutRoutines.TransmitOutStr(
        buildInquiry(eng.m_ConnectVars.m_DestNode, eng.m_ConnectVars.m_BCC_MODE));
}

void classrGraphicTransRoutines::fail(const std::string& text) {
    if (Status) Status(text);
    engine().m_OutPutRoutines.m_LastErrorMessage = text;
}

// The error code sits at index 8, so a reply under 9 bytes cannot name its cause.
std::string classrGraphicTransRoutines::f1Message(const std::string& reply) const {
    if (reply.size() < 9) return "Invalid Command Received [Message Truncated]";
    return "Invalid Command Received [" +
           LookUpFunctionErrorCode(static_cast<unsigned char>(reply[8])) + "]";
}

// Ticks off the frame whose transaction number stands at indexes 6 and 7 of an OK reply. An entry
// leaves the buffer only when both its frames are confirmed. A repeated OK sets the same flag
// again, and a number no entry holds changes nothing.
void classrGraphicTransRoutines::match(const std::string& reply) {
    if (reply.size() < 8) return;
    const std::string pair = reply.substr(6, 2);
    WriteDebugLog("OK Command for " + pairHex(pair), 2);
    for (auto it = buffer_.begin(); it != buffer_.end(); ++it) {
        bool hit = false;
        if (it->FirstTransaction == pair) {
            it->FirstTransOK = true;
            hit = true;
        } else if (it->SecTransaction == pair) {
            it->SecTransOK = true;
            hit = true;
        }
        if (!hit) continue;
        if (it->FirstTransOK && it->SecTransOK) {
            iBufferSize -= static_cast<std::int32_t>(it->BufferString.size()) + 5;
            // The iterator is invalid after the erase, so the loop must be left at once, as the
            // return below does.
            buffer_.erase(it);
        }
        return;
    }
}

// Success depends on bIsTheLastXmit. On the last transmission the buffer must become empty; before
// that it is enough that one entry was confirmed and made room, and the rest stay queued for a
// later call.
bool classrGraphicTransRoutines::TransferBufferedFile() {
    if (buffer_.empty()) return false;
    startTransferLogState();
    auto& eng = engine();
    auto& link = eng.m_OutPutRoutines;
    auto& vars = eng.m_ConnectVars;
    const std::size_t c0 = buffer_.size();
    const std::string okMissed = "Timed out waiting for OK Command (OK CMD Missed)";
    bool result = false;
    for (int p = 0; p < kPasses && !buffer_.empty() && !vars.m_Canceled; ++p) {
        if (p > 0 && Status)
            Status("Retrying " + std::to_string(buffer_.size()) + " buffered packets");
        std::string out;
        for (auto& e : buffer_) {
            // The first pass sends only new entries, as older ones went out in an earlier call and
            // may yet be answered. Later passes resend whatever is left, with both confirmations
            // reset because both frames go again.
            if (e.ItemStatus != "NEW" && p == 0) continue;
            out += e.BufferString;
            e.FirstTransOK = false;
            e.SecTransOK = false;
            e.ItemStatus = "SENT";
        }
        std::string reply;
        bool broadcast = false;
        // The frames are ready made and passed in out. The first reply comes back from this call;
        // the loop below reads the others.
        const bool ok = TransmitPacket(255, 255, 12, {}, reply, broadcast, out);
        bool reading = true;
        if (!ok && IsReplyError(reply)) {
            // A refusal is no time-out: name the display's error.
            fail(f1Message(reply));
            reading = false;
        } else if (!ok || broadcast) {
            if (Status) Status(broadcast ? okMissed : "Timed out waiting for ACK (ACK Missed)");
            link.m_LastErrorMessage = broadcast ? okMissed : "Timed out waiting for ACK";
            lengthenReplyWait();
            reading = false;
        } else if (IsReplyOK(reply)) {
            match(reply);
        } else {
            std::string msg = IsReplyError(reply) ? f1Message(reply) : okMissed;
            if (msg == okMissed) lengthenReplyWait();
            fail(msg);
            reading = false;
        }
        // A second round follows when the first was broken off by a missed or bad answer, to read
        // what the inquiry brings.
        for (int r = 0; reading && !buffer_.empty() && !vars.m_Canceled && r < 2; ++r) {
            // Each entry is owed two answers and one has already been read: 3 entries leave 2 * 3
            // - 1 = 5.
            const std::size_t reads = 2 * buffer_.size() - 1;
            for (std::size_t k = 1; k <= reads; ++k) {
                doEvents();
                const std::string ack = link.GetAck();
                if (!IsAck(ack)) {
                    if (Status) Status("Timed out waiting for Ack (Ack Missed).");
                    link.m_LastErrorMessage = "Timed out waiting for ACK";
                    lengthenReplyWait();
                    doEvents();
                    sendInquiry();
                    break;
                }
                std::string got = link.GetPacket(ack);
                std::string msg;
                if (IsReplyOK(got)) {
                    match(got);
                } else if (IsReplyError(got)) {
                    msg = f1Message(got);
                } else {
                    msg = okMissed;
                    lengthenReplyWait();
                    // The bound allows exactly one more read, without waiting for another ACK. If
                    // that is neither OK nor an error, msg keeps the missed-OK text and the
                    // inquiry follows.
                    for (int tries = 1; tries < 2 && !vars.m_Canceled; ++tries) {
                        if (Status) Status(msg);
                        got = link.GetPacket("");
                        if (IsReplyOK(got)) {
                            match(got);
                            msg.clear();
                        } else if (IsReplyError(got)) {
                            msg = f1Message(got);
                        }
                    }
                }
                if (!msg.empty()) {
                    fail(msg);
                    doEvents();
                    sendInquiry();
                    break;
                }
                // Room has been made, which is all that is wanted before the last transmission, so
                // the remaining answers are not waited for here.
                if (buffer_.size() < c0 && !bIsTheLastXmit) {
                    reading = false;
                    break;
                }
                if (vars.m_Canceled || buffer_.empty()) break;
            }
        }
        if (bIsTheLastXmit) {
            // Taken before the clearing below, so entries given up after the last pass still make
            // the result false.
            result = buffer_.empty();
            if (p == kPasses - 1 && !buffer_.empty()) (void)ClearBuffer();
        } else {
            result = buffer_.size() < c0;
            if (result) break;
        }
    }
    return result;
}

// ---- read-back, delete, show -------------------------------------------------------

bool classrGraphicTransRoutines::GetFileFromSign(const std::string& sFileName,
                                                 const std::string& sDestFileName) {
    auto& link = engine().m_OutPutRoutines;
    if (bPeerRefusesReadBack) {
        link.m_LastErrorMessage = "Reading a file back is not supported by this display";
        return false;
    }
    classDIR_FILE entry;
    (void)entry.GetDataFromString(exchange(8, 3, 41, sFileName).data());
    if (entry.CMDFailed() || entry.size() < 0) {
        if (link.m_LastErrorMessage.empty())
            link.m_LastErrorMessage = "File Not Found: " + sFileName;
        return false;
    }
    const std::int32_t size = entry.size();
    // Rounds up without the overflow that adding to a size near the 32-bit limit would cause: 2000
    // gives 1999 / 1000 + 1 = 2, and 2001 gives 3. Size 0 asks for no block and yields an empty
    // file.
    const std::int32_t M = size == 0 ? 0 : (size - 1) / kReadBackBlock + 1;
    if (M > INT16_MAX) {
        link.m_LastErrorMessage = "File too large to read back: " + sFileName;
        return false;
    }
    const fs::path dest(sDestFileName);
    fs::path temp = dest;
    temp += ".part";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        link.m_LastErrorMessage = "Cannot create " + temp.string();
        return false;
    }
    std::int64_t written = 0;
    bool ok = true;
    for (std::int32_t i = 1; ok && i <= M; ++i) {
        classGRAPHIC_GET_REQ req;
        req.FileName(sFileName);
        req.BlockNumber(static_cast<std::int16_t>(i));
        const Exchange e =
            exchange(kFile, 0, 0, req.GetStringFromData(static_cast<std::int16_t>(M)));
        if (!e.ok || !IsReplyOK(e.reply)) {
            ok = false;
            break;
        }
        std::string data = e.data();
        // The last three bytes are not file data; a shorter answer becomes empty and fails the
        // number check.
        data.resize(data.size() >= 3 ? data.size() - 3 : 0);
        // The final block is numbered 0, as in sending: for M = 3 the expected numbers are 1, 2,
        // 0. An answer too short to hold a number counts as -1, which never matches, so the write
        // below always has its two leading bytes to skip.
        const std::int16_t expected = i == M ? 0 : static_cast<std::int16_t>(i);
        const std::int16_t got =
            data.size() >= 2 ? static_cast<std::int16_t>(static_cast<unsigned char>(data[0]) |
                                                         (static_cast<unsigned char>(data[1]) << 8))
                             : static_cast<std::int16_t>(-1);
        if (got != expected) {
            link.m_LastErrorMessage = "Block # out of sequence: asked for " +
                                      std::to_string(expected) + ", received " +
                                      std::to_string(got);
            ok = false;
            break;
        }
        out.write(data.data() + 2, static_cast<std::streamsize>(data.size() - 2));
        written += static_cast<std::int64_t>(data.size() - 2);
    }
    out.close();
    // Tested after close(), which flushes, so a full disk shows up here as well as a wrong byte
    // count.
    if (ok && (!out || written != size)) {
        link.m_LastErrorMessage = "File " + sFileName + " did not arrive whole";
        ok = false;
    }
    std::error_code ec;
    if (ok) fs::rename(temp, dest, ec);
    if (!ok || ec) {
        if (ec) link.m_LastErrorMessage = "Cannot write " + sDestFileName + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Function 1 of the file command deletes, function 2 below shows, and function 0 carries blocks.
bool classrGraphicTransRoutines::DeleteFileFromSign(classGRAPHIC_DEL& gFile) {
    return IsReplyOK(exchange(kFile, 1, 12, gFile.GetStringFromData()).reply);
}

bool classrGraphicTransRoutines::ShowGraphicFileOnSign(classGRAPHIC_DSP& gFile) {
    return IsReplyOK(exchange(kFile, 2, 12, gFile.GetStringFromData()).reply);
}

}  // namespace lumi
