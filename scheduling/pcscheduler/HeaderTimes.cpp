/*
 * Turns schedule times into text and back, and settles what a local wall-clock time means where
 * the clocks change. Parsing goes through localDateTime(), so text read from a header or grid cell
 * gets the same treatment of skipped and repeated hours as a date and time picked separately.
 */
#include "scheduling/pcscheduler/HeaderTimes.h"

#include <QLocale>
#include <cstdio>

#include "platform/DateTime.h"
#include "platform/Text.h"

namespace lumi::pcsched {

namespace {
QString fmt(const QDateTime& t, const char* form) {
    return QLocale::c().toString(t, QString::fromLatin1(form));
}
}  // namespace

std::string headerTimeText(const QDateTime& t) {
    return fmt(t, "MM/dd/yyyy hh:mm AP").toStdString();
}

std::string gridTimeText(const QDateTime& t) {
    return fmt(t, "MM/dd/yyyy hh:mm:ss AP").toStdString();
}

std::string gridTimeText(DbTime t) {
    const std::tm tm = localTime(t);
    // Hours 0 and 12 both show as 12: 00:05 gives 12:05 AM, 13:05 gives 01:05 PM.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[72];  // room for any int in each field: never cut
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

std::optional<QDateTime> parseHeaderTime(const std::string& text) {
    // Upper case lets "pm" match the AP marker.
    const QString s = QString::fromLatin1(trim(text).c_str()).toUpper();
    static const char* const forms[] = {"MM/dd/yyyy hh:mm AP", "MM/dd/yyyy hh:mm:ss AP",
                                        "M/d/yyyy h:mm AP",    "M/d/yyyy h:mm:ss AP",
                                        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm"};
    // Date and time apart, so that a time the clock skips still reads.
    for (const char* form : forms) {
        const QString f = QString::fromLatin1(form);
        // The form is cut at its own separator and the text at the same character; a text without
        // that character cannot match.
        const qsizetype cut = f.indexOf(f.contains(u'T') ? u'T' : u' ');
        const qsizetype at = s.indexOf(f.at(cut));
        if (at < 0) continue;
        const QDate d = QLocale::c().toDate(s.left(at), f.left(cut));
        const QTime t = QLocale::c().toTime(s.mid(at + 1), f.mid(cut + 1));
        if (d.isValid() && t.isValid()) return localDateTime(d, t);
    }
    return std::nullopt;
}

QDateTime localDateTime(QDate date, QTime time) {
    QDateTime t(date, time);
    if (t.isValid()) {
        // A time the clocks going back repeat: its first instance, whichever
        // one the conversion took.
        const QDateTime earlier = t.addSecs(-3600);
        // If an hour earlier reads the same on the clock, t was the second pass through a repeated
        // hour.
        if (earlier.date() == date && earlier.time() == time) return earlier;
        return t;
    }
    if (!date.isValid() || !time.isValid()) return t;
    // In a gap: the first whole minute after it that exists.
    const int first = time.msecsSinceStartOfDay() / 60000 + 1;
    // With 02:00 to 03:00 skipped, 02:30 starts at minute 151 and ends at 180, which is 03:00.
    // Minutes from 1440 on fall on the next day.
    for (int m = first; m < first + 24 * 60; ++m) {
        QDateTime next(date.addDays(m / 1440), QTime(0, 0).addSecs((m % 1440) * 60));
        if (next.isValid()) return next;
    }
    return t;
}

QDateTime stopAfter(const QDateTime& start, const QDateTime& stop) {
    if (stop > start) return stop;
    const QDateTime later = stop.addSecs(3600);
    // Start 01:50 and stop 01:10 in a repeated hour: an hour later still reads 01:10, so that
    // second instance is the stop.
    if (later > start && later.date() == stop.date() && later.time() == stop.time()) return later;
    return stop;
}

DbTime toDbTime(const QDateTime& t) {
    return DbTime(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

QDateTime fromDbTime(DbTime t) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

}  // namespace lumi::pcsched
