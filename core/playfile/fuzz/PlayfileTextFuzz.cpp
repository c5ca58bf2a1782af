// libFuzzer target: any bytes as a text playfile. What reads, writes, and
// the written bytes read back to the same file. (The editor's
// playfile_window_fuzz opens the same inputs through its document window.)

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/playfile/fuzz/PlayfileTextProperty.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)lumi::fuzz::checkTextPlayfile(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
