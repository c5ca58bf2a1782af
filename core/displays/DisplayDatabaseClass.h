#pragma once

// The display list: every DisplayRecord of the display file "Displays.dat".
// Per-display properties act on the record numbered CurrentDisplayNumber
// (1 to the last record). A list without displays holds one empty
// placeholder record, so TotalDisplays is 0 while record 1 exists.
//
// Failures, by member:
// - most per-display properties trap a bad CurrentDisplayNumber (or
//   schedule number): they report it and return 0 / "" / false, a set
//   changes nothing;
// - DisplayWidth/DisplayHeight read 8 for a bad number, silently;
// - Switch1, Switch2, FrameSize, AppDesc, the blink properties, UseNew16x16,
//   GetSignTypeDescription throw VbError (9, or 13) to the caller.
// Text fields that the display file cannot hold (a double quote, CR or LF)
// are refused: the field keeps its value and the error (VbError 5 with a
// readable text) is reported, or thrown where the member does not trap.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/displays/DisplayRecord.h"
#include "platform/Variant.h"

namespace lumi {

class DisplayDatabaseClass {
  public:
    DisplayDatabaseClass();

    // Per-display properties.
    std::string CommPort() const;
    void CommPort(const std::string& v);
    std::string BaudRate() const;
    void BaudRate(const std::string& v);
    // The type code as decimal text; setting a text that is not a 16-bit
    // number is reported and changes nothing.
    std::string DisplayType() const;
    void DisplayType(const std::string& v);
    int16_t BrightnessScheduleDefaultBrightness() const;
    void BrightnessScheduleDefaultBrightness(int16_t v);
    // Of the schedule entry CurrentBrightnessScheduleNumber (1 to 4).
    int16_t BrightnessScheduleXBrightnessLevel() const;
    void BrightnessScheduleXBrightnessLevel(int16_t v);
    std::string BrightnessScheduleXStopTime() const;
    void BrightnessScheduleXStopTime(const std::string& v);
    std::string BrightnessScheduleXStartTime() const;
    void BrightnessScheduleXStartTime(const std::string& v);
    int16_t CurrentBrightnessScheduleNumber() const { return currentSchedule_; }
    void CurrentBrightnessScheduleNumber(int16_t v) { currentSchedule_ = v; }
    int16_t TotalDisplays() const;
    bool LightSensorInstalled() const;
    void LightSensorInstalled(bool v);
    int16_t ConnectionMethod() const;
    void ConnectionMethod(int16_t v);
    std::string IPAddress() const;
    void IPAddress(const std::string& v);
    std::string PhoneNumber() const;
    void PhoneNumber(const std::string& v);
    // 0 reads as 9 (and is stored as 9).
    int16_t LightSensorMaximum() const;
    void LightSensorMaximum(int16_t v);
    int16_t LightSensorMinimum() const;
    void LightSensorMinimum(int16_t v);
    int16_t BrightnessLevel() const;
    void BrightnessLevel(int16_t v);
    bool ResetOnGetParameters() const;
    void ResetOnGetParameters(bool v);
    int16_t ScrollingTextSpeed() const;
    void ScrollingTextSpeed(int16_t v);
    int16_t TimeZoneAdjustment() const;  // hours
    void TimeZoneAdjustment(int16_t v);
    int16_t TempProbeAdjust() const;
    void TempProbeAdjust(int16_t v);
    int32_t ScrollPauseDelay() const;
    void ScrollPauseDelay(int32_t v);
    bool DaylightSavingsTime() const;
    void DaylightSavingsTime(bool v);
    std::string DisplayIDs() const;
    void DisplayIDs(const std::string& v);
    bool TempProbeInstalled() const;
    void TempProbeInstalled(bool v);
    bool SwitchOperated() const;
    void SwitchOperated(bool v);
    std::string ColorsSupported() const;
    void ColorsSupported(const std::string& v);
    std::string DefaultColor() const;
    void DefaultColor(const std::string& v);
    bool IsDisplayColor() const;
    void IsDisplayColor(bool v);
    // 0 (or no record) reads as 8.
    int16_t DisplayWidth() const;
    void DisplayWidth(int16_t v);
    int16_t DisplayHeight() const;
    void DisplayHeight(int16_t v);
    // A plain number as name gets "#" appended ("12" -> "12#"), on set and get.
    std::string DisplayName() const;
    void DisplayName(const std::string& v);
    int16_t CurrentDisplayNumber() const { return currentDisplay_; }
    void CurrentDisplayNumber(int16_t v) { currentDisplay_ = v; }
    int16_t Switch1() const;
    void Switch1(int16_t v);
    int16_t Switch2() const;
    void Switch2(int16_t v);
    int32_t FrameSize() const;
    void FrameSize(int32_t v);

    // The display file. The file is the program folder's sFileName; the reader
    // takes the file that the registry value DisplayDataFile names when set.
    // sFileName receives the full path used. The writer refuses (shows why and
    // returns false) after this instance failed to read an existing file, so
    // an unreadable file is never replaced by an empty list. Both return true
    // on success; the reader returns false for a missing file too (the list
    // is then empty, and may be written).
    [[nodiscard]] bool WriteAllDisplaysToDisk(std::string& sFileName);
    [[nodiscard]] bool WriteAllDisplaysToDisk();
    bool RetrieveAllDisplayInfoFromDisk(std::string& sFileName);
    bool RetrieveAllDisplayInfoFromDisk();
    // Why the last read or write failed ("" after a success).
    const std::string& LastFileError() const { return lastFileError_; }

    Variant ClassDebugID() const { return Variant(int32_t{0}); }

    // Variant holding the new record's number, or -1 (empty when trapped).
    Variant Duplicate(const std::string& OriginalDisplayName, const std::string& NewDisplayName);
    int16_t AddNewDisplay(const std::string& DisplayName);  // new number, or -1
    [[nodiscard]] bool RemoveDisplay(int16_t displayNumber);
    // The record whose name is theName's (SameDisplayName); -1 when absent.
    int16_t FindDisplayByName(const std::string& theName) const;
    static std::string TranslateConnectionMethodToString(int16_t iConnectionMethod);
    std::string GetConnectionInfoInString() const;
    std::string GetSignTypeDescription() const;
    std::string AppDesc() const;
    void AppDesc(const std::string& v);
    // True when the firmware version in AppDesc reaches 1.44 (RZ4 types) or
    // 2.18 (other types).
    bool UseNew16x16() const;
    int16_t BlinkRateShow() const;
    void BlinkRateShow(int16_t v);
    int16_t BlinkRateClear() const;
    void BlinkRateClear(int16_t v);
    std::string BlinkBehavior() const;
    void BlinkBehavior(const std::string& v);
    std::string BlinkTimes() const;
    void BlinkTimes(const std::string& v);

    // The name rule: a name that is a plain number gets "#" appended.
    static std::string FixNumericDisplayName(const std::string& name);
    // True when two names are one display's: their stored forms ("12" is
    // "12#") compared without letter case. Every look-up by name uses it.
    static bool SameDisplayName(const std::string& a, const std::string& b);
    // nullopt when the display file can hold the text; else why not.
    static std::optional<std::string> CheckStorableText(const std::string& text);

    // Whole records, for the file routines and tests.
    const std::vector<DisplayRecord>& Records() const { return records_; }

  private:
    // The current record; throws VbError(9) when the number selects nothing.
    DisplayRecord& record() const;
    BrightnessScheduleEntry& schedule() const;
    template <class T>
    T getTrapped(const char* where, T DisplayRecord::*field) const;
    template <class T>
    void setTrapped(const char* where, T DisplayRecord::*field, const T& value);

    // Mutable: two reads store what they return (DisplayName, LightSensorMaximum).
    mutable std::vector<DisplayRecord> records_;  // records_[0] is record 1
    int16_t currentDisplay_ = 1;
    int16_t currentSchedule_ = 0;
    bool unreadableFile_ = false;
    std::string unreadablePath_;
    std::string lastFileError_;
};

}  // namespace lumi
