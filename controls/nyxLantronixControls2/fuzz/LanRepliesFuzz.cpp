// libFuzzer target: what a device sends, fed to the telnet dialogue in
// chunks and to the query-reply reader; nothing sent may follow babbling.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "controls/nyxLantronixControls2/LanReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    if (size < 1) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    TelnetDialogue d;
    for (std::size_t i = 0; i < input.size(); i += chunk) {
        const bool before = d.finished();
        const auto step = d.feed(input.substr(i, chunk));
        if (before && (!step.send.empty() || step.close)) std::abort();
        if (d.overflowed() && !step.send.empty()) std::abort();
    }
    if (!d.result().empty() && d.result().size() > TelnetDialogue::kMaxBuffer + 4) std::abort();
    if (auto r = parseQueryReply(input)) {
        if (r->result.size() < 17) std::abort();
    }
    (void)normaliseBaseAddress(input);
    (void)isIPv4Literal(input);
    (void)looksLikeHardwareAddress(input);
    return 0;
}
