// The preview's surface keeps the canvas contract (core/tests/CanvasContract.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/tests/CanvasContract.h"
#include "preview/PreviewSurface.h"

namespace lumi::test {
namespace {

// Runs the shared contract tests on a surface from this maker; the bitmap is created before the
// fill, so each test starts on a picture of one known colour.
INSTANTIATE_TEST_SUITE_P(Canvases, CanvasContract,
                         ::testing::Values(CanvasMaker{"PreviewSurface",
                                                       [](int w, int h, Color back) {
                                                           auto s =
                                                               std::make_unique<PreviewSurface>();
                                                           s->CreateBitmap(w, h);
                                                           s->fill(back);
                                                           return s;
                                                       }}),
                         canvasName);

// A filled rectangle, partly or wholly off the picture: the dots inside it
// and on the picture take the fill colour, its border the pen colour, the
// rest keep theirs.
TEST(PreviewSurfaceRectangle, FillsTheDotsInsideWithinThePicture) {
    struct Case {
        int x1, y1, x2, y2;
        int32_t mode;
    };
    // Besides rectangles inside and across the edges, {7, 3, 2, 1} gives its corners in reverse,
    // {3, 3, 3, 5} has no width, {12, 1, 15, 4} lies wholly to the right of the 10 dots, and the
    // last case draws in mode 1.
    const Case cases[] = {{1, 1, 6, 4, 13},     {-3, -2, 5, 3, 13}, {4, 2, 14, 9, 13},
                          {-5, -5, 20, 20, 13}, {7, 3, 2, 1, 13},   {3, 3, 3, 5, 13},
                          {12, 1, 15, 4, 13},   {2, 1, 8, 5, 1}};
    const Color back = 0x102030, fill = 0x00ff00, pen = 0x0000ff;
    for (const Case& c : cases) {
        PreviewSurface s;
        s.CreateBitmap(10, 6);
        s.fill(back);
        s.DrawFillStyle = 0;
        s.DrawFillColor = fill;
        s.DrawPenColor = pen;
        s.DrawMode = c.mode;
        s.DrawRectangle(c.x1, c.y1, c.x2, c.y2);
        const int left = std::min(c.x1, c.x2), right = std::max(c.x1, c.x2);
        const int top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
        // The right and bottom edges are exclusive: {1, 1, 6, 4} has its border on columns 1 and 5
        // and rows 1 and 3. The max keeps a rectangle without width one dot wide: {3, 3, 3, 5}
        // lights column 3 on rows 3 and 4.
        const int r = std::max(right - 1, left), b = std::max(bottom - 1, top);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool border = ((y == top || y == b) && x >= left && x <= r) ||
                                    ((x == left || x == r) && y >= top && y <= b);
                // This takes in border dots too; the choice below asks for the border first, so
                // they get the pen colour.
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                // Mode 1 is expected to give black for border and inside alike, whatever the pen
                // and fill colours; mode 13 gives the colours as set.
                const Color want = border   ? (c.mode == 1 ? 0 : pen)
                                   : inside ? (c.mode == 1 ? 0 : fill)
                                            : back;
                EXPECT_EQ(s.dot(x, y), want)
                    << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << x << "," << y;
            }
        // Looks at the raw pixel, because the top byte must still be opaque after drawing.
        EXPECT_EQ(s.bitmap().pixel(0, 0) >> 24, 0xffu);
    }
}

// Lines of every pen width and style, straight and slanting, partly off the
// picture, and rectangles drawn with wide pens: each dot as the pen's square
// at every step of the line sets it (every other step for a dotted pen one
// dot wide), the rest untouched.
TEST(PreviewSurfaceLine, PenSquaresAlongTheLineWithinThePicture) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // Level and upright lines run in both directions, others cross an edge or slant; {5, 3, 5, 3}
    // is a single point and {11, 2, 15, 2} lies wholly off the picture.
    const Case lines[] = {{1, 2, 8, 2},  {8, 2, 1, 2},  {3, 0, 3, 5},   {3, 5, 3, 0},
                          {-4, 1, 4, 1}, {6, -3, 6, 9}, {-2, 7, 12, 7}, {0, 0, 9, 5},
                          {9, 1, 2, 4},  {5, 3, 5, 3},  {11, 2, 15, 2}};
    const Color back = 0x102030, pen = 0x0000ff;
    for (int width = 1; width <= 3; ++width)
        for (int style : {0, 2})
            for (const Case& c : lines)
                for (bool rectangle : {false, true}) {
                    PreviewSurface s;
                    s.CreateBitmap(10, 6);
                    s.fill(back);
                    s.DrawPenColor = pen;
                    s.DrawPenWidth = width;
                    s.DrawPenStyle = style;
                    // Style 1 leaves the inside unfilled, so a rectangle is expected to light its
                    // four sides alone.
                    s.DrawFillStyle = 1;
                    std::vector<std::pair<int, int>> from, to;
                    if (rectangle) {
                        s.DrawRectangle(c.x1, c.y1, c.x2, c.y2);
                        const int left = std::min(c.x1, c.x2), right = std::max(c.x1, c.x2);
                        const int top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
                        // Through the first and last dots inside, a wide pen centred.
                        const int o = (width - 1) / 2;
                        const int l = left - o, t = top - o;
                        // With width 3, corners (1, 2) and (8, 2) give o = 1, l = 0, r = 6 and t =
                        // b = 1; the 3 x 3 squares then cover columns 0 to 8 and rows 1 to 3,
                        // centred on row 2.
                        const int r = std::max(right - 1, left) - o;
                        const int b = std::max(bottom - 1, top) - o;
                        // Each side runs left to right or top to bottom. The direction matters for
                        // a dotted pen, whose first dot is lit at the start of each side.
                        from = {{l, t}, {l, b}, {l, t}, {r, t}};
                        to = {{r, t}, {r, b}, {l, b}, {r, b}};
                    } else {
                        s.DrawLine(c.x1, c.y1, c.x2, c.y2);
                        from = {{c.x1, c.y1}};
                        to = {{c.x2, c.y2}};
                    }
                    // A set, since neighbouring squares overlap. Dots off the picture may go in as
                    // well; the comparison never asks for them.
                    std::set<std::pair<int, int>> lit;
                    for (size_t k = 0; k < from.size(); ++k) {
                        const auto [ax, ay] = from[k];
                        const auto [bx, by] = to[k];
                        // One step for each dot of the longer axis, so the line has no gaps.
                        const int n = std::max(std::abs(bx - ax), std::abs(by - ay));
                        for (int i = 0; i <= n; ++i) {
                            // A wide pen draws solid.
                            if (style == 2 && width == 1 && i % 2 != 0) continue;
                            // Integer division drops the fraction, so a dot leans towards the
                            // starting point: {0, 0, 9, 5} has n = 9, with y = 0 at step 1 (5 / 9)
                            // and y = 1 at step 2 (10 / 9). A single point has n = 0 and must not
                            // be divided by it.
                            const int x = n == 0 ? ax : ax + (bx - ax) * i / n;
                            const int y = n == 0 ? ay : ay + (by - ay) * i / n;
                            for (int a = 0; a < width; ++a)
                                for (int b2 = 0; b2 < width; ++b2) lit.insert({x + a, y + b2});
                        }
                    }
                    for (int y = 0; y < 6; ++y)
                        for (int x = 0; x < 10; ++x)
                            ASSERT_EQ(s.dot(x, y), lit.count({x, y}) ? pen : back)
                                << (rectangle ? "rectangle " : "line ") << c.x1 << "," << c.y1
                                << " " << c.x2 << "," << c.y2 << " width " << width << " style "
                                << style << " at " << x << "," << y;
                    EXPECT_EQ(s.bitmap().pixel(0, 0) >> 24, 0xffu);
                }
}

// Random masks (packed rows and strips, long runs and noise), scales 1 to 3,
// cleared or not, partly off the picture, and random filled blocks: the
// surface paints what the canvas's dot-by-dot drawing paints.
TEST(PreviewSurfaceMask, RandomMasksAndBlocksPaintAsDotByDot) {
    // The fixed seed makes every run draw the same rounds, so the round number in a failure is
    // enough to find it again.
    std::mt19937 rng(60);
    // Both ends are included: pick(1, 3) gives 1, 2 or 3.
    const auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    for (int round = 0; round < 300; ++round) {
        const int w = pick(1, 40), h = pick(1, 12);
        PreviewSurface fast, slow;
        for (PreviewSurface* s : {&fast, &slow}) {
            s->CreateBitmap(w, h);
            s->fill(0x102030);
        }
        if (round % 3 == 0) {
            // Width and height may be 0, and the block may start before the picture or reach past
            // it.
            const int x = pick(-5, w), y = pick(-3, h), bw = pick(0, 45), bh = pick(0, 14);
            const Color c = static_cast<Color>(rng() & 0xFFFFFF);
            fast.fillRect(x, y, bw, bh, c);
            // The qualified call bypasses the surface's own override and runs the base class's
            // drawing, which serves as the reference.
            slow.Canvas::fillRect(x, y, bw, bh, c);
        } else {
            DotMask m;
            m.width = pick(1, 70);
            m.height = pick(1, 9);
            const bool packed = round % 2 == 0;
            const int bytes = (m.width + 7) / 8;
            // Packed bits keep a row's bytes together; strips keep each column of bytes together.
            // A mask 20 wide and 9 high has 3 bytes a row: packed steps 3 to the next row and 1 to
            // the next strip, strips step 1 and 9. Both take 27 bytes.
            m.rowStride = packed ? bytes : 1;
            m.stripStride = packed ? 1 : m.height;
            std::vector<uint8_t> bits(static_cast<size_t>(bytes * m.height));
            for (auto& b : bits) {
                const unsigned r = rng() % 4;
                // About a quarter of the bytes are empty and a quarter full, so runs often cross
                // byte borders, which plain noise would seldom give.
                b = r == 0 ? 0x00 : r == 1 ? 0xFF : static_cast<uint8_t>(rng());
            }
            // The mask only points at the bits, so the vector has to outlive both drawings.
            m.bits = bits.data();
            const int scale = pick(1, 3), x = pick(-8, w), y = pick(-4, h);
            const Color on = static_cast<Color>(rng() & 0xFFFFFF), off = 0x00FF00;
            const bool clear = rng() % 2 == 0;
            fast.drawMask(x, y, m, scale, on, clear ? &off : nullptr);
            slow.Canvas::drawMask(x, y, m, scale, on, clear ? &off : nullptr);
        }
        // Whole pixels are compared, top byte included, over the entire picture, so a dot painted
        // outside the shape fails too.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(fast.bitmap().pixel(x, y), slow.bitmap().pixel(x, y))
                    << "round " << round << " at " << x << "," << y;
    }
}

}  // namespace
}  // namespace lumi::test
