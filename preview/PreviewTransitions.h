#pragma once

// The preview's own transitions for the paint effect numbers of the display
// surface. Each runs a few steps from the picture shown to the new one and
// ends on the new picture; the engine waits the effect delay between steps.

#include <QImage>
#include <QSize>
#include <cstdint>

namespace lumi {

// The picture at intensity `intensity` (0 full, -1000 dark; positive values
// change nothing).
QImage applyIntensity(const QImage& picture, int32_t intensity);

// Number of steps of a transition: 1 for effect 0, the jump (1000) and a
// delay of 0; otherwise from the picture size and the grain, 2 to 16.
int transitionSteps(int32_t effect, int32_t delay, int32_t grain, QSize size);

// The screen after step `step` of `steps` from `from` to `to` (same size).
QImage transitionFrame(int32_t effect, int32_t grain, const QImage& from, const QImage& to,
                       int step, int steps);

}  // namespace lumi
