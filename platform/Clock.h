#pragma once

// The suite's one clock and random source. Code that waits, times out or
// stamps times asks these; tests install a ManualClock or a seeded Random.

#include <chrono>
#include <cstdint>
#include <mutex>

namespace lumi {

class Clock {
  public:
    virtual ~Clock() = default;
    // Wall-clock time (dates, file stamps, schedules).
    virtual std::chrono::system_clock::time_point now() const;
    // Monotonic time (time-outs and intervals).
    virtual std::chrono::steady_clock::time_point steadyNow() const;
    // Blocks for `d` (a ManualClock advances instead).
    virtual void sleepFor(std::chrono::milliseconds d);
    // True when the clock's time is real time, so that a short wait may block
    // on a device instead of sleeping through the clock.
    virtual bool realTime() const { return true; }
};

// A clock that moves only when told to: sleepFor and advance move both times.
class ManualClock : public Clock {
  public:
    explicit ManualClock(
        std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{});
    std::chrono::system_clock::time_point now() const override;
    std::chrono::steady_clock::time_point steadyNow() const override;
    void sleepFor(std::chrono::milliseconds d) override;
    bool realTime() const override { return false; }
    void advance(std::chrono::milliseconds d);
    void setNow(std::chrono::system_clock::time_point t);

  private:
    mutable std::mutex m_;
    std::chrono::system_clock::time_point wall_;
    std::chrono::steady_clock::time_point mono_;
};

// The clock in use; setClock(nullptr) restores the system clock. The caller
// keeps ownership of an installed clock.
Clock& clock();
void setClock(Clock* c);

// Random numbers as the runtime's Rnd gives them (0 <= x < 1), replaceable.
class Random {
  public:
    virtual ~Random() = default;
    virtual double next();        // [0, 1)
    int between(int lo, int hi);  // lo..hi inclusive
    virtual void seed(uint64_t s);

  private:
    uint64_t state_ = 0x853c49e6748fea9bULL;
    bool seeded_ = false;
};

Random& random();
void setRandom(Random* r);

}  // namespace lumi
