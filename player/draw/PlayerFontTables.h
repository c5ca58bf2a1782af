#pragma once

// The built-in dot fonts of the player, compiled in from the suite's LED font
// files: 96 glyph records (codes 32 to 127), each a width byte and the rows
// of every 8-dot slice.

#include <cstddef>
#include <cstdint>

namespace lumi::player {

extern const std::uint8_t kPlayerFontA[];  // 8 x 8, letters 6 wide
extern const std::size_t kPlayerFontASize;
extern const std::uint8_t kPlayerFontB[];  // 8 x 8, letters 5 wide
extern const std::size_t kPlayerFontBSize;
extern const std::uint8_t kPlayerFontC[];  // 8 x 8, bold
extern const std::size_t kPlayerFontCSize;
extern const std::uint8_t kPlayerFontD[];  // 8 x 8, letters 4 wide
extern const std::size_t kPlayerFontDSize;
extern const std::uint8_t kPlayerFont16[];  // 16 x 16
extern const std::size_t kPlayerFont16Size;

}  // namespace lumi::player
