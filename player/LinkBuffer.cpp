#include "player/LinkBuffer.h"

#include <algorithm>
#include <cstring>

namespace lumi::player {

LinkBuffer::LinkBuffer() : block_(kSize) {}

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
    if (n > kSize) {
        bytes += n - kSize;
        n = kSize;
    }
    bool overrun = false;
    {
        std::lock_guard lock(m_);
        if (n > kSize - wr_) {
            rd_ = wr_ = 0;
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
    if (overrun && onOverrun) onOverrun();
}

bool LinkBuffer::readByte(std::uint8_t& b) {
    std::lock_guard lock(m_);
    if (rd_ >= wr_) return false;
    b = block_[rd_++];
    consumed(1);
    return true;
}

std::size_t LinkBuffer::take(std::uint8_t* dst, std::size_t max, LinkSource* from) {
    std::lock_guard lock(m_);
    std::size_t n = std::min(max, wr_ - rd_);
    if (!runs_.empty()) {
        n = std::min<std::size_t>(n, static_cast<std::size_t>(runs_.front().end - out_));
        if (from) *from = runs_.front().from;
    }
    std::memcpy(dst, block_.data() + rd_, n);
    rd_ += n;
    consumed(n);
    return n;
}

bool LinkBuffer::hasUnread() const {
    std::lock_guard lock(m_);
    return rd_ < wr_;
}

std::size_t LinkBuffer::unread() const {
    std::lock_guard lock(m_);
    return wr_ - rd_;
}

bool LinkBuffer::waitUntil(std::chrono::steady_clock::time_point deadline) {
    if (!theClock().realTime()) {
        // A manual clock: the wait passes at once and moves the clock.
        if (hasUnread()) return true;
        {
            std::lock_guard lock(m_);
            if (woken_) {
                woken_ = false;
                return rd_ < wr_;
            }
        }
        const auto left = deadline - now();
        if (left > std::chrono::steady_clock::duration::zero())
            sleepFor(std::chrono::ceil<std::chrono::milliseconds>(left));
        return hasUnread();
    }
    std::unique_lock lock(m_);
    cv_.wait_until(lock, deadline, [&] { return rd_ < wr_ || woken_; });
    woken_ = false;
    return rd_ < wr_;
}

void LinkBuffer::wake() {
    {
        std::lock_guard lock(m_);
        woken_ = true;
    }
    cv_.notify_all();
}

void LinkBuffer::newEpoch() {
    ++epoch_;
    wake();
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
        in_ = out_ + kept;
        runs_ = std::move(left);
    }
    newEpoch();
}

}  // namespace lumi::player
