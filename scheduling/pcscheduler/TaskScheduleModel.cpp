/*
 * Holds the state of the dialog that schedules one playfile: dates, times, recurrence pattern,
 * weekday boxes and the texts shown for them. showHeader() loads an existing entry, the change
 * handlers keep the fields consistent with each other, and validate() followed by save() ends the
 * edit. The start date leads: the monthly and yearly picks are read from it and written back to
 * it, the stop date may not precede it, and the weekday boxes are pruned to the span between the
 * two.
 */
#include "scheduling/pcscheduler/TaskScheduleModel.h"

#include <QLocale>
#include <utility>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/RecurrenceCode.h"
#include "scheduling/pcscheduler/clsHeaderType.h"

namespace lumi::pcsched {

namespace {

std::string formatted(const QDateTime& t, const char* form) {
    return QLocale::c().toString(t, QString::fromLatin1(form)).toStdString();
}

std::string formatted(const QDate& d, const char* form) {
    return QLocale::c().toString(d, QString::fromLatin1(form)).toStdString();
}

// The refusal of a time of day the clocks skip on `date` ("" when it exists).
std::string skippedTimeText(const QDate& date, const QTime& time) {
    if (!date.isValid() || !time.isValid() || QDateTime(date, time).isValid()) return {};
    const QDateTime after = localDateTime(date, time);
    // With 02:00 to 03:00 skipped, "after" is 03:00. One second before it the clock read 01:59:59,
    // and adding that second to the bare time gives 02:00, where the change begins.
    const QTime from = after.addSecs(-1).time().addSecs(1);
    const QLocale c = QLocale::c();
    return "The time " + c.toString(time, "h:mm AP").toStdString() + " does not exist on " +
           formatted(date, "MM/dd/yyyy") + ": the clocks go from " +
           c.toString(from, "h:mm AP").toStdString() + " to " +
           c.toString(after.time(), "h:mm AP").toStdString() +
           ". Choose another time or another date for this repeating playfile.";
}

QDate today() { return fromDbTime(clock().now()).date(); }

}  // namespace

TaskScheduleModel::TaskScheduleModel(bool dailyOptionOld) : dailyOld_(dailyOptionOld) {
    days_[0] = true;  // Sunday, as the dialog is designed
    const QDateTime now = fromDbTime(clock().now());
    startDate_ = stopDate_ = now.date();
    // Seconds are dropped, as header times are written to the minute.
    startTime_ = endTime_ = QTime(now.time().hour(), now.time().minute());
    buildDayLists();
}

// Meant for days and months, 1 to 31; 11, 12 and 13 fall through to "th".
std::string TaskScheduleModel::ordinalSuffix(int n) {
    if (n == 1 || n == 21 || n == 31) return "st";
    if (n == 2 || n == 22) return "nd";
    if (n == 3 || n == 23) return "rd";
    return "th";
}

int TaskScheduleModel::daysInMonth(int year, int month) {
    return QDate(year, month, 1).daysInMonth();
}

// Qt counts Monday 1 to Sunday 7; this turns it into Sunday 1 to Saturday 7, one more than the
// weekday box index.
int TaskScheduleModel::startWeekday() const { return startDate_.dayOfWeek() % 7 + 1; }

void TaskScheduleModel::showHeader(const clsHeaderType& header) {
    const QDateTime now = fromDbTime(clock().now());
    // A time that cannot be read falls back to now, so an empty header opens on the current
    // moment.
    const QDateTime start = parseHeaderTime(header.Start_Time).value_or(now);
    const QDateTime stop = parseHeaderTime(header.Stop_Time).value_or(now);
    pattern_ = Pattern::Continuous;
    startTime_ = start.time();
    endTime_ = stop.time();
    startDate_ = start.date();
    stopDate_ = stop.date();
    buildDayLists();
    yearlyMonth_ = startDate_.month();
    // Must be set before the refresh calls, as the monthly and yearly labels stay untouched until
    // it is.
    loaded_ = true;
    refreshOverview();
    refreshMonthly();
    refreshYearly();

    const int16_t code = header.Reoccurrence_Code;
    days_.fill(false);
    everyday_ = false;
    std::optional<Pattern> chosen;
    // Kept aside until the day boxes have been read from the code, because the every-day lock
    // fills all seven.
    bool weeklyEveryDay = code == recur::kAllWeek;
    if (code == recur::kContinuous) chosen = Pattern::Continuous;
    if (code == recur::kEveryDay || code == recur::kEveryOtherDay) {
        if (dailyOld_) {
            chosen = Pattern::Daily;
            dailyEvery_ = code == recur::kEveryDay;
            dailyOther_ = !dailyEvery_;
        } else {
            // Without the old daily scheme, code 1 opens as a weekly entry with all seven days,
            // which buildCode() returns as 508.
            chosen = Pattern::Weekly;
            weeklyEveryDay = true;
        }
    }
    if (code & recur::kOpensContinuous) chosen = Pattern::Continuous;
    for (int box = 0; box < 7; ++box)
        if (code & recur::dayBit(box)) {
            chosen = Pattern::Weekly;
            days_[static_cast<size_t>(box)] = true;
        }
    // Has to precede choosePattern(): the lock keeps the pruning there from clearing days outside
    // the date span.
    if (weeklyEveryDay) setWeeklyEveryDay();
    if (code == recur::kMonthly) {
        chosen = Pattern::Monthly;
        stopHidden_ = true;
    }
    if (code == recur::kYearly) chosen = Pattern::Yearly;
    // A code that matched nothing opens as continuous. Showing the page also prunes the days read
    // above to the entry's own dates.
    choosePattern(chosen.value_or(Pattern::Continuous));
}

// Applies a code to the dialog as it stands, with the dates unchanged, where showHeader() loads
// the dates too.
void TaskScheduleModel::SetCode(int16_t iCode) {
    if ((iCode == recur::kEveryDay || iCode == recur::kEveryOtherDay) && dailyOld_) {
        choosePattern(Pattern::Daily);
        chooseDaily(iCode == recur::kEveryDay);
        return;
    }
    if (iCode == recur::kEveryDay || iCode == recur::kEveryOtherDay) {
        choosePattern(Pattern::Weekly);
        // After choosePattern(), so that the days it may have pruned are all checked again.
        everydayClicked(true);
        return;
    }
    if (iCode >= 4 && iCode <= 511) {
        // Exactly the code's days: a box checked only to keep one checked
        // would change the entry's days.
        for (int box = 0; box < 7; ++box)
            days_[static_cast<size_t>(box)] = (iCode & recur::dayBit(box)) != 0;
        choosePattern(Pattern::Weekly);
        // For 508 the pruning just done may have cleared boxes on a short span; this checks all
        // seven again and locks them. Any other code releases the lock.
        everydayClicked(iCode == recur::kAllWeek);
        return;
    }
    if (iCode == recur::kMonthly)
        choosePattern(Pattern::Monthly);
    else if (iCode == recur::kYearly)
        choosePattern(Pattern::Yearly);
    else
        choosePattern(Pattern::Continuous);
}

void TaskScheduleModel::setWeeklyEveryDay() {
    everyday_ = true;
    days_.fill(true);
}

void TaskScheduleModel::SetCurrentDisplays(const std::string& sDisplays) {
    destinations_.clear();
    // Empty parts are dropped, so a stray comma adds no nameless destination and an empty list
    // still fails validate().
    for (const std::string& part : split(sDisplays, ','))
        if (!part.empty()) destinations_.push_back(part);
}

// Keeps the stop date from preceding the start: moving the start past it takes the stop along. A
// missing or invalid date counts as today.
void TaskScheduleModel::startDateRule(std::optional<QDate> d) {
    startDate_ = d && d->isValid() ? *d : today();
    if (stopDate_ < startDate_) stopDate_ = startDate_;
    refreshOverview();
}

// A missing, invalid or too early stop becomes the start date; the start itself never moves here.
void TaskScheduleModel::stopDateRule(std::optional<QDate> d) {
    stopDate_ = d && d->isValid() && *d >= startDate_ ? *d : startDate_;
    refreshOverview();
}

void TaskScheduleModel::startDateChanged(std::optional<QDate> d) {
    const QDate before = startDate_;
    startDateRule(d);
    // The day count depends on month and year only, so a move within the month keeps it.
    if (startDate_.month() != before.month() || startDate_.year() != before.year()) buildDayLists();
    // The monthly and yearly picks follow the start date, whichever pattern is showing.
    monthlyDay_ = yearlyDay_ = startDate_.day();
    yearlyMonth_ = startDate_.month();
    refreshMonthly();
    refreshYearly();
}

// Applies the date limits alone and leaves the monthly and yearly picks as they are.
void TaskScheduleModel::startDateLeft(std::optional<QDate> d) { startDateRule(d); }

void TaskScheduleModel::stopDateChanged(std::optional<QDate> d) { stopDateRule(d); }

// Pruning waits for the calendar to close; done at each date change, it would clear boxes for
// dates merely passed over.
void TaskScheduleModel::startCalendarClosed() {
    if (pattern_ == Pattern::Weekly) pruneWeekdays();
}

void TaskScheduleModel::stopCalendarClosed() { pruneWeekdays(); }

void TaskScheduleModel::startTimeChanged(QTime t) {
    startTime_ = t;
    refreshOverview();
}

void TaskScheduleModel::endTimeChanged(QTime t) {
    endTime_ = t;
    refreshOverview();
}

// The monthly and yearly picks are taken from the start date again each time their page is chosen.
void TaskScheduleModel::choosePattern(Pattern p) {
    if (p == Pattern::Monthly) {
        monthlyDay_ = startDate_.day();
        refreshMonthly();
    }
    if (p == Pattern::Yearly) {
        yearlyDay_ = startDate_.day();
        yearlyMonth_ = startDate_.month();
        refreshYearly();
    }
    showPage(p);
}

void TaskScheduleModel::chooseDaily(bool everyDay) {
    dailyEvery_ = everyDay;
    dailyOther_ = !everyDay;
}

void TaskScheduleModel::showPage(Pattern p) {
    pattern_ = p;
    pruneWeekdays();
}

// Only weekdays that occur from the start date through the stop date stay
// checked, at least one; days locked by "Play Every Day" stay as they are.
void TaskScheduleModel::pruneWeekdays() {
    if (everyday_) return;
    const int w = startWeekday();
    const qint64 s = startDate_.daysTo(stopDate_);
    for (int n = 1; n <= 7; ++n) {
        // Weekdays before the start's belong to the following week. From Wednesday (w = 4) to
        // Friday (s = 2) the limit is 6: Wednesday to Friday stay, Saturday (7) and Sunday (1,
        // counted as 8) are cleared. A span of six days or more clears nothing.
        const int t = n < w ? n + 7 : n;
        if (t > w + s) days_[static_cast<size_t>(n - 1)] = false;
    }
    bool any = false;
    for (bool b : days_) any = any || b;
    // The start date's own weekday is the fallback, as it lies in any span.
    if (!any) days_[static_cast<size_t>(w - 1)] = true;
}

// Checking a day outside the span extends the stop date to its first occurrence instead of
// refusing it. With a Wednesday start, Monday counts as 9, so the stop moves to at least 9 - 4 = 5
// days after the start. Unchecking changes no date and may leave no day checked, which validate()
// reports.
void TaskScheduleModel::dayBoxClicked(int box, bool checked) {
    if (box < 0 || box > 6) return;
    days_[static_cast<size_t>(box)] = checked;
    if (!checked) return;
    const int w = startWeekday();
    const int t = box + 1 < w ? box + 8 : box + 1;
    const QDate first = startDate_.addDays(t - w);
    if (first > stopDate_) stopDateRule(first);
}

// Unchecking only releases the lock: the seven boxes stay checked until they are clicked or
// pruned.
void TaskScheduleModel::everydayClicked(bool checked) {
    everyday_ = checked;
    if (checked) days_.fill(true);
}

// Picking a day moves the start date within its month, and the stop date with it if needed. Day 31
// in April becomes 30.
void TaskScheduleModel::monthlyDayPicked(int day) {
    const int dim = daysInMonth(startDate_.year(), startDate_.month());
    startDateChanged(QDate(startDate_.year(), startDate_.month(), std::clamp(day, 1, dim)));
    refreshMonthly();
}

void TaskScheduleModel::yearlyDayPicked(int day) {
    const int dim = daysInMonth(startDate_.year(), startDate_.month());
    startDateChanged(QDate(startDate_.year(), startDate_.month(), std::clamp(day, 1, dim)));
    refreshYearly();
}

void TaskScheduleModel::yearlyMonthPicked(int month) {
    month = std::clamp(month, 1, 12);
    const int dim = daysInMonth(startDate_.year(), month);
    // A day the new month lacks becomes its last one: 31 January 2005 moved to February gives the
    // 28th.
    const int day = std::min(startDate_.day(), dim);
    startDateChanged(QDate(startDate_.year(), month, day));
    buildDayLists();
    yearlyMonth_ = month;
    refreshYearly();
}

// Reads the start date, so it has to run after that date is set.
void TaskScheduleModel::buildDayLists() {
    dayCount_ = daysInMonth(startDate_.year(), startDate_.month());
    monthlyDay_ = yearlyDay_ = startDate_.day();
}

void TaskScheduleModel::refreshOverview() {
    const QDateTime start(startDate_, startTime_);
    const QDateTime end(stopDate_, endTime_);
    msg1_ = "Start Playing at " + formatted(start, "MM/dd/yy h:mm AP") + ";";
    const qint64 d = startDate_.daysTo(stopDate_);
    // Only the days strictly between start and stop play around the clock: the 4th to the 8th
    // names the 5th to the 7th, the 4th to the 6th only the 5th, and adjacent days none.
    if (d > 2)
        msg2_ = "Keep Playing all 24 hours between " +
                formatted(startDate_.addDays(1), "MM/dd/yy") + " - " +
                formatted(stopDate_.addDays(-1), "MM/dd/yy") + ";";
    else if (d == 2)
        msg2_ =
            "Keep Playing all 24 hours in " + formatted(startDate_.addDays(1), "MM/dd/yy") + ";";
    else
        msg2_.clear();
    msg3_ = "Stop at " + formatted(end, "MM/dd/yy h:mm AP");
}

void TaskScheduleModel::refreshMonthly() {
    if (loaded_) monthlyLabel_ = ordinalSuffix(monthlyDay_) + " of every month.";
}

void TaskScheduleModel::refreshYearly() {
    if (!loaded_) return;
    yearlyDayLabel_ = ordinalSuffix(yearlyDay_) + " day of the ";
    yearlyMonthLabel_ = ordinalSuffix(yearlyMonth_) + " month of every year .";
}

// Returns the first reason against saving, or nullopt when there is none; it changes nothing, so
// it can be called repeatedly.
std::optional<std::string> TaskScheduleModel::validate() const {
    if (playfile_.empty()) return std::string("You must choose a playfile for this task.");
    if (destinations_.empty())
        return std::string("You must choose at least one destination for this playfile.");
    if (pattern_ == Pattern::Weekly) {
        bool any = false;
        for (bool b : days_) any = any || b;
        if (!any)
            return std::string("You must choose at least one week day for this playfile to play.");
    }
    // A repeating entry keeps its times of day on every day: a time the clocks
    // skip on its first or last date would move it on all of them.
    if (buildCode() != recur::kContinuous) {
        // Start date with start time, then stop date with stop time; the first skipped one is
        // reported.
        for (const auto& [date, time] :
             {std::pair{startDate_, startTime_}, std::pair{stopDate_, endTime_}}) {
            std::string why = skippedTimeText(date, time);
            if (!why.empty()) return why;
        }
    }
    return std::nullopt;
}

int16_t TaskScheduleModel::buildCode() const {
    switch (pattern_) {
        case Pattern::Continuous:
            return recur::kContinuous;
        case Pattern::Daily:
            return dailyEvery_ ? recur::kEveryDay : dailyOther_ ? recur::kEveryOtherDay : 0;
        case Pattern::Weekly: {
            int16_t code = 0;
            // Sunday and Wednesday give 4 + 32 = 36.
            for (int box = 0; box < 7; ++box)
                if (days_[static_cast<size_t>(box)])
                    code = static_cast<int16_t>(code | recur::dayBit(box));
            return code;
        }
        case Pattern::Monthly:
            return recur::kMonthly;
        case Pattern::Yearly:
            return recur::kYearly;
    }
    return 0;
}

// Does not call validate(), so the caller has to do that first. A continuous entry's skipped time
// is not refused there; localDateTime() moves it here to the first valid minute after the gap.
void TaskScheduleModel::save(clsHeaderType& header) const {
    header.Reoccurrence_Code = 0;
    header.Start_Time = headerTimeText(localDateTime(startDate_, startTime_));
    header.Stop_Time = headerTimeText(localDateTime(stopDate_, endTime_));
    header.Reoccurrence_Code = buildCode();
}

}  // namespace lumi::pcsched
