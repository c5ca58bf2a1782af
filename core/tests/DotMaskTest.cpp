/*
 * Checks that drawMask paints a one-bit dot mask alike on the memory canvas, on Qt images and
 * through the canvas base class. A test draws the mask on the canvas under test and lets
 * paintExpected draw it dot by dot on an ImageCanvas, then compares every dot of the two surfaces.
 * One test uses fixed placements, two use random masks in the strip and packed-row layouts, and
 * the last compares with a written-out picture, so it does not depend on DotMask::at as
 * paintExpected does.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/ImageCanvas.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi {
namespace {

// A canvas with only the members every canvas must have: drawMask is the
// base class's, painting through fillRect and setDot.
class DotsOnly final : public Canvas {
  public:
    // Forwards to an ImageCanvas held as a member instead of deriving from it, so that
    // ImageCanvas's own drawMask is not picked up.
    DotsOnly(int w, int h, Color back) : image_(w, h, back) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void setDot(int x, int y, Color c) override { image_.setDot(x, y, c); }
    Color dot(int x, int y) const override { return image_.dot(x, y); }
    void fill(Color c) override { image_.fill(c); }
    Color backColor() const override { return image_.backColor(); }

  private:
    ImageCanvas image_;
};

// A Qt image with its canvas; the canvas is handed out, sharing the owner.
struct QImageOwner {
    // The canvas is built on the image, so image must stay declared before canvas: members are
    // initialised in the order of declaration. A new QImage has undefined pixels, hence the fill.
    QImageOwner(int w, int h, Color back, QImage::Format format)
        : image(w, h, format), canvas(image, back) {
        canvas.fill(back);
    }
    QImage image;
    QImageCanvas canvas;
};

std::shared_ptr<Canvas> onQImage(int w, int h, Color back, QImage::Format format) {
    auto owner = std::make_shared<QImageOwner>(w, h, back, format);
    // The aliasing constructor: the pointer leads to the canvas but keeps the whole owner alive,
    // so the image lives as long as the canvas is in use.
    return std::shared_ptr<Canvas>(owner, &owner->canvas);
}

// Creates a canvas of the given width, height and back colour; the name goes into failure
// messages.
struct Maker {
    const char* name;
    std::function<std::shared_ptr<Canvas>(int, int, Color)> make;
};

// Where and how the mask is drawn: x and y place its top left dot and may be negative, scale is
// the side of the square painted for a dot, and clear says whether unset dots are painted in the
// back colour.
struct Placement {
    int x, y, scale;
    bool clear;
};

// A glyph of 12 x 5 dots stored as two strips (rows of strip 0, then strip 1).
const std::vector<uint8_t> kGlyph = {0x81, 0x7E, 0xFF, 0x00, 0xA5,   // strip 0
                                     0xF0, 0x10, 0xC0, 0x00, 0x30};  // strip 1

// What the mask must light on `e`: each set dot a scale x scale square,
// unset dots in the back colour when clearing, all clipped to the surface.
void paintExpected(ImageCanvas& e, const DotMask& m, Placement p, Color on, Color back) {
    // Walks the mask, not the surface, and counts on setDot ignoring positions outside. At
    // placement 2,1 with scale 2, dot (1,0) covers x 4 to 5 and y 1 to 2. With scale 0 the inner
    // loops never run, so nothing may be painted.
    for (int dy = 0; dy < m.height; ++dy)
        for (int dx = 0; dx < m.width; ++dx) {
            if (!m.at(dx, dy) && !p.clear) continue;
            for (int sy = 0; sy < p.scale; ++sy)
                for (int sx = 0; sx < p.scale; ++sx)
                    e.setDot(p.x + dx * p.scale + sx, p.y + dy * p.scale + sy,
                             m.at(dx, dy) ? on : back);
        }
}

TEST(DotMask, EveryCanvasPaintsTheMaskClippedAndScaled) {
    const std::vector<Maker> makers = {
        {"image", [](int w, int h, Color b) { return std::make_shared<ImageCanvas>(w, h, b); }},
        {"qimage rgb32",
         [](int w, int h, Color b) { return onQImage(w, h, b, QImage::Format_RGB32); }},
        {"qimage rgb888",
         [](int w, int h, Color b) { return onQImage(w, h, b, QImage::Format_RGB888); }},
        {"base class", [](int w, int h, Color b) { return std::make_shared<DotsOnly>(w, h, b); }},
    };
    // The glyph is 12 x 5 and the surface 16 x 9. At -3,-2 it is cut at the left and top, at 9,3
    // on the right, and at -5,4 with scale 3 on three sides. At 30,0, at 0,9 and at -12,0 it lies
    // fully outside, the last by a single dot.
    const std::vector<Placement> placements = {
        {2, 1, 1, false}, {2, 1, 1, true},  {-3, -2, 1, false}, {9, 3, 1, true}, {1, 0, 2, false},
        {-5, 4, 3, true}, {30, 0, 1, true}, {0, 9, 1, true},    {0, 0, 0, true}, {-12, 0, 1, true},
    };
    const Color back = rgbColor(10, 20, 30), on = rgbColor(255, 0, 0);
    DotMask mask;
    mask.bits = kGlyph.data();
    mask.width = 12;
    mask.height = 5;
    // The byte of a dot is row * rowStride + strip * stripStride. Dot (9,2) is in byte 2 * 1 + 1 *
    // 5 = 7, which is 0xC0, and is its second bit from the left, so it is lit.
    mask.rowStride = 1;
    mask.stripStride = 5;
    for (const Maker& maker : makers)
        for (const Placement& p : placements) {
            auto c = maker.make(16, 9, back);
            ImageCanvas e(16, 9, back);
            // Dots under no painted mask dot keep their colour.
            for (int x = 0; x < 16; ++x) {
                // The top row gets a different colour at each x, so a dot wrongly painted or moved
                // there shows. At -3,-2 mask row 2 falls on it: dots 0 to 9 are lit, while 10 and
                // 11 must leave the colours at x 7 and 8 alone.
                c->setDot(x, 0, rgbColor(1, 1, static_cast<uint8_t>(x)));
                e.setDot(x, 0, rgbColor(1, 1, static_cast<uint8_t>(x)));
            }
            // The back colour is handed over by pointer; a null pointer means that unset dots are
            // left as they are.
            const Color clear = back;
            c->drawMask(p.x, p.y, mask, p.scale, on, p.clear ? &clear : nullptr);
            paintExpected(e, mask, p, on, back);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(c->dot(x, y), e.dot(x, y))
                        << maker.name << " at " << x << "," << y << " placed " << p.x << "," << p.y
                        << " x" << p.scale << (p.clear ? " clearing" : "");
        }
}

TEST(DotMask, RandomMasksPaintAsDotByDot) {
    // Masks of whole bytes of one kind, mixed bytes and more runs than one
    // row's table holds, over both 32-bit canvases.
    std::mt19937 rng(7);
    const Color back = rgbColor(10, 20, 30), on = rgbColor(255, 0, 0);
    for (int round = 0; round < 200; ++round) {
        const int strips = 1 + static_cast<int>(rng() % 10);
        const int height = 1 + static_cast<int>(rng() % 6);
        std::vector<uint8_t> bits(static_cast<std::size_t>(strips * height));
        for (auto& b : bits) {
            // A quarter of the bytes each are meant to be unlit, lit and alternating, the last
            // giving four separate lit dots a byte; the rest are random.
            const unsigned kind = rng() % 4;
            b = kind == 0   ? 0x00
                : kind == 1 ? 0xFF
                : kind == 2 ? 0x55
                            : static_cast<uint8_t>(rng());
        }
        DotMask mask;
        mask.bits = bits.data();
        // The width always ends inside the last strip: 3 strips give 17 to 24 dots. Bits beyond
        // the width may be set and must not be painted.
        mask.width = (strips - 1) * 8 + 1 + static_cast<int>(rng() % 8);
        mask.height = height;
        mask.rowStride = 1;
        mask.stripStride = height;
        const Placement p{static_cast<int>(rng() % 40) - 20, static_cast<int>(rng() % 12) - 6,
                          1 + static_cast<int>(rng() % 3), rng() % 2 == 0};
        const Color clear = back;
        ImageCanvas memory(64, 16, back);
        auto qt = onQImage(64, 16, back, QImage::Format_RGB32);
        ImageCanvas e(64, 16, back);
        memory.drawMask(p.x, p.y, mask, p.scale, on, p.clear ? &clear : nullptr);
        qt->drawMask(p.x, p.y, mask, p.scale, on, p.clear ? &clear : nullptr);
        paintExpected(e, mask, p, on, back);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(memory.dot(x, y), e.dot(x, y))
                    << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(qt->dot(x, y), e.dot(x, y))
                    << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST(DotMask, RandomPackedMasksWithLongRunsPaintAsDotByDot) {
    // Packed rows (a text's dots) with runs of whole lit or unlit bytes
    // longer than eight bytes, inside and across the canvas's edges.
    std::mt19937 rng(13);
    const Color back = rgbColor(10, 20, 30), on = rgbColor(255, 0, 0);
    for (int round = 0; round < 200; ++round) {
        const int rowBytes = 1 + static_cast<int>(rng() % 40);
        const int height = 1 + static_cast<int>(rng() % 4);
        std::vector<uint8_t> bits;
        // Adds runs of 1 to 20 equal bytes, which may cross from one row into the next. The last
        // run may overshoot the bitmap; the extra bytes are never part of the mask.
        while (bits.size() < static_cast<std::size_t>(rowBytes * height)) {
            const unsigned kind = rng() % 3;
            const uint8_t b = kind == 0 ? 0xFF : kind == 1 ? 0x00 : static_cast<uint8_t>(rng());
            bits.insert(bits.end(), 1 + rng() % 20, b);
        }
        DotMask mask;
        mask.bits = bits.data();
        mask.width = (rowBytes - 1) * 8 + 1 + static_cast<int>(rng() % 8);
        mask.height = height;
        // Here the strides are the reverse of the strip layout: the next byte is the next eight
        // dots, and a row starts rowBytes further on.
        mask.rowStride = rowBytes;
        mask.stripStride = 1;
        const Placement p{static_cast<int>(rng() % 80) - 40, static_cast<int>(rng() % 8) - 4,
                          rng() % 3 == 0 ? 2 : 1, rng() % 2 == 0};
        const Color clear = back;
        ImageCanvas memory(320, 12, back);
        auto qt = onQImage(320, 12, back, QImage::Format_RGB32);
        ImageCanvas e(320, 12, back);
        memory.drawMask(p.x, p.y, mask, p.scale, on, p.clear ? &clear : nullptr);
        qt->drawMask(p.x, p.y, mask, p.scale, on, p.clear ? &clear : nullptr);
        paintExpected(e, mask, p, on, back);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 320; ++x) {
                ASSERT_EQ(memory.dot(x, y), e.dot(x, y))
                    << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(qt->dot(x, y), e.dot(x, y))
                    << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST(DotMask, PackedRowsReadAcrossBytes) {
    // A 10 x 2 bitmap with two bytes a row.
    const uint8_t rows[] = {0xAA, 0xC0, 0x01, 0x40};
    DotMask mask;
    mask.bits = rows;
    mask.width = 10;
    mask.height = 2;
    mask.rowStride = 2;
    mask.stripStride = 1;
    ImageCanvas c(10, 2, 0);
    c.drawMask(0, 0, mask, 1, 1, nullptr);
    const char* want[] = {"1010101011", "0000000101"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(c.dot(x, y), want[y][x] == '1' ? 1u : 0u) << x << "," << y;
}

}  // namespace
}  // namespace lumi
