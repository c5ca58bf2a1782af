#pragma once

// The schedule entry dialog's state and rules without a window: playfile,
// destinations, start and stop date and time, the recurrence pattern and its
// controls, the overview lines, validation and the header written on save.
// The dialog forwards each control event here and shows the state back.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumi::pcsched {

class clsHeaderType;

class TaskScheduleModel {
  public:
    enum class Pattern { Continuous = 0, Daily = 1, Weekly = 2, Monthly = 3, Yearly = 4 };

    // `dailyOptionOld`: the older daily codes are offered.
    explicit TaskScheduleModel(bool dailyOptionOld);

    // Opening: times and code from the header (a header carrying 512 hides
    // the stop date for good).
    void showHeader(const clsHeaderType& header);
    // A code from outside (edit of an existing entry).
    void SetCode(int16_t iCode);

    // Playfile and destinations.
    void setPlayfile(const std::string& path) { playfile_ = path; }
    const std::string& playfile() const { return playfile_; }
    void addDestination(const std::string& name) { destinations_.push_back(name); }
    void SetCurrentDisplays(const std::string& sDisplays);  // comma-separated
    const std::vector<std::string>& destinations() const { return destinations_; }

    // Control events.
    void startDateChanged(std::optional<QDate> d);
    void startDateLeft(std::optional<QDate> d);
    void stopDateChanged(std::optional<QDate> d);
    void startCalendarClosed();
    void stopCalendarClosed();
    void startTimeChanged(QTime t);
    void endTimeChanged(QTime t);
    void choosePattern(Pattern p);
    void chooseDaily(bool everyDay);            // Option2 (true) or Option3
    void dayBoxClicked(int box, bool checked);  // 0 Sunday .. 6 Saturday
    void everydayClicked(bool checked);
    void monthlyDayPicked(int day);
    void yearlyDayPicked(int day);
    void yearlyMonthPicked(int month);

    // The first failing rule's message, or nullopt when the entry may be saved.
    std::optional<std::string> validate() const;
    // Writes Start_Time, Stop_Time and Reoccurrence_Code into the header.
    void save(clsHeaderType& header) const;
    int16_t buildCode() const;

    static std::string ordinalSuffix(int n);
    static int daysInMonth(int year, int month);

    // What the controls show.
    QDate startDate() const { return startDate_; }
    QDate stopDate() const { return stopDate_; }
    QTime startTime() const { return startTime_; }
    QTime endTime() const { return endTime_; }
    bool stopDateHidden() const { return stopHidden_; }
    Pattern pattern() const { return pattern_; }
    bool dailyVisible() const { return dailyOld_; }
    bool everyDayOption() const { return dailyEvery_; }  // Option2
    bool otherDayOption() const { return dailyOther_; }  // Option3
    bool dayBox(int box) const { return days_[static_cast<size_t>(box)]; }
    bool everyday() const { return everyday_; }
    int dayListCount() const { return dayCount_; }
    int monthlyDay() const { return monthlyDay_; }
    int yearlyDay() const { return yearlyDay_; }
    int yearlyMonth() const { return yearlyMonth_; }
    const std::string& overview1() const { return msg1_; }
    const std::string& overview2() const { return msg2_; }  // empty: hidden
    const std::string& overview3() const { return msg3_; }
    const std::string& monthlyLabel() const { return monthlyLabel_; }
    const std::string& yearlyDayLabel() const { return yearlyDayLabel_; }
    const std::string& yearlyMonthLabel() const { return yearlyMonthLabel_; }

  private:
    void startDateRule(std::optional<QDate> d);
    void stopDateRule(std::optional<QDate> d);
    void showPage(Pattern p);
    void pruneWeekdays();
    void buildDayLists();
    void refreshOverview();
    void refreshMonthly();
    void refreshYearly();
    void setWeeklyEveryDay();
    int startWeekday() const;  // 1 Sunday .. 7 Saturday

    bool dailyOld_;
    bool loaded_ = false;
    std::string playfile_;
    std::vector<std::string> destinations_;
    QDate startDate_, stopDate_;
    QTime startTime_, endTime_;
    bool stopHidden_ = false;
    Pattern pattern_ = Pattern::Continuous;
    bool dailyEvery_ = false, dailyOther_ = false;
    std::array<bool, 7> days_{};
    bool everyday_ = false;
    int dayCount_ = 31;
    int monthlyDay_ = 1, yearlyDay_ = 1, yearlyMonth_ = 1;
    std::string msg1_, msg2_, msg3_;
    std::string monthlyLabel_, yearlyDayLabel_, yearlyMonthLabel_;
};

}  // namespace lumi::pcsched
