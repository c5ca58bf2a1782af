/*
 * Runs Qt events while a caller waits; sleeps may nest, and each lists its local loop in loops_ so
 * that wake can end them all.
 */
#include "preview/QtPreviewWaiter.h"

#include <QCoreApplication>
#include <QTimer>

namespace lumi {

void QtPreviewWaiter::pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtPreviewWaiter::sleep(int ms) {
    if (ms <= 0) {
        pump();
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loops_.push_back(&loop);
    loop.exec();
    // Nested sleeps return innermost first, so the last entry is this loop.
    loops_.pop_back();
}

void QtPreviewWaiter::wake() {
    for (QEventLoop* loop : loops_) loop->quit();
}

}  // namespace lumi
