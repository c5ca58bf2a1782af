/*
 * Keeps a task's dates, times and repeat pattern consistent while the user edits them. startDate_
 * and stopDate_ hold whole days; startTime_ and endTime_ hold a day plus a time and are rebuilt
 * when their day moves. Changes of the start run through startDateLeftRules and applyMinimum,
 * which push the stop date and end time forward when they would fall before the start. Choosing a
 * day or month moves the start date and so enters the same path, except during loading, when
 * selections are only recorded.
 */
#include "scheduling/onboard/TaskScheduleRules.h"

#include <algorithm>

namespace lumi::onboard {

std::string TaskScheduleRules::OrdinalSuffix(int n) {
    switch (n) {
        case 1:
        case 21:
        case 31:
            return "st";
        case 2:
        case 22:
            return "nd";
        case 3:
        case 23:
            return "rd";
        // 11, 12 and 13 land here too and rightly get "th".
        default:
            return "th";
    }
}

int TaskScheduleRules::DaysInMonth(Date d) {
    const DateParts p = splitDate(d);
    return daysInMonth(p.year, p.month);
}

// The bits are tested in the order 4, 2, 8, and anything else is continuous. For weekly, bit 0 of
// the data is weekday 1: 34 (2 + 32) ticks weekdays 2 and 6. Monthly and yearly data are not read;
// their day and month come from the start date when the lists are filled.
void TaskScheduleRules::LoadPatternControls(int32_t type, int32_t data) {
    if (type & 4) {
        pattern_ = kMonthly;
    } else if (type & 2) {
        pattern_ = kWeekly;
        for (int i = 1; i <= 7; ++i)
            weekdays_[static_cast<size_t>(i - 1)] = ((data >> (i - 1)) & 1) != 0;
        everyday_ = (data & 127) == 127;
    } else if (type & 8) {
        pattern_ = kYearly;
    } else {
        pattern_ = kContinuous;
    }
}

void TaskScheduleRules::LoadDateTimeControls(Date startDate, Date stopDate, Date startTime,
                                             Date stopTime) {
    startTime_ = combineDayAndMinute(startDate, startTime);
    endTime_ = combineDayAndMinute(stopDate, stopTime);
    startDate_ = dayOf(startDate);
    stopDate_ = dayOf(stopDate);
}

void TaskScheduleRules::FillDayLists() {
    // The day count has to be set first, as both selections below are limited by it.
    dayCount_ = DaysInMonth(startDate_);
    const int day = std::min(splitDate(startDate_).day, dayCount_);
    selectMonthlyDay(day);
    selectYearlyDay(day);
}

void TaskScheduleRules::FillMonthList() {
    monthCount_ = 12;
    selectYearlyMonth(splitDate(startDate_).month);
    FillDayLists();
}

void TaskScheduleRules::UpdateMonthlyLabel() {
    monthlyLabel_ = OrdinalSuffix(monthlyDay_) + " of every month.";
}

void TaskScheduleRules::UpdateYearlyLabels() {
    yearlyDayLabel_ = OrdinalSuffix(yearlyDay_) + " day of the ";
    yearlyMonthLabel_ = OrdinalSuffix(yearlyMonth_) + " month of every year .";
}

// ---- dates and times ----

void TaskScheduleRules::applyMinimum() {
    // The new minimum is stored before setStopDate runs, since that function checks the end time
    // against it. With a start of 14:00 and an end of 09:00 on the same day, the end becomes
    // 14:00.
    minimum_ = combineDayAndMinute(startDate_, startTime_);
    if (stopDate_ < dayOf(*minimum_)) setStopDate(dayOf(*minimum_));
    if (endTime_ < *minimum_) endTime_ = *minimum_;
}

void TaskScheduleRules::startTimeChanged(Date value) {
    // The picker keeps its date (the start date); the user sets its time.
    startTime_ = combineDayAndMinute(startDate_, value);
    applyMinimum();
}

void TaskScheduleRules::endTimeChanged(Date value) {
    endTime_ = combineDayAndMinute(stopDate_, value);
    if (minimum_ && endTime_ < *minimum_) endTime_ = *minimum_;
}

void TaskScheduleRules::startDateLeftRules(std::optional<Date> value) {
    startDate_ = value ? dayOf(*value) : dayOf(nowDate());
    // Moving the start from the 10th to the 20th with a stop on the 15th makes the stop the 20th.
    // A start moved to an earlier day leaves the stop alone.
    if (stopDate_ < startDate_) setStopDate(startDate_);
    startTime_ = combineDayAndMinute(startDate_, startTime_);
    applyMinimum();
}

void TaskScheduleRules::startDateLeft(std::optional<Date> value) { startDateLeftRules(value); }

void TaskScheduleRules::startDateChanged(std::optional<Date> value) {
    // startTime_ still carries the previous start date at this point, so it tells whether the
    // month or year changes. It must be read before the rules below rebuild it.
    const DateParts held = splitDate(startTime_);
    const DateParts now = splitDate(value ? *value : nowDate());
    const bool otherMonth = now.month != held.month || now.year != held.year;
    startDate_ = value ? dayOf(*value) : dayOf(nowDate());
    // Going from 31 January to 10 February, the lists must shrink to February's length before a
    // day is selected.
    if (otherMonth) FillDayLists();
    startDateLeftRules(value);
    const DateParts s = splitDate(startDate_);
    // The days are selected before the month, because a changed month rebuilds the start date from
    // yearlyDay_.
    selectMonthlyDay(s.day);
    selectYearlyDay(s.day);
    selectYearlyMonth(s.month);
}

void TaskScheduleRules::setStopDate(Date day) {
    stopDate_ = dayOf(day);
    // The end keeps its time of day on the new date, unless that falls before the minimum.
    endTime_ = combineDayAndMinute(stopDate_, endTime_);
    if (minimum_ && endTime_ < *minimum_) endTime_ = *minimum_;
}

void TaskScheduleRules::stopDateChanged(std::optional<Date> value) {
    // A cleared date or one before the start becomes the start date.
    if (!value || dayOf(*value) < startDate_)
        setStopDate(startDate_);
    else
        setStopDate(*value);
}

void TaskScheduleRules::calendarClosed() {
    if (pattern_ == kWeekly) FitWeekdaysToDates();
}

// ---- weekdays ----

int TaskScheduleRules::firstDayOffset(int weekday) const {
    const int s = splitDate(startDate_).weekday;
    return weekday >= s ? weekday - s : weekday + 7 - s;
}

// Unticks weekdays that do not occur between the two dates. With a start on weekday 2 and a stop 3
// days later, weekdays 2 to 5 can stay and 6, 7 and 1 are cleared; a span of 6 days or more clears
// none. If no box is left, the start date's own weekday is ticked, so the pattern is never empty.
void TaskScheduleRules::FitWeekdaysToDates() {
    const double span = stopDate_ - startDate_;
    for (int i = 1; i <= 7; ++i)
        if (firstDayOffset(i) > span) weekdays_[static_cast<size_t>(i - 1)] = false;
    if (NoWeekdayChosen()) weekdays_[static_cast<size_t>(splitDate(startDate_).weekday - 1)] = true;
}

// The reverse of FitWeekdaysToDates: the dates grow to reach the weekday. With start and stop both
// on weekday 4, ticking weekday 6 moves the stop 2 days on.
void TaskScheduleRules::ExtendStopDateForWeekday(int weekday) {
    const Date first = startDate_ + firstDayOffset(weekday);
    if (first > stopDate_) setStopDate(first);
}

void TaskScheduleRules::weekdayClicked(int weekday, bool checked) {
    if (weekday < 1 || weekday > 7) return;
    bool& box = weekdays_[static_cast<size_t>(weekday - 1)];
    // Compared with the old state before the box is overwritten; ticking a box that is already
    // ticked leaves the dates alone.
    const bool becomesChecked = checked && !box;
    box = checked;
    if (becomesChecked && !loading_) ExtendStopDateForWeekday(weekday);
}

void TaskScheduleRules::everydayClicked(bool checked) {
    everyday_ = checked;
    if (!checked) return;
    // Goes through weekdayClicked so that each newly ticked day can extend the stop date.
    // Unticking returns above and leaves the single boxes as they are.
    for (int i = 1; i <= 7; ++i) weekdayClicked(i, true);
}

bool TaskScheduleRules::NoWeekdayChosen() const {
    return std::none_of(weekdays_.begin(), weekdays_.end(), [](bool b) { return b; });
}

// ---- pattern pages ----

void TaskScheduleRules::patternChosen(Pattern p) {
    pattern_ = p;
    const DateParts s = splitDate(startDate_);
    switch (p) {
        case kWeekly:
            FitWeekdaysToDates();
            break;
        case kMonthly:
            UpdateMonthlyLabel();
            selectMonthlyDay(s.day);
            break;
        case kYearly:
            UpdateYearlyLabels();
            selectYearlyDay(s.day);
            selectYearlyMonth(s.month);
            break;
        case kContinuous:
            break;
    }
}

// ---- day and month lists ----

// Selecting an entry acts as the user's choice (outside loading); a day past
// the list selects its last entry.
void TaskScheduleRules::selectMonthlyDay(int day) {
    // The inner max keeps the upper bound at 1 or more while the list is still unfilled, since
    // clamp needs a range that is not reversed.
    monthlyDay_ = std::clamp(day, 1, std::max(dayCount_, 1));
    if (!loading_ && dayCount_ > 0) monthlyDayChosen(monthlyDay_);
}

void TaskScheduleRules::selectYearlyDay(int day) {
    yearlyDay_ = std::clamp(day, 1, std::max(dayCount_, 1));
    if (!loading_ && dayCount_ > 0) yearlyDayChosen(yearlyDay_);
}

void TaskScheduleRules::selectYearlyMonth(int month) {
    const int chosen = std::clamp(month, 1, 12);
    const bool changed = chosen != yearlyMonth_;
    yearlyMonth_ = chosen;
    // Choosing the month already chosen fires nothing.
    if (!loading_ && monthCount_ > 0 && changed) yearlyMonthChosen(chosen);
}

// The start date moves to that day of its month, and the dates follow.
void TaskScheduleRules::moveStartDay(int day) {
    const DateParts s = splitDate(startDate_);
    startDate_ = makeDate(s.year, s.month, std::min(day, daysInMonth(s.year, s.month)));
    // startDateLeftRules does not select list entries itself, so a choice made from a list cannot
    // call itself again through here.
    startDateLeftRules(startDate_);
}

void TaskScheduleRules::monthlyDayChosen(int day) {
    monthlyDay_ = day;
    if (loading_) return;
    moveStartDay(day);
    UpdateMonthlyLabel();
}

void TaskScheduleRules::yearlyDayChosen(int day) {
    yearlyDay_ = day;
    if (loading_) return;
    moveStartDay(day);
    UpdateYearlyLabels();
}

void TaskScheduleRules::yearlyMonthChosen(int month) {
    yearlyMonth_ = month;
    if (loading_) return;
    const DateParts s = splitDate(startDate_);
    const int days = daysInMonth(s.year, month);
    // Day 31 with April chosen gives 30 April. FillDayLists then selects day 30, so going on to
    // May gives 30 May and not the 31st.
    const int day = std::min(yearlyDay_, days);
    startDate_ = makeDate(s.year, month, day);
    startDateLeftRules(startDate_);
    FillDayLists();
    UpdateYearlyLabels();
}

// Writes the form LoadPatternControls reads: weekdays 2 and 6 give 2 + 32 = 34. Yearly packs the
// day into the low byte and the month above it, so 15 March gives 15 + 256 * 3 = 783.
void TaskScheduleRules::StorePattern(int32_t& type, int32_t& data) const {
    switch (pattern_) {
        case kMonthly:
            type = 4;
            data = monthlyDay_;
            break;
        case kWeekly: {
            type = 2;
            int32_t bits = 0;
            for (int i = 1; i <= 7; ++i)
                if (weekdays_[static_cast<size_t>(i - 1)]) bits |= 1 << (i - 1);
            data = everyday_ ? 127 : bits;
            break;
        }
        case kYearly:
            type = 8;
            data = yearlyDay_ + 256 * yearlyMonth_;
            break;
        case kContinuous:
            type = 1;
            data = 0;
            break;
    }
}

}  // namespace lumi::onboard
