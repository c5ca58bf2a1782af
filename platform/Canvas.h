#pragma once

// The one small drawing surface the LED font engine and the routines that
// light display dots draw on. Implemented by ImageCanvas (plain memory), the
// QImageCanvas (the converter's pictures) and the preview's PreviewSurface;
// the player draws with its own renderer, not on a canvas. Every canvas keeps
// the contract core/tests/CanvasContract.h tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A 1-bit mask of dots, 8 dots a byte, the leftmost dot in the high bit. Dot
// (x, y) is set when bits[(x / 8) * stripStride + y * rowStride] has bit
// 0x80 >> (x % 8). A font glyph stores each 8-dot strip's rows one after the
// other (rowStride 1, stripStride its height); a packed bitmap stores rows
// (rowStride its bytes a row, stripStride 1).
struct DotMask {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int rowStride = 1;
    int stripStride = 1;

    bool at(int x, int y) const {
        return (bits[static_cast<std::ptrdiff_t>(x / 8) * stripStride +
                     static_cast<std::ptrdiff_t>(y) * rowStride] &
                (0x80u >> (x % 8))) != 0;
    }
};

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

    // Paints each dot of `mask` as a scale x scale square whose corner is at
    // (x + dx * scale, y + dy * scale): set dots in `on`, the others in `*off`
    // (left as they are when `off` is null). Only pixels on the surface change.
    virtual void drawMask(int x, int y, const DotMask& mask, int scale, Color on,
                          const Color* off) {
        if (scale < 1 || !mask.bits) return;
        for (int dy = 0; dy < mask.height; ++dy) {
            const long long top = static_cast<long long>(y) + static_cast<long long>(dy) * scale;
            if (top >= height() || top + scale <= 0) continue;
            // Neighbouring dots of one kind are painted as one run.
            for (int dx = 0; dx < mask.width;) {
                const bool lit = mask.at(dx, dy);
                int end = dx + 1;
                while (end < mask.width && mask.at(end, dy) == lit) ++end;
                if (lit || off) {
                    const long long left =
                        static_cast<long long>(x) + static_cast<long long>(dx) * scale;
                    const long long x0 = std::max<long long>(left, 0);
                    const long long y0 = std::max<long long>(top, 0);
                    const long long x1 = std::min<long long>(
                        left + static_cast<long long>(end - dx) * scale, width());
                    const long long y1 = std::min<long long>(top + scale, height());
                    if (x0 < x1 && y0 < y1)
                        fillRect(static_cast<int>(x0), static_cast<int>(y0),
                                 static_cast<int>(x1 - x0), static_cast<int>(y1 - y0),
                                 lit ? on : *off);
                }
                dx = end;
            }
        }
    }

    // The colour the surface is cleared to (the picture's BackColor).
    virtual Color backColor() const = 0;
};

// Sets n pixels from p on: four at a time, the last four overlapping the
// ones before (short runs, as a glyph's rows are, spend no time on a tail).
inline void fillPixels(uint32_t* p, long long n, uint32_t color) {
    if (n < 4) {
        for (long long i = 0; i < n; ++i) p[i] = color;
        return;
    }
    if (n >= 32) {  // a long run: the library's wide stores
        std::fill_n(p, n, color);
        return;
    }
    const uint32_t four[4] = {color, color, color, color};
    for (long long i = 0; i + 4 <= n; i += 4) std::memcpy(p + i, four, sizeof four);
    std::memcpy(p + n - 4, four, sizeof four);
}

// drawMask for surfaces of 32-bit pixels: `line(py)` is the first pixel of
// line py; `on` and `off` are already in the surface's pixel form.
template <class Line>
void blitDotMask(int x, int y, const DotMask& mask, int scale, uint32_t on, const uint32_t* off,
                 int width, int height, Line line) {
    if (scale < 1 || !mask.bits || mask.width <= 0) return;
    const long long left = x;
    const long long right = left + static_cast<long long>(mask.width) * scale;
    const bool inside = left >= 0 && right <= width;
    // One dot row's runs of neighbouring dots of one kind, as pixel spans.
    struct Span {
        long long from, to;
        uint32_t color;
    };
    constexpr int kMaxSpans = 32;
    Span spans[kMaxSpans];
    int count = 0;
    bool fits = true;
    const uint8_t* last = nullptr;  // the dots the spans were read from
    const int strips = (mask.width + 7) / 8;
    for (int dy = 0; dy < mask.height; ++dy) {
        const long long top = static_cast<long long>(y) + static_cast<long long>(dy) * scale;
        const long long y0 = std::max<long long>(top, 0);
        const long long y1 = std::min<long long>(top + scale, height);
        if (y0 >= y1) continue;
        const uint8_t* strip = mask.bits + static_cast<std::ptrdiff_t>(dy) * mask.rowStride;
        if (scale == 1 && inside) {
            // The common case: one pixel a dot, no clipping.
            uint32_t* p = line(static_cast<int>(y0)) + left;
            for (int dx = 0; dx < mask.width; dx += 8, strip += mask.stripStride) {
                const unsigned byte = *strip;
                const int n = std::min(8, mask.width - dx);
                if (n == 8 && (byte == 0xFF || (byte == 0 && off))) {
                    // Whole bytes of one kind in a row: one fill. `got` bytes
                    // from this one on are of its kind, of `room` whole bytes.
                    const int room = (mask.width - dx) / 8;
                    int got = 1;
                    if (mask.stripStride == 1) {
                        // Packed rows: eight bytes at a time, from this byte on
                        // (as a row's bytes are usually written).
                        const uint64_t same = byte ? ~uint64_t{0} : 0;
                        for (int w = 0; w + 8 <= room; w += 8) {
                            uint64_t next;
                            std::memcpy(&next, strip + w, sizeof next);
                            if (next != same) break;
                            got = w + 8;
                        }
                    }
                    while (got < room && strip[got * mask.stripStride] == byte) ++got;
                    fillPixels(p + dx, got * 8, byte ? on : *off);
                    strip += (got - 1) * mask.stripStride;
                    dx += (got - 1) * 8;
                    continue;
                }
                for (int b = 0; b < n; ++b) {
                    if (byte & (0x80u >> b))
                        p[dx + b] = on;
                    else if (off)
                        p[dx + b] = *off;
                }
            }
            continue;
        }
        const auto bit = [&](int dx) {
            return ((strip[(dx >> 3) * mask.stripStride] >> (7 - (dx & 7))) & 1) != 0;
        };
        // A row of the same dots as the last one read keeps its spans.
        bool same = last != nullptr;
        for (int s = 0; same && s < strips; ++s)
            same = strip[s * mask.stripStride] == last[s * mask.stripStride];
        if (!same) {
            last = strip;
            count = 0;
            fits = true;
            // The run being read: dots [runFrom, end) of one kind.
            int runFrom = 0;
            bool runLit = false;
            const auto closeRun = [&](int end) {
                if (end <= runFrom || !(runLit || off) || !fits) return;
                const long long from =
                    std::max<long long>(left + static_cast<long long>(runFrom) * scale, 0);
                const long long to =
                    std::min<long long>(left + static_cast<long long>(end) * scale, width);
                if (from >= to) return;
                if (count == kMaxSpans)
                    fits = false;
                else
                    spans[count++] = {from, to, runLit ? on : *off};
            };
            for (int dx = 0; dx < mask.width && fits;) {
                const unsigned byte = strip[(dx >> 3) * mask.stripStride];
                const int n = std::min(8, mask.width - dx);
                if (n == 8 && (byte == 0xFF || byte == 0)) {
                    // Eight dots of one kind at once.
                    if ((byte != 0) != runLit) {
                        closeRun(dx);
                        runFrom = dx;
                        runLit = byte != 0;
                    }
                    dx += 8;
                    continue;
                }
                for (int b = 0; b < n; ++b) {
                    const bool lit = ((byte >> (7 - b)) & 1) != 0;
                    if (lit != runLit) {
                        closeRun(dx + b);
                        runFrom = dx + b;
                        runLit = lit;
                    }
                }
                dx += n;
            }
            closeRun(mask.width);
        }
        for (long long py = y0; py < y1; ++py) {
            uint32_t* pixels = line(static_cast<int>(py));
            if (fits) {
                for (int i = 0; i < count; ++i)
                    fillPixels(pixels + spans[i].from, spans[i].to - spans[i].from, spans[i].color);
                continue;
            }
            // More runs than the table holds: dot by dot.
            for (int dx = 0; dx < mask.width; ++dx) {
                const bool lit = bit(dx);
                if (!lit && !off) continue;
                const long long from =
                    std::max<long long>(left + static_cast<long long>(dx) * scale, 0);
                const long long to =
                    std::min<long long>(left + static_cast<long long>(dx + 1) * scale, width);
                if (from < to) std::fill(pixels + from, pixels + to, lit ? on : *off);
            }
        }
    }
}

}  // namespace lumi
