/*
 * Draws a line of text once into strip_ and then scrolls by changing stripLeft_, so a tick draws
 * no glyphs. Play() measures the text, clears the strip, draws into it and starts at the control's
 * right edge; tick() steps position_ and ends or wraps the run; frame() paints the strip over the
 * background. Font and text setters draw no letters: drawText() does, called by Play(),
 * ShowTextWithoutScroll() and restyle(). clearStrip() goes before it, because it allocates the
 * image at the current size and draws the border.
 */
#include "controls/nyxMarquee4/MarqueeEngine.h"

#include <QPainter>
#include <algorithm>
#include <exception>

#include "platform/Rtf.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi {

Color screenColor(Color value) {
    if ((value & 0x80000000u) == 0) return value & 0xFFFFFFu;
    switch (value & 0xFFu) {
        case 5:
            return 0xFFFFFF;  // window background
        case 8:
            return 0x000000;  // window text
        case 15:
            return 0xF0F0F0;  // button face
        default:
            return 0x000000;
    }
}

// Gives strip_ a real image from the start, one pixel wide as stripWidth_ is still 0, so strip()
// and resizeStrip() have something to work on.
MarqueeEngine::MarqueeEngine() { clearStrip(); }

void MarqueeEngine::TextToScroll(const std::string& text) {
    text_ = text;
    coloredText_.clear();
    layout();
}

// Neither lays out nor redraws; the new text and colours show at the next drawText().
void MarqueeEngine::ColoredText(const std::string& rtf) {
    coloredText_ = rtf;
    text_ = parseRtf(rtf).text;
    buildColorTable();
}

// Leaves at least one entry in colors_, so the first letter finds a colour.
void MarqueeEngine::buildColorTable() {
    if (coloredText_.empty()) {
        colors_.assign(1, 0);
        return;
    }
    const RichText r = parseRtf(coloredText_);
    colors_.assign(r.colors.begin(), r.colors.end());
    if (colors_.empty()) colors_.assign(1, 0);
}

void MarqueeEngine::FontNum(int16_t value) {
    fontNum_ = value;
    fonts_.LoadFontByNum(value, 0);
}

void MarqueeEngine::CustomFont(const std::string& name) {
    customFont_ = name;
    std::string file = name;
    int32_t w = -1;
    int32_t h = -1;
    (void)fonts_.LoadFont(file, w, h);
}

void MarqueeEngine::Magnification(int16_t value) {
    magnification_ = value;
    fonts_.MagTimes(value);
}

void MarqueeEngine::setControlSize(int width, int height) {
    controlWidth_ = std::max(width, 0);
    controlHeight_ = std::max(height, 0);
    layout();
}

// Puts the strip back over the whole control. position_ is not touched, so a running scroll takes
// its place again at the next tick. A font height of 8 with a border of 1 gives a control height
// of 10; without a font height the old height stays.
void MarqueeEngine::layout() {
    stripLeft_ = 0;
    stripWidth_ = controlWidth_;
    const int fontHeight = fonts_.FontHeight();
    if (AutoHeight && fontHeight > 0) controlHeight_ = fontHeight + 2 * border();
    fonts_.DisplayWidth(std::max(stripWidth_ - 2 * border(), 0));
    resizeStrip();
}

// The strip keeps what it shows where it keeps its place.
void MarqueeEngine::resizeStrip() {
    // At the same size the old picture covers all of the new one.
    if (strip_.size() == QSize(std::max(stripWidth_, 1), std::max(controlHeight_, 1))) return;
    // Holds the old pixels, since clearStrip() replaces strip_ with a new image.
    const QImage old = strip_;
    clearStrip();
    const int w = std::min(old.width(), strip_.width());
    const int h = std::min(old.height(), strip_.height());
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(old.constScanLine(y)), w,
                    reinterpret_cast<QRgb*>(strip_.scanLine(y)));
}

void MarqueeEngine::clearStrip() {
    // At least one pixel each way, as a QImage with a zero side is null and cannot be painted on.
    strip_ = QImage(std::max(stripWidth_, 1), std::max(controlHeight_, 1), QImage::Format_RGB32);
    strip_.fill(QImageCanvas::toQRgb(screenColor(BackColor)));
    if (border() > 0) {
        QPainter p(&strip_);
        const int r = strip_.width() - 1, b = strip_.height() - 1;
        p.setPen(QColor(128, 128, 128));
        if (Appearance == MarqueeEnums::ThreeD) {
            // Sunken: shadow above and left, light below and right.
            p.drawLine(0, 0, r, 0);
            p.drawLine(0, 0, 0, b);
            p.setPen(QColor(255, 255, 255));
            // The white lines come last, so the top right and bottom left corners are white.
            p.drawLine(0, b, r, b);
            p.drawLine(r, 0, r, b);
        } else {
            p.drawRect(0, 0, r, b);
        }
    }
}

void MarqueeEngine::restyle() {
    const int fontHeight = fonts_.FontHeight();
    if (AutoHeight && fontHeight > 0) controlHeight_ = fontHeight + 2 * border();
    // A running strip is as wide as its text and border, so removing a border of 1 makes it 2
    // pixels narrower; a stopped one keeps its width.
    if (!stopped_) stripWidth_ = textWidth() + 2 + 2 * border();
    fonts_.DisplayWidth(std::max(stripWidth_ - 2 * border(), 0));
    clearStrip();
    if (textShown_) drawText();
}

void MarqueeEngine::drawText() {
    if (colors_.empty()) colors_.assign(1, 0);
    // The glyphs go into the strip's inside, below and right of its border.
    QImage inside = strip_.copy(border(), border(), std::max(strip_.width() - 2 * border(), 1),
                                std::max(strip_.height() - 2 * border(), 1));
    QImageCanvas canvas(inside, screenColor(BackColor));
    float x = 0;
    Color colour = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        try {
            // Past the table's end the last colour carries on: a table of green and 0 draws "abc"
            // green, red, red.
            if (i < colors_.size()) colour = colors_[i];
            if (colour == 0) colour = 255;  // black dots would not show: drawn red
            fonts_.FontColor(colour);
            const std::string ch = text_.substr(i, 1);
            fonts_.DrawLetter(ch, canvas, x, 0, false);
            // Advances only after a successful draw, so the next letter takes the place of one
            // that threw.
            x += static_cast<float>(fonts_.TextWidth(ch));
        } catch (const std::exception&) {
            // a letter that cannot be drawn is left out
        }
    }
    QPainter p(&strip_);
    p.drawImage(border(), border(), inside);
}

bool MarqueeEngine::Play() {
    Reset();
    position_ = controlWidth_;
    stripLeft_ = position_;
    stripWidth_ = textWidth() + 2 + 2 * border();
    clearStrip();
    drawText();
    // Set after Reset(), which clears the flag; restyle() reads it to know whether to draw the
    // text again.
    textShown_ = true;
    stopped_ = false;
    paused_ = false;
    return false;
}

bool MarqueeEngine::Pause() {
    paused_ = !paused_;
    return false;
}

bool MarqueeEngine::Reset() {
    stopped_ = true;
    paused_ = false;
    textShown_ = false;
    clearStrip();
    return false;
}

bool MarqueeEngine::ShowTextWithoutScroll() {
    clearStrip();
    drawText();
    textShown_ = true;
    return false;
}

bool MarqueeEngine::tick() {
    if (stopped_ || paused_) return false;
    position_ -= TextMovementInterval;
    // With a text 10 wide, a control 20 wide and steps of 2, position -10 still counts as running
    // and the 16th tick, at -12, ends it.
    if (position_ < -textWidth()) {
        if (DoLoop) {
            position_ = controlWidth_;
        } else {
            Reset();
            return true;
        }
    }
    stripLeft_ = position_;
    // Ends an empty text at its first tick, even with DoLoop set, which would otherwise go round
    // with nothing to show.
    if (text_.empty()) {
        Reset();
        return true;
    }
    return false;
}

QImage MarqueeEngine::frame() const {
    QImage out(std::max(controlWidth_, 1), std::max(controlHeight_, 1), QImage::Format_RGB32);
    out.fill(QImageCanvas::toQRgb(screenColor(BackColor)));
    QPainter p(&out);
    p.drawImage(QPointF(stripLeft_, 0), strip_);
    return out;
}

}  // namespace lumi
