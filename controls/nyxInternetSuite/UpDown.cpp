/*
 * Builds the two arrow buttons and keeps the integer they step. Clicks and callers both go through
 * setValue, which clamps to the range and signals real changes only.
 */
#include "controls/nyxInternetSuite/UpDown.h"

#include <QToolButton>
#include <algorithm>

namespace lumi {

UpDown::UpDown(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    up_ = new QToolButton(this);
    up_->setObjectName(objectName + "Up");
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(objectName + "Down");
    down_->setArrowType(Qt::DownArrow);
    // Auto-repeat keeps stepping while a button is held. The buttons refuse focus themselves, so
    // the click handlers hand it to the spinner.
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // A press gives the spinner the focus, as a click on any control does.
    connect(up_, &QToolButton::clicked, this, [this] {
        setFocus(Qt::MouseFocusReason);
        setValue(value_ + 1);
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        setFocus(Qt::MouseFocusReason);
        setValue(value_ - 1);
    });
    setFocusPolicy(Qt::StrongFocus);
}

void UpDown::setValue(int v) {
    v = std::clamp(v, lo_, hi_);
    // At a limit the clamped value equals the old one, so further clicks emit nothing.
    if (v == value_) return;
    value_ = v;
    emit valueChanged(v);
}

// Pulls the value into the new range without emitting valueChanged. hi is raised to lo when
// smaller, because std::clamp needs ordered bounds.
void UpDown::setRange(int lo, int hi) {
    lo_ = lo;
    hi_ = std::max(lo, hi);
    value_ = std::clamp(value_, lo_, hi_);
}

void UpDown::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    const int h = height() / 2;
    up_->setGeometry(0, 0, width(), h);
    down_->setGeometry(0, h, width(), height() - h);
}

}  // namespace lumi
