/*
 * Builds the placeholder anew on each call, with the white field first, the border next and the
 * text last, all on one local canvas that is returned by value.
 */
#include "core/playfile/UnableToLoadImage.h"

#include "core/fonts/classFontMaster.h"

namespace lumi {

ImageCanvas UnableToLoadImage::picture() {
    constexpr Color kWhite = rgbColor(255, 255, 255);
    constexpr Color kBlack = rgbColor(0, 0, 0);
    constexpr Color kRed = rgbColor(255, 0, 0);
    ImageCanvas canvas(kWidth, kHeight, kWhite);
    for (int x = 0; x < kWidth; ++x) {
        canvas.setDot(x, 0, kBlack);
        canvas.setDot(x, kHeight - 1, kBlack);
    }
    for (int y = 0; y < kHeight; ++y) {
        canvas.setDot(0, y, kBlack);
        canvas.setDot(kWidth - 1, y, kBlack);
    }
    classFontMaster font;
    font.LoadFontByNum(FontS_6X8N);
    font.FontColor(kRed);
    font.MagTimes(2);
    const char* lines[] = {"Unable To", "Load Image"};
    for (int i = 0; i < 2; ++i) {
        const int width = font.TextWidth(lines[i]);
        const float x = static_cast<float>((kWidth - width) / 2);
        // The second line starts one font height plus 4 pixels below the first: a height of 16
        // would put them at 10 and 30.
        const float y = static_cast<float>(10 + i * (font.FontHeight() + 4));
        font.DrawText(lines[i], canvas, x, y);
    }
    return canvas;
}

}  // namespace lumi
