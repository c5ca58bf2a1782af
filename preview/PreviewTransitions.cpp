/*
 * Computes the pictures shown while a paint effect runs. transitionSteps gives the number of
 * steps, and transitionFrame builds any one of them from the old picture, the new picture and the
 * step number, keeping no state between calls. A blend therefore needs the starting picture as
 * `from` at each step, not the previous result. applyIntensity is separate and darkens a single
 * picture.
 */
#include "preview/PreviewTransitions.h"

#include <algorithm>

namespace lumi {

namespace {

enum class Kind {
    WipeRight,
    WipeLeft,
    WipeDown,
    WipeUp,
    FromMiddle,
    ColumnBlinds,
    RowBlinds,
    Twinkle,
    Blend
};

Kind kindOf(int32_t effect) {
    switch (effect) {
        case 5000:
            return Kind::WipeLeft;
        case 2002:
        case 5003:
            return Kind::WipeDown;
        case 5002:
            return Kind::WipeUp;
        case 2060:
        case 5025:
            return Kind::FromMiddle;
        case 11002:
        case 11003:
        case 6008:
            return Kind::ColumnBlinds;
        case 11004:
        case 11005:
        case 6009:
            return Kind::RowBlinds;
        case 12005:
            return Kind::Twinkle;
        case 2111:
            return Kind::Blend;
        // Any number not listed, still gives a visible transition, a wipe from the left.
        default:
            return Kind::WipeRight;
    }
}

// A fixed scatter of cells for the twinkle: cell (cx, cy) comes on at a step
// from its hash.
uint32_t scatter(int cx, int cy) {
    uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
    // The shifts bring high bits down into the low ones, which decide the remainder taken in
    // transitionFrame.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

}  // namespace

QImage applyIntensity(const QImage& picture, int32_t intensity) {
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    if (intensity >= 0) return out;
    // Brightness in thousandths: intensity -250 gives 750, so a channel of 200 becomes 150. Values
    // under -1000 are held at black.
    const int level = std::clamp(1000 + intensity, 0, 1000);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            row[x] =
                qRgb(qRed(p) * level / 1000, qGreen(p) * level / 1000, qBlue(p) * level / 1000);
        }
    }
    return out;
}

int transitionSteps(int32_t effect, int32_t delay, int32_t grain, QSize size) {
    if (effect == 0 || effect == 1000 || delay <= 0) return 1;
    const int g = std::max(grain, 1);
    const int extent = std::max(size.width(), size.height());
    // Rounds up, then limits: a 100 x 40 picture with grain 8 takes 13 steps, with grain 1 the
    // limit of 16. At least 2 leaves room for one picture in between.
    return std::clamp((extent + g - 1) / g, 2, 16);
}

QImage transitionFrame(int32_t effect, int32_t grain, const QImage& from, const QImage& to,
                       int step, int steps) {
    // The last step returns the new picture itself, in its own format. Unequal sizes also jump
    // there, since the loop reads both pictures at the same positions.
    if (step >= steps || from.size() != to.size()) return to;
    const int w = to.width(), h = to.height();
    QImage out = from.convertToFormat(QImage::Format_RGB32);
    const QImage src = to.convertToFormat(QImage::Format_RGB32);
    const Kind kind = kindOf(effect);
    const double f = static_cast<double>(step) / steps;
    const int g = std::max(grain, 1);
    for (int y = 0; y < h; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            bool on = false;
            switch (kind) {
                case Kind::WipeRight:
                    on = x < f * w;
                    break;
                case Kind::WipeLeft:
                    on = x >= (1 - f) * w;
                    break;
                case Kind::WipeDown:
                    on = y < f * h;
                    break;
                case Kind::WipeUp:
                    on = y >= (1 - f) * h;
                    break;
                case Kind::FromMiddle:
                    // Doubling x avoids halving an odd width; at f = 0.5 and w = 100, columns 26
                    // to 74 are on.
                    on = std::abs(2 * x - w) < f * w;
                    break;
                case Kind::ColumnBlinds:
                    on = (x % g) < f * g;
                    break;
                case Kind::RowBlinds:
                    on = (y % g) < f * g;
                    break;
                case Kind::Twinkle:
                    // The remainder is the cell's fixed threshold, so a cell that has come on
                    // stays on: with 8 steps, remainder 3 shows from step 4.
                    on = (scatter(x / g, y / g) % static_cast<uint32_t>(steps)) <
                         static_cast<uint32_t>(step);
                    break;
                case Kind::Blend: {
                    // d[x] still holds the old dot, as out began as a copy of `from`.
                    const QRgb a = d[x], b = s[x];
                    d[x] = qRgb(static_cast<int>(qRed(a) + (qRed(b) - qRed(a)) * f),
                                static_cast<int>(qGreen(a) + (qGreen(b) - qGreen(a)) * f),
                                static_cast<int>(qBlue(a) + (qBlue(b) - qBlue(a)) * f));
                    continue;
                }
            }
            if (on) d[x] = s[x];
        }
    }
    return out;
}

}  // namespace lumi
