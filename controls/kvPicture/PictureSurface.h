#pragma once

// The picture surface of the display controls, without a window: an image
// (what is drawn), a screen (what is shown), the automatic repaint switch and
// transitions that paint the image onto the screen step by step. A widget
// shows `screen()`; hosts that play effects or draw on the display reach the
// surface itself.

#include <QImage>
#include <functional>
#include <string>

#include "platform/Canvas.h"

namespace lumi {

// Transitions of ForceRepaint, by effect number. 0 paints at once; other
// numbers wrap onto the catalogue.
enum PaintEffects : int32_t {
    EffectNone = 0,
    EffectWipeRight = 1,  // from the left edge to the right
    EffectWipeLeft = 2,
    EffectWipeDown = 3,
    EffectWipeUp = 4,
    EffectOpenFromCentre = 5,
};

// The screen after `done` of `total` steps of a transition from `from` to `to`.
QImage transitionStep(int32_t effect, const QImage& from, const QImage& to, int done, int total);

// The picture with each pixel turned into the nearest of the 16 standard
// window colours (no dithering).
QImage reduceTo16Colours(const QImage& picture);

class PictureSurface {
  public:
    PictureSurface();

    // The surface's own size in pixels (the control's inner size).
    void setSize(int width, int height);
    int ScaleWidth() const { return width_; }
    int ScaleHeight() const { return height_; }

    bool hasImage() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }
    QImage& image() { return image_; }
    void setImage(const QImage& image);
    void clearImage();
    // A new black image of width x height pixels.
    void CreateBitmap(int width, int height);
    // Plain resize of the image: each pixel takes the nearest source pixel.
    void resizeImage(int width, int height);

    bool AutoRedraw() const { return autoRedraw_; }
    void AutoRedraw(bool value);
    int32_t PaintEffect = 0;
    int32_t EffectDelay = 0;  // ms between the steps of a transition
    int32_t EffectGrain = 1;  // pixels per step
    bool BackErase = false;   // start a transition from a black screen
    // Shows the image now, through the transition of PaintEffect.
    void ForceRepaint();
    // The image has changed: shown at once when AutoRedraw is on.
    void imageChanged();

    Color TextColor = 0;
    // Draws a status text onto the image, its top-left corner at (x, y).
    void DrawText(int x, int y, const std::string& text);

    // What the screen shows.
    const QImage& screen() const { return screen_; }

    // Progress of a transition in percent, reported while EnableProgressEvent is on.
    bool EnableProgressEvent = false;
    std::function<void(int16_t& percent)> progress;

    // The screen changed; a widget repaints.
    std::function<void()> repainted;
    // Lets the window run for the delay between two transition steps.
    std::function<void(int ms)> stepWait;

  private:
    void show(const QImage& picture);
    void report(int percent);

    int width_ = 0;
    int height_ = 0;
    QImage image_;
    QImage screen_;
    bool autoRedraw_ = true;
};

}  // namespace lumi
