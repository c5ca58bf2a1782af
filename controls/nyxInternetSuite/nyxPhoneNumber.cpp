/*
 * Edits a ten-digit number in three fields set between fixed separators. The texts live in the
 * fields, while numbers_ keeps a 16-bit number for each part, refreshed by the number getters and
 * setters and used for saving. Texts set by code are assigned and then padded with zeros through
 * PadFields; typed texts are padded when their field loses the focus. onKey filters each key
 * before the text changes, and onChanged moves the focus once a field is full.
 */
#include "controls/nyxInternetSuite/nyxPhoneNumber.h"

#include <QFrame>
#include <QKeyEvent>
#include <limits>

#include "controls/nyxInternetSuite/BagValues.h"
#include "controls/nyxInternetSuite/EntryField.h"
#include "controls/nyxInternetSuite/IpAddressRules.h"
#include "controls/nyxInternetSuite/PhoneNumberRules.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {
// These three tables are indexed by Field, in the order area, prefix, suffix. The widths must
// match those in padPhoneFields.
constexpr int kWidths[3] = {3, 3, 4};
constexpr const char* kKeys[3] = {"AreaCode", "Prefix", "Suffix"};
constexpr int16_t kDefaults[3] = {813, 555, 1212};
}  // namespace

nyxPhoneNumber::nyxPhoneNumber(QWidget* parent) : QWidget(parent) {
    setObjectName("nyxPhoneNumber");
    picBorderCon_ = new QFrame(this);
    picBorderCon_->setObjectName("picBorderCon");
    txtP_[0] = makeSeparator("txtP0", "(", picBorderCon_);
    txtP_[1] = makeSeparator("txtP1", ")", picBorderCon_);
    txtDash_ = makeSeparator("txtDash", "-", picBorderCon_);
    const char* names[3] = {"txtAreaCode", "txtPrefix", "txtSuffix"};
    const char* texts[3] = {"813", "555", "1212"};
    for (int i = 0; i < 3; ++i) {
        auto* f = new EntryField(names[i], picBorderCon_);
        f->setText(texts[i]);
        f->setAlignment(Qt::AlignCenter);
        f->setSelectOnFocus(true);
        f->setInputLimit(kWidths[i], true);
        const Field id = static_cast<Field>(i);
        f->onKey = [this, id](QKeyEvent* e) { return onKey(id, e); };
        connect(f, &QLineEdit::textChanged, this, [this, id] { onChanged(id); });
        // Pads what was typed once the user leaves the field: an area code of "5" becomes "005".
        connect(f, &EntryField::unfocused, this,
                [f, i] { f->assign(toQString(zeroPad(fromQString(f->text()), kWidths[i]))); });
        fields_[i] = f;
    }
    setTabOrder(fields_[0], fields_[1]);
    setTabOrder(fields_[1], fields_[2]);
    setFocusProxy(fields_[0]);
    txtP_[0]->onPress = [this](int, int) { focusField(kArea); };
    // A press beside a separator goes to the field on that side: before ")" to the area code,
    // behind it to the prefix.
    txtP_[1]->onPress = [this](int caret, int) { focusField(caret >= 1 ? kPrefix : kArea); };
    txtDash_->onPress = [this](int caret, int) { focusField(caret >= 1 ? kSuffix : kPrefix); };

    // ApplyAppearance puts font_ on every piece, so the font has to be set first.
    font_ = ambientFont(this);
    ApplyAppearance();
    resize(sizeHint());
}

void nyxPhoneNumber::BackColor(uint32_t v) {
    letProperty(this, backColor_, v, "BackColor", &nyxPhoneNumber::ApplyAppearance);
}

void nyxPhoneNumber::ForeColor(uint32_t v) {
    letProperty(this, foreColor_, v, "ForeColor", &nyxPhoneNumber::ApplyAppearance);
}

void nyxPhoneNumber::Enabled(bool v) {
    // Kept apart from the widget's own state, because isEnabled() is also false when a parent is
    // disabled.
    enabled_ = v;
    setEnabled(v);
    emit PropertyChanged("Enabled");
}

void nyxPhoneNumber::Font(const QFont& f) {
    letProperty(this, font_, f, "Font", &nyxPhoneNumber::ApplyAppearance);
}

void nyxPhoneNumber::BorderStyle(bool v) {
    letProperty(this, border_, v, "BorderStyle", &nyxPhoneNumber::ApplyAppearance);
}

// Joins the texts as they stand, so the result is shorter than ten characters while a field is
// only partly filled.
std::string nyxPhoneNumber::GetPhoneNumber() const {
    std::string s;
    for (auto* f : fields_) s += fromQString(f->text());
    return s;
}

// A short number is filled up with zeros: "81355" shows 813, 055 and 0000. Characters beyond the
// tenth all go to the suffix, which then stays unpadded at its full length.
void nyxPhoneNumber::SetPhoneNumber(const std::string& theNumber) {
    PhoneFields p = splitPhoneNumber(theNumber);
    fields_[kArea]->assign(toQString(p.area));
    fields_[kPrefix]->assign(toQString(p.prefix));
    fields_[kSuffix]->assign(toQString(p.suffix));
    (void)PadFields();
}

// Writes all three texts back even when the result is false. Fields before the one that is too
// long are padded by then, while that one and the later ones keep their texts.
bool nyxPhoneNumber::PadFields() {
    PhoneFields p{fromQString(fields_[0]->text()), fromQString(fields_[1]->text()),
                  fromQString(fields_[2]->text())};
    const bool ok = padPhoneFields(p);
    fields_[kArea]->assign(toQString(p.area));
    fields_[kPrefix]->assign(toQString(p.prefix));
    fields_[kSuffix]->assign(toQString(p.suffix));
    return ok;
}

int16_t nyxPhoneNumber::numberOf(Field f) {
    const int64_t v = leadingNumber(fromQString(fields_[f]->text()));
    // A number outside the 16-bit range leaves the stored one unchanged, and the caller gets that
    // earlier number.
    if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
        numbers_[f] = static_cast<int16_t>(v);
    return numbers_[f];
}

// Setting the area code to 55 stores 55 and shows "055". With 1234 the text is longer than its
// three places, so the result is false and no PropertyChanged is emitted, though the number and
// the text stay set. A text that is too long in an earlier field has the same effect.
bool nyxPhoneNumber::setNumber(Field f, int16_t v, const char* name) {
    numbers_[f] = v;
    fields_[f]->assign(QString::number(v));
    if (!PadFields()) return false;
    emit PropertyChanged(name);
    return true;
}

int16_t nyxPhoneNumber::AreaCode() { return numberOf(kArea); }
int16_t nyxPhoneNumber::Prefix() { return numberOf(kPrefix); }
int16_t nyxPhoneNumber::Suffix() { return numberOf(kSuffix); }
bool nyxPhoneNumber::AreaCode(int16_t v) { return setNumber(kArea, v, "AreaCode"); }
bool nyxPhoneNumber::Prefix(int16_t v) { return setNumber(kPrefix, v, "Prefix"); }
bool nyxPhoneNumber::Suffix(int16_t v) { return setNumber(kSuffix, v, "Suffix"); }

void nyxPhoneNumber::focusField(Field f) { fields_[f]->setFocus(Qt::OtherFocusReason); }

void nyxPhoneNumber::onChanged(Field f) {
    EntryField* e = fields_[f];
    // No focus moves while assigning() is true. The suffix has no next field, so returning for it
    // also keeps f + 1 valid below.
    if (e->assigning() || f == kSuffix) return;
    if (e->caret() == 3) focusField(static_cast<Field>(f + 1));
}

// Returns true for keys that are handled here or refused, and false for those left to the field.
bool nyxPhoneNumber::onKey(Field f, QKeyEvent* e) {
    EntryField* w = fields_[f];
    const int width = kWidths[f];
    // Compares the length of the selection with the width, so a completely selected full field can
    // be left with either arrow key.
    const bool widthSelected = w->selectedText().size() == width;
    if (e->key() == Qt::Key_Right && e->modifiers() == Qt::NoModifier) {
        if (f != kSuffix && (widthSelected || w->caret() == 3))
            return focusField(static_cast<Field>(f + 1)), true;
        return false;
    }
    if (e->key() == Qt::Key_Left && e->modifiers() == Qt::NoModifier) {
        // At caret 0, Left leaves the field only if it holds its full width; in a partly filled
        // field the key stays with the field.
        if (f != kArea && ((w->text().size() == width && w->caret() == 0) || widthSelected))
            return focusField(static_cast<Field>(f - 1)), true;
        return false;
    }
    const QString t = e->text();
    if (t.isEmpty()) return false;  // Delete, Home and other keys without a character
    const QChar c = t.at(0);
    const bool digit = c.isDigit() && c.unicode() < 128;
    // With the caret behind a full area code or prefix, a digit only moves the focus to the next
    // field and is not entered. A selection is excluded, because the digit would replace it.
    if (digit && f != kSuffix && w->text().size() == 3 && w->caret() == 3 &&
        !w->hasSelectedText()) {
        focusField(static_cast<Field>(f + 1));
        return true;
    }
    // The width limits typing only; a longer text set by code stays.
    if (digit && !w->hasSelectedText() && w->text().size() >= width) return true;
    return !digit;
}

void nyxPhoneNumber::ApplyAppearance() {
    QWidget* pieces[] = {txtP_[0],         fields_[kArea], txtP_[1],
                         fields_[kPrefix], txtDash_,       fields_[kSuffix]};
    for (QWidget* p : pieces) p->setFont(font_), paintField(p, backColor_, foreColor_);
    paintField(this, backColor_, foreColor_);
    paintField(picBorderCon_, backColor_, foreColor_);
    // The frame style changes contentsRect, so it has to be set before layoutPieces measures the
    // space.
    picBorderCon_->setFrameStyle(border_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    layoutPieces();
}

void nyxPhoneNumber::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPieces();
}

void nyxPhoneNumber::layoutPieces() {
    picBorderCon_->setGeometry(0, 0, width(), height());
    const QRect r = picBorderCon_->contentsRect();
    // Separators take one twelfth of the width, number fields three.
    QWidget* pieces[] = {txtP_[0],         fields_[kArea], txtP_[1],
                         fields_[kPrefix], txtDash_,       fields_[kSuffix]};
    double left = 0;
    for (int i = 0; i < 6; ++i) {
        // Three separators and three number fields make 3 x 1 + 3 x 3 = 12 parts. A width of 120
        // puts the edges at 0, 10, 40, 50, 80, 90 and 120.
        const double w = r.width() * (i % 2 == 0 ? 1.0 : 3.0) / 12.0;
        // Rounding both edges from the running position lets each piece start exactly where the
        // one before it ends.
        const int x0 = r.left() + static_cast<int>(left + 0.5);
        const int x1 = r.left() + static_cast<int>(left + w + 0.5);
        pieces[i]->setGeometry(x0, r.top(), x1 - x0, r.height());
        left += w;
    }
}

// The numbers hold no leading zeros, so PadFields has to restore them: a stored 5 shows as "005"
// in the prefix.
void nyxPhoneNumber::showRemembered() {
    for (int i = 0; i < 3; ++i) fields_[i]->assign(QString::number(numbers_[i]));
    (void)PadFields();
}

// Sets the members directly, so loading emits no PropertyChanged. ApplyAppearance does not touch
// the field texts, which is why showRemembered must follow once the numbers are read.
void nyxPhoneNumber::ReadProperties(const PropertyBag& bag) {
    backColor_ = readColor(bag, "BackColor", 0xFFFFFF);
    foreColor_ = readColor(bag, "ForeColor", 0);
    enabled_ = readBool(bag, "Enabled", true);
    setEnabled(enabled_);
    font_ = readFont(bag, "Font", ambientFont(this));
    numbers_[kPrefix] = readInt16(bag, "Prefix", kDefaults[kPrefix]);
    numbers_[kArea] = readInt16(bag, "AreaCode", kDefaults[kArea]);
    numbers_[kSuffix] = readInt16(bag, "Suffix", kDefaults[kSuffix]);
    // The saved key is "Border", although the change notice says "BorderStyle". WriteProperties
    // must keep using the same key.
    border_ = readBool(bag, "Border", true);
    ApplyAppearance();
    showRemembered();
}

void nyxPhoneNumber::WriteProperties(PropertyBag& bag) const {
    writeColor(bag, "BackColor", backColor_, 0xFFFFFF);
    writeColor(bag, "ForeColor", foreColor_, 0);
    bag.WriteProperty("Enabled", enabled_, true);
    writeFont(bag, "Font", font_, ambientFont(this));
    // Saves the stored numbers, not the field texts, with the defaults that ReadProperties uses.
    for (Field f : {kPrefix, kArea, kSuffix})
        bag.WriteProperty(kKeys[f], Variant(static_cast<int>(numbers_[f])),
                          Variant(static_cast<int>(kDefaults[f])));
    bag.WriteProperty("Border", border_, true);
}

}  // namespace lumi
