// libFuzzer target: any bytes as a remote schedule file. Its records are
// read, and every field read as a date; a date read is shown in each of the
// engine's forms without undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scheduling/engine/EngineRules.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    using namespace lumi::engine;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& record : readListRecords(bytes)) {
        fuzz::require(!record.empty(), "a record has a field");
        for (const std::string& field : record) {
            const auto when = parseRemoteDate(field);
            if (!when) continue;
            (void)reportTime(when);
            (void)longTime(*when);
            (void)reportDate(*when);
        }
    }
    return 0;
}
