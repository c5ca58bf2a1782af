#pragma once

// The display side of the link layer: recognises request packets, the host's
// handshakes, inquiries (the node stuffed or not) and a modem's numeric
// answers in the bytes of the shared buffer; runs one exchange (receive,
// execute, reply, wait for the verdict); builds and sends reply frames; keeps
// the sixteen link counters.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/LinkBuffer.h"

namespace lumi::player {

enum LinkCounter {
    msgrec_notme,
    msgrec_me,
    msgrec_nakbadcrc,
    msgrec_nakbadcmdfnc,
    msgrec_nakbadsize,
    msgrec_acked,
    msgrec_respokcmd,
    msgrec_respdata,
    msgrec_duplicate,
    msgrec_enq,
    msgrec_timeout,
    msgtr,
    msgtr_naked,
    msgtr_acked,
    msgtr_retried,
    msgtr_timeout,
    kLinkCounters
};

// Who the player answers to.
struct Addressing {
    std::uint8_t node = 1;
    std::array<std::uint8_t, 10> groups{};
    // masters[0] serves 255 (address 200), masters[k] address 200 + k.
    std::array<std::uint8_t, 51> masters{};
};

class Receiver {
  public:
    static constexpr std::size_t kRequestRoom = 65536;
    static constexpr std::size_t kReplyRoom = 65536 + 16;

    // `write` sends a whole frame on every transport; `writeHandshake` sends
    // the two handshake bytes (the port-mode rule applies there).
    Receiver(LinkBuffer& buffer, std::function<void(std::string_view)> write,
             std::function<void(std::string_view)> writeHandshake);

    // Addressing is read at each packet.
    std::function<Addressing()> addressing;
    // The executor: 0 no reply, 1 data reply prepared, 2 error (code in
    // replyFnc), 3 plain OK, negative no reply.
    std::function<int()> execute;
    // Called while the first byte is awaited (the play thread's other work).
    std::function<void()> whileWaiting;
    // The program is ending: a reply is still sent; neither its verdict nor
    // a next packet is awaited.
    std::function<bool()> ending;

    // `nextRequestMayStart` (mode 1): a DLE STX instead of the verdict is the
    // start of the host's next request, read by the next ReceivePacket(0);
    // result 5.
    int ReceivePacket(int mode, bool nextRequestMayStart = false);
    void PollLink();
    int PrepareReply(std::size_t n);
    void SendReply();
    void InitLinkState();
    void clearCounters() { counters.fill(0); }
    // Bytes taken from the shared buffer and not yet handled.
    bool hasPending() const { return requestStarted_ || cachePos_ < cacheLen_; }
    // Hands out a byte taken but not handled (for the console and the loader,
    // which read the link themselves after a command).
    bool takePending(std::uint8_t& b) {
        if (cachePos_ >= cacheLen_) return false;
        b = cache_[cachePos_++];
        return true;
    }

    // The line of the packet under way or being answered, and whether it
    // came from a TCP client that has gone since.
    LinkSource packetLine() const { return packetFrom_; }
    unsigned packetEpoch() const { return epoch_; }
    // The address of the TCP host of the packet (empty on the serial line).
    const std::string& packetPeer() const { return peer_; }
    bool packetClientGone() const { return packetLineGone(); }
    // The transaction number of the packet under way.
    std::uint16_t packetNumber() const { return transNum_; }

    // Request as received (unstuffed DST..data); only the bytes that arrived.
    const std::uint8_t* request() const { return req_.data(); }
    std::size_t requestLength() const { return reqLen_; }
    std::uint8_t storedDst() const { return req_[0]; }
    bool newCheckMode() const { return newMode_; }

    // Reply: header fields and data area for the executor.
    std::uint8_t replyCode = 0, replyFnc = 0;
    std::uint8_t* replyData() { return reply_.data() + 7; }
    std::size_t replyDataRoom() const { return reply_.size() - 7; }
    // The last reply frame as sent.
    const std::string& lastReplyFrame() const { return frame_; }

    std::array<std::uint16_t, kLinkCounters> counters{};
    std::uint8_t modemAnswers = 0;
    int firstByteTimeoutMs = 3000;
    int byteTimeoutMs = 3000;
    // A whole packet must arrive within packetTimeoutMs plus packetByteUs
    // for each byte so far (the line's time for it, with room), so that a
    // trickling sender cannot hold the play loop.
    int packetTimeoutMs = 5000;
    int packetByteUs = 20;

  private:
    // The next byte of the packet under way within `timeoutMs`, or -1. The
    // common case (a byte of its line already taken from the shared buffer)
    // stays inline.
    int nextByte(int timeoutMs) {
        if (cacheServesPacket() && !packetLineGone()) return cache_[cachePos_++];
        return nextByteSlow(timeoutMs);
    }
    // A packet's bytes all come from the line its first byte came from, and
    // on TCP from the client that sent it.
    bool cacheServesPacket() const {
        return cachePos_ < cacheLen_ && cacheFrom_ == packetFrom_ &&
               (packetFrom_ == LinkSource::Serial || cacheEpoch_ == epoch_);
    }
    // The TCP client that sent the packet under way has gone.
    bool packetLineGone() const {
        return packetFrom_ == LinkSource::Tcp && buffer_.epoch() != epoch_;
    }
    // Drops the bytes taken from a TCP client that has gone since.
    void dropDeparted();
    bool packetOverdue() const;
    int nextByteSlow(int timeoutMs);
    // A first byte from either line.
    bool takeByte(std::uint8_t& b);
    // A byte of the packet's line; the other line's bytes stay unread.
    bool takePacketByte(std::uint8_t& b);
    void giveBackCache();
    void handshake(char b);
    void count(LinkCounter c) { counters[c] = static_cast<std::uint16_t>(counters[c] + 1); }
    int skipPacket();
    void exchange();
    void awaitVerdict();

    LinkBuffer& buffer_;
    std::function<void(std::string_view)> write_;
    std::function<void(std::string_view)> writeHandshake_;
    std::vector<std::uint8_t> req_;
    std::size_t reqLen_ = 0;
    std::uint32_t count_ = 0;
    bool newMode_ = false;
    // The recent new requests of every line and host, as received, and what
    // became of each: a repeat of one (the same line, host and bytes, number
    // included) is answered with the reply it got, never run again. Each
    // line and host keeps its own last requests, however busy the others
    // are. A TCP host's request is known again after it reconnects, for a
    // while.
    enum class Outcome { Running, Answered, Unanswered };
    struct Remembered {
        unsigned id = 0;  // 0: unused
        LinkSource from = LinkSource::Serial;
        std::string peer;
        unsigned epoch = 0;
        std::chrono::steady_clock::time_point at{};
        std::vector<std::uint8_t> request;
        Outcome outcome = Outcome::Unanswered;
        std::vector<std::uint8_t> reply;
    };
    // Requests kept for each line and host; the whole memory is bounded by
    // its bytes (and entries), not by the number of hosts.
    static constexpr std::size_t kRememberedPerHost = 32;
    static constexpr std::size_t kRememberedBytes = std::size_t{16} << 20;
    static constexpr std::size_t kRememberedMost = 4096;
    static constexpr std::chrono::seconds kReconnectMemory{120};
    std::vector<Remembered> memory_;
    unsigned ids_ = 0;
    // The entry of the packet under way.
    std::size_t current_ = 0;
    unsigned currentId_ = 0;
    Remembered* currentEntry() {
        if (current_ >= memory_.size()) return nullptr;
        Remembered& m = memory_[current_];
        return currentId_ != 0 && m.id == currentId_ ? &m : nullptr;
    }
    // The entry the packet under way repeats, or memory_.size().
    std::size_t findRepeat() const;
    // The entry a new request of the packet's line and host is kept in.
    std::size_t freeEntry();
    // Whether `m` holds a request of the packet's line and host.
    bool samePeer(const Remembered& m) const {
        return m.id != 0 && m.from == packetFrom_ &&
               (packetFrom_ == LinkSource::Serial || m.peer == peer_);
    }
    char lastHandshake_ = 0x15;
    // The DLE STX of a request came while a verdict was awaited, on this
    // line (a command served inside another puts the outer one's back).
    bool requestStarted_ = false;
    LinkSource startedFrom_ = LinkSource::Serial;
    unsigned startedEpoch_ = 0;
    std::string startedPeer_;
    std::uint16_t transNum_ = 0;
    std::vector<std::uint8_t> reply_;
    std::size_t replyLen_ = 0;
    std::uint8_t node_ = 1;
    std::string frame_;
    unsigned epoch_ = 0;  // the epoch of the packet under way
    std::string peer_;    // its TCP host
    LinkSource packetFrom_ = LinkSource::Serial;
    std::chrono::steady_clock::time_point packetStart_{};
    int depth_ = 0;  // PollLink inside a command that serves the link
    // Bytes are taken from the shared buffer in batches, one lock per batch,
    // each batch from one transport (and on TCP from one client).
    std::vector<std::uint8_t> cache_ = std::vector<std::uint8_t>(65536);
    std::size_t cachePos_ = 0, cacheLen_ = 0;
    LinkSource cacheFrom_ = LinkSource::Serial;
    unsigned cacheEpoch_ = 0;
};

}  // namespace lumi::player
