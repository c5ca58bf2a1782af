/*
 * Connects the text entry engine to Qt. Key, mouse and focus events are translated and passed to
 * the engine, whose callbacks come back as signals, repaint requests and size changes. The
 * property setters write to the engine or its model and mostly report the change through
 * propertyChanged; some first check that the control is in user mode. Size can be driven from
 * either side, so the resizing_ flag keeps an engine resize from returning as a host resize. Saved
 * properties go through InitProperties for a new control, or ReadProperties and WriteProperties
 * for a stored one.
 */
#include "controls/nyxTextEntryControls4/nyxTextEntry.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/Error.h"
#include "platform/qt/QImageCanvas.h"
#include "platform/qt/QtText.h"
#include "platform/qt/VirtualKeys.h"

namespace lumi {
namespace {

constexpr int kErrNotPermitted = 387;

Variant pictureBytes(const QImage& picture) {
    // An empty Variant stands for no picture, and ReadProperties skips it because it holds no
    // bytes.
    if (picture.isNull()) return Variant();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return Variant(Variant::Bytes(png.begin(), png.end()));
}

}  // namespace

nyxTextEntry::nyxTextEntry(QWidget* parent) : QWidget(parent), engine_(100, 8) {
    setObjectName("nyxTextEntry");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Promises Qt that paintEvent covers the full area, so no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without an input method, characters arrive through keyPressEvent as plain key text.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    // The arguments are passed on by reference, so a directly connected slot can change a key or
    // position before the engine goes on with it.
    engine_.KeyDown = [this](int16_t& c, int16_t& s) { emit KeyDown(c, s); };
    engine_.KeyUp = [this](int16_t& c, int16_t& s) { emit KeyUp(c, s); };
    engine_.KeyPress = [this](int16_t& a) { emit KeyPress(a); };
    engine_.MouseDown = [this](int16_t& b, int16_t& s, float& x, float& y) {
        emit MouseDown(b, s, x, y);
    };
    engine_.MouseMove = [this](int16_t& b, int16_t& s, float& x, float& y) {
        emit MouseMove(b, s, x, y);
    };
    engine_.MouseUp = [this](int16_t& b, int16_t& s, float& x, float& y) {
        emit MouseUp(b, s, x, y);
    };
    engine_.SelChange = [this] { emit SelChange(); };
    engine_.ErrorMessage = [this](std::string& m) { emit ErrorMessage(m); };
    engine_.model().TooMuchTextEnteredOnLine =
        [this](const std::string& entered, bool& add, const std::string& left, bool& show,
               bool atEnd) { emit TooMuchTextEnteredOnLine(entered, add, left, show, atEnd); };
    engine_.clipboardText = [] { return fromQString(QGuiApplication::clipboard()->text()); };
    engine_.setClipboardText = [](const std::string& t) {
        QGuiApplication::clipboard()->setText(toQString(t));
    };
    engine_.beep = [] { QApplication::beep(); };
    engine_.notify = [this](const char* name) { notify(name); };
    engine_.changed = [this] { update(); };
    engine_.resizeControl = [this](int w, int h) {
        // setFixedSize can raise resizeEvent before it returns; the flag makes that event leave
        // the engine alone.
        resizing_ = true;
        setFixedSize(w, h);
        resizing_ = false;
    };

    blink_.setObjectName("tmrIBeam");
    blink_.setInterval(500);
    // Each tick returns the time until the next one, so the two phases of the caret can differ in
    // length.
    connect(&blink_, &QTimer::timeout, this, [this] { blink_.setInterval(engine_.blinkTick()); });
    // Has to come before InitProperties, which takes the display width from the widget's current
    // width.
    resize(engine_.controlWidth(), engine_.controlHeight());
    InitProperties();
}

QSize nyxTextEntry::sizeHint() const { return {engine_.controlWidth(), engine_.controlHeight()}; }

void nyxTextEntry::runTimeOnly() const {
    // Setters call this first, so a refused assignment changes nothing and notifies nobody.
    if (!userMode_) throw VbError(kErrNotPermitted, "Assignment not permitted");
}

// ---- members ------------------------------------------------------------------

void nyxTextEntry::Enabled(bool value) {
    // Both states are kept in step: the engine's is the one the getter and keyPressEvent read,
    // Qt's stops input from reaching the widget.
    engine_.Enabled(value);
    QWidget::setEnabled(value);
}

int32_t nyxTextEntry::GetExactTextWidthOfText(const std::string& sText) const {
    return engine_.model().GetExactTextWidthOfText(sText);
}
int32_t nyxTextEntry::GetExactTextWidthOfCurrentText() const {
    return engine_.model().GetExactTextWidthOfCurrentText();
}
std::string nyxTextEntry::ConvertTextInfoIntoNormalString() const {
    return engine_.model().ConvertTextInfoIntoNormalString();
}

void nyxTextEntry::AutoSize(bool value) {
    // The host sizes a control that does not size itself.
    if (!value) {
        // setFixedSize pinned the minimum and maximum to one size; unless both are released, the
        // host cannot resize the widget.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    engine_.AutoSize(value);
}

void nyxTextEntry::SelStart(int16_t value) {
    // The caret stays within the text.
    const int len = static_cast<int>(engine_.model().ConvertTextInfoIntoNormalString().size());
    // In a text of 5 characters, 9 becomes 5 and -3 becomes 0. The upper bound also keeps the cast
    // to 16 bits from overflowing.
    engine_.model().SelStart =
        static_cast<int16_t>(std::clamp(static_cast<int>(value), 0, std::min(len, 32767)));
    engine_.model().SelLength = 0;
    notify("SelStart");
}

void nyxTextEntry::SelLength(int16_t value) {
    runTimeOnly();
    engine_.model().SelLength = value;
    notify("SelLength");
}

void nyxTextEntry::SelText(const std::string& value) {
    runTimeOnly();
    engine_.SelText(value);
}

void nyxTextEntry::SelRTF(const std::string& value) {
    runTimeOnly();
    // InsertText strips line breaks and tabs from its argument in place, so it gets a copy.
    std::string t = value;
    engine_.model().InsertText(t, true);
    // The inserted fragment may have altered the paragraph's alignment, so the property is read
    // back from the document before the redraw.
    engine_.model().TakeAlignmentFromRTF();
    engine_.RefreshMe();
    notify("SelRTF");
}

void nyxTextEntry::Text(const std::string& value) {
    engine_.model().setText(value);
    notify("Text");
}

// Not const: reading unifies the command key colours in the stored document and triggers a redraw.
std::string nyxTextEntry::TextRTF() { return engine_.model().rtf(); }

void nyxTextEntry::TextRTF(const std::string& value) {
    runTimeOnly();
    engine_.model().setRtf(value);
    notify("TextRTF");
}

void nyxTextEntry::MaxLength(int16_t value) {
    engine_.model().maxLength = value;
    notify("MaxLength");
}

void nyxTextEntry::SelColor(OleColor value) {
    runTimeOnly();
    engine_.model().setSelectionColor(value);
    notify("SelColor");
}

void nyxTextEntry::Alignment(int16_t value) {
    engine_.model().setAlignment(value);
    notify("Alignment");
}

void nyxTextEntry::Color(OleColor value) {
    runTimeOnly();
    // Affects text entered from now on; characters already in the line keep their colours.
    engine_.model().color = value;
    notify("Color");
}

// ---- saved properties ---------------------------------------------------------

void nyxTextEntry::InitProperties() {
    engine_.model().SelStart = 0;
    notify("SelStart");
    engine_.model().SelLength = 0;
    savedSelText_.clear();
    savedSelRTF_.clear();
    savedText_.clear();
    engine_.model().setDocument("");
    engine_.model().maxLength = 0;
    engine_.DisplayWidth(static_cast<int16_t>(width()));
    savedSelColor_ = 0;
    engine_.model().alignment = 0;
    engine_.Magnification(1);
    Enabled(true);
    engine_.AutoSize(true);
    engine_.model().autoLimitLength = true;
}

void nyxTextEntry::ReadProperties(const PropertyBag& bag) {
    TextEntryModel& m = engine_.model();
    engine_.BackColor(static_cast<OleColor>(bag.ReadProperty("BackColor", 0).toInt32()));
    // A loaded control starts with the caret at the front and nothing selected, whatever the bag
    // holds for these keys.
    m.SelStart = 0;
    m.SelLength = 0;
    savedSelText_.clear();
    // This and Text are only carried along for the next save; the line itself is loaded from
    // TextRTF.
    savedSelRTF_ = bag.ReadProperty("SelRTF", "").toString();
    savedText_ = bag.ReadProperty("Text", "").toString();
    m.setDocument(bag.ReadProperty("TextRTF", "").toString());
    m.maxLength = bag.ReadProperty("MaxLength", 0).toInt16();
    // The local name hides the widget's width(), hence the explicit this in the default.
    const int16_t width =
        bag.ReadProperty("DisplayWidth", static_cast<int>(this->width())).toInt16();
    savedSelColor_ = bag.ReadProperty("SelColor", 0).toInt32();
    m.alignment = bag.ReadProperty("Alignment", 0).toInt16();
    const int32_t mag = bag.ReadProperty("Magnification", 1).toInt32();
    const bool autoSize = bag.ReadProperty("AutoSize", true).toBool();
    m.autoLimitLength = bag.ReadProperty("AutoLimit", true).toBool();
    const int16_t font = bag.ReadProperty("FontNum", 0).toInt16();
    Enabled(bag.ReadProperty("Enabled", true).toBool());

    // The size limits have to be lifted before the saved layout is applied, because construction
    // switched automatic sizing on.
    if (!autoSize) AutoSize(false);
    // Magnification, width, font and sizing are gathered first and handed over in one call.
    engine_.applySaved(mag, width, font, autoSize);

    const Variant picture = bag.ReadProperty("Picture", Variant());
    // Without stored bytes the engine keeps the picture it has.
    if (picture.isBytes()) {
        const auto& b = picture.bytes();
        QImage image;
        image.loadFromData(b.data(), static_cast<int>(b.size()));
        engine_.Picture(image);
    }
}

void nyxTextEntry::WriteProperties(PropertyBag& bag) const {
    const TextEntryModel& m = engine_.model();
    // One default per key: a black back colour is the control's own.
    bag.WriteProperty("BackColor", static_cast<int32_t>(engine_.BackColor()), 0);
    bag.WriteProperty("SelStart", m.SelStart, 0);
    bag.WriteProperty("SelLength", m.SelLength, 0);
    bag.WriteProperty("SelText", savedSelText_, "");
    bag.WriteProperty("SelRTF", savedSelRTF_, "");
    bag.WriteProperty("Text", savedText_, "");
    // Takes the document as stored. Going through TextRTF() would recolour the command keys and
    // redraw, which a const save cannot do.
    bag.WriteProperty("TextRTF", m.document(), "");
    bag.WriteProperty("MaxLength", m.maxLength, 0);
    // Always written: the read's default is the width of the control that
    // loads, which need not be this one's.
    bag.WriteProperty("DisplayWidth", engine_.DisplayWidth(), Variant());
    bag.WriteProperty("SelColor", savedSelColor_, 0);
    bag.WriteProperty("Alignment", m.alignment, 0);
    bag.WriteProperty("Magnification", engine_.Magnification(), 1);
    bag.WriteProperty("AutoSize", engine_.AutoSize(), true);
    bag.WriteProperty("AutoLimit", m.autoLimitLength, true);
    bag.WriteProperty("FontNum", engine_.FontNum(), 0);
    bag.WriteProperty("Enabled", engine_.Enabled(), Variant());
    bag.WriteProperty("Picture", pictureBytes(engine_.Picture()), Variant());
}

// ---- window events ------------------------------------------------------------

void nyxTextEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fill covers any area the engine's picture does not reach, as the opaque paint attribute
    // demands.
    p.fillRect(rect(), QColor::fromRgb(QImageCanvas::toQRgb(engine_.BackColor())));
    p.drawImage(0, 0, engine_.surface());
}

void nyxTextEntry::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resizing_) return;
    // A size the engine already has needs no new layout.
    if (width() == engine_.controlWidth() && height() == engine_.controlHeight()) return;
    engine_.setControlSize(width(), height());
}

void nyxTextEntry::keyPressEvent(QKeyEvent* event) {
    // Escape types nothing: it goes on to the window (its cancel button).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    const int16_t shift = shiftStateOf(event->modifiers());
    // Sent before the filters below, so KeyDown is also raised for Delete and for Ctrl and Alt
    // chords, though they type nothing here.
    engine_.keyDown(virtualKeyOf(event->key()), shift);
    // Keys that type nothing on the platform: editing keys and Ctrl chords.
    if (event->key() == Qt::Key_Delete || (event->modifiers() & Qt::ControlModifier)) return;
    // An Alt chord belongs to the window's access keys and menus.
    if (event->modifiers() & Qt::AltModifier) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    if (text.isEmpty()) return;
    // Tested after keyDown because a KeyDown handler may have just disabled the control.
    if (!engine_.Enabled()) return;
    bool taken = true;
    // One key can yield several characters. The call stands before "&& taken" so that the rest are
    // still delivered after one is refused. The unsigned cast keeps high codes positive: byte 0xE9
    // arrives as 233, not -23.
    for (char c : fromQString(text))
        taken = engine_.keyPress(static_cast<int16_t>(static_cast<unsigned char>(c))) && taken;
    if (!taken) event->ignore();
}

void nyxTextEntry::keyReleaseEvent(QKeyEvent* event) {
    // A held key makes Qt send repeated releases; KeyUp is raised just for the real one.
    if (event->isAutoRepeat()) return;
    engine_.keyUp(virtualKeyOf(event->key()), shiftStateOf(event->modifiers()));
}

void nyxTextEntry::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Press and release report the one button that changed.
    engine_.mouseDown(mouseButtonsOf(event->button()), shiftStateOf(event->modifiers()),
                      static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void nyxTextEntry::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // A move has no button of its own, so the set of buttons held down is passed instead.
    engine_.mouseMove(mouseButtonsOf(event->buttons()), shiftStateOf(event->modifiers()),
                      static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void nyxTextEntry::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    engine_.mouseUp(mouseButtonsOf(event->button()), shiftStateOf(event->modifiers()),
                    static_cast<float>(p.x()), static_cast<float>(p.y()));
}

// Qt delivers the second press of a double click here instead of to mousePressEvent.
void nyxTextEntry::mouseDoubleClickEvent(QMouseEvent*) { engine_.doubleClick(); }

void nyxTextEntry::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    engine_.gotFocus();
    // The last tick may have left another interval, so each focus starts with a full first phase.
    blink_.setInterval(500);
    blink_.start();
}

void nyxTextEntry::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Stopped first, so that no tick can bring the caret back after the engine has handled the
    // loss of focus.
    blink_.stop();
    engine_.lostFocus();
}

}  // namespace lumi
