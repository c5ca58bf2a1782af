#pragma once

// A canvas over a QImage that a window shows: the LED preview and text fields
// draw their dots into it. The image is not owned and must outlive the canvas.

#include <QImage>

#include "platform/Canvas.h"

namespace lumi {

class QImageCanvas final : public Canvas {
public:
    explicit QImageCanvas(QImage& image, Color background = 0xFFFFFF) : image_(image), back_(background) {}

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    void setDot(int x, int y, Color color) override {
        if (image_.valid(x, y)) image_.setPixel(x, y, toQRgb(color));
    }
    Color dot(int x, int y) const override {
        if (!image_.valid(x, y)) return back_;
        const QRgb p = image_.pixel(x, y);
        return rgbColor(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p)));
    }
    void fill(Color color) override { image_.fill(toQRgb(color)); }

    Color backColor() const override { return back_; }
    void setBackColor(Color color) { back_ = color; }

    static QRgb toQRgb(Color c) { return qRgb(colorRed(c), colorGreen(c), colorBlue(c)); }

private:
    QImage& image_;
    Color back_;
};

}  // namespace lumi
