/*
 * Builds an editor for a dial-out number: a location list on top and, in a panel beneath it, three
 * captioned fields for country, area and number. The fields themselves hold the number; reading
 * joins their texts through tapiFormat, and setting spreads the result of tapiParse over them.
 * Look settings sit in members and reach the widgets through three apply methods, for panel,
 * captions and fields, while layoutPieces positions the panel and its contents. Location names
 * come from a source shared by all controls, which has to be set before a control is constructed.
 */
#include "controls/nyxInternetSuite/nyxTAPIPNumber.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <cmath>

#include "controls/nyxInternetSuite/BagValues.h"
#include "controls/nyxInternetSuite/EntryField.h"
#include "controls/nyxInternetSuite/OleColor.h"
#include "controls/nyxInternetSuite/PhoneNumberRules.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {
// The static inside the function is built at the first call, so a source can be registered even
// during another file's static initialisation. Until one is set the std::function is empty and
// tests false.
nyxTAPIPNumber::LocationSource& locationSource() {
    static nyxTAPIPNumber::LocationSource source;
    return source;
}
// At 15 twips to the pixel, 500 twips are 33.3 and 10 twips 0.67, rounded to 33 and 1.
constexpr int kPanelTop = 33;  // 500 twips
constexpr int kMargin = 1;     // 10 twips
}  // namespace

void nyxTAPIPNumber::setLocationSource(LocationSource source) {
    locationSource() = std::move(source);
}

nyxTAPIPNumber::nyxTAPIPNumber(QWidget* parent) : QWidget(parent) {
    setObjectName("nyxTAPIPNumber");
    lblLocation_ = new QLabel("Location:", this);
    lblLocation_->setObjectName("lblLocation");
    QFont bold = ambientFont(this);
    bold.setBold(true);
    lblLocation_->setFont(bold);
    lblLocation_->move(9, 10);
    lblLocation_->adjustSize();
    cmbLocation_ = new QComboBox(this);
    cmbLocation_->setObjectName("cmbLocation");
    cmbLocation_->setEditable(false);
    // The list keeps clear of its caption whatever the caption's font.
    cmbLocation_->setGeometry(std::max(67, lblLocation_->geometry().right() + 6), 6, 155, 22);

    picInfoHolder_ = new QFrame(this);
    picInfoHolder_->setObjectName("picInfoHolder");
    const char* labelNames[3] = {"lblCountryCode", "lblAreaCode", "lblPhoneNumber"};
    const char* captions[3] = {"Country Code:", "Area Code:", "Phone Number:"};
    const char* fieldNames[3] = {"txtCountryCode", "txtAreaCode", "txtPhoneNumber"};
    const char* texts[3] = {"1", "813", "555-1212"};
    const int limits[3] = {int(kTapiCountryMax), int(kTapiAreaMax), int(kTapiNumberMax)};
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(captions[i], picInfoHolder_);
        labels_[i]->setObjectName(labelNames[i]);
        auto* f = new EntryField(fieldNames[i], picInfoHolder_);
        f->setFrame(true);
        f->setMaxLength(limits[i]);
        f->setText(texts[i]);
        // True drops the key. The ASCII test guards the narrowing to char, so a wider character
        // cannot pass as the dial character that shares its low byte.
        f->onKey = [](QKeyEvent* e) {
            const QString t = e->text();
            if (t.isEmpty() || e->key() == Qt::Key_Backspace) return false;
            const QChar c = t.at(0);
            return !(c.unicode() < 128 && isDialChar(static_cast<char>(c.unicode())));
        };
        fields_[i] = f;
    }
    // The list is created before the fields, so by default Tab would reach it first; these calls
    // put it last.
    setTabOrder(fields_[0], fields_[1]);
    setTabOrder(fields_[1], fields_[2]);
    setTabOrder(fields_[2], cmbLocation_);
    setFocusProxy(fields_[0]);

    // Calling an empty std::function throws, hence the test. The names are copied into the list
    // here, so a source set later does not reach this control.
    if (locationSource()) {
        for (const std::string& name : locationSource()()) cmbLocation_->addItem(toQString(name));
    }
    if (cmbLocation_->count() > 0) cmbLocation_->setCurrentIndex(0);

    labelFont_ = textFont_ = ambientFont(this);
    applyPanel();
    applyLabels();
    applyFields();
    resize(sizeHint());
}

void nyxTAPIPNumber::Enabled(bool v) {
    enabled_ = v;
    setEnabled(v);
    emit PropertyChanged("Enabled");
}

void nyxTAPIPNumber::Appearance(int16_t v) {
    letProperty(this, appearance_, v, "Appearance", &nyxTAPIPNumber::applyPanel);
}

void nyxTAPIPNumber::LabelColor(uint32_t v) {
    letProperty(this, labelColor_, v, "LabelColor", &nyxTAPIPNumber::applyLabels);
}

void nyxTAPIPNumber::TextColor(uint32_t v) {
    letProperty(this, textColor_, v, "TextColor", &nyxTAPIPNumber::applyFields);
}

void nyxTAPIPNumber::TextBackColor(uint32_t v) {
    letProperty(this, textBackColor_, v, "TextBackColor", &nyxTAPIPNumber::applyFields);
}

void nyxTAPIPNumber::ControlBackColor(uint32_t v) {
    letProperty(this, controlBackColor_, v, "ControlBackColor", &nyxTAPIPNumber::applyPanel);
}

void nyxTAPIPNumber::LabelFont(const QFont& f) {
    letProperty(this, labelFont_, f, "LabelFont", &nyxTAPIPNumber::applyLabels);
}

void nyxTAPIPNumber::TextFont(const QFont& f) {
    letProperty(this, textFont_, f, "TextFont", &nyxTAPIPNumber::applyFields);
}

void nyxTAPIPNumber::LAbelBackColor(uint32_t v) {
    letProperty(this, labelBackColor_, v, "LAbelBackColor", &nyxTAPIPNumber::applyLabels);
}

void nyxTAPIPNumber::BorderStyle(int16_t v) {
    letProperty(this, borderStyle_, v, "BorderStyle", &nyxTAPIPNumber::applyPanel);
}

void nyxTAPIPNumber::LabelSpacing(int16_t v) {
    labelSpacing_ = v;
    emit PropertyChanged("LabelSpacing");
}

std::string nyxTAPIPNumber::Location() const {
    return cmbLocation_->currentIndex() < 0 ? std::string()
                                            : fromQString(cmbLocation_->currentText());
}

void nyxTAPIPNumber::Location(const std::string& v) {
    const QString text = toQString(v);
    for (int i = 0; i < cmbLocation_->count(); ++i) {
        if (cmbLocation_->itemText(i) == text) {
            cmbLocation_->setCurrentIndex(i);
            return;
        }
    }
}

std::string nyxTAPIPNumber::GetTapiPhoneNumber() const {
    return tapiFormat({fromQString(fields_[0]->text()), fromQString(fields_[1]->text()),
                       fromQString(fields_[2]->text())});
}

void nyxTAPIPNumber::SetTAPIPhoneNumber(const std::string& sPhoneNumber) {
    // All three texts are taken before the first field is changed, so tapiParse works from one
    // consistent state.
    const TapiFields now{fromQString(fields_[0]->text()), fromQString(fields_[1]->text()),
                         fromQString(fields_[2]->text())};
    const TapiFields f = tapiParse(sPhoneNumber, now);
    fields_[0]->assign(toQString(f.country));
    fields_[1]->assign(toQString(f.area));
    fields_[2]->assign(toQString(f.number));
}

void nyxTAPIPNumber::applyPanel() {
    paintField(picInfoHolder_, controlBackColor_, labelColor_);
    // Without a border the appearance value has no visible effect; it just picks between a plain
    // and a sunken box.
    if (borderStyle_ == 0)
        picInfoHolder_->setFrameStyle(QFrame::NoFrame);
    else
        picInfoHolder_->setFrameStyle(QFrame::Box |
                                      (appearance_ == 0 ? QFrame::Plain : QFrame::Sunken));
}

void nyxTAPIPNumber::applyLabels() {
    for (QLabel* l : labels_) {
        l->setFont(labelFont_);
        paintField(l, labelBackColor_, labelColor_);
        l->adjustSize();
    }
}

void nyxTAPIPNumber::applyFields() {
    for (EntryField* f : fields_) {
        f->setFont(textFont_);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Base, oleColorToQColor(textBackColor_));
        pal.setColor(QPalette::Text, oleColorToQColor(textColor_));
        f->setPalette(pal);
    }
}

// Splits the width into 18 units: fields of 3, 3 and 8 units start at units 0, 5 and 10, leaving
// gaps of 2. A width of 340 gives 18.9, rounded to u = 19, so with a margin of 1 the left edges
// are 1, 96 and 191 and the widths 57, 57 and 152. In the default rounding mode nearbyint sends
// exact halves to the even number, so 45 / 18 = 2.5 becomes 2.
nyxTAPIPNumber::Columns nyxTAPIPNumber::columnsFor(int innerWidth, int margin) {
    const int u = static_cast<int>(std::nearbyint(innerWidth / 18.0));
    return {{margin, 5 * u + margin, 10 * u + margin}, {3 * u, 3 * u, 8 * u}};
}

void nyxTAPIPNumber::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPieces();
}

void nyxTAPIPNumber::layoutPieces() {
    // The panel keeps to the visible area below the location band.
    picInfoHolder_->setGeometry(0, kPanelTop, width(), std::max(0, height() - kPanelTop));
    // contentsRect excludes the frame, so the columns shift and shrink when the panel has a
    // border.
    const QRect r = picInfoHolder_->contentsRect();
    const Columns c = columnsFor(r.width(), kMargin);
    const int labelHeight = labels_[1]->sizeHint().height();
    // A negative spacing counts as zero. With captions 13 high, a spacing of 1 and no frame, the
    // fields start at 14.
    const int fieldTop = r.top() + std::max(0, labelSpacing_ * labelHeight) + kMargin;
    // QRect::bottom() is top + height - 1, hence the + 1. The fields keep at least 4 pixels even
    // where the panel is too low for them.
    const int fieldHeight = std::max(4, r.bottom() + 1 - fieldTop);
    for (int i = 0; i < 3; ++i) {
        labels_[i]->move(r.left() + c.left[i], r.top() + kMargin);
        // Rounding the unit up may not push the last field past the panel.
        const int w = std::max(0, std::min(c.width[i], r.width() - c.left[i]));
        // In a panel 340 wide the last field asks for 152 at left edge 191 but gets 340 - 191 =
        // 149.
        fields_[i]->setGeometry(r.left() + c.left[i], fieldTop, w, fieldHeight);
    }
}

void nyxTAPIPNumber::ReadProperties(const PropertyBag& bag) {
    enabled_ = readBool(bag, "Enabled", true);
    setEnabled(enabled_);
    appearance_ = readInt16(bag, "Appearance", 1);
    controlBackColor_ = readColor(bag, "ControlBackColor", 0x8000000F);
    labelColor_ = readColor(bag, "LabelColor", 0xFF0000);
    textColor_ = readColor(bag, "TextColor", 0x80000008);
    textBackColor_ = readColor(bag, "TextBackColor", 0x80000005);
    labelFont_ = readFont(bag, "LabelFont", ambientFont(this));
    textFont_ = readFont(bag, "TextFont", ambientFont(this));
    labelBackColor_ = readColor(bag, "LAbelBackColor", 0x8000000F);
    borderStyle_ = readInt16(bag, "BorderStyle", 1);
    labelSpacing_ = readInt16(bag, "LabelSpacing", 1);
    // The layout comes last because it uses the frame set by applyPanel and the caption height
    // that follows from the font set by applyLabels.
    applyPanel();
    applyLabels();
    applyFields();
    layoutPieces();
}

void nyxTAPIPNumber::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("Enabled", enabled_, true);
    // The 16-bit value is widened to int so that value and default have the same type.
    bag.WriteProperty("Appearance", Variant(static_cast<int>(appearance_)), 1);
    writeColor(bag, "LabelColor", labelColor_, 0xFF0000);
    writeColor(bag, "TextColor", textColor_, 0x80000008);
    writeColor(bag, "TextBackColor", textBackColor_, 0x80000005);
    writeColor(bag, "ControlBackColor", controlBackColor_, 0x8000000F);
    writeFont(bag, "LabelFont", labelFont_, ambientFont(this));
    writeFont(bag, "TextFont", textFont_, ambientFont(this));
    writeColor(bag, "LAbelBackColor", labelBackColor_, 0x8000000F);
    bag.WriteProperty("BorderStyle", Variant(static_cast<int>(borderStyle_)), 1);
    bag.WriteProperty("LabelSpacing", Variant(static_cast<int>(labelSpacing_)), 1);
}

}  // namespace lumi
