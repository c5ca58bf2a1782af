#pragma once

// Files a reader of a user's or an outsider's file may be handed: a huge
// one, a device, a pipe that nobody writes to. A reader must refuse each with
// its reason, at once and in little memory; expectRefusedInBounds runs the
// reader in a child process that is stopped when it hangs or grows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/HeapPeak.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

struct HostileFile {
    std::string name;
    std::filesystem::path file;
    std::string reason;  // a part of the reason the reader gives
};

// In `dir`, each named with the extension `ext` (".cmd"): "huge" (a sparse
// file of 1 GiB, no disk taken), "device" (a link to /dev/zero, endless) and
// "pipe" (a pipe without a writer: a blocking open would wait for ever).
inline std::vector<HostileFile> hostileFiles(const std::filesystem::path& dir,
                                             const std::string& ext) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const fs::path huge = dir / ("huge" + ext);
    writeBytes(huge, "");
    fs::resize_file(huge, 1ull << 30);
    const fs::path device = dir / ("device" + ext);
    fs::create_symlink("/dev/zero", device);
    const fs::path pipe = dir / ("pipe" + ext);
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    return {{"huge", huge, "too large"},
            {"device", device, "is a device"},
            {"pipe", pipe, "is a pipe"}};
}

// Runs `read` in a child, which gives the text the user is shown: it must
// hold `c.reason`, come within a minute and take less than `maxBytes` of heap
// (the child is stopped at 512 MB).
inline void expectRefusedInBounds(const HostileFile& c, int64_t maxBytes,
                                  const std::function<std::string()>& read) {
    const auto peak = heapPeakInChild(
        [&] {
            const std::string shown = read();
            if (shown.find(c.reason) != std::string::npos) return true;
            std::fprintf(stderr, "%s: shown \"%s\", not \"%s\"\n", c.name.c_str(), shown.c_str(),
                         c.reason.c_str());
            return false;
        },
        60, int64_t{512} << 20);
    ASSERT_TRUE(peak) << c.name << ": no reason, a hang or no bound (see above)";
    EXPECT_LT(*peak, maxBytes) << c.name;
}

}  // namespace lumi::test
