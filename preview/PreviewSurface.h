#pragma once

// One picture of the preview: a bitmap of screen pixels (or none), the paint
// settings a repaint goes through (effect, step delay, grain, intensity) and
// the pen and fill settings of its rectangle and line drawing. Surfaces draw
// nothing on screen themselves: a repaint is handed to `repaint`, which the
// engine routes through its transitions to the presenter.

#include <QImage>
#include <cstdint>
#include <functional>

#include "platform/Canvas.h"

namespace lumi {

class PreviewSurface final : public Canvas {
  public:
    // The size a new bitmap gets (ScaleWidth x ScaleHeight pixels).
    void setScaleSize(int width, int height) {
        scaleWidth_ = width;
        scaleHeight_ = height;
    }
    int ScaleWidth() const { return scaleWidth_; }
    int ScaleHeight() const { return scaleHeight_; }

    // Bitmap: empty (Bitmap = 0) or a picture; assigning copies.
    [[nodiscard]] bool hasBitmap() const { return !image_.isNull(); }
    void clearBitmap() { image_ = QImage(); }
    void setBitmap(const QImage& image);
    void setBitmap(const PreviewSurface& other) { setBitmap(other.image_); }
    const QImage& bitmap() const { return image_; }
    QImage& bitmap() { return image_; }
    // A new black 24-bit bitmap of width x height pixels.
    void CreateBitmap(int width, int height);

    // Canvas over the bitmap (the font engine draws letters through it).
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void setDot(int x, int y, Color color) override;
    Color dot(int x, int y) const override;
    void fill(Color color) override;
    // By scan lines, as a Qt image canvas draws.
    void fillRect(int x, int y, int w, int h, Color color) override;
    void drawMask(int x, int y, const DotMask& mask, int scale, Color on,
                  const Color* off) override;
    Color backColor() const override { return 0; }

    // Pen and fill: style 0 solid, 2 dotted (a pen wider than one dot draws
    // solid, as a system pen does); mode 1 draws black, 13 the pen colour;
    // fill style 0 solid, 1 none.
    int32_t DrawPenStyle = 0;
    int32_t DrawPenWidth = 1;
    Color DrawPenColor = 0;
    Color DrawFillColor = 0;
    Color DrawFontColor = 0;
    int32_t DrawMode = 13;
    int32_t DrawFillStyle = 1;
    bool DrawPersistence = true;
    // Rectangle between the corners (x1, y1) and (x2, y2), in either order:
    // filled from the first corner up to the second, its outline through the
    // first and last dots inside, a pen wider than one dot centred on it.
    void DrawRectangle(int x1, int y1, int x2, int y2);
    void DrawLine(int x1, int y1, int x2, int y2);

    int32_t PaintEffect = 0;
    int32_t EffectDelay = 0;
    int32_t EffectGrain = 1;
    int32_t PaintIntensity = 0;

    // Setting True repaints through the paint settings; False only stops it.
    [[nodiscard]] bool AutoRepaint() const { return autoRepaint_; }
    void AutoRepaint(bool on);
    // Repaints at once, without a transition.
    void ForceRepaint();

    // (surface, through the transition)
    std::function<void(PreviewSurface&, bool)> repaint;

  private:
    void penDot(int x, int y, Color c);
    void thickLine(int x1, int y1, int x2, int y2, Color c, bool dotted);

    QImage image_;
    int scaleWidth_ = 0;
    int scaleHeight_ = 0;
    bool autoRepaint_ = false;
};

enum class RasterOp { Copy, Erase };

// BitBlt: the w x h block at (sx, sy) of `src` onto (dx, dy) of `dst`. Copy
// replaces; Erase keeps source AND NOT destination. Parts outside either
// bitmap are clipped; a block that overlaps itself is read before it is
// written.
void blt(PreviewSurface& dst, int dx, int dy, int w, int h, const PreviewSurface& src, int sx,
         int sy, RasterOp op = RasterOp::Copy);

}  // namespace lumi
