#pragma once

// The contract every canvas keeps, so that the font engine's pixel tests hold
// for all: a test program includes this once and instantiates the suite with
// its canvases:
//
//   INSTANTIATE_TEST_SUITE_P(Canvases, CanvasContract, ::testing::Values(
//       CanvasMaker{"Image", [](int w, int h, Color b) { ... }}), canvasName);

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/fonts/classFontMaster.h"
#include "platform/Canvas.h"
#include "platform/ImageCanvas.h"

namespace lumi::test {

struct CanvasMaker {
    const char* name;
    // A canvas of w x h pixels filled with `back`.
    std::function<std::unique_ptr<Canvas>(int w, int h, Color back)> make;
};

inline std::string canvasName(const ::testing::TestParamInfo<CanvasMaker>& info) {
    return info.param.name;
}

class CanvasContract : public ::testing::TestWithParam<CanvasMaker> {};

TEST_P(CanvasContract, SetReadFillAndClip) {
    auto c = GetParam().make(7, 5, rgbColor(1, 2, 3));
    EXPECT_EQ(c->width(), 7);
    EXPECT_EQ(c->height(), 5);
    EXPECT_EQ(c->dot(6, 4), rgbColor(1, 2, 3));
    c->setDot(6, 4, rgbColor(200, 100, 50));
    EXPECT_EQ(c->dot(6, 4), rgbColor(200, 100, 50));
    c->setDot(-1, 0, 0);
    c->setDot(7, 0, 0);
    c->setDot(0, 5, 0);
    // Outside, a canvas reads as its back colour.
    EXPECT_EQ(c->dot(-1, 0), c->backColor());
    EXPECT_EQ(c->dot(7, 4), c->backColor());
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

}  // namespace lumi::test
