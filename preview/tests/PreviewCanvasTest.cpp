// The preview's surface keeps the canvas contract (core/tests/CanvasContract.h).
#include <gtest/gtest.h>

#include <memory>

#include "core/tests/CanvasContract.h"
#include "preview/PreviewSurface.h"

namespace lumi::test {
namespace {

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

}  // namespace
}  // namespace lumi::test
