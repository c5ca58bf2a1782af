/*
 * Loads and saves settings through one list of keys, SettingsKeys::visit, which hands each key,
 * its default text and its field to a visitor. Loader fills the fields from the ini, Texts turns
 * them into text, and Saver puts the changed ones into an ini. Loading and each successful save
 * keep the texts in saved_. The next save compares with them by position, so each pass must visit
 * the same keys in the same order.
 */
#include "core/settings/SettingsInfoClass.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "core/settings/ClassIDGenerator.h"
#include "core/settings/clsSystemDirectory.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {

constexpr const char* kSection = "LumicueLite";
// Longer values are cut when loaded. The cut text also goes into saved_, so a save leaves the long
// value in the file unless the property was changed.
constexpr size_t kMaxValue = 254;

// A number at the start of the text ("12abc" is 12); a whole text with ','
// as its decimal separator reads too. No number gives 0.
double leadingNumber(const std::string& text) {
    if (auto n = parseNumber(text)) return *n;
    return Val(text);
}

bool fitsInt16(double v) { return std::isfinite(v) && v >= -32768.0 && v <= 32767.0; }

// Reads the keys from one snapshot of the ini.
class Loader {
  public:
    explicit Loader(const IniFile& ini) : ini_(ini) {}

    void text(const char* key, const std::string& def, std::string& value) {
        value = get(key, def);
    }
    void leadingInt(const char* key, const std::string& def, int16_t& value) {
        // Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4. Text without a number loads
        // as 0, not as the default, while 40000 does not fit and keeps the field's value.
        double n = roundHalfEven(leadingNumber(get(key, def)));
        if (fitsInt16(n)) value = static_cast<int16_t>(n);
    }
    void leadingDouble(const char* key, const std::string& def, double& value, double zeroBecomes) {
        value = leadingNumber(get(key, def));
        // A DelayMaximum of 0 in the file loads as 10000. DelayMinimum passes 0 as zeroBecomes,
        // which lets a zero stand.
        if (value == 0 && zeroBecomes != 0) value = zeroBecomes;
    }
    void strictInt(const char* key, const std::string& def, int16_t& value) {
        // Unlike in leadingInt, text that is not a number as a whole changes nothing: "12abc"
        // keeps the field, where leadingInt would store 12.
        auto n = parseNumber(get(key, def));
        if (!n) return;
        double r = roundHalfEven(*n);
        if (fitsInt16(r)) value = static_cast<int16_t>(r);
    }
    void boolean(const char* key, const std::string& def, bool& value) {
        if (auto b = parseBool(get(key, def))) value = *b;
    }

  private:
    std::string get(const char* key, const std::string& def) const {
        std::string v = ini_.getString(kSection, key, def);
        if (v.size() > kMaxValue) v.resize(kMaxValue);
        return v;
    }
    const IniFile& ini_;
};

// The text each key is written as, in key order.
class Texts {
  public:
    // Each method here must give the same text as its counterpart in Saver, or untouched keys
    // would look changed.
    void text(const char*, const std::string&, std::string& value) { out.push_back(value); }
    void leadingInt(const char*, const std::string&, int16_t& value) {
        out.push_back(std::to_string(value));
    }
    void leadingDouble(const char*, const std::string&, double& value, double) {
        out.push_back(formatNumber(value));
    }
    void strictInt(const char* key, const std::string& def, int16_t& value) {
        leadingInt(key, def, value);
    }
    void boolean(const char*, const std::string&, bool& value) { out.push_back(boolText(value)); }

    std::vector<std::string> out;
};

// Writes into the ini held in memory (as the file is now) the keys whose text
// differs from `before`, and the keys the file lacks: another program's change
// to a key this object left alone stays.
class Saver {
  public:
    Saver(IniFile& ini, const std::vector<std::string>& before) : ini_(ini), before_(before) {}

    void text(const char* key, const std::string&, std::string& value) { put(key, value); }
    void leadingInt(const char* key, const std::string&, int16_t& value) {
        put(key, std::to_string(value));
    }
    void leadingDouble(const char* key, const std::string&, double& value, double) {
        put(key, formatNumber(value));
    }
    void strictInt(const char* key, const std::string& def, int16_t& value) {
        leadingInt(key, def, value);
    }
    void boolean(const char* key, const std::string&, bool& value) { put(key, boolText(value)); }

  private:
    void put(const char* key, const std::string& value) {
        // Counts each key, written or not, as the position is the only link to its old text in
        // before_.
        const size_t n = index_++;
        // With "128" in before_ and the property now 160, DisplayWidth is written. If another
        // program stored 250 for DelayStep and this object still holds its loaded 500, both texts
        // are "500" and the file keeps 250.
        if (n >= before_.size() || before_[n] != value || !ini_.get(kSection, key))
            ini_.set(kSection, key, value);
    }
    IniFile& ini_;
    const std::vector<std::string>& before_;
    size_t index_ = 0;
};

}  // namespace

// The 44 keys of the settings ini, in their order.
struct SettingsKeys {
    // The two folders serve only as default texts, which Texts and Saver ignore, so those passes
    // give empty ones.
    template <class V>
    static void visit(SettingsInfoClass& s, V& v, const std::string& playfileFolder,
                      const std::string& pictureFolder) {
        v.text("LastGraphicPath", pictureFolder, s.lastGraphicFilePath_);
        v.leadingInt("DisplayHeight", "64", s.displayHeight_);
        v.leadingInt("DisplayWidth", "128", s.displayWidth_);
        v.leadingDouble("DelayMinimum", "0", s.delayMinimum_, 0);
        v.leadingDouble("DelayMaximum", "10000", s.delayMaximum_, 10000);
        v.leadingDouble("DelayStep", "500", s.delayStep_, 500);
        v.boolean("WizardMode", "False", s.wizardMode_);
        v.boolean("SwitchOperated", "False", s.switchOperated_);
        v.text("DisplayID", "1", s.displayID_);
        v.leadingInt("ScrollPauseDelay", "5", s.scrollPauseDelay_);
        v.leadingInt("TemperatureProbeAdjustment", "0", s.temperatureProbeAdjust_);
        v.leadingInt("TimeZoneAdjustment", "0", s.timeZoneAdjust_);
        v.boolean("ResetOnGetParameters", "True", s.resetOnGetParameters_);
        v.leadingInt("ScrollingTextSpeed", "2", s.scrollingTextSpeed_);
        v.boolean("UseDaylightSavingsTime", "True", s.useDaylightSavingsTime_);
        v.leadingInt("DisplayBrightnessLevel", "5", s.displayBrightnessLevel_);
        v.leadingInt("SensorLimitMinimum", "3", s.sensorLimitMinimum_);
        v.leadingInt("SensorLimitMaximum", "7", s.sensorLimitMaximum_);
        v.leadingInt("ScheduleDefaultBrightness", "5", s.scheduleDefaultBrightness_);
        // Array index 0 holds schedule 1, so n = 0 visits "ScheduledStartTime1". The key text is a
        // temporary that dies after the call, so a visitor must not keep the pointer.
        for (size_t n = 0; n < 4; ++n) {
            std::string digit = std::to_string(n + 1);
            v.text(("ScheduledStartTime" + digit).c_str(), "12:00 AM", s.scheduleStart_[n]);
            v.text(("ScheduledStopTime" + digit).c_str(), "12:00 AM", s.scheduleStop_[n]);
            v.leadingInt(("ScheduledBrightnessLevel" + digit).c_str(), "5", s.scheduleLevel_[n]);
        }
        // This spelling is the key in the ini; under another one a stored value would not be
        // found.
        v.boolean("DoesDisplaySupporColor", "False", s.doesDisplaySupportColor_);
        v.text("LastPlayfilePath", playfileFolder, s.lastPlayfilePath_);
        v.boolean("SupportOldFirmware", "False", s.supportOldFirmware_);
        v.boolean("PlayAutoEnable", "True", s.playAutoEnable_);
        v.boolean("ChooseDispGetInfo", "False", s.chooseDispGetInfo_);
        v.boolean("ChooseDispTransmit", "False", s.chooseDispTransmit_);
        v.boolean("AVIFixedDelay", "False", s.aviFixedDelay_);
        v.strictInt("AVIDelay", "50", s.aviDelay_);
        v.strictInt("DefaultDelay", "3", s.defaultDelay_);
        v.strictInt("BroadcastTRDelay", "500", s.broadcastTRDelay_);
        v.boolean("ShowImage", "True", s.showImages_);
        v.boolean("AVICrop", "False", s.aviCrop_);
        v.boolean("BMPCrop", "False", s.bmpCrop_);
    }
};

SettingsInfoClass::SettingsInfoClass() : classDebugID_(GetNextClassDebugID()) {
    // With these texts a save without a load still writes only what was set since, and the keys
    // the file lacks. Those get the members' initial values, such as 0 for DisplayHeight, not the
    // default 64 in visit.
    saved_ = keyTexts();
}

std::vector<std::string> SettingsInfoClass::keyTexts() {
    Texts texts;
    SettingsKeys::visit(*this, texts, std::string(), std::string());
    return std::move(texts.out);
}

std::size_t SettingsInfoClass::scheduleIndex(int16_t n) {
    // scheduleNumber_ starts at 0 and its setter checks nothing, so a caller must choose 1 to 4
    // before using the schedule properties.
    if (n < 1 || n > 4) throw VbError(kErrSubscript);
    return static_cast<std::size_t>(n - 1);
}

int16_t SettingsInfoClass::BrightnessScheduleBrightnessLevel() const {
    return scheduleLevel_[scheduleIndex(scheduleNumber_)];
}
void SettingsInfoClass::BrightnessScheduleBrightnessLevel(int16_t v) {
    scheduleLevel_[scheduleIndex(scheduleNumber_)] = v;
}
std::string SettingsInfoClass::BrightnessScheduleStopTime() const {
    return scheduleStop_[scheduleIndex(scheduleNumber_)];
}
void SettingsInfoClass::BrightnessScheduleStopTime(const std::string& v) {
    scheduleStop_[scheduleIndex(scheduleNumber_)] = v;
}
std::string SettingsInfoClass::BrightnessScheduleStartTime() const {
    return scheduleStart_[scheduleIndex(scheduleNumber_)];
}
void SettingsInfoClass::BrightnessScheduleStartTime(const std::string& v) {
    scheduleStart_[scheduleIndex(scheduleNumber_)] = v;
}

std::string SettingsInfoClass::LastPlayfilePath() const {
    // This changes the field itself, so the next save sees a changed key: a loaded "a:\show", once
    // read, is saved as "c:".
    if (lastPlayfilePath_.compare(0, 2, "a:") == 0) lastPlayfilePath_ = "c:";
    return lastPlayfilePath_;
}

void SettingsInfoClass::LastPlayfilePath(const std::string& v) {
    if (v.compare(0, 2, "a:") == 0) return;
    lastPlayfilePath_ = v;
}

std::string SettingsInfoClass::SettingsFilePath() { return GetAppPath() + "LumicueLite.ini"; }

void SettingsInfoClass::GetSettingsFromDisk(const std::string& sFileName) {
    trappedVoid("SettingsInfoClass::GetSettingsFromDisk", [&] {
        std::string playfileFolder;
        try {
            std::string docs = clsSystemDirectory::FindSystemFolder(clsSystemDirectory::kPersonal);
            if (!docs.empty()) {
                // The folder is created if absent, even when the ini names another one. A failure
                // to create it goes into ec and is ignored; the path still serves as the default.
                playfileFolder = joinPath(docs, "Lumicue Sign Playfiles");
                std::error_code ec;
                if (!std::filesystem::is_directory(playfileFolder, ec))
                    std::filesystem::create_directories(playfileFolder, ec);
            }
        } catch (const std::exception&) {
            playfileFolder.clear();
        }
        std::string pictureFolder = GetAppPath() + "Vornex Graphics";

        IniFile ini(SettingsFilePath());
        std::string error;
        if (!ini.load(&error) && fileExists(SettingsFilePath()))
            ErrorReport::report("SettingsInfoClass::GetSettingsFromDisk", kErrPathFileAccess,
                                sFileName + ": " + error);
        Loader loader(ini);
        SettingsKeys::visit(*this, loader, playfileFolder, pictureFolder);
        // Taken after the visit so that it holds the values as loaded. A default filled in for a
        // missing key is still written by the next save, because Saver also checks the file.
        saved_ = keyTexts();
    });
}

bool SettingsInfoClass::SaveSettingsToDisk(const std::string& sFileName) {
    lastSaveError_.clear();
    const bool ok = trapped("SettingsInfoClass::SaveSettingsToDisk", false, [&] {
        std::string path = SettingsFilePath();
        // Other programs of the suite write this ini too.
        FileLock lock = FileLock::forFile(path, true);
        if (!lock.ok()) {
            // Unlocked, another user's save could undo this one or lose its own.
            lastSaveError_ = lock.why().empty()
                                 ? "cannot lock " + FileLock::lockFileFor(path).string() + ": " +
                                       std::strerror(lock.error())
                                 : lock.why();
            ErrorReport::report("SettingsInfoClass::SaveSettingsToDisk", kErrPermissionDenied,
                                sFileName + ": " + lastSaveError_);
            return false;
        }
        // Read again under the lock, which lasts until this lambda returns, so a program that
        // takes the same lock cannot write between this read and the save below.
        IniFile ini(path);
        std::string error;
        // An ini that exists but cannot be read is left alone rather than
        // replaced by the settings section alone.
        if (!ini.load(&error) && std::filesystem::exists(path)) {
            lastSaveError_ = error;
            ErrorReport::report("SettingsInfoClass::SaveSettingsToDisk", kErrPathFileAccess,
                                sFileName + ": " + error);
            return false;
        }
        Saver saver(ini, saved_);
        SettingsKeys::visit(*this, saver, std::string(), std::string());
        if (!ini.save(&error)) {
            lastSaveError_ = error;
            ErrorReport::report("SettingsInfoClass::SaveSettingsToDisk", kErrPathFileAccess,
                                sFileName + ": " + error);
            return false;
        }
        // Only after a successful save: after a failed one the old texts stay, so the same changes
        // still count as changes next time.
        saved_ = keyTexts();
        return true;
    });
    // Covers a failure for which no step above stored a reason.
    if (!ok && lastSaveError_.empty()) lastSaveError_ = ErrorReport::lastReport();
    return ok;
}

bool SettingsInfoClass::SaveSettingsAndTell(const std::string& sFileName) {
    if (SaveSettingsToDisk(sFileName)) return true;
    static std::mutex m;
    static std::set<std::string> told;
    bool tell;
    {
        // Guards the set shared by all objects and threads. The lock ends before MsgBox, so an
        // open box does not hold up another thread that reports a failure.
        std::lock_guard<std::mutex> hold(m);
        tell = told.insert(lastSaveError_).second;
    }
    if (tell)
        MsgBox(
            "The settings could not be saved to " + SettingsFilePath() + ":\r\n" + lastSaveError_,
            vbExclamation, "Settings");
    return false;
}

bool SettingsInfoClass::validate(std::string* why) const {
    // DelayMaximum needs no entry: with DelayMinimum neither below 0 nor above it, it cannot be
    // negative either. The order decides which name is reported when several fail. Loading and
    // saving in this class do not call this check.
    const std::pair<const char*, double> notNegative[] = {
        {"AVIDelay", aviDelay_},           {"BroadcastTRDelay", broadcastTRDelay_},
        {"DefaultDelay", defaultDelay_},   {"DisplayWidth", displayWidth_},
        {"DisplayHeight", displayHeight_}, {"DelayMinimum", delayMinimum_},
        {"DelayStep", delayStep_}};
    for (const auto& [name, value] : notNegative) {
        if (value < 0) {
            if (why) *why = std::string(name) + " out of range";
            return false;
        }
    }
    if (delayMinimum_ > delayMaximum_) {
        if (why) *why = "DelayMinimum above DelayMaximum";
        return false;
    }
    return true;
}

}  // namespace lumi
