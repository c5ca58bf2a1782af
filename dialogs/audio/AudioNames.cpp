/*
 * Builds WAV file names by drawing letters and adding a counter, then asks the caller's test
 * whether the joined path is taken. The result is a full path; nothing here creates the file.
 */
#include "dialogs/audio/AudioNames.h"

#include <chrono>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace lumi {
namespace {
constexpr int kMaxTries = 1000000;
}

char dateLetter(int year, int month) {
    // May 2024 gives 13 * 4 + 5 = 57 and 57 % 27 = 3, so "D"; a remainder of 26 gives "[".
    return static_cast<char>((13 * (year % 10) + month) % 27 + 65);
}

char randomLetter(double r) { return static_cast<char>(static_cast<int>(r * 27) + 65); }

std::string automaticWavName(const std::string& folder,
                             const std::function<bool(const std::string&)>& exists) {
    for (int n = 1; n <= kMaxTries; ++n) {
        const auto day = std::chrono::floor<std::chrono::days>(clock().now());
        const std::chrono::year_month_day ymd{day};
        std::string name = "WV";
        name += dateLetter(static_cast<int>(ymd.year()),
                           static_cast<int>(static_cast<unsigned>(ymd.month())));
        name += randomLetter(random().next());
        name += randomLetter(random().next());
        char counter[8];
        // The remainder keeps the counter at three digits: try 1000 yields 000.
        std::snprintf(counter, sizeof counter, "%03d", n % 1000);
        name += counter;
        name += ".WAV";
        std::string path = joinPath(folder, name);
        if (!exists(path)) return path;
    }
    return {};
}

}  // namespace lumi
