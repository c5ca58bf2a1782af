#pragma once

// Drawing and input of the text entry control without a window: the line of
// a TextEntryModel drawn dot for dot in an LED font into an image of screen
// pixels, the visible window of a long line, the selection box, the blinking
// caret, and the keys and mouse actions that edit the line. A widget shows
// `surface()` at 1:1 and forwards its events; tests drive this class alone.
//
// Units: the surface and mouse positions are screen pixels; DisplayWidth is
// in font dots (one dot is Magnification x Magnification pixels).

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/nyxTextEntryControls4/TextEntryModel.h"
#include "core/fonts/classFontMaster.h"

namespace lumi {

class TextEntryEngine {
  public:
    // A control whose surface is width x height pixels; DisplayWidth starts
    // as that width and the font engine is told so.
    TextEntryEngine(int width, int height);

    classFontMaster& fonts() { return fMaster_; }
    TextEntryModel& model() { return model_; }
    const TextEntryModel& model() const { return model_; }

    // The picture drawn last (RGB32), as large as the control.
    const QImage& surface() const { return surface_; }
    int controlWidth() const { return controlWidth_; }
    int controlHeight() const { return controlHeight_; }

    // The host gave the control a new size: lay out and redraw.
    void setControlSize(int width, int height);
    void RefreshMe();
    void RedrawText(bool allowCut = true);
    void DrawCaret();
    // A negative x stands for the current caret x.
    void EraseCaret(float x = -1);
    int32_t AlignmentOffset(const std::string& text, int32_t width, int16_t alignment) const;

    int16_t DisplayWidth() const { return displayWidth_; }
    void DisplayWidth(int16_t value);
    // A saved window's settings, taken as they stand (the width is never
    // widened); then one resize and redraw.
    void applySaved(int32_t magnification, int16_t displayWidth, int16_t fontNum, bool autoSize);
    int32_t Magnification() const { return magnification_; }
    void Magnification(int32_t value);
    int16_t FontNum() const { return fontNum_; }
    void FontNum(int16_t value);
    const std::string& CustomFont() const { return customFont_; }
    void CustomFont(const std::string& name);
    bool AutoSize() const { return autoSize_; }
    void AutoSize(bool value);
    bool AutoLimitLength() const { return model_.autoLimitLength; }
    void AutoLimitLength(bool value);
    void IsZephyrline(bool value) { isZephyrline_ = value; }
    Color BackColor() const { return backColor_; }
    void BackColor(Color value);
    const QImage& Picture() const { return picture_; }
    void Picture(const QImage& picture);
    bool Enabled() const { return enabled_; }
    void Enabled(bool value) { enabled_ = value; }

    // The public SelText put: insert at the selection, refresh, notify.
    void SelText(const std::string& text);

    // Input, in the platform's key codes; Shift is 1 Shift + 2 Ctrl + 4 Alt.
    void keyDown(int16_t keyCode, int16_t shift);
    // False for a carriage return the host's KeyPress left as it was: it
    // typed nothing and the key goes on to the window.
    bool keyPress(int16_t keyAscii);
    void keyUp(int16_t keyCode, int16_t shift);
    void mouseDown(int16_t button, int16_t shift, float x, float y);
    void mouseMove(int16_t button, int16_t shift, float x, float y);
    void mouseUp(int16_t button, int16_t shift, float x, float y);
    void doubleClick() { SelectWordAtX(pressX_); }
    void gotFocus();
    void lostFocus();
    bool blinking() const { return blinking_; }
    // One tick of the caret timer; returns the next interval in ms.
    int blinkTick();

    bool MoveCaretLeft(bool extend);
    bool MoveCaretRight(bool extend);
    int CharIndexFromX(float x) const;
    void SelectWordAtX(float x);

    // Drawing state, readable for tests and the widget.
    int windowStart() const { return W_; }
    const std::string& visibleText() const { return V_; }
    float caretX() const { return caretX_; }

    // Events to the host; each arrives before the control acts and may
    // change its by-reference arguments.
    std::function<void(int16_t&keyCode, int16_t&shift)> KeyDown, KeyUp;
    std::function<void(int16_t& keyAscii)> KeyPress;
    std::function<void(int16_t&button, int16_t&shift, float&x, float&y)> MouseDown, MouseMove,
        MouseUp;
    std::function<void()> SelChange;
    std::function<void(std::string& message)> ErrorMessage;

    // Services of the window: clipboard, beep, the container's property
    // notice, resizing the control, and a repaint after drawing.
    std::function<std::string()> clipboardText;
    std::function<void(const std::string&)> setClipboardText;
    std::function<void()> beep;
    std::function<void(const char* property)> notify;
    std::function<void(int width, int height)> resizeControl;
    std::function<void()> changed;

  private:
    void resize();
    void clearSurface();
    void drawSegment(int first, int count);
    void ShowSelection();
    void highlightSelection();
    // One step of the window towards the caret over the line `t`.
    void AdjustWindow(const std::string& t, bool widerThanDisplay);
    std::string visiblePrefix(const std::string& t) const;
    int caretPosition() const;
    void tell(const char* property) {
        if (notify) notify(property);
    }
    void repaint() {
        if (changed) changed();
    }
    void assignSelStart(int value);

    classFontMaster fMaster_;
    TextEntryModel model_;
    QImage surface_;
    QImage picture_;
    Color backColor_ = 0;
    int controlWidth_;
    int controlHeight_;

    int W_ = 1;  // first shown character, 1-based
    std::string V_;
    float caretX_ = 0;
    float lastCaretX_ = 0;
    int16_t lastSelStart_ = 0;
    int16_t lastSelLength_ = 0;
    bool blinkPhase_ = false;
    bool blinking_ = false;

    int16_t displayWidth_ = 0;
    int32_t magnification_ = 1;
    int16_t fontNum_ = 0;
    std::string customFont_;
    bool autoSize_ = true;
    bool isZephyrline_ = false;

    bool typed_ = false;
    bool drag_ = false;
    int16_t anchor_ = 0;
    float pressX_ = 0;
    bool enabled_ = true;
};

}  // namespace lumi
