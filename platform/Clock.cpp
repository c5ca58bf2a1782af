/*
 * Answers time queries from the standard clocks, keeps a hand-moved pair of times behind one
 * mutex, and draws pseudo-random numbers. Callers reach the clock and the random source through
 * global atomic pointers that start at static defaults; passing null to a setter puts the default
 * back.
 */
#include "platform/Clock.h"

#include <atomic>
#include <thread>

namespace lumi {

std::chrono::system_clock::time_point Clock::now() const {
    return std::chrono::system_clock::now();
}
std::chrono::steady_clock::time_point Clock::steadyNow() const {
    return std::chrono::steady_clock::now();
}
void Clock::sleepFor(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : wall_(start) {}

std::chrono::system_clock::time_point ManualClock::now() const {
    std::lock_guard l(m_);
    return wall_;
}
std::chrono::steady_clock::time_point ManualClock::steadyNow() const {
    std::lock_guard l(m_);
    return mono_;
}
// Returns at once: the wait becomes elapsed time on both clocks.
void ManualClock::sleepFor(std::chrono::milliseconds d) { advance(d); }
void ManualClock::advance(std::chrono::milliseconds d) {
    std::lock_guard l(m_);
    wall_ += d;
    mono_ += d;
}
// Moves wall time only, so intervals measured with steadyNow() do not jump.
void ManualClock::setNow(std::chrono::system_clock::time_point t) {
    std::lock_guard l(m_);
    wall_ = t;
}

namespace {
Clock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};
Random g_systemRandom;
std::atomic<Random*> g_random{&g_systemRandom};
}  // namespace

Clock& clock() { return *g_clock.load(); }
void setClock(Clock* c) { g_clock.store(c ? c : &g_systemClock); }

double Random::next() {
    // The first draw without a seed takes one from the real steady clock, even when a ManualClock
    // is installed.
    if (!seeded_) {
        seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // Keeps the top 53 bits and scales by 2^-53, so the largest result stays just below 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void Random::seed(uint64_t s) {
    state_ = s;
    seeded_ = true;
}

int Random::between(int lo, int hi) {
    if (hi <= lo) return lo;
    // For between(1, 6) a draw of 0.5 gives 1 + int(3.0) = 4.
    return lo + static_cast<int>(next() * (static_cast<double>(hi) - lo + 1));
}

Random& random() { return *g_random.load(); }
void setRandom(Random* r) { g_random.store(r ? r : &g_systemRandom); }

}  // namespace lumi
