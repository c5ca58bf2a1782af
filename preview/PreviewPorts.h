#pragma once

// What the preview engine needs of its host: a presenter that receives every
// repaint of the simulated display, and a waiter that lets the host's events
// run while the engine waits.

#include <QImage>
#include <cstdint>

namespace lumi {

// One repaint of the display as it is shown: the picture (intensity applied)
// and the transition that brought it, at step `step` of `steps`.
struct PreviewRepaint {
    QImage image;
    int32_t effect = 0;
    int32_t delay = 0;
    int32_t grain = 0;
    int32_t intensity = 0;
    int step = 1;
    int steps = 1;
};

class PreviewPresenter {
  public:
    virtual ~PreviewPresenter() = default;
    virtual void present(const PreviewRepaint& repaint) = 0;
    // The scrolling strips or the movie moved; the host shows composite().
    virtual void overlayChanged() {}
};

class PreviewWaiter {
  public:
    virtual ~PreviewWaiter() = default;
    // Lets the host's pending events run once (DoEvents).
    virtual void pump() = 0;
    // Sleeps up to `ms` milliseconds with the host's events running; returns
    // early after wake().
    virtual void sleep(int ms) = 0;
    // Ends a sleep under way (a request flag was set).
    virtual void wake() = 0;
};

}  // namespace lumi
