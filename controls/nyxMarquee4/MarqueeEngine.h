#pragma once

// The scrolling text strip without a window: one line of text in an LED font,
// drawn once (a colour per character) into a strip image as wide as the
// text, and moved leftward across the control by `TextMovementInterval`
// pixels a tick. A widget runs the timer and shows the strip at position();
// the preview and tests call tick() and frame() themselves.
//
// Units are screen pixels. The control's border is one pixel on each side of
// the strip when BorderStyle is 1.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fonts/classFontMaster.h"

namespace lumi {

// The enumerations the strip's library publishes.
struct MarqueeEnums {
    enum AppearanceType : int32_t { Flat = 0, ThreeD = 1 };
    // Milliseconds per tick.
    enum SpeedType : int32_t { Slow = 100, Medium = 50, Fast = 25, SuperFly = 1 };
    // Pixels per tick.
    enum TextPositionInterval : int32_t {
        Smoothest = 1,
        Smoother = 2,
        Smooth = 3,
        SlightlyJump = 4,
        Jump = 5,
        LargeJumps = 6,
        SuperLargeJumps = 7,
        BaseJumping = 8,
    };
};

// A screen colour for a colour value; values with the high bit set name the
// window system's colours (5 window background, 8 window text, 15 button face).
Color screenColor(Color value);

class MarqueeEngine {
  public:
    MarqueeEngine();

    classFontMaster& fonts() { return fonts_; }

    // The text; setting it empties the coloured text and lays out again.
    const std::string& TextToScroll() const { return text_; }
    void TextToScroll(const std::string& text);
    // Rich text with a colour per character; its plain text becomes the text.
    const std::string& ColoredText() const { return coloredText_; }
    void ColoredText(const std::string& rtf);
    // A saved window's coloured text: the colour table comes from it, the
    // text stays.
    void keepColoredText(const std::string& rtf) {
        coloredText_ = rtf;
        buildColorTable();
    }
    const std::vector<Color>& colorTable() const { return colors_; }
    // The table from the coloured text (one entry of 0 when there is none).
    void buildColorTable();

    void FontNum(int16_t value);
    int16_t FontNum() const { return static_cast<int16_t>(fontNum_); }
    void CustomFont(const std::string& name);
    const std::string& CustomFont() const { return customFont_; }
    void Magnification(int16_t value);
    int16_t Magnification() const { return magnification_; }

    bool Play();
    bool Pause();
    bool Reset();
    bool ShowTextWithoutScroll();
    // One timer tick; true when DoneScrolling is to be raised.
    bool tick();

    // Lays the strip out in a control of this size; with AutoHeight the height
    // may change (read controlHeight() afterwards).
    void setControlSize(int width, int height);
    void layout();
    int controlWidth() const { return controlWidth_; }
    int controlHeight() const { return controlHeight_; }

    // The strip: its image, left edge and size.
    const QImage& strip() const { return strip_; }
    double position() const { return position_; }
    double stripLeft() const { return stripLeft_; }
    int stripWidth() const { return stripWidth_; }
    int border() const { return BorderStyle == 1 ? 1 : 0; }
    // The control as it looks now: the strip at its position.
    QImage frame() const;
    // Draws the strip again after a change of its border or appearance,
    // keeping what it shows.
    void restyle();

    bool stopped() const { return stopped_; }
    bool paused() const { return paused_; }

    Color BackColor = 0x80000005;
    Color ForeColor = 0x80000008;
    int16_t BorderStyle = 1;
    int32_t Appearance = MarqueeEnums::Flat;  // a three-dimensional border is sunken
    bool ScrollFromLeft = true;
    bool DoLoop = false;
    bool AutoHeight = true;
    bool AutoWidth = false;
    int32_t Speed = 25;
    int32_t TextMovementInterval = 2;

  private:
    bool textShown_ = false;
    void clearStrip();
    void resizeStrip();
    void drawText();
    int textWidth() const { return fonts_.TextWidth(text_); }

    classFontMaster fonts_;
    std::string text_;
    std::string coloredText_;
    std::vector<Color> colors_{0};
    std::string customFont_;
    int32_t fontNum_ = 0;
    int16_t magnification_ = 0;
    bool stopped_ = true;
    bool paused_ = false;
    double position_ = 0;
    double stripLeft_ = 0;
    int stripWidth_ = 0;
    int controlWidth_ = 100;
    int controlHeight_ = 20;
    QImage strip_;
};

}  // namespace lumi
