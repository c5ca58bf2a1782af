// Play benchmark: a 256 x 64 display scrolling a text line at its own pace
// (one dot column per scroll delay), every frame converted for the face as
// the window does. Prints the CPU time per second of play against a baseline
// measured in the same run (the same waits with nothing drawn), and the
// largest display whose scroll step still fits its scroll delay.

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "player/draw/Renderer.h"
#include "player/window/PlayerWindow.h"

namespace {

using namespace lumi::player;
using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

RenderHost realHost(int w, int h, bool draw, long& frames) {
    RenderHost host;
    host.nowMs = nowMs;
    host.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    host.present = [w, h, draw, &frames](const Frame& f) {
        ++frames;
        if (draw) (void)FrameToImage(f, w, h, false);
    };
    return host;
}

const std::string kText =
    "\x1B"
    "0000"
    "00"
    "LUMICUE PLAYER BENCHMARK - A SCROLLING LINE OF TEXT 0123456789\x1B";

// CPU seconds per second of wall time while scrolling for `seconds`.
double scrollLoad(int w, int h, double seconds, long& frames) {
    Renderer r(realHost(w, h, true, frames));
    r.resize(w, h);
    r.autoTextRepeat = 99;
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    r.SetUpScroll(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size());
    while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds &&
           r.ScrollStep() == 1)
        r.WaitMs(static_cast<std::uint32_t>(r.scrollDelay()));
    return (cpuSeconds() - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
}

double idleLoad(double seconds) {
    long frames = 0;
    Renderer r(realHost(8, 8, false, frames));
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds) r.WaitMs(4);
    return (cpuSeconds() - c0) / std::chrono::duration<double>(Clock::now() - t0).count();
}

// Milliseconds of work per scroll step (no waiting) on a w x h display.
double stepCost(int w, int h) {
    long frames = 0;
    Renderer r(realHost(w, h, true, frames));
    r.resize(w, h);
    r.autoTextRepeat = 99;
    r.SetUpScroll(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size());
    const int steps = 200;
    const double c0 = cpuSeconds();
    for (int i = 0; i < steps; ++i) r.ScrollStep();
    return (cpuSeconds() - c0) * 1000.0 / steps;
}

}  // namespace

int main() {
    const double seconds = 5.0;
    long frames = 0;
    const double base = idleLoad(seconds);
    const double load = scrollLoad(256, 64, seconds, frames);
    std::printf(
        "256x64 scroll: %.1f frames/s, CPU %.2f %% of one core (baseline waits %.2f %%, ratio "
        "%.2f)\n",
        static_cast<double>(frames) / seconds, load * 100.0, base * 100.0,
        base > 0 ? load / base : 0.0);
    int largest = 0, lw = 0, lh = 0;
    for (int w : {256, 512, 1024, 2048, 4096})
        for (int h : {64, 128, 256, 512}) {
            const double ms = stepCost(w, h);
            const bool holds = ms < 4.0;  // the shortest scroll delay: 4 ms a column
            std::printf("  %4d x %3d: %.3f ms a step%s\n", w, h, ms, holds ? "" : " (too slow)");
            if (holds && w * h > largest) {
                largest = w * h;
                lw = w;
                lh = h;
            }
        }
    std::printf("largest display holding 250 columns/s: %d x %d\n", lw, lh);
    return 0;
}
