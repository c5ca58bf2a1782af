/*
 * Puts the engine on screen as a widget with a child that shows the strip. Setters write to the
 * engine first, call place() where the strip's geometry or picture may have changed, and announce
 * the property last. Each timer tick goes through tick() to the engine and back through place(),
 * so scrolling means moving the child widget, not repainting text at an offset. Mouse and key
 * events arrive at the child, which emits them as the control's own signals.
 */
#include "controls/nyxMarquee4/nyxMarqueeControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Error.h"
#include "platform/qt/QImageCanvas.h"
#include "platform/qt/QtText.h"
#include "platform/qt/VirtualKeys.h"

namespace lumi {
namespace {

// Error number thrown when coloured text is assigned outside user mode.
constexpr int kErrNotPermitted = 387;

}  // namespace

// The strip: shows the engine's image and takes the control's input.
class MarqueeStrip : public QWidget {
  public:
    explicit MarqueeStrip(nyxMarqueeControl& owner) : QWidget(&owner), owner_(owner) {
        setObjectName("picMarquee");
        setFocusPolicy(Qt::StrongFocus);
        // Qt then erases nothing before painting, so paintEvent() has to cover the whole strip;
        // place() gives the widget the size of the engine's image for that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    // Draws at the widget's own origin, since place() has already put the scroll offset into the
    // widget's position.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, owner_.engine_.strip());
    }
    // Press and release report the one button that changed, while a move reports all buttons held.
    void mousePressEvent(QMouseEvent* e) override {
        mouse(e, &nyxMarqueeControl::MouseDown, e->button());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        mouse(e, &nyxMarqueeControl::MouseMove, e->buttons());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        mouse(e, &nyxMarqueeControl::MouseUp, e->button());
        // A release outside the strip gives MouseUp but no click, and Click follows MouseUp.
        if (rect().contains(e->position().toPoint())) owner_.stripClicked();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { emit owner_.DblClick(); }
    // One KeyDown, then a KeyPress for each byte of the typed text; a key without text, such as
    // Shift alone, gives only KeyDown. What a handler writes into the arguments is not read back.
    void keyPressEvent(QKeyEvent* e) override {
        int16_t code = virtualKeyOf(e->key());
        int16_t shift = shiftStateOf(e->modifiers());
        emit owner_.KeyDown(code, shift);
        const std::string typed = fromQString(e->text());
        for (char c : typed) {
            // Through unsigned char, so that a byte such as 0xE9 arrives as 233 and not as a
            // negative number where char is signed.
            int16_t ascii = static_cast<int16_t>(static_cast<unsigned char>(c));
            emit owner_.KeyPress(ascii);
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        int16_t code = virtualKeyOf(e->key());
        int16_t shift = shiftStateOf(e->modifiers());
        emit owner_.KeyUp(code, shift);
    }

  private:
    // Takes the signal as a member pointer so that press, move and release share one conversion.
    // The values are locals because the signals take non-const references.
    template <typename Signal>
    void mouse(QMouseEvent* e, Signal signal, Qt::MouseButtons buttons) {
        int16_t b = mouseButtonsOf(buttons);
        int16_t s = shiftStateOf(e->modifiers());
        float x = static_cast<float>(e->position().x());
        float y = static_cast<float>(e->position().y());
        emit(owner_.*signal)(b, s, x, y);
    }
    nyxMarqueeControl& owner_;
};

nyxMarqueeControl::nyxMarqueeControl(QWidget* parent)
    : QWidget(parent), font_(QApplication::font()) {
    setObjectName("nyxMarqueeControl");
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Made before any call of place(), which uses strip_ without a check. Qt deletes it with its
    // parent.
    strip_ = new MarqueeStrip(*this);
    tmrScroll_.setObjectName("tmrScroll");
    tmrScroll_.setInterval(0);
    connect(&tmrScroll_, &QTimer::timeout, this, &nyxMarqueeControl::tick);
    resize(100, 20);
    // A hidden widget gets its resize event only when it is about to be shown, so the engine is
    // told the size here.
    engine_.setControlSize(width(), height());
    place();
}

// Brings the widgets in line with the engine, whose height wins over the control's. Call it after
// any engine change that moves, resizes or redraws the strip.
void nyxMarqueeControl::place() {
    if (height() != engine_.controlHeight()) {
        // Keeps resizeEvent() from laying the engine out again for a size the engine itself chose.
        resizing_ = true;
        resize(width(), engine_.controlHeight());
        resizing_ = false;
    }
    strip_->setGeometry(static_cast<int>(engine_.stripLeft()), 0, engine_.stripWidth(),
                        engine_.controlHeight());
    // Asked for explicitly, as the picture can change while the geometry stays the same.
    strip_->update();
    update();
}

void nyxMarqueeControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resizing_) return;
    // With AutoHeight the engine may answer with another height, which place() then applies: asked
    // for 30 by 20 with a font 8 high and a border, the control becomes 30 by 10.
    engine_.setControlSize(width(), height());
    place();
}

void nyxMarqueeControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(QImageCanvas::toQRgb(screenColor(engine_.BackColor))));
}

void nyxMarqueeControl::tick() {
    const bool done = engine_.tick();
    if (engine_.stopped()) tmrScroll_.stop();
    place();
    // Comes last, when the timer is off and the strip placed, so a handler that calls Play()
    // starts a run that nothing here disturbs.
    if (done) emit DoneScrolling();
}

// ---- members ------------------------------------------------------------------

void nyxMarqueeControl::BackColor(Color value) {
    engine_.BackColor = value;
    // Repaints the area around the strip; the strip's own image takes the new colour when it is
    // next cleared.
    update();
    notify("BackColor");
}

void nyxMarqueeControl::ForeColor(Color value) {
    engine_.ForeColor = value;
    notify("ForeColor");
}

void nyxMarqueeControl::Enabled(bool value) {
    enabled_ = value;
    // Disabling the strip alone is enough to stop input, since the events arrive there. Scrolling
    // goes on.
    strip_->setEnabled(value);
    notify("Enabled");
}

void nyxMarqueeControl::Font(const QFont& value) {
    font_ = value;
    strip_->setFont(value);
    engine_.layout();
    place();
    notify("Font");
}

void nyxMarqueeControl::BorderStyle(int16_t value) {
    engine_.BorderStyle = value;
    // Draws the border and any shown text again; layout() would instead put a running strip back
    // at the left edge.
    engine_.restyle();
    place();
    notify("BorderStyle");
}

void nyxMarqueeControl::Refresh() {
    strip_->update();
    update();
}

void nyxMarqueeControl::ToolTipText(const std::string& value) {
    tip_ = value;
    strip_->setToolTip(toQString(value));
    notify("ToolTipText");
}

void nyxMarqueeControl::TextToScroll(const std::string& value) {
    // Lays out but draws no letters; Play() or ShowTextWithoutScroll() brings the new text into
    // view.
    engine_.TextToScroll(value);
    place();
    notify("TextToScroll");
}

void nyxMarqueeControl::ScrollFromLeft(bool value) {
    engine_.ScrollFromLeft = value;
    notify("ScrollFromLeft");
}

void nyxMarqueeControl::DoLoop(bool value) {
    engine_.DoLoop = value;
    // Announced as "Loop", the key it is saved under, not as DoLoop.
    notify("Loop");
}

bool nyxMarqueeControl::Play() {
    tmrScroll_.setInterval(std::max(engine_.Speed, 1));
    engine_.Play();
    // Restarts a timer that is already running, so a second Play() waits a full interval before
    // its first step.
    tmrScroll_.start();
    place();
    return false;
}

bool nyxMarqueeControl::Reset() {
    engine_.Reset();
    tmrScroll_.stop();
    place();
    return false;
}

void nyxMarqueeControl::Appearance(int32_t value) {
    // Kept twice: this copy is read back and saved, the engine's is drawn. Both have to change
    // together.
    appearance_ = value;
    engine_.Appearance = value;
    engine_.restyle();
    place();
    notify("Appearance");
}

void nyxMarqueeControl::AutoHeight(bool value) {
    engine_.AutoHeight = value;
    engine_.layout();
    place();
    notify("AutoHeight");
}

void nyxMarqueeControl::Speed(int32_t value) {
    // The engine keeps the value as given, so a Speed of 0 reads back and is saved as 0 although
    // the timer runs at 1 millisecond.
    engine_.Speed = value;
    // A zero interval would fire without pause.
    tmrScroll_.setInterval(std::max(value, 1));
    notify("Speed");
}

void nyxMarqueeControl::TextMovementInterval(int32_t value) {
    engine_.TextMovementInterval = value;
    notify("TextMovementInterval");
}

void nyxMarqueeControl::AutoWidth(bool value) {
    engine_.AutoWidth = value;
    notify("AutoWidth");
}

bool nyxMarqueeControl::ShowTextWithoutScroll() {
    engine_.ShowTextWithoutScroll();
    place();
    return false;
}

void nyxMarqueeControl::ColoredText(const std::string& value) {
    // Checked before the engine is touched, so a refused assignment leaves text and colours as
    // they were.
    if (!userMode_) throw VbError(kErrNotPermitted, "Assignment not permitted");
    engine_.ColoredText(value);
    notify("ColoredText");
}

void nyxMarqueeControl::CustomFont(const std::string& value) {
    engine_.CustomFont(value);
    notify("CustomFont");
}

void nyxMarqueeControl::FontNum(int16_t value) {
    engine_.FontNum(value);
    notify("FontNum");
}

// Does not lay out, and neither do the other two font setters: the control takes the new letter
// height at the next layout, for instance from TextToScroll() or a resize.
void nyxMarqueeControl::Magnification(int16_t value) {
    engine_.Magnification(value);
    notify("Magnification");
}

void nyxMarqueeControl::stripClicked() {
    if (!userMode_) {
        if (engine_.stopped())
            Play();
        else
            Reset();
    }
    // Raised in both modes and after the toggle, so a handler sees the new state.
    emit Click();
}

// ---- saved properties ---------------------------------------------------------

void nyxMarqueeControl::InitProperties() {
    engine_.TextToScroll("");
    // Has to follow TextToScroll(), which empties the coloured text; the table then becomes the
    // single entry 0.
    engine_.buildColorTable();
    engine_.ScrollFromLeft = true;
    engine_.DoLoop = false;
    engine_.AutoHeight = true;
    engine_.AutoWidth = false;
    engine_.Speed = 25;
    engine_.TextMovementInterval = 2;
    engine_.Magnification(0);
}

void nyxMarqueeControl::ReadProperties(const PropertyBag& bag) {
    appearance_ = bag.ReadProperty("Appearance", 0).toInt32();
    engine_.Appearance = appearance_;
    QFont f;
    // A font string that cannot be parsed leaves font_ as it was.
    if (f.fromString(toQString(
            bag.ReadProperty("Font", fromQString(QApplication::font().toString())).toString())))
        font_ = f;
    // Colours are stored as signed numbers, 0x80000005 as -2147483643; the casts keep the bits.
    engine_.BackColor = static_cast<Color>(
        bag.ReadProperty("BackColor", static_cast<int32_t>(0x80000005)).toInt32());
    engine_.ForeColor = static_cast<Color>(
        bag.ReadProperty("ForeColor", static_cast<int32_t>(0x80000008)).toInt32());
    enabled_ = bag.ReadProperty("Enabled", true).toBool();
    strip_->setEnabled(enabled_);
    engine_.BorderStyle = bag.ReadProperty("BorderStyle", 1).toInt16();
    tip_ = bag.ReadProperty("ToolTipText", "").toString();
    strip_->setToolTip(toQString(tip_));
    engine_.TextToScroll(bag.ReadProperty("TextToScroll", "").toString());
    engine_.ScrollFromLeft = bag.ReadProperty("ScrollFromLeft", true).toBool();
    engine_.DoLoop = bag.ReadProperty("Loop", false).toBool();
    engine_.AutoHeight = bag.ReadProperty("AutoHeight", true).toBool();
    engine_.Speed = bag.ReadProperty("Speed", 25).toInt32();
    engine_.TextMovementInterval = bag.ReadProperty("TextMovementInterval", 2).toInt32();
    engine_.AutoWidth = bag.ReadProperty("AutoWidth", false).toBool();
    const std::string colored = bag.ReadProperty("ColoredText", "").toString();
    // Has to come after TextToScroll(), which would empty the coloured text again. It replaces
    // only the colour table, so the saved plain text stays.
    if (!colored.empty()) engine_.keepColoredText(colored);
    engine_.FontNum(bag.ReadProperty("FontNum", 0).toInt16());
    engine_.Magnification(bag.ReadProperty("Magnification", 0).toInt16());
    // Repeated because the layout inside TextToScroll() ran before the saved height setting, font
    // and magnification were in place.
    engine_.layout();
    place();
}

// Each default here has to equal the one in ReadProperties(): a value at its default is left out
// of the bag and comes back as the reader's default. So a control with the application's font
// takes on the font of the application that loads it.
void nyxMarqueeControl::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("BackColor", static_cast<int32_t>(engine_.BackColor),
                      static_cast<int32_t>(0x80000005));
    bag.WriteProperty("ForeColor", static_cast<int32_t>(engine_.ForeColor),
                      static_cast<int32_t>(0x80000008));
    bag.WriteProperty("Enabled", enabled_, true);
    bag.WriteProperty("Font", fromQString(font_.toString()),
                      fromQString(QApplication::font().toString()));
    bag.WriteProperty("BorderStyle", engine_.BorderStyle, 1);
    bag.WriteProperty("ToolTipText", tip_, "");
    bag.WriteProperty("TextToScroll", engine_.TextToScroll(), "");
    bag.WriteProperty("ScrollFromLeft", engine_.ScrollFromLeft, true);
    bag.WriteProperty("Loop", engine_.DoLoop, false);
    bag.WriteProperty("Appearance", appearance_, 0);
    bag.WriteProperty("AutoHeight", engine_.AutoHeight, true);
    bag.WriteProperty("Speed", engine_.Speed, 25);
    bag.WriteProperty("TextMovementInterval", engine_.TextMovementInterval, 2);
    bag.WriteProperty("AutoWidth", engine_.AutoWidth, false);
    bag.WriteProperty("ColoredText", engine_.ColoredText(), "");
    bag.WriteProperty("FontNum", engine_.FontNum(), 0);
    bag.WriteProperty("Magnification", engine_.Magnification(), 0);
}

}  // namespace lumi
