/*
 * Keeps the received bytes of both transports in one flat block: append writes at wr_, the taking
 * methods read at rd_, and m_ guards both. in_ and out_ count bytes over the buffer's whole life,
 * so in_ - out_ equals wr_ - rd_, and runs_ marks on that scale where one transport's bytes end
 * and the other's begin. Every method that drops, moves or returns bytes must keep these three in
 * step. Waiters sleep on cv_ and are ended by bytes, a deadline or woken_, while epoch_ tells one
 * TCP client's bytes from the next one's.
 */
#include "player/LinkBuffer.h"

#include <algorithm>
#include <cstring>

namespace lumi::player {

LinkBuffer::LinkBuffer() : block_(kSize) {}

// Called after rd_ has already moved on by n; it only brings out_, the runs and the block's layout
// into line.
void LinkBuffer::consumed(std::size_t n) {
    out_ += n;
    while (!runs_.empty() && runs_.front().end <= out_) runs_.pop_front();
    if (rd_ == wr_) {
        rd_ = wr_ = 0;
    } else if (rd_ >= kCompactStep) {
        // The unread tail moves to the start once 16 KiB have been taken.
        std::memmove(block_.data(), block_.data() + rd_, wr_ - rd_);
        wr_ -= rd_;
        rd_ = 0;
    }
}

void LinkBuffer::append(const std::uint8_t* bytes, std::size_t n, LinkSource from) {
    if (n == 0) return;
    // Moving the pointer forward by the excess keeps the newest kSize bytes.
    if (n > kSize) {
        bytes += n - kSize;
        n = kSize;
    }
    bool overrun = false;
    {
        std::lock_guard lock(m_);
        // Room is counted behind wr_ only, so already taken bytes still standing before rd_ do not
        // help a chunk to fit.
        if (n > kSize - wr_) {
            rd_ = wr_ = 0;
            // The dropped bytes count as taken, which keeps later run ends on the same scale.
            out_ = in_;
            runs_.clear();
            overrun = true;
        }
        std::memcpy(block_.data() + wr_, bytes, n);
        wr_ += n;
        in_ += n;
        if (!runs_.empty() && runs_.back().from == from)
            runs_.back().end = in_;
        else
            runs_.push_back({in_, from});
    }
    cv_.notify_all();
    // Run after the lock is released, so the callback may use this buffer without a deadlock.
    if (overrun && onOverrun) onOverrun();
}

bool LinkBuffer::readByte(std::uint8_t& b) {
    std::lock_guard lock(m_);
    if (rd_ >= wr_) return false;
    b = block_[rd_++];
    consumed(1);
    return true;
}

std::size_t LinkBuffer::take(std::uint8_t* dst, std::size_t max, LinkSource* from,
                             unsigned* epoch) {
    std::lock_guard lock(m_);
    if (epoch) *epoch = epoch_.load();
    std::size_t n = std::min(max, wr_ - rd_);
    // Stops at the end of the front run: with 5 serial bytes before 3 TCP bytes, a large `max`
    // gives 5, and the next call gives 3.
    if (!runs_.empty()) {
        n = std::min<std::size_t>(n, static_cast<std::size_t>(runs_.front().end - out_));
        if (from) *from = runs_.front().from;
    }
    std::memcpy(dst, block_.data() + rd_, n);
    rd_ += n;
    consumed(n);
    return n;
}

std::size_t LinkBuffer::takeFrom(LinkSource only, std::uint8_t* dst, std::size_t max,
                                 unsigned* epoch) {
    std::lock_guard lock(m_);
    *epoch = epoch_.load();
    std::uint64_t start = out_;
    std::size_t i = 0;
    for (; i < runs_.size() && runs_[i].from != only; ++i) start = runs_[i].end;
    if (i == runs_.size()) return 0;
    const std::size_t n = std::min(max, static_cast<std::size_t>(runs_[i].end - start));
    // With rd_ 100, out_ 1000, a serial run ending at 1040 and a TCP run ending at 1060, TCP bytes
    // begin at block offset 140.
    const std::size_t at = rd_ + static_cast<std::size_t>(start - out_);
    std::memcpy(dst, block_.data() + at, n);
    if (i == 0) {
        rd_ += n;
        consumed(n);
        return n;
    }
    // Taken from behind the other transport's bytes: the rest closes up.
    std::memmove(block_.data() + at, block_.data() + at + n, wr_ - at - n);
    wr_ -= n;
    // Bytes taken from the middle lower in_ rather than raise out_, since older bytes are still
    // unread; the later run ends drop with it.
    in_ -= n;
    for (std::size_t j = i; j < runs_.size(); ++j) runs_[j].end -= n;
    if (runs_[i].end == start) {
        runs_.erase(runs_.begin() + static_cast<long>(i));
        // Serial, TCP, serial becomes two adjoining serial runs once the TCP run is used up, so
        // they are merged. Index i - 1 exists because i == 0 returned above.
        if (i < runs_.size() && runs_[i - 1].from == runs_[i].from) {
            runs_[i - 1].end = runs_[i].end;
            runs_.erase(runs_.begin() + static_cast<long>(i));
        }
    }
    return n;
}

void LinkBuffer::giveBack(const std::uint8_t* bytes, std::size_t n, LinkSource from,
                          unsigned epoch) {
    if (n == 0) return;
    {
        std::lock_guard lock(m_);
        // Checked under the lock, so a client change cannot slip in between the test and the copy.
        if (from == LinkSource::Tcp && epoch != epoch_.load()) return;
        if (n > out_ || wr_ - rd_ + n > kSize) return;
        // Too little room in front: with rd_ 2, wr_ 10 and n 5, the 8 unread bytes move to offset
        // 5 and wr_ becomes 13.
        if (rd_ < n) {
            std::memmove(block_.data() + n, block_.data() + rd_, wr_ - rd_);
            wr_ = wr_ - rd_ + n;
            rd_ = n;
        }
        rd_ -= n;
        std::memcpy(block_.data() + rd_, bytes, n);
        out_ -= n;
        // A front run of the same source needs no change: only ends are stored, and its start is
        // out_, which has just moved back.
        if (runs_.empty() || runs_.front().from != from) runs_.push_front({out_ + n, from});
    }
    cv_.notify_all();
}

bool LinkBuffer::hasUnreadLocked(std::optional<LinkSource> only) const {
    if (rd_ >= wr_) return false;
    if (!only) return true;
    for (const Run& r : runs_)
        if (r.from == *only) return true;
    return false;
}

bool LinkBuffer::hasUnreadFrom(LinkSource from) const {
    std::lock_guard lock(m_);
    return hasUnreadLocked(from);
}

bool LinkBuffer::hasUnread() const {
    std::lock_guard lock(m_);
    return rd_ < wr_;
}

std::size_t LinkBuffer::unread() const {
    std::lock_guard lock(m_);
    return wr_ - rd_;
}

bool LinkBuffer::waitUntil(std::chrono::steady_clock::time_point deadline,
                           std::optional<LinkSource> only) {
    if (!theClock().realTime()) {
        // A manual clock: the wait passes at once and moves the clock.
        {
            std::lock_guard lock(m_);
            if (hasUnreadLocked(only)) return true;
            // One wake ends one wait; the flag is used up here.
            if (woken_) {
                woken_ = false;
                return false;
            }
        }
        const auto left = deadline - now();
        if (left > std::chrono::steady_clock::duration::zero())
            sleepFor(std::chrono::ceil<std::chrono::milliseconds>(left));
        std::lock_guard lock(m_);
        return hasUnreadLocked(only);
    }
    std::unique_lock lock(m_);
    // woken_ is part of the condition, so a wake that came before the wait began is not lost.
    cv_.wait_until(lock, deadline, [&] { return hasUnreadLocked(only) || woken_; });
    woken_ = false;
    return hasUnreadLocked(only);
}

void LinkBuffer::wake() {
    {
        std::lock_guard lock(m_);
        woken_ = true;
    }
    cv_.notify_all();
}

void LinkBuffer::newEpoch() {
    {
        std::lock_guard lock(m_);
        ++epoch_;
        woken_ = true;
    }
    cv_.notify_all();
}

void LinkBuffer::newClient(const std::string& peer) {
    {
        std::lock_guard lock(m_);
        ++epoch_;
        peers_.emplace_back(epoch_.load(), peer);
        // Only the last 8 clients are remembered; peerOf gives an empty string for older epochs.
        if (peers_.size() > 8) peers_.pop_front();
        woken_ = true;
    }
    cv_.notify_all();
}

std::string LinkBuffer::peerOf(unsigned epoch) const {
    std::lock_guard lock(m_);
    for (const auto& [e, peer] : peers_)
        if (e == epoch) return peer;
    return {};
}

void LinkBuffer::clear() {
    std::lock_guard lock(m_);
    rd_ = wr_ = 0;
    out_ = in_;
    runs_.clear();
}

void LinkBuffer::endTcpClient() {
    {
        std::lock_guard lock(m_);
        // The serial runs move down over the dropped TCP runs, in order.
        std::size_t to = 0, at = rd_;
        std::uint64_t pos = out_, kept = 0;
        std::deque<Run> left;
        for (const Run& r : runs_) {
            const auto len = static_cast<std::size_t>(r.end - pos);
            // `to` never passes `at`, so moving runs downwards cannot overwrite bytes still to be
            // visited. TCP runs only advance `at` and `pos`.
            if (r.from != LinkSource::Tcp) {
                std::memmove(block_.data() + to, block_.data() + at, len);
                to += len;
                kept += len;
                left.push_back({out_ + kept, r.from});
            }
            at += len;
            pos = r.end;
        }
        rd_ = 0;
        wr_ = to;
        // Only the kept serial bytes count as unread now, so in_ goes back by the number of
        // dropped ones.
        in_ = out_ + kept;
        runs_ = std::move(left);
        ++epoch_;
        woken_ = true;
    }
    cv_.notify_all();
}

}  // namespace lumi::player
