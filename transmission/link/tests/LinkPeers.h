#pragma once

// Real peers for the link tests: the display end of a pseudo-terminal pair
// and a loopback TCP server, each running a byte handler on its own thread.
// Also a clock that really waits for short polls but skips long pauses.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Clock.h"
#include "tests/support/Eventually.h"

namespace lumi::test {

using ByteHandler = std::function<std::string(std::string_view)>;
// Called every few milliseconds while a host is connected: bytes the peer
// sends of its own accord (what does not fit at once is dropped).
using Talker = std::function<std::string()>;

// Real time, except that a sleep of 10 ms or more passes at once.
class SkippingClock : public Clock {
  public:
    std::chrono::system_clock::time_point now() const override;
    std::chrono::steady_clock::time_point steadyNow() const override;
    void sleepFor(std::chrono::milliseconds d) override;

  private:
    std::atomic<long long> skippedMs_{0};
};

// Installs a clock for the scope of a test.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
};

class PtyPeer {
  public:
    explicit PtyPeer(ByteHandler handler);
    ~PtyPeer();
    // The terminal end the host opens.
    const std::string& devicePath() const { return slave_; }
    // Closes the display end: the host's reads and writes fail.
    void hangUp();
    void setTalker(Talker talker);

  private:
    void run();
    void talk(int fd);
    void writeUntilStopped(int fd, const std::string& bytes);
    ByteHandler handler_;
    std::mutex talkerMutex_;
    Talker talker_;
    std::string slave_;
    std::atomic<int> master_{-1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TcpPeer {
  public:
    explicit TcpPeer(ByteHandler handler);
    ~TcpPeer();
    int port() const { return port_; }
    // Closes the current connection; the next one is accepted.
    void dropConnection();
    // Asks for the drop without waiting for it (usable from the handler).
    void requestDrop() { dropRequested_ = true; }
    int connectionsAccepted() const { return accepted_; }
    void setTalker(Talker talker);

  private:
    void run();
    void talk(int fd);
    ByteHandler handler_;
    std::mutex talkerMutex_;
    Talker talker_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> dropRequested_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace lumi::test
