#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>

#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi {
namespace {

// Every canvas behaves the same, so the font engine's pixel tests hold for all.
struct CanvasMaker {
    const char* name;
    std::function<std::unique_ptr<Canvas>(int w, int h, Color back)> make;
};

class CanvasContract : public ::testing::TestWithParam<CanvasMaker> {};

struct QImageHolder : Canvas {
    QImageHolder(int w, int h, Color back)
        : image(w, h, QImage::Format_RGB32), canvas(image, back) {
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

TEST_P(CanvasContract, SetReadFillAndClip) {
    auto c = GetParam().make(7, 5, rgbColor(1, 2, 3));
    EXPECT_EQ(c->width(), 7);
    EXPECT_EQ(c->height(), 5);
    EXPECT_EQ(c->backColor(), rgbColor(1, 2, 3));
    EXPECT_EQ(c->dot(6, 4), rgbColor(1, 2, 3));
    c->setDot(6, 4, rgbColor(200, 100, 50));
    EXPECT_EQ(c->dot(6, 4), rgbColor(200, 100, 50));
    c->setDot(-1, 0, 0);
    c->setDot(7, 0, 0);
    c->setDot(0, 5, 0);
    EXPECT_EQ(c->dot(-1, 0), rgbColor(1, 2, 3));
    c->fill(0xFFFFFF);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(c->dot(x, y), 0xFFFFFFu);
}

TEST_P(CanvasContract, FontEngineDrawsTheSameDots) {
    auto c = GetParam().make(12, 10, 0xFFFFFF);
    ImageCanvas reference(12, 10, 0xFFFFFF);
    classFontMaster f;
    f.LoadFontByNum(FontS_6X8N);
    f.FontColor(rgbColor(255, 0, 0));
    f.DrawLetter("A", *c, 1, 1);
    f.DrawLetter("A", reference, 1, 1);
    float h = 0;
    f.CycleIndexMarker(*c, true, 0, 0, h);
    f.CycleIndexMarker(reference, true, 0, 0, h);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(c->dot(x, y), reference.dot(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, CanvasContract,
    ::testing::Values(
        CanvasMaker{"Image",
                    [](int w, int h, Color b) { return std::make_unique<ImageCanvas>(w, h, b); }},
        CanvasMaker{"QImage",
                    [](int w, int h, Color b) { return std::make_unique<QImageHolder>(w, h, b); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumi
