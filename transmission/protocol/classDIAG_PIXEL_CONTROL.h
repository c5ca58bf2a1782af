#pragma once

// Single pixels to switch (CMD 0 FNC 24): per pixel its column, row, colour
// code and state. Pixels are numbered from 1; index 0 exists but is not sent.

#include <cstdint>
#include <string>
#include <vector>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_PIXEL_CONTROL {
  public:
    // 1 + 8 x num_pixels bytes; colour goes before state on the wire. Throws
    // VbError(5) when num_pixels is above 255, VbError(6) for a negative
    // coordinate, colour or state.
    std::string GetStringFromData() const;

    std::int16_t num_pixels() const { return numPixels_; }
    // Resizes the pixels to 0..count, keeping what fits; throws VbError(9) for
    // a negative count.
    void num_pixels(std::int16_t count);

    // Each throws VbError(9) for an index outside 0..num_pixels (any index
    // before num_pixels was first set).
    LUMI_ENTRY_FIELD(std::int16_t, pixelx, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, pixely, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, pixels, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, pixelc, std::int16_t)

  private:
    struct Pixel {
        std::int16_t pixelx = 0;
        std::int16_t pixely = 0;
        std::int16_t pixels = 0;
        std::int16_t pixelc = 0;
    };
    const Pixel& entry(std::int16_t PixToControl) const;
    Pixel& entry(std::int16_t PixToControl);

    std::int16_t numPixels_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace lumi
