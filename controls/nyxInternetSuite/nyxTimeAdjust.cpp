/*
 * Shows a time as separate hour, minute, second and AM/PM fields, stepped by one shared spinner.
 * Focusing a field records its index in current_, and onSpin steps the text of that field, so the
 * spinner acts on the field focused last. The texts themselves are the stored time: Time()
 * composes a string from them, and its setter parses a string back into them. The flags military_
 * and showSecond_ decide which fields layoutPieces shows and are also passed on when the time is
 * composed.
 */
#include "controls/nyxInternetSuite/nyxTimeAdjust.h"

#include <QFrame>
#include <QKeyEvent>

#include "controls/nyxInternetSuite/BagValues.h"
#include "controls/nyxInternetSuite/EntryField.h"
#include "controls/nyxInternetSuite/UpDown.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {
constexpr int kSpinnerWidth = 13;  // 200 twips
}

nyxTimeAdjust::nyxTimeAdjust(QWidget* parent) : QWidget(parent) {
    setObjectName("nyxTimeAdjust");
    picTimeHolder_ = new QFrame(this);
    picTimeHolder_->setObjectName("picTimeHolder");
    // Read-only fields refuse typing, yet StrongFocus lets a click or Tab pick one for the
    // spinner. The text is set before textChanged is connected, so the initial values raise no
    // Change.
    auto makeField = [this](const char* name, const char* text, int index) {
        auto* f = new EntryField(name, picTimeHolder_);
        f->setText(text);
        f->setAlignment(Qt::AlignCenter);
        f->setReadOnly(true);
        f->setFocusPolicy(Qt::StrongFocus);
        connect(f, &EntryField::focused, this, [this, index] { current_ = index; });
        connect(f, &QLineEdit::textChanged, this, &nyxTimeAdjust::Change);
        return f;
    };
    txtHour_ = makeField("txtHour", "03", kHourField);
    txtColon_[0] = makeSeparator("txtColon0", ":", picTimeHolder_);
    txtMinute_ = makeField("txtMinute", "18", kMinuteField);
    txtColon_[1] = makeSeparator("txtColon1", ":", picTimeHolder_);
    txtSecond_ = makeField("txtSecond", "00", kSecondField);
    txtColon_[2] = makeSeparator("txtColon2", "", picTimeHolder_);
    txtAMPM_ = makeField("txtAMPM", "AM", kAmPmField);
    for (EntryField* f : {txtHour_, txtMinute_, txtSecond_})
        f->onKey = [](QKeyEvent* e) {
            return !e->text().isEmpty();  // every typed character is dropped
        };
    // A and P in either case set the field; other keys with text are dropped, and keys without
    // text pass on.
    txtAMPM_->onKey = [this](QKeyEvent* e) {
        const QString t = e->text().toUpper();
        if (t.isEmpty()) return false;
        if (t == "A") txtAMPM_->assign("AM");
        if (t == "P") txtAMPM_->assign("PM");
        return true;
    };
    // A press on a colon's left half focuses the field before it, else the one after.
    EntryField* before[3] = {txtHour_, txtMinute_, nullptr};
    EntryField* after[3] = {txtMinute_, txtSecond_, txtAMPM_};
    for (int k = 0; k < 3; ++k) {
        EntryField* colon = txtColon_[k];
        colon->setFocusPolicy(Qt::NoFocus);
        // The arrays are captured by value because they end with the constructor. The null entry
        // of the last separator is resolved at press time, since showSecond_ may change: with
        // seconds hidden, its left half leads to the minutes.
        colon->onPress = [this, colon, k, before, after](int, int x) {
            EntryField* b = before[k] ? before[k] : (showSecond_ ? txtSecond_ : txtMinute_);
            (x < colon->width() / 2.0 ? b : after[k])->setFocus(Qt::MouseFocusReason);
        };
    }
    setTabOrder(txtHour_, txtMinute_);
    setTabOrder(txtMinute_, txtSecond_);
    setTabOrder(txtSecond_, txtAMPM_);

    udClock_ = new UpDown("udClock", this);
    // The value rests at 1 so that it can move both ways: onSpin takes 2 or more as up and 0 as
    // down. Connecting afterwards keeps this first setValue from stepping a field.
    udClock_->setRange(0, 10);
    udClock_->setValue(1);
    connect(udClock_, &UpDown::valueChanged, this, &nyxTimeAdjust::onSpin);
    setFocusProxy(txtHour_);

    font_ = ambientFont(this);
    applyLook();
    resize(sizeHint());
    // Qt delays the resize event of a widget not yet shown, so the pieces are placed here for the
    // new size.
    layoutPieces();
}

EntryField* nyxTimeAdjust::field(int i) const {
    switch (i) {
        case kMinuteField:
            return txtMinute_;
        case kSecondField:
            return txtSecond_;
        case kAmPmField:
            return txtAMPM_;
        // Other indexes fall back to the hour, so callers need no null check.
        default:
            return txtHour_;
    }
}

TimeTexts nyxTimeAdjust::texts() const {
    return {fromQString(txtHour_->text()), fromQString(txtMinute_->text()),
            fromQString(txtSecond_->text()), fromQString(txtAMPM_->text())};
}

std::string nyxTimeAdjust::Time() const { return composeTime(texts(), showSecond_, military_); }

bool nyxTimeAdjust::Time(const std::string& v) {
    // Empty text is accepted and changes nothing. Text that parseTimeText rejects returns false
    // before a field is touched, so the old time stays whole.
    if (v.empty()) return true;
    const auto t = parseTimeText(v);
    if (!t) return false;
    const TimeTexts f = timeTexts(*t, military_);
    txtAMPM_->assign(toQString(f.ampm));
    txtHour_->assign(toQString(f.hour));
    txtMinute_->assign(toQString(f.minute));
    txtSecond_->assign(toQString(f.second));
    layoutPieces();
    return true;
}

void nyxTimeAdjust::onSpin(int v) {
    // The setValue(1) below can bring valueChanged back in here; without the guard that 1 would
    // fail v >= 2 and count as a step down, cancelling a step up and doubling a step down.
    if (busy_) return;
    busy_ = true;
    EntryField* f = field(current_);
    f->assign(toQString(stepTimeField(static_cast<TimeField>(current_), v >= 2, military_,
                                      fromQString(f->text()))));
    udClock_->setValue(1);
    busy_ = false;
}

void nyxTimeAdjust::Appearance(int16_t v) {
    letProperty(this, appearance_, v, "Appearance", &nyxTimeAdjust::applyLook);
}

void nyxTimeAdjust::BackColor(uint32_t v) {
    letProperty(this, backColor_, v, "BackColor", &nyxTimeAdjust::applyLook);
}

void nyxTimeAdjust::ForeColor(uint32_t v) {
    letProperty(this, foreColor_, v, "ForeColor", &nyxTimeAdjust::applyLook);
}

void nyxTimeAdjust::Font(const QFont& f) {
    letProperty(this, font_, f, "Font", &nyxTimeAdjust::applyLook);
}

void nyxTimeAdjust::MilitaryTime(bool v) {
    letProperty(this, military_, v, "MilitaryTime", &nyxTimeAdjust::layoutPieces);
}

void nyxTimeAdjust::ShowSecond(bool v) {
    letProperty(this, showSecond_, v, "ShowSecond", &nyxTimeAdjust::layoutPieces);
}

void nyxTimeAdjust::applyLook() {
    for (EntryField* f :
         {txtHour_, txtColon_[0], txtMinute_, txtColon_[1], txtSecond_, txtColon_[2], txtAMPM_}) {
        f->setFont(font_);
        paintField(f, backColor_, foreColor_);
    }
    paintField(picTimeHolder_, backColor_, foreColor_);
    picTimeHolder_->setFrameStyle(appearance_ == 0 ? (QFrame::Box | QFrame::Plain)
                                                   : (QFrame::StyledPanel | QFrame::Sunken));
    picTimeHolder_->setLineWidth(1);
}

void nyxTimeAdjust::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPieces();
}

void nyxTimeAdjust::layoutPieces() {
    // A control narrower than the spinner gives the panel no width rather than a negative one.
    const int panelWidth = std::max(0, width() - kSpinnerWidth);
    picTimeHolder_->setGeometry(0, 0, panelWidth, height());
    udClock_->setGeometry(panelWidth, 0, kSpinnerWidth, height());
    const QRect r = picTimeHolder_->contentsRect();
    // The units placed below sum to 17, plus 9 with seconds and 11 with AM/PM, and timeUnitCount
    // has to agree with that. The division drops the remainder: 28 units in 130 pixels give u = 4,
    // so the pieces take 112 and 18 stay free at the right.
    const int u = r.width() / timeUnitCount(military_, showSecond_);
    int left = r.left();
    // Places pieces from left to right; show() brings back one that was hidden under earlier
    // flags.
    auto place = [&](QWidget* w, int units) {
        w->setGeometry(left, r.top(), units * u, r.height());
        left += units * u;
        w->show();
    };
    place(txtHour_, 8);
    place(txtColon_[0], 1);
    place(txtMinute_, 8);
    if (showSecond_) {
        place(txtColon_[1], 1);
        place(txtSecond_, 8);
    } else {
        txtColon_[1]->hide();
        txtSecond_->hide();
    }
    if (!military_) {
        place(txtColon_[2], 1);
        place(txtAMPM_, 10);
    } else {
        txtColon_[2]->hide();
        txtAMPM_->hide();
    }
}

void nyxTimeAdjust::ReadProperties(const PropertyBag& bag) {
    appearance_ = readInt16(bag, "Appearance", 1);
    backColor_ = readColor(bag, "BackColor", 0x80000005);
    foreColor_ = readColor(bag, "ForeColor", 0x80000008);
    font_ = readFont(bag, "Font", ambientFont(this));
    military_ = readBool(bag, "MilitaryTime", false);
    showSecond_ = readBool(bag, "ShowSecond", false);
    // The frame style set by applyLook affects contentsRect, so the layout has to follow it.
    applyLook();
    layoutPieces();
}

void nyxTimeAdjust::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("Appearance", Variant(static_cast<int>(appearance_)), 1);
    writeColor(bag, "BackColor", backColor_, 0x80000005);
    writeColor(bag, "ForeColor", foreColor_, 0x80000008);
    writeFont(bag, "Font", font_, ambientFont(this));
    bag.WriteProperty("MilitaryTime", military_, false);
    bag.WriteProperty("ShowSecond", showSecond_, false);
}

}  // namespace lumi
