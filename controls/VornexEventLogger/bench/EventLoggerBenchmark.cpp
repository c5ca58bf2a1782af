// 100,000 events appended to the log and read back, against writing the same
// lines through one open stream and reading them line by line; and against
// appending each line with its own open, write and close (what the log did
// before it kept its file open between events).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/BenchRatio.h"
#include "controls/VornexEventLogger/EventLogFile.h"

namespace fs = std::filesystem;

namespace {

// Both sides must read back this many, so a round that loses an event throws instead of reporting
// a time.
constexpr int kEvents = 100000;
const std::string kText = "Display \"Lobby\" received playfile PROMO.LQ3 (12 frames)";

// Counts one line per event only because the text holds no line break; a file that cannot be
// opened counts as 0.
long readLines(const fs::path& file) {
    long n = 0;
    std::ifstream in(file, std::ios::binary);
    for (std::string l; std::getline(in, l);) ++n;
    return n;
}

void logAndRead(const fs::path& file) {
    // The log appends, so lines left by the round before would be counted as well.
    fs::remove(file);
    // The limit is in units of 1024 bytes: 1e9 is far above what the run writes, so no archive
    // moves lines away before they are counted.
    lumi::EventLogFile log(file.string(), 1e9);
    for (int i = 0; i < kEvents; ++i)
        if (!log.EventLog(kText)) throw std::runtime_error("append failed: " + log.lastError());
    if (!log.ReadLog() || log.ListCount() != kEvents)
        throw std::runtime_error("read back " + std::to_string(log.ListCount()) + " events");
}

void streamAndRead(const fs::path& file, const std::string& line) {
    {
        // The inner block closes the stream, which writes out its buffer before the lines are
        // counted.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < kEvents; ++i) out << line;
    }
    if (readLines(file) != kEvents) throw std::runtime_error("stream read back failed");
}

void openEachAndRead(const fs::path& file, const std::string& line) {
    fs::remove(file);
    for (int i = 0; i < kEvents; ++i) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        // A short write counts as a failure too, since part of a line would spoil the count.
        if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("append failed");
        ::close(fd);
    }
    if (readLines(file) != kEvents) throw std::runtime_error("read back failed");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // The process number keeps two runs at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("eventlog-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Formatted once up front, so the baselines time only writing and reading, while the log
    // formats each event itself.
    const std::string line = lumi::logLine({2026, 12, 17, 14, 5, 9}, kText);
    try {
        const auto stream = lumi::bench::compare(
            rounds, [&] { logAndRead(dir / "events.log"); },
            [&] { streamAndRead(dir / "baseline.log", line); });
        lumi::bench::report("event log, 100,000 events appended and read, s", stream.path,
                            stream.baseline, "s", 10.0);
        // The log is timed again here, so each ratio compares times taken in the same run of
        // rounds.
        const auto each = lumi::bench::compare(
            rounds, [&] { logAndRead(dir / "events.log"); },
            [&] { openEachAndRead(dir / "each.log", line); });
        std::printf(
            "%-58s %12.4g %12.4g %-10s ratio %7.3f (against an open, write and close "
            "a line)\n",
            "  the same, s", each.path, each.baseline, "s",
            each.baseline > 0 ? each.path / each.baseline : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "eventlogger_benchmark: %s\n", e.what());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
