#pragma once

// Texts of the schedule header's times. Written "mm/dd/yyyy hh:mm AM/PM";
// read back in that form, the master schedule grid's form
// ("mm/dd/yyyy hh:mm:ss AM/PM") or ISO ("yyyy-mm-dd hh:mm[:ss]"), whatever
// the locale. Times are local wall clock.

#include <QDateTime>
#include <optional>
#include <string>

#include "scheduling/database/SchedulerRecords.h"

namespace lumi::pcsched {

std::string headerTimeText(const QDateTime& t);  // "04/04/2005 09:22 PM"
std::string gridTimeText(const QDateTime& t);    // "04/04/2005 09:22:05 PM"
std::string gridTimeText(DbTime t);
// nullopt when the text is in none of the forms.
std::optional<QDateTime> parseHeaderTime(const std::string& text);

// A local date and time; a time in the hour skipped by the spring change is
// taken as the first valid time after it (the change itself), a time in the
// repeated autumn hour as its first instance.
QDateTime localDateTime(QDate date, QTime time);
// A stop read as the first instance of a repeated time that is not after the
// start: its second instance when that is (an hour's entry queued in the
// first pass ends in the second); else the stop as it is.
QDateTime stopAfter(const QDateTime& start, const QDateTime& stop);

DbTime toDbTime(const QDateTime& t);
QDateTime fromDbTime(DbTime t);

}  // namespace lumi::pcsched
