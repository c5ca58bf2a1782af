#pragma once

// The shared receive buffer: the reader threads append chunks, the play
// thread takes bytes one at a time. 1 MiB; a chunk that does not fit drops
// every unread byte first ("SP_ReadBuffer overrun"). The taker can block
// until bytes arrive or a deadline passes, without spinning.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace lumi::player {

// Which transport a byte came from.
enum class LinkSource : std::uint8_t { Serial, Tcp };

class LinkBuffer {
  public:
    static constexpr std::size_t kSize = 1048576;
    static constexpr std::size_t kCompactStep = 16384;

    LinkBuffer();

    // Reader threads. A chunk larger than the block keeps its last kSize bytes.
    void append(const std::uint8_t* bytes, std::size_t n, LinkSource from = LinkSource::Serial);
    // Called (under no lock of ours) after an overrun.
    std::function<void()> onOverrun;

    // Play thread: the oldest unread byte, or false when none waits.
    bool readByte(std::uint8_t& b);
    bool hasUnread() const;
    // Takes up to `max` unread bytes at once, all from one transport (`from`,
    // when given, names it; `epoch`, the epoch they were taken in); the
    // number taken.
    std::size_t take(std::uint8_t* dst, std::size_t max, LinkSource* from = nullptr,
                     unsigned* epoch = nullptr);
    // The same from the oldest bytes of one transport only: the other's stay
    // unread, in their place.
    std::size_t takeFrom(LinkSource only, std::uint8_t* dst, std::size_t max, unsigned* epoch);
    // Puts bytes taken from `from` in `epoch` back before the unread ones
    // (TCP bytes of a client that has gone since are dropped instead).
    void giveBack(const std::uint8_t* bytes, std::size_t n, LinkSource from, unsigned epoch);
    std::size_t unread() const;
    bool hasUnreadFrom(LinkSource from) const;
    // Waits until a byte is unread (from `only`, when given), wake() is
    // called or `deadline` passes. True when such a byte is waiting.
    bool waitUntil(std::chrono::steady_clock::time_point deadline,
                   std::optional<LinkSource> only = std::nullopt);
    // Ends a wait early (shutdown, or a flag that the waiter should see).
    void wake();
    // The play thread's monotonic time and sleep, from the clock given (the
    // suite's clock when none): on a manual clock a wait moves the clock.
    void setClock(lumi::Clock* c) { clock_ = c; }
    std::chrono::steady_clock::time_point now() const { return theClock().steadyNow(); }
    void sleepFor(std::chrono::milliseconds d) { theClock().sleepFor(d); }
    // Drops every unread byte.
    void clear();

    // A new TCP client (or the end of one) starts a new epoch: a packet
    // begun in an older epoch is abandoned by the receiver. TCP bytes taken
    // in an epoch are the bytes of the client connected then.
    void newEpoch();
    // A new TCP client, from the address `peer`: a new epoch.
    void newClient(const std::string& peer);
    // The address of the TCP client of `epoch` (one of the last few), or empty.
    std::string peerOf(unsigned epoch) const;
    // The TCP client has gone: its unread bytes are dropped (the serial
    // line's stay) and a new epoch starts.
    void endTcpClient();
    unsigned epoch() const { return epoch_.load(); }

  private:
    void consumed(std::size_t n);  // under the lock
    bool hasUnreadLocked(std::optional<LinkSource> only) const;
    lumi::Clock& theClock() const { return clock_ ? *clock_ : lumi::clock(); }

    // Unread bytes in runs of one transport each: the end of each run as a
    // count of every byte ever appended.
    struct Run {
        std::uint64_t end;
        LinkSource from;
    };

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::uint8_t> block_;
    std::size_t rd_ = 0, wr_ = 0;
    bool woken_ = false;
    lumi::Clock* clock_ = nullptr;
    std::uint64_t in_ = 0, out_ = 0;
    std::deque<Run> runs_;
    std::atomic<unsigned> epoch_{0};
    // The addresses of the last TCP clients with their epochs, newest last:
    // a packet the receiver took in before its client went is still that
    // client's.
    std::deque<std::pair<unsigned, std::string>> peers_;
};

}  // namespace lumi::player
