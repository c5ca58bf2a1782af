#pragma once

// The dates, daily times and recurrence pattern of the schedule entry dialog
// as plain state: the values of its time pickers, date boxes, pattern
// options, weekday boxes, day and month lists and ordinal labels, and the
// rules that keep them consistent while the user edits. The dialog forwards
// each control event here and shows the state back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scheduling/onboard/ScheduleDate.h"

namespace lumi::onboard {

class TaskScheduleRules {
  public:
    enum Pattern { kContinuous = 0, kWeekly = 1, kMonthly = 2, kYearly = 3 };

    // While loading, choices in the day and month lists do nothing and the
    // weekday boxes are set without moving dates.
    void setLoading(bool on) { loading_ = on; }
    bool loading() const { return loading_; }

    // Loading steps, in the dialog's order.
    void LoadPatternControls(int32_t patternType, int32_t patternData);
    void LoadDateTimeControls(Date startDate, Date stopDate, Date startTime, Date stopTime);
    void FillMonthList();
    void FillDayLists();
    void UpdateMonthlyLabel();
    void UpdateYearlyLabels();

    // Control events.
    void startTimeChanged(Date value);  // start time picker: its hour and minute
    void endTimeChanged(Date value);    // end time picker: its hour and minute, within the minimum
    void startDateChanged(std::optional<Date> value);  // Change of the start date box
    void startDateLeft(std::optional<Date> value);     // LostFocus of the start date box
    void stopDateChanged(std::optional<Date> value);   // Change or LostFocus of the stop date box
    void calendarClosed();                             // CloseUp of either date box
    void patternChosen(Pattern p);
    void everydayClicked(bool checked);
    void weekdayClicked(int weekday, bool checked);  // 1 = Sunday .. 7 = Saturday
    void monthlyDayChosen(int day);
    void yearlyDayChosen(int day);
    void yearlyMonthChosen(int month);

    // The weekly, monthly or yearly code of the chosen pattern.
    void StorePattern(int32_t& patternType, int32_t& patternData) const;
    bool NoWeekdayChosen() const;

    static std::string OrdinalSuffix(int n);
    static int DaysInMonth(Date d);

    // What the controls show.
    Date startTime() const { return startTime_; }  // start date at the start time
    Date endTime() const { return endTime_; }      // stop date at the end time
    Date startDate() const { return startDate_; }
    Date stopDate() const { return stopDate_; }
    std::optional<Date> minimum() const { return minimum_; }
    Pattern pattern() const { return pattern_; }
    bool weekday(int i) const { return weekdays_[static_cast<size_t>(i - 1)]; }
    bool everyday() const { return everyday_; }
    bool weekdaysEnabled() const { return !everyday_; }
    int dayListCount() const { return dayCount_; }  // both day lists hold 1..count
    int monthListCount() const { return monthCount_; }
    int monthlyDay() const { return monthlyDay_; }
    int yearlyDay() const { return yearlyDay_; }
    int yearlyMonth() const { return yearlyMonth_; }
    const std::string& monthlyLabel() const { return monthlyLabel_; }
    const std::string& yearlyDayLabel() const { return yearlyDayLabel_; }
    const std::string& yearlyMonthLabel() const { return yearlyMonthLabel_; }

  private:
    int firstDayOffset(int weekday) const;
    void applyMinimum();
    void startDateLeftRules(std::optional<Date> value);
    void setStopDate(Date day);
    void FitWeekdaysToDates();
    void ExtendStopDateForWeekday(int weekday);
    void moveStartDay(int day);
    void selectMonthlyDay(int day);
    void selectYearlyDay(int day);
    void selectYearlyMonth(int month);

    bool loading_ = false;
    Date startTime_ = 0, endTime_ = 0, startDate_ = 0, stopDate_ = 0;
    std::optional<Date> minimum_;
    Pattern pattern_ = kWeekly;
    std::array<bool, 7> weekdays_{};
    bool everyday_ = false;
    int dayCount_ = 0, monthCount_ = 0;
    int monthlyDay_ = 0, yearlyDay_ = 0, yearlyMonth_ = 0;
    std::string monthlyLabel_ = " st day of every month.";
    std::string yearlyDayLabel_ = "st day of the";
    std::string yearlyMonthLabel_ = "st month of every year.";
};

}  // namespace lumi::onboard
