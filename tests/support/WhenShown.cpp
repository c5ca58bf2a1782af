/*
 * Polls the application's top-level windows from a timer and hands the first visible match to the
 * action.
 */
#include "tests/support/WhenShown.h"

#include <QApplication>
#include <QWidget>

namespace lumi::test {

QTimer* whenShown(const char* objectName, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    const QString name = QString::fromLatin1(objectName);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) {
                // Stopped before the action, whose own event loop could otherwise fire it again;
                // deleteLater spares the running lambda.
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
        }
    });
    timer->start(10);
    return timer;
}

}  // namespace lumi::test
