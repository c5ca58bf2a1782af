/*
 * Computes where to move top-level windows so that they sit centred on a screen or an owner.
 * CenterForm uses the whole screen and the form's current frame. CenterOn first gets or estimates
 * the frame with frameMargins, builds the inner rectangle, and lets insideScreen turn it into a
 * frame position within the available area.
 */
#include "platform/widgets/CenterForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace lumi {

int centeredEdge(int screen, int form) { return screen < form ? 0 : (screen - form) / 2; }

void CenterForm(QWidget& form) {
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->geometry();
    // `move` places the frame's corner, so the size with the frame is the one to centre.
    QSize size = form.frameGeometry().size();
    form.move(area.x() + centeredEdge(area.width(), size.width()),
              area.y() + centeredEdge(area.height(), size.height()));
}

QMargins frameMargins(const QWidget& form) {
    const auto of = [](const QWidget& w) {
        const QRect f = w.frameGeometry();
        const QRect g = w.geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    };
    // Equal rectangles mean that no frame is known, so they are passed over here and in the
    // searches below.
    if (form.isVisible() && form.frameGeometry() != form.geometry()) return of(form);
    const QWidget* owner = form.parentWidget() ? form.parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && owner->frameGeometry() != owner->geometry())
        return of(*owner);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &form && w->isVisible() && w->frameGeometry() != w->geometry()) return of(*w);
    // The last resort when no shown window can serve as a model. The top margin is at least 24 + 4
    // = 28 pixels, even if the style reports no title bar height.
    const int title = form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form);
    return QMargins(4, std::max(title, 24) + 4, 4, 4);
}

QPoint insideScreen(const QRect& place, const QMargins& frame) {
    const QRect outer = place.marginsAdded(frame);
    QScreen* nearest = nullptr;
    long best = std::numeric_limits<long>::max();
    // A screen that holds the window's centre wins at once; otherwise the smallest squared
    // distance between centres decides.
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect area = s->availableGeometry();
        if (area.contains(outer.center())) {
            nearest = s;
            break;
        }
        const QPoint d = area.center() - outer.center();
        const long distance = static_cast<long>(d.x()) * d.x() + static_cast<long>(d.y()) * d.y();
        if (distance < best) best = distance, nearest = s;
    }
    if (!nearest) return place.topLeft();
    const QRect area = nearest->availableGeometry();
    // QRect's right() is the last pixel inside, hence the + 1: on an area from 0 to 1919, a window
    // 400 wide may start at 1520 at most. The inner max keeps clamp's upper bound from falling
    // below its lower one, so a window that is too wide sticks to the left edge.
    const int left = std::clamp(outer.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - outer.width()));
    const int top = std::clamp(outer.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - outer.height()));
    return {left, top};
}

void CenterOnOwner(QWidget& form) {
    CenterOn(form, form.parentWidget() ? form.parentWidget()->window() : nullptr);
}

void CenterOn(QWidget& form, const QWidget* owner) {
    if (owner == &form) owner = nullptr;
    QRect around;
    if (owner && owner->isVisible())
        around = owner->frameGeometry();
    else if (QScreen* s = form.screen() ? form.screen() : QGuiApplication::primaryScreen())
        around = s->availableGeometry();
    else
        return;
    const QMargins frame = frameMargins(form);
    // Built from the inner size, since frameGeometry may not include a frame before the form is
    // shown.
    const QSize outer = form.size().grownBy(frame);
    // With the centre at x = 500, a width of 300 and side frames of 4, the inner left edge is 500
    // - 154 + 4 = 350; insideScreen takes the 4 off again.
    const QRect place(around.center().x() - outer.width() / 2 + frame.left(),
                      around.center().y() - outer.height() / 2 + frame.top(), form.width(),
                      form.height());
    form.move(insideScreen(place, frame));
}

}  // namespace lumi
