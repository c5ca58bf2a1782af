/*
 * Offers the marquee engine to Qt hosts as properties, invokable methods and signals. A property
 * is a pair of overloads, a const reader and a writer that emits propertyChanged(). Most values
 * live only in engine_; the font, tip, enabled state and a copy of the appearance are kept here.
 * The user mode decides whether a click starts and stops the scroll and whether coloured text may
 * be assigned.
 */
#pragma once

// nyxMarqueeControl: one line of LED-font text scrolled across the control
// from right to left by a timer, as a display scrolls it. MarqueeEngine draws
// and moves the strip; this widget runs the timer, shows the strip as its
// child `picMarquee`, passes the strip's input on and keeps the saved
// properties.

#include <QFont>
#include <QTimer>
#include <QWidget>
#include <string>

#include "controls/nyxMarquee4/MarqueeEngine.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

namespace lumi {

// Defined in the source file; a pointer and a friend declaration need no more than the name.
class MarqueeStrip;

class nyxMarqueeControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint32_t BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(uint32_t ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(QFont Font READ Font WRITE Font)
    Q_PROPERTY(int16_t BorderStyle READ BorderStyle WRITE BorderStyle)
    Q_PROPERTY(std::string ToolTipText READ ToolTipText WRITE ToolTipText)
    Q_PROPERTY(std::string TextToScroll READ TextToScroll WRITE TextToScroll)
    Q_PROPERTY(bool ScrollFromLeft READ ScrollFromLeft WRITE ScrollFromLeft)
    Q_PROPERTY(bool DoLoop READ DoLoop WRITE DoLoop)
    Q_PROPERTY(int32_t Appearance READ Appearance WRITE Appearance)
    Q_PROPERTY(bool AutoHeight READ AutoHeight WRITE AutoHeight)
    Q_PROPERTY(int32_t Speed READ Speed WRITE Speed)
    Q_PROPERTY(int32_t TextMovementInterval READ TextMovementInterval WRITE TextMovementInterval)
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE AutoWidth)
    Q_PROPERTY(std::string ColoredText READ ColoredText WRITE ColoredText)
    Q_PROPERTY(std::string CustomFont READ CustomFont WRITE CustomFont)
    Q_PROPERTY(int16_t FontNum READ FontNum WRITE FontNum)
    Q_PROPERTY(int16_t Magnification READ Magnification WRITE Magnification)

  public:
    explicit nyxMarqueeControl(QWidget* parent = nullptr);

    // Identity under which hosts create the control.
    static constexpr const char* ProgID = "nyxMarquee4.nyxMarqueeControl";
    // The component module registers the control under this value, so hosts that create it by
    // class identifier depend on it staying the same.
    static constexpr const char* ClassID = "3208beeb-4e3b-49b8-bea4-f77e182732f2";

    // Changes made directly on the engine skip place() and propertyChanged(), so the widget shows
    // them only after its next placement.
    MarqueeEngine& engine() { return engine_; }
    QTimer& timer() { return tmrScroll_; }

    Color BackColor() const { return engine_.BackColor; }
    void BackColor(Color value);
    Color ForeColor() const { return engine_.ForeColor; }
    void ForeColor(Color value);
    // The state set through this property, which reaches only the strip; QWidget::isEnabled() of
    // the control is separate.
    bool Enabled() const { return enabled_; }
    void Enabled(bool value);
    QFont Font() const { return font_; }
    void Font(const QFont& value);
    int16_t BorderStyle() const { return engine_.BorderStyle; }
    void BorderStyle(int16_t value);
    // Repaints the existing picture; it does not draw the text again.
    Q_INVOKABLE void Refresh();
    std::string ToolTipText() const { return tip_; }
    void ToolTipText(const std::string& value);
    std::string TextToScroll() const { return engine_.TextToScroll(); }
    void TextToScroll(const std::string& value);
    bool ScrollFromLeft() const { return engine_.ScrollFromLeft; }
    void ScrollFromLeft(bool value);
    bool DoLoop() const { return engine_.DoLoop; }
    void DoLoop(bool value);
    Q_INVOKABLE bool Play();
    // The timer keeps firing while paused and the engine ignores the ticks, so a second call goes
    // on from the same position.
    Q_INVOKABLE bool Pause() { return engine_.Pause(); }
    Q_INVOKABLE bool Reset();
    int32_t Appearance() const { return appearance_; }
    void Appearance(int32_t value);
    bool AutoHeight() const { return engine_.AutoHeight; }
    void AutoHeight(bool value);
    int32_t Speed() const { return engine_.Speed; }
    void Speed(int32_t value);
    int32_t TextMovementInterval() const { return engine_.TextMovementInterval; }
    void TextMovementInterval(int32_t value);
    bool AutoWidth() const { return engine_.AutoWidth; }
    void AutoWidth(bool value);
    Q_INVOKABLE bool ShowTextWithoutScroll();
    std::string ColoredText() const { return engine_.ColoredText(); }
    void ColoredText(const std::string& value);
    std::string CustomFont() const { return engine_.CustomFont(); }
    void CustomFont(const std::string& value);
    int16_t FontNum() const { return engine_.FontNum(); }
    void FontNum(int16_t value);
    int16_t Magnification() const { return engine_.Magnification(); }
    void Magnification(int16_t value);
    // Goes straight to the engine's fonts, with no layout and no propertyChanged().
    Q_INVOKABLE void UseNewFont(bool value) { engine_.fonts().UseNewFont(value); }

    // The container's user mode: false while a window is designed.
    void setUserMode(bool value) { userMode_ = value; }

    void InitProperties();
    // Sets the engine and members directly, so loading emits no propertyChanged().
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // One tick of the scroll timer (the timer calls it).
    void tick();

  signals:
    void Click();
    void DblClick();
    // The arguments refer to locals of the strip's event handler and are valid only during the
    // emission, so receivers have to be connected directly.
    void KeyDown(int16_t& KeyCode, int16_t& Shift);
    void KeyPress(int16_t& KeyAscii);
    void KeyUp(int16_t& KeyCode, int16_t& Shift);
    // X and Y count from the strip's corner, not the control's: with the strip at 18, a press at
    // 20 in the control reports X as 2.
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y);
    // Raised when a run ends by itself. Reset() does not raise it, nor does a looping text going
    // round.
    void DoneScrolling();
    void propertyChanged(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class MarqueeStrip;
    void place();
    void stripClicked();
    void notify(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

    MarqueeEngine engine_;
    // Owned by Qt as a child of this widget, so it is not deleted by hand.
    MarqueeStrip* strip_;
    QTimer tmrScroll_;
    QFont font_;
    std::string tip_;
    int32_t appearance_ = 0;
    bool enabled_ = true;
    bool userMode_ = true;
    // True only while place() resizes the control, to tell that resize from one made outside.
    bool resizing_ = false;
};

}  // namespace lumi
