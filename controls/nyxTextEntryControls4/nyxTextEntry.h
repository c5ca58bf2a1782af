#pragma once

// nyxTextEntry: a one-line text field that shows what is typed in the
// display's LED fonts, dot for dot, with a colour per character, an
// alignment, a magnification and the display's width as its limit. The line
// and its drawing live in TextEntryEngine; this widget shows the engine's
// picture, forwards keys, mouse and focus, runs the caret timer and keeps the
// saved properties.
//
// Events are signals with by-reference arguments: connect them directly
// (the default for objects of one thread) to see or change them before the
// control acts.

#include <QTimer>
#include <QWidget>
#include <string>

#include "controls/nyxTextEntryControls4/TextEntryEngine.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

namespace lumi {

// Colours of the interface: red in the low byte.
using OleColor = Color;

// The enumerations the text entry library publishes: the font numbers and
// the magnifications. Creatable by ProgID; it has no members.
class clsFontSizes : public QObject {
    Q_OBJECT
  public:
    using FontSizes = lumi::FontSizes;
    enum MagFactor : int32_t { Normal_1x = 1, Medium_2x = 2, Large_3x = 3, XLarge_4x = 4 };
    Q_ENUM(MagFactor)

    static constexpr const char* ClassID = "d7171e98-597e-462d-abeb-5d7ab659ac5c";
};

// Members by name (hosts that create the control by ProgID): the properties
// below and the Q_INVOKABLE methods; the events are the signals.
class nyxTextEntry : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(int16_t FontNum READ FontNum WRITE FontNum)
    Q_PROPERTY(std::string CustomFont READ CustomFont WRITE CustomFont)
    Q_PROPERTY(bool AutoLimitLength READ AutoLimitLength WRITE AutoLimitLength)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE AutoSize)
    Q_PROPERTY(uint32_t BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(int16_t SelStart READ SelStart WRITE SelStart)
    Q_PROPERTY(int16_t SelLength READ SelLength WRITE SelLength)
    Q_PROPERTY(std::string SelText READ SelText WRITE SelText)
    Q_PROPERTY(std::string SelRTF READ SelRTF WRITE SelRTF)
    Q_PROPERTY(std::string Text READ Text WRITE Text)
    Q_PROPERTY(std::string TextRTF READ TextRTF WRITE TextRTF)
    Q_PROPERTY(int16_t MaxLength READ MaxLength WRITE MaxLength)
    Q_PROPERTY(int16_t DisplayWidth READ DisplayWidth WRITE DisplayWidth)
    Q_PROPERTY(uint32_t SelColor READ SelColor WRITE SelColor)
    Q_PROPERTY(int16_t Alignment READ Alignment WRITE Alignment)
    Q_PROPERTY(int32_t Magnification READ Magnification WRITE Magnification)
    Q_PROPERTY(QImage Picture READ Picture WRITE Picture)
    Q_PROPERTY(uint32_t Color READ Color WRITE Color)
    Q_PROPERTY(bool UseNew16x16 READ UseNew16x16 WRITE UseNew16x16)
    Q_PROPERTY(bool UseNewFont READ UseNewFont WRITE UseNewFont)

  public:
    explicit nyxTextEntry(QWidget* parent = nullptr);

    // Identity under which hosts create the control.
    static constexpr const char* ProgID = "nyxTextEntryControls4.nyxTextEntry";
    static constexpr const char* ClassID = "dbaadc8c-5910-4a20-8eee-13c6d5611720";

    TextEntryEngine& engine() { return engine_; }

    bool Enabled() const { return engine_.Enabled(); }
    void Enabled(bool value);
    Q_INVOKABLE int32_t GetExactTextWidthOfText(const std::string& sText) const;
    Q_INVOKABLE int32_t GetExactTextWidthOfCurrentText() const;
    Q_INVOKABLE std::string ConvertTextInfoIntoNormalString() const;
    int16_t FontNum() const { return engine_.FontNum(); }
    void FontNum(int16_t value) { engine_.FontNum(value); }
    std::string CustomFont() const { return engine_.CustomFont(); }
    void CustomFont(const std::string& value) { engine_.CustomFont(value); }
    bool AutoLimitLength() const { return engine_.AutoLimitLength(); }
    void AutoLimitLength(bool value) { engine_.AutoLimitLength(value); }
    bool AutoSize() const { return engine_.AutoSize(); }
    void AutoSize(bool value);
    Q_INVOKABLE void RefreshMe() { engine_.RefreshMe(); }
    OleColor BackColor() const { return engine_.BackColor(); }
    void BackColor(OleColor value) { engine_.BackColor(value); }
    int16_t SelStart() const { return engine_.model().SelStart; }
    void SelStart(int16_t value);
    int16_t SelLength() const { return engine_.model().SelLength; }
    void SelLength(int16_t value);
    std::string SelText() const { return engine_.model().selection(false); }
    void SelText(const std::string& value);
    std::string SelRTF() const { return engine_.model().selection(true); }
    void SelRTF(const std::string& value);
    std::string Text() const { return ConvertTextInfoIntoNormalString(); }
    void Text(const std::string& value);
    std::string TextRTF();
    void TextRTF(const std::string& value);
    int16_t MaxLength() const { return engine_.model().maxLength; }
    void MaxLength(int16_t value);
    int16_t DisplayWidth() const { return engine_.DisplayWidth(); }
    void DisplayWidth(int16_t value) { engine_.DisplayWidth(value); }
    // 0 when the selection holds several colours.
    OleColor SelColor() const { return engine_.model().selectionColor(); }
    void SelColor(OleColor value);
    int16_t Alignment() const { return engine_.model().alignment; }
    void Alignment(int16_t value);
    int32_t Magnification() const { return engine_.Magnification(); }
    void Magnification(int32_t value) { engine_.Magnification(value); }
    // Write only: by name it is a method of one argument.
    Q_INVOKABLE void IsZephyrline(bool value) { engine_.IsZephyrline(value); }
    QImage Picture() const { return engine_.Picture(); }
    void Picture(const QImage& value) { engine_.Picture(value); }
    OleColor Color() const { return engine_.model().color; }
    void Color(OleColor value);
    bool UseNew16x16() { return engine_.fonts().UseNew16x16(); }
    void UseNew16x16(bool value) { engine_.fonts().UseNew16x16(value); }
    bool UseNewFont() { return engine_.fonts().UseNewFont(); }
    void UseNewFont(bool value) { engine_.fonts().UseNewFont(value); }

    // The container's user mode: false while a window is designed, when the
    // run-time-only assignments fail with error 387.
    void setUserMode(bool value) { userMode_ = value; }

    // New control on a window, loading and saving the host's properties.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override;

  signals:
    void KeyUp(int16_t& KeyCode, int16_t& Shift);
    void KeyPress(int16_t& KeyAscii);
    void KeyDown(int16_t& KeyCode, int16_t& Shift);
    void MouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void MouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    void SelChange();
    void TooMuchTextEnteredOnLine(const std::string& sTextEntered, bool& bAddTextThatWouldFit,
                                  const std::string& sTextThatWouldBeLeft, bool& bShowErrorBox,
                                  bool bAtEndOfLine);
    void ErrorMessage(std::string& strMessage);
    // The container is told that a property changed.
    void propertyChanged(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void runTimeOnly() const;
    void notify(const char* name) { emit propertyChanged(QString::fromLatin1(name)); }

    TextEntryEngine engine_;
    QTimer blink_;
    bool userMode_ = true;
    bool resizing_ = false;
    // Values kept only in the saved properties.
    std::string savedSelText_;
    std::string savedSelRTF_;
    std::string savedText_;
    int32_t savedSelColor_ = 0;
};

}  // namespace lumi
