#pragma once

// The one small drawing surface under every routine that lights display dots:
// the preview's image, the converter's bitmap packer, the player's screen and
// the test image all implement it.

#include <cstdint>

namespace lumi {

// A colour as Windows keeps it: red in the low byte, then green, then blue
// (0x00BBGGRR). 0 is black, 0xFFFFFF white.
using Color = uint32_t;

inline constexpr Color rgbColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}
inline constexpr uint8_t colorRed(Color c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr uint8_t colorGreen(Color c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline constexpr uint8_t colorBlue(Color c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

class Canvas {
public:
    virtual ~Canvas() = default;

    // Size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Sets one pixel; a pixel outside the surface is ignored.
    virtual void setDot(int x, int y, Color color) = 0;
    // The pixel's colour; the background colour outside the surface.
    virtual Color dot(int x, int y) const = 0;
    // Paints every pixel.
    virtual void fill(Color color) = 0;

    // The colour the surface is cleared to (the picture's BackColor).
    virtual Color backColor() const = 0;
};

}  // namespace lumi
