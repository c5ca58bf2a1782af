/*
 * Puts a coloured caption above one entry field and exposes that field's text as the phone number.
 * The number has no copy outside the field: typing is filtered to dial characters, while text set
 * from code or loaded from a property bag goes in without that filter. Colours, font and border
 * are kept in members, whose setters name ApplyAppearance as the step that pushes them into the
 * field and lays the pieces out again. ReadProperties fills the members first and applies them
 * once at the end.
 */
#include "controls/nyxInternetSuite/nyxSimplePhone.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "controls/nyxInternetSuite/BagValues.h"
#include "controls/nyxInternetSuite/EntryField.h"
#include "controls/nyxInternetSuite/OleColor.h"
#include "controls/nyxInternetSuite/PhoneNumberRules.h"
#include "platform/qt/QtText.h"

namespace lumi {

nyxSimplePhone::nyxSimplePhone(QWidget* parent) : QWidget(parent) {
    setObjectName("nyxSimplePhone");
    lblPhoneNumber_ = new QLabel("Phone Number:", this);
    lblPhoneNumber_->setObjectName("lblPhoneNumber");
    QPalette pal = lblPhoneNumber_->palette();
    pal.setColor(QPalette::WindowText, QColor(192, 64, 0));
    lblPhoneNumber_->setPalette(pal);
    lblPhoneNumber_->move(3, 0);
    lblPhoneNumber_->adjustSize();

    txtSimpleNum_ = new EntryField("txtSimpleNum", this);
    txtSimpleNum_->setFrame(true);
    txtSimpleNum_->setText("555-1010");
    // Returning true drops the key. Keys without text and Backspace pass. The test for codes below
    // 128 must come before the narrowing to char: U+0135, for one, would shrink to 0x35 and be
    // taken for the digit 5.
    txtSimpleNum_->onKey = [](QKeyEvent* e) {
        const QString t = e->text();
        if (t.isEmpty() || e->key() == Qt::Key_Backspace) return false;
        const QChar c = t.at(0);
        return !(c.unicode() < 128 && isDialChar(static_cast<char>(c.unicode())));
    };
    setFocusProxy(txtSimpleNum_);

    font_ = ambientFont(this);
    ApplyAppearance();
    resize(sizeHint());
}

std::string nyxSimplePhone::GetPhoneNumber() const { return fromQString(txtSimpleNum_->text()); }

void nyxSimplePhone::SetPhoneNumber(const std::string& sPhoneNum) {
    txtSimpleNum_->assign(toQString(sPhoneNum));
}

void nyxSimplePhone::BackColor(uint32_t v) {
    letProperty(this, backColor_, v, "BackColor", &nyxSimplePhone::ApplyAppearance);
}

void nyxSimplePhone::ForeColor(uint32_t v) {
    letProperty(this, foreColor_, v, "ForeColor", &nyxSimplePhone::ApplyAppearance);
}

void nyxSimplePhone::Enabled(bool v) {
    enabled_ = v;
    setEnabled(v);
    emit PropertyChanged("Enabled");
}

void nyxSimplePhone::Font(const QFont& f) {
    letProperty(this, font_, f, "Font", &nyxSimplePhone::ApplyAppearance);
}

void nyxSimplePhone::BorderStyle(bool v) {
    letProperty(this, border_, v, "BorderStyle", &nyxSimplePhone::ApplyAppearance);
}

void nyxSimplePhone::ApplyAppearance() {
    txtSimpleNum_->setFont(font_);
    QPalette pal = txtSimpleNum_->palette();
    pal.setColor(QPalette::Base, oleColorToQColor(backColor_));
    pal.setColor(QPalette::Text, oleColorToQColor(foreColor_));
    txtSimpleNum_->setPalette(pal);
    layoutPieces();
    update();
}

void nyxSimplePhone::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPieces();
}

void nyxSimplePhone::layoutPieces() {
    const int t = lblPhoneNumber_->y(), l = lblPhoneNumber_->height();
    // The field starts 1.1 caption heights below the caption's top, rounded to the nearest pixel
    // in integers: a height of 16 gives 181 / 10 = 18.
    const int top = t + (l * 11 + 5) / 10;
    // A control lower than the caption gives the field no height rather than a negative one.
    txtSimpleNum_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void nyxSimplePhone::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (!border_) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline reaches x + width and y + height, so the rectangle is made one smaller
    // each way to keep its right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void nyxSimplePhone::ReadProperties(const PropertyBag& bag) {
    backColor_ = readColor(bag, "BackColor", 0xFFFFFF);
    foreColor_ = readColor(bag, "ForeColor", 0);
    enabled_ = readBool(bag, "Enabled", true);
    setEnabled(enabled_);
    font_ = readFont(bag, "Font", ambientFont(this));
    // The bag key is "Border" although the property is BorderStyle; WriteProperties uses the same
    // key, so the two must change together.
    border_ = readBool(bag, "Border", true);
    txtSimpleNum_->assign(toQString(readString(bag, "PhoneNumber", "555-1212")));
    ApplyAppearance();
}

void nyxSimplePhone::WriteProperties(PropertyBag& bag) const {
    writeColor(bag, "BackColor", backColor_, 0xFFFFFF);
    writeColor(bag, "ForeColor", foreColor_, 0);
    bag.WriteProperty("Enabled", enabled_, true);
    writeFont(bag, "Font", font_, ambientFont(this));
    bag.WriteProperty("Border", border_, true);
    bag.WriteProperty("PhoneNumber", GetPhoneNumber(), "555-1212");
}

}  // namespace lumi
