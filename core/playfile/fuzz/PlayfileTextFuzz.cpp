// libFuzzer target: any bytes as a text playfile. What reads, writes, and
// the written bytes read back to the same file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/playfile/PlayfileTextFile.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const auto first =
        PlayfileTextFile::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first.ok) return 0;
    const std::string written = PlayfileTextFile::write(first.frames);
    const auto again = PlayfileTextFile::read(written);
    fuzz::require(again.ok, "a written playfile reads");
    fuzz::require(again.frames.size() == first.frames.size(), "the frame count survives");
    fuzz::require(PlayfileTextFile::write(again.frames) == written,
                  "writing what was read gives the same bytes");
    return 0;
}
