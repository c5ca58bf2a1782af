#include "player/LinkBuffer.h"

#include <algorithm>
#include <cstring>

namespace lumi::player {

LinkBuffer::LinkBuffer() : block_(kSize) {}

void LinkBuffer::consumed() {
    if (rd_ == wr_) {
        rd_ = wr_ = 0;
    } else if (rd_ >= kCompactStep) {
        // The unread tail moves to the start once 16 KiB have been taken.
        std::memmove(block_.data(), block_.data() + rd_, wr_ - rd_);
        wr_ -= rd_;
        rd_ = 0;
    }
}

void LinkBuffer::append(const std::uint8_t* bytes, std::size_t n) {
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
            overrun = true;
        }
        std::memcpy(block_.data() + wr_, bytes, n);
        wr_ += n;
    }
    cv_.notify_all();
    if (overrun && onOverrun) onOverrun();
}

bool LinkBuffer::readByte(std::uint8_t& b) {
    std::lock_guard lock(m_);
    if (rd_ >= wr_) return false;
    b = block_[rd_++];
    consumed();
    return true;
}

std::size_t LinkBuffer::take(std::uint8_t* dst, std::size_t max) {
    std::lock_guard lock(m_);
    const std::size_t n = std::min(max, wr_ - rd_);
    std::memcpy(dst, block_.data() + rd_, n);
    rd_ += n;
    consumed();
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
}

}  // namespace lumi::player
