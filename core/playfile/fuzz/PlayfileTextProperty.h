#pragma once

// The reader's property, shared by the fuzz targets that read playfiles:
// what reads writes, and the written bytes read back to the same file.

#include <string>
#include <string_view>

#include "core/playfile/PlayfileTextFile.h"
#include "tests/support/FuzzEnvironment.h"

namespace lumi::fuzz {

// What the reader made of `bytes` (ok, frames), after the property held.
inline PlayfileTextFile::ReadResult checkTextPlayfile(std::string_view bytes) {
    auto first = PlayfileTextFile::read(bytes);
    if (!first.ok) return first;
    const std::string written = PlayfileTextFile::write(first.frames);
    const auto again = PlayfileTextFile::read(written);
    require(again.ok, "a written playfile reads");
    require(again.frames.size() == first.frames.size(), "the frame count survives");
    require(PlayfileTextFile::write(again.frames) == written,
            "writing what was read gives the same bytes");
    return first;
}

}  // namespace lumi::fuzz
