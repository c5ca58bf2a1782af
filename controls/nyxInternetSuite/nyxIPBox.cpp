/*
 * Shows an address either as four number fields or as one host-name field, with showFQDN_ choosing
 * which set is visible. SetIPAddress picks the mode from the text, and remembered_ holds the last
 * address set, loaded or read out, which is also what gets saved. Typing runs through onFieldKey
 * before the text changes and onFieldChanged after it; together they limit the digits and move the
 * focus from field to field. autoMovedTo_ links the two, so that a period typed out of habit after
 * an automatic move does not skip a field.
 */
#include "controls/nyxInternetSuite/nyxIPBox.h"

#include <QFrame>
#include <QKeyEvent>

#include "controls/nyxInternetSuite/BagValues.h"
#include "controls/nyxInternetSuite/EntryField.h"
#include "controls/nyxInternetSuite/IpAddressRules.h"
#include "platform/qt/QtText.h"

namespace lumi {

nyxIPBox::nyxIPBox(QWidget* parent) : QWidget(parent) {
    setObjectName("nyxIPBox");
    picInfoHolder_ = new QFrame(this);
    picInfoHolder_->setObjectName("picInfoHolder");
    for (int i = 0; i < 4; ++i) {
        auto* f = new EntryField(QString("txtIpBox%1").arg(i + 1), picInfoHolder_);
        f->setText("0");
        f->setAlignment(Qt::AlignCenter);
        f->setSelectOnFocus(true);
        f->setInputLimit(3, true);
        f->onKey = [this, i](QKeyEvent* e) { return onFieldKey(i, e); };
        // A click on a field selects its number, so that typing replaces it.
        f->onPress = [this, f](int, int) {
            // After a click the focus was chosen by the user, so a following period must count as
            // a normal one.
            autoMovedTo_ = -1;
            f->selectAll();
        };
        connect(f, &QLineEdit::textChanged, this, [this, i] { onFieldChanged(i); });
        txtIpBox_[i] = f;
    }
    for (int k = 0; k < 3; ++k) {
        txtPeriod_[k] = makeSeparator(QString("txtPeriod%1").arg(k), ".", picInfoHolder_);
        // A press before the period goes to the field on its left, otherwise to the one on its
        // right: with k = 0 these are fields 0 and 1.
        txtPeriod_[k]->onPress = [this, k](int caret, int) { focusField(caret <= 0 ? k : k + 1); };
    }
    txtFQDN_ = new EntryField("txtFQDN", picInfoHolder_);
    for (int i = 0; i < 3; ++i) setTabOrder(txtIpBox_[i], txtIpBox_[i + 1]);
    setTabOrder(txtIpBox_[3], txtFQDN_);
    setFocusProxy(txtIpBox_[0]);

    // The font must be set before ApplyAppearance, which puts it on every piece.
    font_ = ambientFont(this);
    ApplyAppearance();
    resize(sizeHint());
}

std::array<std::string, 4> nyxIPBox::octets() const {
    std::array<std::string, 4> o;
    for (int i = 0; i < 4; ++i) o[i] = fromQString(txtIpBox_[i]->text());
    return o;
}

// Reads the fields of the current mode and stores the result in remembered_, the text that
// WriteProperties saves and ApplyAppearance puts back.
std::string nyxIPBox::GetIPAddress() {
    remembered_ = showFQDN_ ? fromQString(txtFQDN_->text()) : joinOctets(octets());
    return remembered_;
}

void nyxIPBox::SetIPAddress(const std::string& theIP) {
    if (auto parts = addressParts(theIP)) {
        for (int i = 0; i < 4; ++i) txtIpBox_[i]->assign(toQString((*parts)[i]));
        showFQDN_ = false;
    } else {
        // The number fields keep their old texts here; only the host-name field and the mode
        // change.
        txtFQDN_->assign(toQString(theIP));
        showFQDN_ = true;
    }
    emit FQDNChanged();
    remembered_ = theIP;
    UpdateEntryMode();
}

// Both conditions test the old mode, so they must run before showFQDN_ is assigned. Leaving
// host-name mode tries the host text as an address. SetIPAddress may choose host-name mode again
// for it, but the assignment below then sets the requested mode, and the number fields keep their
// earlier texts.
void nyxIPBox::ShowFQDN(bool v) {
    if (showFQDN_ && !v) SetIPAddress(fromQString(txtFQDN_->text()));
    if (!showFQDN_ && v) CopyOctetsToHostName();
    showFQDN_ = v;
    emit FQDNChanged();
    UpdateEntryMode();
    emit PropertyChanged("ShowFQDN");
}

void nyxIPBox::CopyOctetsToHostName() { txtFQDN_->assign(toQString(joinOctets(octets()))); }

void nyxIPBox::UpdateEntryMode() {
    if (showFQDN_) {
        txtFQDN_->show();
        for (auto* f : txtIpBox_) f->hide();
        for (auto* s : txtPeriod_) s->hide();
    } else {
        for (auto* f : txtIpBox_) f->show();
        for (auto* s : txtPeriod_) s->show();
        txtFQDN_->hide();
    }
}

void nyxIPBox::Appearance(int16_t v) {
    letProperty(this, appearance_, v, "Appearance", &nyxIPBox::ApplyAppearance);
}

void nyxIPBox::BackColor(uint32_t v) {
    letProperty(this, backColor_, v, "BackColor", &nyxIPBox::ApplyAppearance);
}

void nyxIPBox::ForeColor(uint32_t v) {
    letProperty(this, foreColor_, v, "ForeColor", &nyxIPBox::ApplyAppearance);
}

void nyxIPBox::Font(const QFont& f) {
    letProperty(this, font_, f, "Font", &nyxIPBox::ApplyAppearance);
}

void nyxIPBox::Enabled(bool v) {
    enabled_ = v;
    setEnabled(v);
    emit PropertyChanged("Enabled");
}

void nyxIPBox::BorderStyle(bool v) {
    letProperty(this, borderStyle_, v, "BorderStyle", &nyxIPBox::ApplyAppearance);
}

void nyxIPBox::ApplyAppearance() {
    for (auto* f : txtIpBox_) f->setFont(font_), paintField(f, backColor_, foreColor_);
    for (auto* s : txtPeriod_) s->setFont(font_), paintField(s, backColor_, foreColor_);
    paintField(this, backColor_, foreColor_);
    paintField(picInfoHolder_, backColor_, foreColor_);
    txtFQDN_->setFont(font_);
    paintField(txtFQDN_, backColor_, foreColor_);
    // The frame must be set before layoutPieces, because contentsRect shrinks by the frame's
    // width.
    picInfoHolder_->setFrameStyle(borderStyle_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    picInfoHolder_->setLineWidth(1);
    layoutPieces();
    // Refills the fields from the remembered text, which also chooses the entry mode again.
    SetIPAddress(remembered_);
}

void nyxIPBox::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPieces();
    UpdateEntryMode();
}

void nyxIPBox::layoutPieces() {
    picInfoHolder_->setGeometry(0, 0, width(), height());
    const QRect r = picInfoHolder_->contentsRect();
    txtFQDN_->setGeometry(r);
    // Four fields of 3 units and three separators of 1.5 units fill the width.
    const double unit = r.width() / 16.5;
    double left = 0;
    for (int piece = 0; piece < 7; ++piece) {
        const double w = piece % 2 == 0 ? 3 * unit : 1.5 * unit;
        QWidget* p =
            piece % 2 == 0 ? static_cast<QWidget*>(txtIpBox_[piece / 2]) : txtPeriod_[piece / 2];
        // Both edges are rounded from the running position, not the width, so neighbours meet
        // without gaps or overlaps. With 148 pixels the first field covers 0 to 27 and the first
        // period 27 to 40.
        const int x0 = r.left() + static_cast<int>(left + 0.5);
        const int x1 = r.left() + static_cast<int>(left + w + 0.5);
        p->setGeometry(x0, r.top(), x1 - x0, r.height());
        left += w;
    }
}

// Ignores an index outside 0 to 3, so callers may pass i + 1 for the last field.
void nyxIPBox::focusField(int i) {
    if (i >= 0 && i < 4) txtIpBox_[i]->setFocus(Qt::OtherFocusReason);
}

void nyxIPBox::onFieldChanged(int i) {
    EntryField* f = txtIpBox_[i];
    // A replacement is written back only if it differs from the shown text; the field is then
    // selected as a whole, so the next digit replaces it.
    if (auto repl = clampedOctet(fromQString(f->text()))) {
        if (toQString(*repl) != f->text()) f->assign(toQString(*repl));
        f->selectAll();
    }
    // Moves on once the caret stands behind a third character. No move happens while assigning()
    // is true, from the last field, or when the next field is hidden in host-name mode.
    if (!f->assigning() && f->caret() == 3 && i < 3 && txtIpBox_[i + 1]->isVisible()) {
        focusField(i + 1);
        autoMovedTo_ = i + 1;
    }
}

// Returns true for keys that are handled here or refused, and false for those left to the field.
// Arrow keys count only without modifiers, so Shift+Left can still extend a selection.
bool nyxIPBox::onFieldKey(int i, QKeyEvent* e) {
    EntryField* f = txtIpBox_[i];
    if (e->key() == Qt::Key_Left && e->modifiers() == Qt::NoModifier) {
        if (i > 0 && f->caret() == 0) return focusField(i - 1), true;
        return false;
    }
    if (e->key() == Qt::Key_Right && e->modifiers() == Qt::NoModifier) {
        const bool atEnd = !f->hasSelectedText() && f->cursorPosition() == f->text().size();
        // A fully selected field counts as being at its end, so Right leaves it at once.
        const bool allSelected = f->hasSelectedText() && f->selectedText() == f->text();
        if (i < 3 && (atEnd || allSelected)) return focusField(i + 1), true;
        return false;
    }
    const QString t = e->text();
    if (t.isEmpty()) return false;  // keys without a character (Delete, Home...)
    const QChar c = t.at(0);
    // A "." right after an automatic move to this field only ends the number
    // typed before it.
    const bool justMovedHere = autoMovedTo_ == i;
    // The mark lasts for one character key. Keys without text have returned above, so pressing
    // Shift does not use it up.
    autoMovedTo_ = -1;
    // Typing 192 moves to the next field by itself, and the period that follows is swallowed
    // there. After 10 no automatic move has happened, so the period does the moving.
    if (c == '.') {
        if (!justMovedHere) focusField(i + 1);
        return true;
    }
    // Another 0 cannot change a number that is already 0, so the focus moves on. The mark must be
    // set after the reset above, or the next period would skip a field.
    if (c == '0' && leadingNumber(fromQString(f->text())) == 0 && i < 3) {
        focusField(i + 1);
        autoMovedTo_ = i + 1;
    }
    // Three digits at most are typed; a longer text set by code is clamped by the change rule.
    if (c.isDigit() && c.unicode() < 128) return !f->hasSelectedText() && f->text().size() >= 3;
    // Backspace carries a control character as its text, so it needs its own exception before
    // everything else is refused.
    if (e->key() == Qt::Key_Backspace) return false;
    return true;
}

// Fills the members directly instead of through the setters, so loading emits no PropertyChanged.
// remembered_ must be read before ApplyAppearance, which fills the fields from it.
void nyxIPBox::ReadProperties(const PropertyBag& bag) {
    appearance_ = readInt16(bag, "Appearance", 0);
    backColor_ = readColor(bag, "BackColor", 0xFFFFFF);
    font_ = readFont(bag, "Font", ambientFont(this));
    foreColor_ = readColor(bag, "ForeColor", 0);
    enabled_ = readBool(bag, "Enabled", true);
    setEnabled(enabled_);
    borderStyle_ = readBool(bag, "BorderStyle", true);
    remembered_ = readString(bag, "IPAddress", "127.0.0.1");
    showFQDN_ = readBool(bag, "ShowFQDN", false);
    ApplyAppearance();
    UpdateEntryMode();
}

// Each default here has to stay equal to the one ReadProperties uses for the same key.
void nyxIPBox::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("Appearance", Variant(static_cast<int>(appearance_)), 0);
    writeColor(bag, "BackColor", backColor_, 0xFFFFFF);
    writeFont(bag, "Font", font_, ambientFont(this));
    writeColor(bag, "ForeColor", foreColor_, 0);
    bag.WriteProperty("Enabled", enabled_, true);
    bag.WriteProperty("BorderStyle", borderStyle_, true);
    bag.WriteProperty("IPAddress", remembered_, "127.0.0.1");
    bag.WriteProperty("ShowFQDN", showFQDN_, false);
}

}  // namespace lumi
