// libFuzzer target: any bytes as rich text. What parses writes as rich text
// that parses and writes back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Rtf.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)rtfToPlainText(text);
    const std::string written = writeRtf(parseRtf(text));
    fuzz::require(writeRtf(parseRtf(written)) == written, "written rich text reads back the same");
    return 0;
}
