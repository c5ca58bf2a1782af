/*
 * Ties a widget to a PictureSurface it holds by reference. A change of the surface's screen
 * schedules a paint through repainted, and a resize of the widget passes its new size on to the
 * surface.
 */
#include "controls/kvPicture/DisplaySurfaceWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/VirtualKeys.h"

namespace lumi {

DisplaySurfaceWidget::DisplaySurfaceWidget(PictureSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
    // The paint fills the whole widget itself, so Qt can leave out its own background erase.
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
    int16_t button = mouseButtonsOf(event->button());
    int16_t shift = shiftStateOf(event->modifiers());
    float x = static_cast<float>(event->position().x());
    float y = static_cast<float>(event->position().y());
    pressed_ = true;
    emit MouseDown(button, shift, x, y);
}

void DisplaySurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a press on this widget first and a release inside it; dragging out before
    // letting go gives none.
    if (pressed_ && rect().contains(event->position().toPoint())) emit Click();
    pressed_ = false;
}

}  // namespace lumi
