#include "controls/kvPicture/DisplaySurfaceWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumi {

DisplaySurfaceWidget::DisplaySurfaceWidget(PictureSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_.repainted = [this] { update(); };
}

void DisplaySurfaceWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!surface_.screen().isNull()) p.drawImage(0, 0, surface_.screen());
}

void DisplaySurfaceWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    surface_.setSize(width(), height());
}

void DisplaySurfaceWidget::mousePressEvent(QMouseEvent* event) {
    int16_t button = 0;
    if (event->button() == Qt::LeftButton) button = 1;
    if (event->button() == Qt::RightButton) button = 2;
    if (event->button() == Qt::MiddleButton) button = 4;
    int16_t shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (event->modifiers() & Qt::ControlModifier) shift |= 2;
    if (event->modifiers() & Qt::AltModifier) shift |= 4;
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    pressed_ = true;
    emit MouseDown(button, shift, x, y);
}

void DisplaySurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && rect().contains(event->position().toPoint())) emit Click();
    pressed_ = false;
}

}  // namespace lumi
