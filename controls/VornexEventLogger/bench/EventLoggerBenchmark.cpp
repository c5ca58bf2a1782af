// 100,000 events appended to the log and read back, against a baseline that
// writes the same bytes through one open stream and reads them line by line.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/VornexEventLogger/EventLogFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main() {
    constexpr int kEvents = 100000;
    const fs::path dir =
        fs::temp_directory_path() / ("eventlog-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string text = "Display \"Lobby\" received playfile PROMO.LQ3 (12 frames)";

    const auto b0 = Clock::now();
    {
        std::ofstream out(dir / "baseline.log", std::ios::binary);
        const std::string line = lumi::logLine({2026, 12, 17, 14, 5, 9}, text);
        for (int i = 0; i < kEvents; ++i) out << line;
    }
    long baselineLines = 0;
    {
        std::ifstream in(dir / "baseline.log", std::ios::binary);
        for (std::string l; std::getline(in, l);) ++baselineLines;
    }
    const double baseline = std::chrono::duration<double>(Clock::now() - b0).count();

    lumi::EventLogFile log((dir / "events.log").string(), 1e9);
    const auto l0 = Clock::now();
    for (int i = 0; i < kEvents; ++i) {
        if (!log.EventLog(text)) {
            std::fprintf(stderr, "append failed: %s\n", log.lastError().c_str());
            return 1;
        }
    }
    const auto l1 = Clock::now();
    if (!log.ReadLog() || log.ListCount() != kEvents) {
        std::fprintf(stderr, "read back %ld of %d events\n", log.ListCount(), kEvents);
        return 1;
    }
    const auto l2 = Clock::now();
    const double append = std::chrono::duration<double>(l1 - l0).count();
    const double read = std::chrono::duration<double>(l2 - l1).count();

    std::printf("events: %d (baseline lines %ld)\n", kEvents, baselineLines);
    std::printf("append: %.0f events/s (%.3f s)\n", kEvents / append, append);
    std::printf("read back: %.0f events/s (%.3f s)\n", kEvents / read, read);
    std::printf("baseline (one open stream, write and read): %.0f events/s (%.3f s)\n",
                kEvents / baseline, baseline);
    std::printf("ratio logger/baseline time: %.1f\n", (append + read) / baseline);
    fs::remove_all(dir);
    return 0;
}
