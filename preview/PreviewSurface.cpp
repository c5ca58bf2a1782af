/*
 * Holds one QImage and draws dots, masks, rectangles and lines into it. Pictures come in through
 * setBitmap or CreateBitmap, which both leave 32-bit pixels, the layout that blt relies on when it
 * reads rows as QRgb. DrawRectangle and DrawLine take colours, pen and mode from the public Draw
 * fields, so a caller sets those first; both pass their lines to thickLine. Drawing on a surface
 * without a bitmap changes nothing. The picture is shown only when AutoRepaint(true) or
 * ForceRepaint hands the surface to the repaint callback.
 */
#include "preview/PreviewSurface.h"

#include <algorithm>
#include <cstdlib>

#include "platform/qt/QImageCanvas.h"

namespace lumi {

namespace {

Color fromQRgb(QRgb p) {
    return rgbColor(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
                    static_cast<uint8_t>(qBlue(p)));
}

}  // namespace

void PreviewSurface::setBitmap(const QImage& image) {
    image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

void PreviewSurface::CreateBitmap(int width, int height) {
    // A side below 1 becomes 1: a QImage with a zero side is null, and hasBitmap would stay false.
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image_.fill(qRgb(0, 0, 0));
}

void PreviewSurface::setDot(int x, int y, Color color) {
    if (image_.valid(x, y)) image_.setPixel(x, y, QImageCanvas::toQRgb(color));
}

Color PreviewSurface::dot(int x, int y) const {
    return image_.valid(x, y) ? fromQRgb(image_.pixel(x, y)) : 0;
}

void PreviewSurface::fill(Color color) {
    if (!image_.isNull()) image_.fill(QImageCanvas::toQRgb(color));
}

void PreviewSurface::fillRect(int x, int y, int w, int h, Color color) {
    if (!image_.isNull()) QImageCanvas(image_, 0).fillRect(x, y, w, h, color);
}

void PreviewSurface::drawMask(int x, int y, const DotMask& mask, int scale, Color on,
                              const Color* off) {
    if (!image_.isNull()) QImageCanvas(image_, 0).drawMask(x, y, mask, scale, on, off);
}

void PreviewSurface::penDot(int x, int y, Color c) { setDot(x, y, c); }

// Stamps a pen x pen square at each point, growing right and down from it: pen 3 from (2, 5) to
// (6, 5) covers columns 2 to 8 and rows 5 to 7. A caller that wants the pen centred shifts the
// line first.
void PreviewSurface::thickLine(int x1, int y1, int x2, int y2, Color c, bool dotted) {
    const int pen = std::max(DrawPenWidth, 1);
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int n = std::max(dx, dy);
    if (!dotted && (dx == 0 || dy == 0) && image_.format() == QImage::Format_RGB32) {
        // A solid straight line: the pen's squares make one block.
        const QRgb p = 0xff000000u | QImageCanvas::toQRgb(c);
        const int x0 = std::max(std::min(x1, x2), 0);
        const int xe = std::min(std::max(x1, x2) + pen, image_.width());
        const int y0 = std::max(std::min(y1, y2), 0);
        const int ye = std::min(std::max(y1, y2) + pen, image_.height());
        // Testing x0 < xe keeps std::fill from a reversed range when the line lies wholly beside
        // the picture.
        for (int y = y0; x0 < xe && y < ye; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            std::fill(line + x0, line + xe, p);
        }
        return;
    }
    for (int i = 0; i <= n; ++i) {
        if (dotted && (i % 2) != 0) continue;
        // One step per dot of the longer axis leaves no gaps, and i = n lands exactly on the end
        // point: (0, 0) to (4, 2) gives rows 0, 0, 1, 1, 2.
        const int x = n == 0 ? x1 : x1 + (x2 - x1) * i / n;
        const int y = n == 0 ? y1 : y1 + (y2 - y1) * i / n;
        for (int a = 0; a < pen; ++a)
            for (int b = 0; b < pen; ++b) penDot(x + a, y + b, c);
    }
}

void PreviewSurface::DrawRectangle(int x1, int y1, int x2, int y2) {
    if (image_.isNull()) return;
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (DrawFillStyle == 0) {
        const Color f = DrawMode == 1 ? 0 : DrawFillColor;
        if (image_.format() == QImage::Format_RGB32) {
            // Row by row within the picture, as setDot stores each dot.
            const QRgb p = 0xff000000u | QImageCanvas::toQRgb(f);
            // These x1 and y1 hide the parameters, whose values are already kept in left, right,
            // top and bottom.
            const int x0 = std::max(left, 0), x1 = std::min(right, image_.width());
            const int y0 = std::max(top, 0), y1 = std::min(bottom, image_.height());
            for (int y = y0; x0 < x1 && y < y1; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
                std::fill(line + x0, line + x1, p);
            }
        } else {
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) setDot(x, y, f);
        }
    }
    const Color c = DrawMode == 1 ? 0 : DrawPenColor;
    const int pen = std::max(DrawPenWidth, 1);
    const bool dotted = DrawPenStyle == 2 && pen == 1;
    // The outline runs through the rectangle's first and last dots (the
    // right and bottom edges are outside it); a wide pen is centred on it.
    const int o = (pen - 1) / 2;
    const int l = left - o, t = top - o;
    // std::max keeps an empty rectangle's outline from turning inside out. With corners (2, 2) and
    // (10, 6) and pen 3, r is 8, so the right edge covers columns 8 to 10, centred on 9.
    const int r = std::max(right - 1, left) - o, b = std::max(bottom - 1, top) - o;
    thickLine(l, t, r, t, c, dotted);
    thickLine(l, b, r, b, c, dotted);
    thickLine(l, t, l, b, c, dotted);
    thickLine(r, t, r, b, c, dotted);
}

// Unlike the rectangle's outline, the line includes both end points and a wide pen is not centred
// on them.
void PreviewSurface::DrawLine(int x1, int y1, int x2, int y2) {
    if (image_.isNull()) return;
    thickLine(x1, y1, x2, y2, DrawMode == 1 ? 0 : DrawPenColor,
              DrawPenStyle == 2 && DrawPenWidth <= 1);
}

void PreviewSurface::AutoRepaint(bool on) {
    autoRepaint_ = on;
    if (on && repaint) repaint(*this, true);
}

void PreviewSurface::ForceRepaint() {
    if (repaint) repaint(*this, false);
}

void blt(PreviewSurface& dst, int dx, int dy, int w, int h, const PreviewSurface& src, int sx,
         int sy, RasterOp op) {
    if (!dst.hasBitmap() || !src.hasBitmap() || w <= 0 || h <= 0) return;
    // Clip to the source, then to the destination.
    if (sx < 0) {
        // The target moves with the source: sx = -2, dx = 5, w = 10 becomes sx = 0, dx = 7, w = 8.
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    // Must follow the source clip, which may have raised dx.
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min({w, src.bitmap().width() - sx, dst.bitmap().width() - dx});
    h = std::min({h, src.bitmap().height() - sy, dst.bitmap().height() - dy});
    if (w <= 0 || h <= 0) return;
    // A block that may overlap itself is read out first.
    const bool same = &src == &dst || src.bitmap().constBits() == dst.bitmap().constBits();
    const QImage block = same ? src.bitmap().copy(sx, sy, w, h) : QImage();
    const QImage& from0 = same ? block : src.bitmap();
    const int fx = same ? 0 : sx, fy = same ? 0 : sy;
    QImage& out = dst.bitmap();
    for (int y = 0; y < h; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(from0.constScanLine(fy + y)) + fx;
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(dy + y)) + dx;
        if (op == RasterOp::Copy) {
            std::copy(from, from + w, to);
        } else {
            // Keeps the source bits that are clear in the destination: white over red 0xFF0000
            // leaves 0x00FFFF. The top byte is set again because the AND would clear it.
            for (int x = 0; x < w; ++x) to[x] = 0xFF000000u | (from[x] & ~to[x] & 0x00FFFFFFu);
        }
    }
}

}  // namespace lumi
