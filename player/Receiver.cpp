#include "player/Receiver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "player/LinkBuffer.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {

namespace {
constexpr std::uint8_t DLE = 0x10, STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, NAK = 0x15;
const int kModemTable[9] = {-6, -8, -6, -9, -6, -8, -6, -6, -6};
}  // namespace

Receiver::Receiver(LinkBuffer& buffer, std::function<void(std::string_view)> write,
                   std::function<void(std::string_view)> writeHandshake)
    : buffer_(buffer),
      write_(std::move(write)),
      writeHandshake_(std::move(writeHandshake)),
      req_(kRequestRoom + 1),
      reply_(kReplyRoom) {}

void Receiver::InitLinkState() {
    requestStarted_ = false;
    memory_.clear();
    currentId_ = 0;
    lastHandshake_ = NAK;
    counters.fill(0);
    reqLen_ = 0;
    count_ = 0;
    replyLen_ = 0;
}

bool Receiver::takeByte(std::uint8_t& b) {
    dropDeparted();
    if (cachePos_ >= cacheLen_) {
        cachePos_ = 0;
        cacheLen_ = buffer_.take(cache_.data(), cache_.size(), &cacheFrom_, &cacheEpoch_);
        if (cacheLen_ == 0) return false;
    }
    b = cache_[cachePos_++];
    return true;
}

bool Receiver::takePacketByte(std::uint8_t& b) {
    if (!cacheServesPacket()) {
        if (cachePos_ < cacheLen_) {
            // A later TCP client's bytes wait for a packet of their own.
            if (cacheFrom_ == packetFrom_) return false;
            giveBackCache();
        }
        cachePos_ = 0;
        cacheLen_ = buffer_.takeFrom(packetFrom_, cache_.data(), cache_.size(), &cacheEpoch_);
        cacheFrom_ = packetFrom_;
        if (!cacheServesPacket()) return false;
    }
    b = cache_[cachePos_++];
    return true;
}

void Receiver::giveBackCache() {
    buffer_.giveBack(cache_.data() + cachePos_, cacheLen_ - cachePos_, cacheFrom_, cacheEpoch_);
    cachePos_ = cacheLen_ = 0;
}

void Receiver::dropDeparted() {
    if (cachePos_ < cacheLen_ && cacheFrom_ == LinkSource::Tcp && cacheEpoch_ != buffer_.epoch())
        cachePos_ = cacheLen_;
}

bool Receiver::packetOverdue() const {
    const auto allowed = std::chrono::milliseconds(packetTimeoutMs) +
                         std::chrono::microseconds(static_cast<long long>(count_) * packetByteUs);
    return buffer_.now() - packetStart_ > allowed;
}

int Receiver::nextByteSlow(int timeoutMs) {
    const auto allowed = std::chrono::milliseconds(packetTimeoutMs) +
                         std::chrono::microseconds(static_cast<long long>(count_) * packetByteUs);
    const auto deadline = std::min(
        buffer_.now() + std::chrono::milliseconds(timeoutMs),
        std::chrono::time_point_cast<std::chrono::steady_clock::duration>(packetStart_ + allowed));
    std::uint8_t b = 0;
    while (true) {
        // The client that sent the start of this packet is gone: its
        // successor's bytes are kept for a packet of their own.
        if (packetLineGone()) return -1;
        if (takePacketByte(b)) return b;
        if (packetLineGone()) return -1;
        if (buffer_.now() >= deadline) return -1;
        buffer_.waitUntil(deadline, packetFrom_);
    }
}

void Receiver::handshake(char b) {
    const char hs[2] = {static_cast<char>(DLE), b};
    writeHandshake_(std::string_view(hs, 2));
}

int Receiver::skipPacket() {
    count(msgrec_notme);
    const auto until = buffer_.now() + std::chrono::milliseconds(byteTimeoutMs);
    bool dle = false, etx = false;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - buffer_.now()).count();
        if (left <= 0) return -7;
        const int b = nextByte(static_cast<int>(left));
        if (b < 0) return -7;
        if (etx) return -7;
        if (dle) {
            dle = false;
            if (b == ETX) etx = true;
        } else if (b == DLE) {
            dle = true;
        }
    }
}

int Receiver::ReceivePacket(int mode, bool nextRequestMayStart) {
    if (mode == 0) newMode_ = false;
    if (mode == 1) SendReply();
    // A request whose DLE STX came while a verdict was awaited goes on here.
    bool started = mode == 0 && requestStarted_;
    requestStarted_ = false;
    if (started) {
        packetFrom_ = startedFrom_;
        epoch_ = startedEpoch_;
        peer_ = startedPeer_;
    }
    Addressing addr = addressing ? addressing() : Addressing{};
    node_ = addr.node;
    // The verdict on a reply comes on the line of its request (from the TCP
    // client that sent it, not awaited once it has gone); a request on the
    // other line ends the wait and stays for the next packet.
    const LinkSource other = packetFrom_ == LinkSource::Tcp ? LinkSource::Serial : LinkSource::Tcp;

    while (true) {
        // First byte.
        int b = -1;
        if (!started) {
            std::uint8_t c = 0;
            const auto deadline = buffer_.now() + std::chrono::milliseconds(firstByteTimeoutMs);
            for (int round = 0; b < 0; ++round) {
                if (round > 0 && whileWaiting) whileWaiting();
                if (mode == 1) {
                    if (packetLineGone()) return -2;
                    if (takePacketByte(c)) {
                        b = c;
                        break;
                    }
                    if (packetLineGone() || buffer_.hasUnreadFrom(other)) return -2;
                } else if (takeByte(c)) {
                    b = c;
                    packetFrom_ = cacheFrom_;
                    epoch_ = cacheEpoch_;
                    peer_ = packetFrom_ == LinkSource::Tcp ? buffer_.peerOf(epoch_) : std::string();
                    break;
                }
                if (round == 0) continue;
                if (ending && ending()) return -2;
                const auto now = buffer_.now();
                if (now >= deadline) return -2;
                buffer_.waitUntil(std::min(deadline, now + std::chrono::milliseconds(15)));
            }
        }

        packetStart_ = buffer_.now();
        count_ = 0;
        const int second = started ? STX : b == DLE ? nextByte(byteTimeoutMs) : -1;
        started = false;
        if (b != DLE && second != STX) {
            if (!modemAnswers) return -7;
            if (b < '0' || b > '9') continue;
            int value = b - '0', digits = 1;
            bool dropped = false;
            while (true) {
                const int d = nextByte(byteTimeoutMs);
                if (d < 0) return -1;
                if (d == '\r') break;
                if (d >= '0' && d <= '9' && digits < 3) {
                    value = value * 10 + (d - '0');
                    ++digits;
                    continue;
                }
                dropped = true;
                break;
            }
            if (dropped) continue;
            value %= 256;
            return value <= 8 ? kModemTable[value] : -8;
        }

        if (second < 0) return -1;
        switch (second) {
            case ACK:
                return mode == 1 ? 0 : -7;
            case NAK:
                return mode == 1 ? 3 : -7;
            case ENQ: {
                if (mode == 1) return -7;
                int asked = nextByte(byteTimeoutMs);
                if (asked < 0) return -1;
                // The node may come stuffed (10h 10h) or, from some hosts, as one 10h.
                if (asked == DLE) {
                    const int n2 = nextByte(byteTimeoutMs);
                    if (n2 < 0) return -1;
                    if (n2 != DLE) {
                        if (node_ == DLE && n2 == 0xF0) {
                            handshake(lastHandshake_);
                            return 4;
                        }
                        return -7;
                    }
                }
                if (asked != node_) {
                    nextByte(byteTimeoutMs);
                    return -7;
                }
                const int check = nextByte(byteTimeoutMs);
                if (check < 0) return -1;
                if (check != ((256 - node_) & 0xFF)) return -7;
                handshake(lastHandshake_);
                return 4;
            }
            case STX:
                if (mode == 1) {
                    // The host passed the reply over and sent its next request.
                    if (!nextRequestMayStart) return -7;
                    requestStarted_ = true;
                    startedFrom_ = packetFrom_;
                    startedEpoch_ = epoch_;
                    startedPeer_ = peer_;
                    return 5;
                }
                break;
            default:
                continue;
        }

        // A request packet: destination first.
        count_ = 0;
        reqLen_ = 0;
        std::uint8_t sum = 0;
        int dst = nextByte(byteTimeoutMs);
        if (dst < 0) return -1;
        if (dst == DLE) {
            const int d2 = nextByte(byteTimeoutMs);
            if (d2 < 0) return -1;
            if (d2 != DLE) dst = d2;
        }
        std::uint8_t stored = 0;
        bool inGroup = false;
        for (auto g : addr.groups)
            if (g >= 201 && g <= 250 && g == dst) inGroup = true;
        if (dst == node_) {
            stored = node_;
        } else if (dst == 255) {
            stored = addr.masters[0] == node_ ? node_ : 255;
        } else if (dst >= 201 && dst <= 250 && inGroup) {
            stored = addr.masters[static_cast<std::size_t>(dst - 200)] == node_
                         ? node_
                         : static_cast<std::uint8_t>(dst);
        } else {
            return skipPacket();
        }
        req_[0] = stored;
        sum = static_cast<std::uint8_t>(sum + dst);
        count_ = 1;
        reqLen_ = 1;

        int check = -1;
        while (true) {
            if (count_ == 4) {
                newMode_ = req_[3] == 0xAA;
                if (newMode_) {
                    if (req_[1] == 0) ++sum;
                    if (req_[2] == 0) ++sum;
                }
            }
            if (count_ > 4 && cacheServesPacket()) {
                // Plain data bytes in bulk, up to the next DLE: copied at once,
                // summed in a loop without branches.
                const std::uint8_t* p = cache_.data() + cachePos_;
                const std::size_t avail = cacheLen_ - cachePos_;
                const void* dle = std::memchr(p, DLE, avail);
                const std::size_t n =
                    dle ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(dle) - p)
                        : avail;
                if (reqLen_ < kRequestRoom) {
                    const std::size_t room = std::min(n, kRequestRoom - reqLen_);
                    std::memcpy(req_.data() + reqLen_, p, room);
                    reqLen_ += room;
                }
                std::uint8_t s = sum;
                if (newMode_) {
                    for (std::size_t k = 0; k < n; ++k)
                        s = static_cast<std::uint8_t>(s + p[k] + (p[k] == 0));
                } else {
                    for (std::size_t k = 0; k < n; ++k) s = static_cast<std::uint8_t>(s + p[k]);
                }
                sum = s;
                cachePos_ += n;
                count_ += static_cast<std::uint32_t>(n);
                if (!dle) continue;
            }
            int c = nextByte(byteTimeoutMs);
            if (c < 0) return -1;
            if (c == DLE) {
                const int n = nextByte(byteTimeoutMs);
                if (n < 0) return -1;
                if (n == ETX) {
                    req_[reqLen_] = 0;
                    sum = static_cast<std::uint8_t>(-sum);
                    check = nextByte(byteTimeoutMs);
                    if (check < 0) return -1;
                    break;
                }
                c = n;  // 10h 10h gives one 10h; 10h x drops the 10h
            }
            // An ordinary byte. SRC and CMD zeros are counted at byte 4.
            if (newMode_ && c == 0 && count_ >= 4) ++sum;
            if (reqLen_ < kRequestRoom) req_[reqLen_++] = static_cast<std::uint8_t>(c);
            sum = static_cast<std::uint8_t>(sum + c);
            ++count_;
        }

        const bool mine = req_[0] <= 200;
        if (check != sum) {
            if (mine) handshake(NAK);
            lastHandshake_ = NAK;
            return -5;
        }
        if (count_ < 7 || count_ > kRequestRoom) {
            if (mine) handshake(NAK);
            lastHandshake_ = NAK;
            return -4;
        }
        transNum_ = static_cast<std::uint16_t>(req_[5] * 256 + req_[4]);
        // Acknowledged when accepted; the reply follows when the command ends.
        if (mine) handshake(ACK);
        lastHandshake_ = ACK;
        const std::size_t seen = findRepeat();
        if (seen < memory_.size()) {
            current_ = seen;
            currentId_ = memory_[seen].id;
            return 2;
        }
        const std::size_t slot = freeEntry();
        Remembered& m = memory_[slot];
        m.id = ++ids_ == 0 ? ++ids_ : ids_;
        m.from = packetFrom_;
        m.peer = peer_;
        m.epoch = epoch_;
        m.at = buffer_.now();
        m.request.assign(req_.begin(), req_.begin() + static_cast<long>(reqLen_));
        m.outcome = Outcome::Running;
        m.reply.clear();
        current_ = slot;
        currentId_ = m.id;
        return 1;
    }
}

// A host resends a request, byte for byte and on the same line, when its reply
// was late or bad, also after other requests and after it reconnected; a host
// that starts its numbering again sends other bytes.
std::size_t Receiver::findRepeat() const {
    const auto now = buffer_.now();
    for (std::size_t i = 0; i < memory_.size(); ++i) {
        const Remembered& m = memory_[i];
        if (!samePeer(m) || m.request.size() != reqLen_) continue;
        if (packetFrom_ == LinkSource::Tcp && m.epoch != epoch_ && now - m.at > kReconnectMemory)
            continue;
        if (std::equal(m.request.begin(), m.request.end(), req_.begin())) return i;
    }
    return memory_.size();
}

// The oldest of the line and host's own entries once it has its share and
// that entry is past its reconnect time, or the memory is full; otherwise an
// unused one, or a new one while the memory has room. When it is full the
// entries that can no longer be matched go first (a departed TCP client's
// after the reconnect time), then those of hosts past their share, then the
// oldest of all, so that a quiet host's entries outlive other hosts' traffic.
std::size_t Receiver::freeEntry() {
    const auto age = [this](const Remembered& m) { return ids_ - m.id; };
    const auto now = buffer_.now();
    const unsigned client = buffer_.epoch();
    const auto stale = [&](const Remembered& m) {
        return m.from == LinkSource::Tcp && m.epoch != client && now - m.at > kReconnectMemory;
    };
    const std::size_t none = memory_.size();
    std::size_t own = 0, ownOldest = none, unused = none;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < memory_.size(); ++i) {
        const Remembered& m = memory_[i];
        if (m.id == 0) {
            if (unused == none) unused = i;
            continue;
        }
        bytes += m.request.size() + m.reply.size();
        if (samePeer(m)) {
            ++own;
            if (ownOldest == none || age(m) > age(memory_[ownOldest])) ownOldest = i;
        }
    }
    // Past its share a host's entries still live their reconnect time while
    // the memory has room (a copy may come after many later requests); at
    // the bound its own oldest goes, not another host's.
    if (own >= kRememberedPerHost) {
        const bool room = bytes + reqLen_ <= kRememberedBytes &&
                          (unused != none || memory_.size() < kRememberedMost);
        if (!room || now - memory_[ownOldest].at > kReconnectMemory) return ownOldest;
    }
    // Room for this request, and a bound on the entries looked through.
    std::map<std::pair<LinkSource, std::string>, std::size_t> held;
    const auto hostOf = [](const Remembered& m) {
        return std::pair{m.from, m.from == LinkSource::Serial ? std::string() : m.peer};
    };
    const auto rank = [&](const Remembered& m) {
        return stale(m) ? 0 : held[hostOf(m)] > kRememberedPerHost ? 1 : 2;
    };
    while (bytes + reqLen_ > kRememberedBytes ||
           (unused == none && memory_.size() >= kRememberedMost)) {
        if (held.empty())
            for (const Remembered& m : memory_)
                if (m.id != 0) ++held[hostOf(m)];
        std::size_t drop = none;
        for (std::size_t i = 0; i < memory_.size(); ++i) {
            const Remembered& m = memory_[i];
            // A command still running (served around) keeps its entry.
            if (m.id == 0 || m.outcome == Outcome::Running) continue;
            if (drop == none || rank(m) < rank(memory_[drop]) ||
                (rank(m) == rank(memory_[drop]) && age(m) > age(memory_[drop])))
                drop = i;
        }
        if (drop == none) break;
        Remembered& d = memory_[drop];
        --held[hostOf(d)];
        bytes -= d.request.size() + d.reply.size();
        d = Remembered{};
        if (unused == none || drop < unused) unused = drop;
    }
    if (unused != none) return unused;
    memory_.emplace_back();
    return memory_.size() - 1;
}

void Receiver::PollLink() {
    if (depth_ > 0) {
        // A packet served while a command runs: it gets its own ACK and
        // reply, and the running command's request and reply are put back.
        const std::vector<std::uint8_t> req(req_.begin(),
                                            req_.begin() + static_cast<long>(reqLen_ + 1));
        const std::vector<std::uint8_t> rep(reply_.begin(),
                                            reply_.begin() + static_cast<long>(replyLen_));
        const std::size_t reqLen = reqLen_, replyLen = replyLen_;
        const std::uint32_t count = count_;
        const bool newMode = newMode_;
        const LinkSource from = packetFrom_;
        const unsigned epoch = epoch_;
        const std::string peer = peer_;
        const std::size_t current = current_;
        const unsigned currentId = currentId_;
        const std::uint16_t transNum = transNum_;
        const std::uint8_t code = replyCode, fnc = replyFnc, node = node_;
        ++depth_;
        exchange();
        --depth_;
        std::copy(req.begin(), req.end(), req_.begin());
        std::copy(rep.begin(), rep.end(), reply_.begin());
        reqLen_ = reqLen;
        replyLen_ = replyLen;
        count_ = count;
        newMode_ = newMode;
        packetFrom_ = from;
        epoch_ = epoch;
        peer_ = peer;
        current_ = current;
        currentId_ = currentId;
        transNum_ = transNum;
        replyCode = code;
        replyFnc = fnc;
        node_ = node;
        return;
    }
    ++depth_;
    exchange();
    --depth_;
}

void Receiver::exchange() {
    const int r = ReceivePacket(0);
    switch (r) {
        case 1:
            count(msgrec_me);
            count(msgrec_acked);
            break;
        case 2: {
            count(msgrec_duplicate);
            // Still running (the link is served from inside it): its reply
            // follows when it ends. Answered: the same reply again. Run with
            // no reply: nothing.
            const Remembered* m = currentEntry();
            if (!m || m->outcome != Outcome::Answered) return;
            std::copy(m->reply.begin(), m->reply.end(), reply_.begin());
            replyLen_ = m->reply.size();
            if (!packetLineGone()) awaitVerdict();
            return;
        }
        case 4:
            count(msgrec_enq);
            return;
        case -5:
            count(msgrec_nakbadcrc);
            return;
        case -4:
            count(msgrec_nakbadsize);
            return;
        case -1:
            count(msgrec_timeout);
            return;
        default:
            return;
    }
    replyCode = req_[2];
    replyFnc = req_[6];
    const std::size_t mine = current_;
    const unsigned id = currentId_;
    const int result = execute ? execute() : 0;
    current_ = mine;
    currentId_ = id;
    Remembered* m = currentEntry();
    if (m) m->outcome = Outcome::Unanswered;
    if (result < 1 || result > 3 || req_[0] != node_) return;
    if (result == 2) {
        replyCode = 0xF1;
        PrepareReply(0);
    } else if (result == 3) {
        replyCode = 0xF0;
        replyFnc = 0;
        PrepareReply(0);
    }
    // Kept also when the TCP client has gone: the host reconnects and resends.
    if (m) {
        m->reply.assign(reply_.begin(), reply_.begin() + static_cast<long>(replyLen_));
        m->outcome = Outcome::Answered;
    }
    // The TCP client that sent the request has gone: its reply would reach
    // the next one.
    if (packetLineGone()) return;
    count(msgtr);
    count(result == 1 ? msgrec_respdata : result == 2 ? msgrec_nakbadcmdfnc : msgrec_respokcmd);
    awaitVerdict();
}

void Receiver::awaitVerdict() {
    switch (ReceivePacket(1, true)) {
        case 0:
            count(msgtr_acked);
            break;
        case 3:
            count(msgtr_naked);
            break;
        case -2:
            count(msgtr_timeout);
            break;
        case -1:
            count(msgrec_timeout);
            break;
        default:
            break;
    }
}

int Receiver::PrepareReply(std::size_t n) {
    if (n > reply_.size() - 7) n = reply_.size() - 7;
    reply_[0] = 0;
    reply_[1] = node_;
    reply_[2] = replyCode;
    reply_[3] = 0;
    reply_[4] = static_cast<std::uint8_t>(transNum_);
    reply_[5] = static_cast<std::uint8_t>(transNum_ >> 8);
    reply_[6] = replyFnc;
    replyLen_ = n + 7;
    return 0;
}

void Receiver::SendReply() {
    const std::string_view body(reinterpret_cast<const char*>(reply_.data()), replyLen_);
    frame_.clear();
    frame_.reserve(replyLen_ * 2 + 10);
    frame_ += static_cast<char>(DLE);
    frame_ += static_cast<char>(STX);
    frame_ += StuffDle(body);
    frame_ += static_cast<char>(DLE);
    frame_ += static_cast<char>(ETX);
    frame_ += static_cast<char>(CalcBCC(body, newMode_));
    write_(frame_);
}

}  // namespace lumi::player
