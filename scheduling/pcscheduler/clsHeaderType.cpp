/*
 * Presets a new header from a single clock reading, so Date_Time and Start_Time are equal and
 * Stop_Time lies exactly 1,800 seconds later.
 */
#include "scheduling/pcscheduler/clsHeaderType.h"

#include <QDateTime>

#include "platform/Clock.h"
#include "scheduling/pcscheduler/HeaderTimes.h"

namespace lumi::pcsched {

clsHeaderType::clsHeaderType(QObject* parent) : QObject(parent) {
    registerTextMetaType();
    const QDateTime now = fromDbTime(clock().now());
    Date_Time = headerTimeText(now);
    Start_Time = Date_Time;
    Stop_Time = headerTimeText(now.addSecs(30 * 60));
}

}  // namespace lumi::pcsched
