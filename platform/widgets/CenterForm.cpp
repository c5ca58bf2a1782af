#include "platform/widgets/CenterForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumi {

int centeredEdge(int screen, int form) { return screen < form ? 0 : (screen - form) / 2; }

void CenterForm(QWidget& form) {
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->geometry();
    QSize size = form.frameGeometry().size();
    form.move(area.x() + centeredEdge(area.width(), size.width()),
              area.y() + centeredEdge(area.height(), size.height()));
}

}  // namespace lumi
