/*
 * Keeps what is drawn (image_) apart from what is shown (screen_). Changes to the image pass
 * through imageChanged, which shows them at once while autoRedraw_ is on and otherwise leaves them
 * for ForceRepaint. That method walks through transitionStep pictures, reporting and waiting
 * between them, and ends on the image itself. Everything shown goes through show, which also tells
 * the widget to repaint.
 */
#include "controls/kvPicture/PictureSurface.h"

#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <array>

#include "platform/qt/QImageCanvas.h"
#include "platform/qt/QtText.h"

namespace lumi {
namespace {

constexpr std::array<QRgb, 16> kWindowColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// Compares squared distances in red, green and blue. The largest possible distance is 3 * 255 *
// 255 = 195075, so the start value always loses to the first entry. A tie keeps the earlier entry:
// (64, 64, 64) is 12288 away from both black and (128, 128, 128) and becomes black.
QRgb nearest(QRgb c) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int dr = qRed(c) - qRed(kWindowColours[static_cast<size_t>(i)]);
        const int dg = qGreen(c) - qGreen(kWindowColours[static_cast<size_t>(i)]);
        const int db = qBlue(c) - qBlue(kWindowColours[static_cast<size_t>(i)]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return kWindowColours[static_cast<size_t>(best)];
}

}  // namespace

QImage reduceTo16Colours(const QImage& picture) {
    // With 32 bits per pixel a scan line can be read and written as QRgb values; the caller's
    // picture stays unchanged.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) line[x] = nearest(line[x]);
    }
    return out;
}

namespace {
// The catalogue entry (1 to 5) of an effect number, for any 32-bit number.
int effectKind(int32_t effect) {
    // Widened to 64 bits because the lowest 32-bit number has no positive counterpart in 32 bits.
    // The sign is ignored: 7 and -7 both give 6 % 5 + 1 = 2, and 5 stays 5. Callers sort out 0
    // beforehand.
    return static_cast<int>((std::abs(static_cast<int64_t>(effect)) - 1) % 5) + 1;
}
}  // namespace

QImage transitionStep(int32_t effect, const QImage& from, const QImage& to, int done, int total) {
    if (effect == EffectNone || total <= 0 || done >= total) return to;
    const int kind = effectKind(effect);
    // The old picture is the ground the new one is painted over. When the sizes differ it cannot
    // serve, and the step starts from black.
    QImage out = from.size() == to.size() ? from.convertToFormat(QImage::Format_RGB32)
                                          : QImage(to.size(), QImage::Format_RGB32);
    if (from.size() != to.size()) out.fill(Qt::black);
    const int w = to.width();
    const int h = to.height();
    QRect reveal;
    switch (kind) {
        case EffectWipeRight:
            reveal = QRect(0, 0, w * done / total, h);
            break;
        case EffectWipeLeft:
            reveal = QRect(w - w * done / total, 0, w * done / total, h);
            break;
        case EffectWipeDown:
            reveal = QRect(0, 0, w, h * done / total);
            break;
        case EffectWipeUp:
            reveal = QRect(0, h - h * done / total, w, h * done / total);
            break;
        default: {
            // Halving first keeps the strip even and centred: for w = 10 at step 1 of 3, half is
            // 10 / 3 / 2 = 1, so columns 4 and 5 are revealed.
            const int half = w * done / total / 2;
            reveal = QRect(w / 2 - half, 0, 2 * half, h);
            break;
        }
    }
    QPainter p(&out);
    p.drawImage(reveal.topLeft(), to, reveal);
    return out;
}

PictureSurface::PictureSurface() {
    // The window keeps running between the steps of a transition.
    stepWait = [](int ms) {
        // This nested loop handles window events, so other calls can reach the surface while
        // ForceRepaint is still running.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
}

void PictureSurface::setSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void PictureSurface::show(const QImage& picture) {
    // QImage shares its pixels until one side is painted on, so later painting on image_ does not
    // alter the screen.
    screen_ = picture;
    if (repainted) repainted();
}

void PictureSurface::imageChanged() {
    if (autoRedraw_) show(image_);
}

void PictureSurface::setImage(const QImage& image) {
    image_ = image.convertToFormat(QImage::Format_RGB32);
    imageChanged();
}

void PictureSurface::clearImage() {
    image_ = QImage();
    imageChanged();
}

void PictureSurface::CreateBitmap(int width, int height) {
    // At least one pixel each way, because a QImage with a zero side is null and hasImage would
    // still be false.
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image_.fill(Qt::black);
    imageChanged();
}

void PictureSurface::resizeImage(int width, int height) {
    if (image_.isNull() || width <= 0 || height <= 0) return;
    image_ = image_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    imageChanged();
}

void PictureSurface::AutoRedraw(bool value) {
    autoRedraw_ = value;
    // Shows changes made while the switch was off; without an image the screen becomes empty.
    if (value) show(image_);
}

void PictureSurface::ForceRepaint() {
    if (PaintEffect != EffectNone && !image_.isNull()) {
        QImage from = screen_;
        if (BackErase || from.size() != image_.size()) {
            from = QImage(image_.size(), QImage::Format_RGB32);
            from.fill(Qt::black);
        }
        const int kind = effectKind(PaintEffect);
        const bool vertical = kind == EffectWipeDown || kind == EffectWipeUp;
        const int extent = vertical ? image_.height() : image_.width();
        // Rounded up so that the last pixels get a step too: 100 pixels with a grain of 8 take
        // (100 + 7) / 8 = 13 steps. A grain below 1 counts as 1.
        const int total =
            std::max(1, (extent + std::max(EffectGrain, 1) - 1) / std::max(EffectGrain, 1));
        // Stops one step short, since the full image is shown after the loop, with no delay behind
        // it.
        for (int done = 1; done < total; ++done) {
            show(transitionStep(PaintEffect, from, image_, done, total));
            report(done * 100 / total);
            if (stepWait && EffectDelay > 0) stepWait(EffectDelay);
        }
    }
    show(image_);
    report(100);
}

void PictureSurface::report(int percent) {
    if (!EnableProgressEvent || !progress) return;
    // The handler takes a reference, so it gets a local copy; a value it writes back is dropped.
    int16_t p = static_cast<int16_t>(percent);
    progress(p);
}

void PictureSurface::DrawText(int x, int y, const std::string& text) {
    if (image_.isNull()) return;
    QPainter p(&image_);
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor::fromRgb(QImageCanvas::toQRgb(TextColor)));
    p.drawText(QRect(x, y, std::max(1, image_.width() - x), std::max(1, image_.height() - y)),
               Qt::AlignLeft | Qt::AlignTop, toQString(text));
    // Ended before the image is handed to the screen, so that no painter is active on pixels about
    // to be shared.
    p.end();
    imageChanged();
}

}  // namespace lumi
