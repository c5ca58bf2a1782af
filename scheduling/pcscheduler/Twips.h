#pragma once

// Sizes as the windows were designed, in twips (15 to a pixel at 96 dpi).

namespace lumi::pcsched {

constexpr int twips(int t) { return t / 15; }

}  // namespace lumi::pcsched
