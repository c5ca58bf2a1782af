// libFuzzer target: the event log reader fed arbitrary file contents; every
// entry it reads must write and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "controls/VornexEventLogger/EventLogFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const auto entries = parseLog(content);
    if (!entries) return 0;
    for (const LogEntry& e : *entries) {
        const auto back = parseLog(logLine(e.time, e.text));
        if (!back || back->size() != 1 || !((*back)[0] == e)) std::abort();
        (void)generalDate(e.time);
    }
    return 0;
}
