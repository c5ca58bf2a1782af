/*
 * Converts between schedule dates and QDateTime by copying the calendar and clock fields, to whole
 * seconds and without any time zone conversion.
 */
#pragma once

// Schedule dates at the Qt boundary.

#include <QDateTime>

#include "scheduling/onboard/ScheduleDate.h"

namespace lumi::onboard {

inline QDateTime toQDateTime(Date d) {
    const DateParts p = splitDate(d);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// Expects a valid value: an invalid QDateTime has no error path here, and milliseconds are
// dropped.
inline Date fromQDateTime(const QDateTime& t) {
    return makeDate(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                    t.time().minute(), t.time().second());
}

}  // namespace lumi::onboard
