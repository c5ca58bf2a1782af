/*
 * Holds a picture as one row-major vector of colours and carries out the Canvas drawing calls on
 * it. Single-dot access checks its coordinates and then turns them into a vector index, while
 * rectangles are clipped once and filled row by row. Masks go to blitDotMask together with the
 * canvas size and a way to find each row. The size is fixed at construction, so the vector keeps
 * width times height entries.
 */
#pragma once

// An in-memory canvas: a width x height block of colours, read back pixel by
// pixel. Tests draw into it; the converter and the player copy it out.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/Canvas.h"

namespace lumi {

class ImageCanvas final : public Canvas {
  public:
    // Negative sizes count as 0. Every pixel starts as `background`.
    ImageCanvas(int width, int height, Color background = 0xFFFFFF)
        : width_(width > 0 ? width : 0),
          height_(height > 0 ? height : 0),
          back_(background),
          pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), background) {}

    int width() const override { return width_; }
    int height() const override { return height_; }

    void setDot(int x, int y, Color color) override {
        if (inside(x, y)) pixels_[index(x, y)] = color;
    }
    Color dot(int x, int y) const override { return inside(x, y) ? pixels_[index(x, y)] : back_; }
    void fill(Color color) override { pixels_.assign(pixels_.size(), color); }
    void fillRect(int x, int y, int w, int h, Color color) override {
        // The far edges are summed as long long because x + w can pass the int range. With x = -2
        // and w = 5 columns 0 to 2 are filled; a negative w leaves x1 below x0 and draws nothing.
        const long long x0 = std::max(x, 0), y0 = std::max(y, 0);
        const long long x1 = std::min<long long>(static_cast<long long>(x) + w, width_);
        const long long y1 = std::min<long long>(static_cast<long long>(y) + h, height_);
        for (long long py = y0; py < y1 && x0 < x1; ++py) {
            auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(py * width_);
            std::fill(row + x0, row + x1, color);
        }
    }

    void drawMask(int x, int y, const DotMask& mask, int scale, Color on,
                  const Color* off) override {
        blitDotMask(x, y, mask, scale, on, off, width_, height_, [this](int py) {
            return pixels_.data() + static_cast<std::ptrdiff_t>(py) * width_;
        });
    }

    Color backColor() const override { return back_; }
    // Changes what dot gives outside the canvas; stored pixels keep their colour.
    void setBackColor(Color color) { back_ = color; }

    // Row-major pixels, top row first.
    const std::vector<Color>& pixels() const { return pixels_; }

  private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    // Both sizes stay declared before pixels_, which is sized from them: members are initialised
    // in declaration order.
    int width_;
    int height_;
    Color back_;
    std::vector<Color> pixels_;
};

}  // namespace lumi
