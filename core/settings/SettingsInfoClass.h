#pragma once

// The application settings of the suite, kept in "LumicueLite.ini" in the
// program folder (section "LumicueLite", 44 keys). Create one, call
// GetSettingsFromDisk, read the properties; to change settings set them and
// call SaveSettingsToDisk. Loading never fails: a missing file, key or an
// unreadable value gives the default (or leaves the property as it was).
// Saving writes, over the file as it is then, the keys whose values this
// object changed since it loaded (or last saved) and the keys the file lacks;
// other keys, sections and another program's changes stay.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class SettingsInfoClass {
  public:
    SettingsInfoClass();

    // Display values (kept with the settings; displays keep their own).
    bool DoesDisplaySupportColor() const { return doesDisplaySupportColor_; }
    void DoesDisplaySupportColor(bool v) { doesDisplaySupportColor_ = v; }
    // The three schedule properties act on schedule ScheduleNumber (1 to 4);
    // any other number throws VbError(9) to the caller.
    int16_t BrightnessScheduleBrightnessLevel() const;
    void BrightnessScheduleBrightnessLevel(int16_t v);
    std::string BrightnessScheduleStopTime() const;
    void BrightnessScheduleStopTime(const std::string& v);
    std::string BrightnessScheduleStartTime() const;
    void BrightnessScheduleStartTime(const std::string& v);
    int16_t ScheduleNumber() const { return scheduleNumber_; }
    void ScheduleNumber(int16_t v) { scheduleNumber_ = v; }
    int16_t ScheduleDefaultBrightness() const { return scheduleDefaultBrightness_; }
    void ScheduleDefaultBrightness(int16_t v) { scheduleDefaultBrightness_ = v; }
    int16_t SensorLimitMaximum() const { return sensorLimitMaximum_; }
    void SensorLimitMaximum(int16_t v) { sensorLimitMaximum_ = v; }
    int16_t SensorLimitMinimum() const { return sensorLimitMinimum_; }
    void SensorLimitMinimum(int16_t v) { sensorLimitMinimum_ = v; }
    int16_t DisplayBrightnessLevel() const { return displayBrightnessLevel_; }
    void DisplayBrightnessLevel(int16_t v) { displayBrightnessLevel_ = v; }
    bool UseDaylightSavingsTime() const { return useDaylightSavingsTime_; }
    void UseDaylightSavingsTime(bool v) { useDaylightSavingsTime_ = v; }
    int16_t ScrollingTextSpeed() const { return scrollingTextSpeed_; }
    void ScrollingTextSpeed(int16_t v) { scrollingTextSpeed_ = v; }
    bool ResetOnGetParameters() const { return resetOnGetParameters_; }
    void ResetOnGetParameters(bool v) { resetOnGetParameters_ = v; }
    int16_t TimeZoneAdjust() const { return timeZoneAdjust_; }
    void TimeZoneAdjust(int16_t v) { timeZoneAdjust_ = v; }
    int16_t TemperatureProbeAdjust() const { return temperatureProbeAdjust_; }
    void TemperatureProbeAdjust(int16_t v) { temperatureProbeAdjust_ = v; }
    int16_t ScrollPauseDelay() const { return scrollPauseDelay_; }
    void ScrollPauseDelay(int16_t v) { scrollPauseDelay_ = v; }
    std::string DisplayID() const { return displayID_; }
    void DisplayID(const std::string& v) { displayID_ = v; }
    bool SwitchOperated() const { return switchOperated_; }
    void SwitchOperated(bool v) { switchOperated_ = v; }

    // Editor and suite options.
    bool WizardMode() const { return wizardMode_; }
    void WizardMode(bool v) { wizardMode_ = v; }
    bool ShowFullPath() const { return showFullPath_; }  // memory only
    void ShowFullPath(bool v) { showFullPath_ = v; }
    bool ShowImages() const { return showImages_; }
    void ShowImages(bool v) { showImages_ = v; }
    bool PlayAutoEnable() const { return playAutoEnable_; }
    void PlayAutoEnable(bool v) { playAutoEnable_ = v; }
    bool ChooseDispGetInfo() const { return chooseDispGetInfo_; }
    void ChooseDispGetInfo(bool v) { chooseDispGetInfo_ = v; }
    bool ChooseDispTransmit() const { return chooseDispTransmit_; }
    void ChooseDispTransmit(bool v) { chooseDispTransmit_ = v; }
    bool AVIFixedDelay() const { return aviFixedDelay_; }
    void AVIFixedDelay(bool v) { aviFixedDelay_ = v; }
    int16_t AVIDelay() const { return aviDelay_; }  // milliseconds per movie frame
    void AVIDelay(int16_t v) { aviDelay_ = v; }
    int16_t BroadcastTRDelay() const { return broadcastTRDelay_; }  // milliseconds
    void BroadcastTRDelay(int16_t v) { broadcastTRDelay_ = v; }
    int16_t DefaultDelay() const { return defaultDelay_; }  // seconds
    void DefaultDelay(int16_t v) { defaultDelay_ = v; }
    double DelayStep() const { return delayStep_; }  // milliseconds
    void DelayStep(double v) { delayStep_ = v; }
    double DelayMaximum() const { return delayMaximum_; }
    void DelayMaximum(double v) { delayMaximum_ = v; }
    double DelayMinimum() const { return delayMinimum_; }
    void DelayMinimum(double v) { delayMinimum_ = v; }
    int16_t DisplayWidth() const { return displayWidth_; }
    void DisplayWidth(int16_t v) { displayWidth_ = v; }
    int16_t DisplayHeight() const { return displayHeight_; }
    void DisplayHeight(int16_t v) { displayHeight_ = v; }
    // Reading a held value that begins with "a:" turns it into "c:"; setting
    // a value that begins with "a:" is ignored.
    std::string LastPlayfilePath() const;
    void LastPlayfilePath(const std::string& v);
    std::string LastGraphicFilePath() const { return lastGraphicFilePath_; }
    void LastGraphicFilePath(const std::string& v) { lastGraphicFilePath_ = v; }
    bool SupportOldFirmware() const { return supportOldFirmware_; }  // set by the ini only
    bool AVICrop() const { return aviCrop_; }
    void AVICrop(bool v) { aviCrop_ = v; }
    bool BMPCrop() const { return bmpCrop_; }
    void BMPCrop(bool v) { bmpCrop_ = v; }

    // sFileName is quoted in reports only: the file is always
    // SettingsFilePath(). Save returns false (and reports) when the file
    // could not be written; the old file then stays whole.
    void GetSettingsFromDisk(const std::string& sFileName = "LumicueLite.ini");
    [[nodiscard]] bool SaveSettingsToDisk(const std::string& sFileName = "LumicueLite.ini");
    // Why the last save failed (the file, the lock or the folder and the
    // system's reason); empty after a save that succeeded.
    const std::string& LastSaveError() const { return lastSaveError_; }
    // Saves; when the save fails, tells the user why in a message box, once
    // per reason in a program's run. The result of the save.
    bool SaveSettingsAndTell(const std::string& sFileName = "LumicueLite.ini");

    // True when the values with a range lie in it (delays, sizes and the
    // frame delay steps not negative, the delay minimum not above the
    // maximum); otherwise false with the first value out of range in `why`.
    [[nodiscard]] bool validate(std::string* why = nullptr) const;

    int32_t ClassDebugID() const { return classDebugID_; }

    // The settings ini: the program folder followed by "LumicueLite.ini".
    static std::string SettingsFilePath();

  private:
    friend struct SettingsKeys;
    static std::size_t scheduleIndex(int16_t n);
    // The text of each key as it is saved, in key order.
    std::vector<std::string> keyTexts();

    bool doesDisplaySupportColor_ = false;
    std::array<std::string, 4> scheduleStart_{};
    std::array<std::string, 4> scheduleStop_{};
    std::array<int16_t, 4> scheduleLevel_{};
    int16_t scheduleNumber_ = 0;
    int16_t scheduleDefaultBrightness_ = 0;
    int16_t sensorLimitMaximum_ = 0;
    int16_t sensorLimitMinimum_ = 0;
    int16_t displayBrightnessLevel_ = 0;
    bool useDaylightSavingsTime_ = false;
    int16_t scrollingTextSpeed_ = 0;
    bool resetOnGetParameters_ = false;
    int16_t timeZoneAdjust_ = 0;
    int16_t temperatureProbeAdjust_ = 0;
    int16_t scrollPauseDelay_ = 0;
    std::string displayID_;
    bool switchOperated_ = false;
    bool wizardMode_ = false;
    bool showFullPath_ = false;
    bool showImages_ = false;
    bool playAutoEnable_ = false;
    bool chooseDispGetInfo_ = false;
    bool chooseDispTransmit_ = false;
    bool aviFixedDelay_ = false;
    int16_t aviDelay_ = 0;
    int16_t broadcastTRDelay_ = 0;
    int16_t defaultDelay_ = 0;
    double delayStep_ = 0;
    double delayMaximum_ = 0;
    double delayMinimum_ = 0;
    int16_t displayWidth_ = 0;
    int16_t displayHeight_ = 0;
    mutable std::string lastPlayfilePath_;  // reading may turn "a:" into "c:"
    std::string lastGraphicFilePath_;
    bool supportOldFirmware_ = false;
    bool aviCrop_ = false;
    bool bmpCrop_ = false;
    int32_t classDebugID_ = 0;
    std::vector<std::string> saved_;  // keyTexts() when loaded or last saved
    std::string lastSaveError_;
};

}  // namespace lumi
