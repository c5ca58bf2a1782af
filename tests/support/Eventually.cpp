/*
 * Polls a condition on the calling thread against a steady-clock deadline, so changes to the
 * system time do not move the limit.
 */
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <QThread>
#include <thread>

namespace lumi::test {

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds every) {
    const auto end = std::chrono::steady_clock::now() + limit;
    const bool pumpEvents = QCoreApplication::instance() &&
                            QThread::currentThread() == QCoreApplication::instance()->thread();
    // The condition is asked before the clock, so even a zero limit tries it once.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (pumpEvents) QCoreApplication::processEvents();
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace lumi::test
