/*
 * Runs the shared canvas contract against ImageCanvas and against a canvas drawn on a QImage, and
 * checks separately that both report the back colour they were built with.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "core/tests/CanvasContract.h"
#include "platform/ImageCanvas.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi::test {
namespace {

// Keeps the image and its canvas together so that the maker can return one object. The image must
// stay declared before the canvas, because members are built in declaration order and the canvas
// is constructed from the image.
struct QImageHolder : Canvas {
    QImageHolder(int w, int h, Color back)
        : image(w, h, QImage::Format_RGB32), canvas(image, back) {
        // A QImage built from a size starts with undefined pixels, and the contract reads a dot
        // before it sets one.
        canvas.fill(back);
    }
    int width() const override { return canvas.width(); }
    int height() const override { return canvas.height(); }
    void setDot(int x, int y, Color c) override { canvas.setDot(x, y, c); }
    Color dot(int x, int y) const override { return canvas.dot(x, y); }
    void fill(Color c) override { canvas.fill(c); }
    Color backColor() const override { return canvas.backColor(); }
    QImage image;
    QImageCanvas canvas;
};

// These two keep the back colour they are given.
TEST(CanvasBackColor, IsTheOneGiven) {
    EXPECT_EQ(ImageCanvas(2, 2, rgbColor(1, 2, 3)).backColor(), rgbColor(1, 2, 3));
    EXPECT_EQ(QImageHolder(2, 2, rgbColor(1, 2, 3)).backColor(), rgbColor(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, CanvasContract,
    ::testing::Values(
        CanvasMaker{"Image",
                    [](int w, int h, Color b) { return std::make_unique<ImageCanvas>(w, h, b); }},
        CanvasMaker{"QImage",
                    [](int w, int h, Color b) { return std::make_unique<QImageHolder>(w, h, b); }}),
    canvasName);

}  // namespace
}  // namespace lumi::test
