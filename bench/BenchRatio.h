#pragma once

// Timing for the benchmarks: each path and its baseline run in turns in one
// process, several rounds, and the medians are compared. The machine may be
// shared, so single rounds mean little.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumi::bench {

// "stem" followed by n, for numbered folders and files (GCC 12 warns wrongly
// about a literal + std::to_string in optimised builds).
inline std::string numbered(const char* stem, int n) {
    std::string s(stem);
    s += std::to_string(n);
    return s;
}

// Seconds `f` takes, once.
inline double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `path` and `baseline` alternately `rounds` times; their medians.
struct Pair {
    double path = 0;
    double baseline = 0;
};

inline Pair compare(int rounds, const std::function<void()>& path,
                    const std::function<void()>& baseline) {
    std::vector<double> p, b;
    for (int i = 0; i < rounds; ++i) {
        b.push_back(seconds(baseline));
        p.push_back(seconds(path));
    }
    return {median(p), median(b)};
}

// One line of the report: the path, the baseline, their ratio and the target.
inline void report(const std::string& name, double path, double baseline, const std::string& unit,
                   double target) {
    const double ratio = baseline > 0 ? path / baseline : 0;
    std::printf("%-58s %12.4g %12.4g %-10s ratio %7.3f (target <= %.2f) %s\n", name.c_str(), path,
                baseline, unit.c_str(), ratio, target, ratio <= target ? "met" : "NOT MET");
    std::fflush(stdout);
}

// A folder of its own for the program, the registry store and the user's
// files while the benchmark runs; removed at the end.
class ScopedHome {
  public:
    ScopedHome() {
        root_ =
            std::filesystem::temp_directory_path() / ("lumi-bench-" + std::to_string(::getpid()));
        for (const char* sub : {"config", "data", "registry", "app", "home", "documents"})
            std::filesystem::create_directories(root_ / sub);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("LUMI_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        ::setenv("LUMI_APP_DIR", (root_ / "app").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root_ / "documents").c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
    }
    ~ScopedHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace lumi::bench
