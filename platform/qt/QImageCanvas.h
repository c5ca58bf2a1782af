/*
 * Draws dots, rectangles and dot masks into a QImage, turning each Color into an opaque QRgb.
 * Single dots go through QImage's own pixel calls after a bounds check. Rectangles and masks write
 * straight into the scan lines of 32-bit images and fall back to the base class for other formats.
 */
#pragma once

// A canvas over a QImage that a window shows: the LED preview and text fields
// draw their dots into it. The image is not owned and must outlive the canvas.

#include <QImage>
#include <algorithm>

#include "platform/Canvas.h"

namespace lumi {

class QImageCanvas final : public Canvas {
  public:
    explicit QImageCanvas(QImage& image, Color background = 0xFFFFFF)
        : image_(image), back_(background) {}

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    void setDot(int x, int y, Color color) override {
        if (image_.valid(x, y)) image_.setPixel(x, y, toQRgb(color));
    }
    // A dot outside the image reads as the background colour; inside, the alpha is dropped.
    Color dot(int x, int y) const override {
        if (!image_.valid(x, y)) return back_;
        const QRgb p = image_.pixel(x, y);
        return rgbColor(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
                        static_cast<uint8_t>(qBlue(p)));
    }
    void fill(Color color) override { image_.fill(toQRgb(color)); }
    // 32-bit images are written a scan line at a time.
    void fillRect(int x, int y, int w, int h, Color color) override {
        // In these three formats a dot is one 32-bit QRgb. Premultiplied needs no extra step,
        // because an opaque colour is stored unchanged.
        const QImage::Format f = image_.format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
            f != QImage::Format_ARGB32_Premultiplied) {
            Canvas::fillRect(x, y, w, h, color);
            return;
        }
        const long long x0 = std::max(x, 0), y0 = std::max(y, 0);
        // The sum is made in long long so that x + w cannot overflow an int. The end is exclusive:
        // x = -5 and w = 20 on an image 10 wide give x0 = 0 and x1 = 10.
        const long long x1 = std::min<long long>(static_cast<long long>(x) + w, image_.width());
        const long long y1 = std::min<long long>(static_cast<long long>(y) + h, image_.height());
        if (x0 >= x1 || y0 >= y1) return;
        const QRgb rgb = toQRgb(color);
        uchar* bits = image_.bits();  // detaches once
        const qsizetype stride = image_.bytesPerLine();
        for (long long py = y0; py < y1; ++py) {
            // The stride counts bytes, so the row offset is added before the cast to QRgb.
            auto* line = reinterpret_cast<QRgb*>(bits + py * stride);
            std::fill(line + x0, line + x1, rgb);
        }
    }

    void drawMask(int x, int y, const DotMask& mask, int scale, Color on,
                  const Color* off) override {
        const QImage::Format f = image_.format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
            f != QImage::Format_ARGB32_Premultiplied) {
            Canvas::drawMask(x, y, mask, scale, on, off);
            return;
        }
        if (image_.isNull()) return;
        const QRgb rgbOn = toQRgb(on);
        const QRgb rgbOff = off ? toQRgb(*off) : 0;
        uchar* bits = image_.bits();  // detaches once
        const qsizetype stride = image_.bytesPerLine();
        // Without an off colour a null pointer is passed, so the 0 in rgbOff is not used as a
        // colour.
        blitDotMask(x, y, mask, scale, rgbOn, off ? &rgbOff : nullptr, image_.width(),
                    image_.height(),
                    [&](int py) { return reinterpret_cast<QRgb*>(bits + py * stride); });
    }

    Color backColor() const override { return back_; }
    // Paints nothing: only backColor() and reads outside the image change.
    void setBackColor(Color color) { back_ = color; }

    static QRgb toQRgb(Color c) { return qRgb(colorRed(c), colorGreen(c), colorBlue(c)); }

  private:
    QImage& image_;
    Color back_;
};

}  // namespace lumi
