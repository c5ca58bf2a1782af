#pragma once

// The on-board schedule store: the entries of one display (CurrentDisplay)
// from the table "Schedules" of the schedule database (an SQLite file chosen
// by the user), numbered from 1, every column an indexed property. Lets
// change the list in memory; SaveRow writes one entry back. Add, Remove and
// Cancel write at once and reload.
//
// An index outside 1..TotalScheduleEntries reads as the neutral value and a
// let with it does nothing. Failures: opening shows its message box (as the
// users expect of the store); Add shows the error and returns 0; SaveRow,
// Remove, Cancel, Clear and Execute return false and keep the reason in
// errorText() for their caller.

#include <QObject>
#include <QSqlDatabase>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/QtText.h"
#include "scheduling/onboard/Recurrence.h"

namespace lumi::onboard {

class clsScheduleAccess : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::string CurrentDisplay READ CurrentDisplay WRITE CurrentDisplay)
    Q_PROPERTY(std::string DisplayDatabaseLocation READ DisplayDatabaseLocation WRITE
                   DisplayDatabaseLocation)
    Q_PROPERTY(int16_t TotalScheduleEntries READ TotalScheduleEntries)

  public:
    static constexpr const char* ClassID = "{6B1D3C52-0E4A-4F1B-9C7D-3A5E0B8F2D41}";

    explicit clsScheduleAccess(QObject* parent = nullptr);
    ~clsScheduleAccess() override;

    Q_INVOKABLE int32_t ScheduleID(int16_t iIndex) const;
    Q_INVOKABLE std::string ScheduleComment(int16_t iIndex) const;
    Q_INVOKABLE void ScheduleComment(int16_t iIndex, const std::string& value);
    Q_INVOKABLE std::string PlayfileName(int16_t iIndex) const;
    Q_INVOKABLE void PlayfileName(int16_t iIndex, const std::string& value);
    Q_INVOKABLE double StartTime(int16_t iIndex) const;
    Q_INVOKABLE void StartTime(int16_t iIndex, double value);
    Q_INVOKABLE double stopTime(int16_t iIndex) const;
    Q_INVOKABLE void stopTime(int16_t iIndex, double value);
    Q_INVOKABLE double StartDate(int16_t iIndex) const;
    Q_INVOKABLE void StartDate(int16_t iIndex, double value);
    Q_INVOKABLE double stopDate(int16_t iIndex) const;
    Q_INVOKABLE void stopDate(int16_t iIndex, double value);
    Q_INVOKABLE int32_t PatternType(int16_t iIndex) const;
    Q_INVOKABLE void PatternType(int16_t iIndex, int32_t value);
    Q_INVOKABLE int32_t PatternData(int16_t iIndex) const;
    Q_INVOKABLE void PatternData(int16_t iIndex, int32_t value);
    Q_INVOKABLE std::string TargetDisplay(int16_t iIndex) const;
    Q_INVOKABLE void TargetDisplay(int16_t iIndex, const std::string& value);
    Q_INVOKABLE int32_t StatusCode(int16_t iIndex) const;
    Q_INVOKABLE void StatusCode(int16_t iIndex, int32_t value);
    Q_INVOKABLE std::string Creator(int16_t iIndex) const;
    Q_INVOKABLE void Creator(int16_t iIndex, const std::string& value);
    Q_INVOKABLE std::string PlayOrderFileName(int16_t iIndex) const;
    Q_INVOKABLE void PlayOrderFileName(int16_t iIndex, const std::string& value);
    int16_t TotalScheduleEntries() const { return static_cast<int16_t>(entries_.size()); }

    const std::string& CurrentDisplay() const { return currentDisplay_; }
    // Stores the name and reloads.
    void CurrentDisplay(const std::string& name);
    const std::string& DisplayDatabaseLocation() const { return location_; }
    // Closes the open database, then opens the file named and loads; an empty
    // path, a folder or a missing file shows "Invalid Display Database!" and
    // keeps the store closed (the stored path keeps its old value).
    void DisplayDatabaseLocation(const std::string& path);

    Q_INVOKABLE std::string GetRecurrenceDescription(int16_t iIndex) const;
    Q_INVOKABLE bool IAmScheduledForThisPointInTime(int16_t iIndex, double dTimeAndDate) const;
    // Reloads the entries of CurrentDisplay (false when the query failed; the list is then empty).
    Q_INVOKABLE bool Refresh();
    // Inserts a new entry for CurrentDisplay; its index, 0 when nothing was inserted.
    Q_INVOKABLE int16_t Add();
    [[nodiscard]] Q_INVOKABLE bool Remove(int16_t iIndex);
    // Empties the list; with a database open also deletes CurrentDisplay's rows
    // (every row when it is empty).
    [[nodiscard]] Q_INVOKABLE bool Clear();
    Q_INVOKABLE bool CreateFromDataFile(const std::string& sFileName);
    // Writes "SCHEDULE.DAT" for the loaded entries (the file is opened only
    // once its text is built); false with errorText() when a strobe setting
    // is not a number or the file cannot be written.
    [[nodiscard]] Q_INVOKABLE bool ExportScheduleDataFile(const std::string& sFileName);
    // The same for the entries `include` accepts.
    [[nodiscard]] bool exportScheduleFile(const std::string& sFileName,
                                          const std::function<bool(int16_t)>& include);
    // Writes entry iRow back to the row with its key; false on a database error.
    [[nodiscard]] Q_INVOKABLE bool SaveRow(int16_t iRow);
    Q_INVOKABLE int16_t Priority(int16_t iIndex) const;
    Q_INVOKABLE void Priority(int16_t iIndex, int16_t value);
    Q_INVOKABLE bool StrobeOn(int16_t iIndex) const;
    Q_INVOKABLE void StrobeOn(int16_t iIndex, bool value);
    // Sets the row's status to Status_Canceled, whatever it was, and reloads.
    [[nodiscard]] Q_INVOKABLE bool Cancel(int16_t iIndex);
    // Runs a statement the caller built; false without a database or on an error.
    [[nodiscard]] Q_INVOKABLE bool Execute(const std::string& strSQL);
    // The same with `values` bound to its "?" in order.
    [[nodiscard]] bool Execute(const std::string& strSQL, const std::vector<int32_t>& values);

    // Runs `body` as one transaction: its writes all stay, or (body false or a
    // commit failure) none do. Without a database, false.
    [[nodiscard]] bool transaction(const std::function<bool()>& body);

    // The entry at iIndex (a neutral one outside the list).
    const ScheduleEntry& entry(int16_t iIndex) const;
    bool isOpen() const { return db_.isOpen(); }
    const std::string& errorText() const { return error_; }

  private:
    bool inRange(int16_t i) const { return i >= 1 && i <= TotalScheduleEntries(); }
    ScheduleEntry* at(int16_t i) {
        return inRange(i) ? &entries_[static_cast<size_t>(i - 1)] : nullptr;
    }
    bool openDatabase();
    void closeDatabase();
    bool loadEntries();
    bool upgradeSchema();
    bool fail(const QString& what);

    QSqlDatabase db_;
    QString connection_;
    std::vector<ScheduleEntry> entries_;
    std::string currentDisplay_;
    std::string location_;
    std::string error_;
};

}  // namespace lumi::onboard
