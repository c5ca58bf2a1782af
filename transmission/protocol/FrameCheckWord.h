#pragma once

// The 16-bit check word that closes every frame of the RZ4 loader protocol.

#include <cstdint>
#include <string_view>

namespace lumi {

// The check word of `text` from the register start value `start` (frames use
// FFFFh; only its low 16 bits count): 0 to 65535, sent low byte first. An
// empty text gives 0. The nine digits "123456789" give 4777h.
std::int32_t FrameCheckWord(std::string_view text, std::int32_t start) noexcept;

}  // namespace lumi
