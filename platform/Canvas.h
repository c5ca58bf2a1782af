#pragma once

// The one small drawing surface the LED font engine and the routines that
// light display dots draw on. Implemented by ImageCanvas (plain memory), the
// QImageCanvas (the converter's pictures) and the preview's PreviewSurface;
// the player draws with its own renderer, not on a canvas. Every canvas keeps
// the contract core/tests/CanvasContract.h tests.

#include <algorithm>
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
    // Paints the pixels of [x, x + w) x [y, y + h) that lie on the surface.
    virtual void fillRect(int x, int y, int w, int h, Color color) {
        const long long x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
        const long long x1 = std::min<long long>(static_cast<long long>(x) + w, width());
        const long long y1 = std::min<long long>(static_cast<long long>(y) + h, height());
        for (long long py = y0; py < y1; ++py)
            for (long long px = x0; px < x1; ++px)
                setDot(static_cast<int>(px), static_cast<int>(py), color);
    }

    // The colour the surface is cleared to (the picture's BackColor).
    virtual Color backColor() const = 0;
};

}  // namespace lumi
