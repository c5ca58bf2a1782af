#pragma once

// The picture a grid cell shows when a frame's picture cannot be loaded:
// 120 x 60 pixels, a white field with a one-pixel black border and the words
// "Unable To" / "Load Image" in red on two lines (drawn in the standard LED
// font; without the font files only the field and border are drawn).

#include "platform/ImageCanvas.h"

namespace lumi {

class UnableToLoadImage {
  public:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 60;
    static ImageCanvas picture();
};

}  // namespace lumi
