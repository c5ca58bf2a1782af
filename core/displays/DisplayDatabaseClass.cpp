/*
 * Holds the display list in memory and serves it through two cursors, the current display number
 * and the current schedule number, which callers set before they use the per-display properties.
 * Those properties reach their data through record() or schedule(), which turn a 1-based number
 * into a vector index and throw when it selects nothing; the trapped accessors turn that throw
 * into a reported error and a default result. Look-ups by name compare one normalised form, so
 * adding, duplicating and finding agree on what counts as the same name. Adding, duplicating and
 * removing leave both cursors as they were.
 */
#include "core/displays/DisplayDatabaseClass.h"

#include "core/displays/DisplayTypeFamilies.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace lumi {
namespace {

// A text field must fit one quoted line of the display file.
void requireStorable(const char* field, const std::string& text) {
    // Throws before the caller assigns, so a refused text leaves the field as it was. The label in
    // front of the reason tells which property refused it.
    if (auto why = DisplayDatabaseClass::CheckStorableText(text))
        throw VbError(kErrInvalidCall, std::string(field) + ": " + *why);
}

}  // namespace

// The display number starts at 1, so the properties can work on the placeholder record before any
// display is added.
DisplayDatabaseClass::DisplayDatabaseClass() : records_(1) {}

std::optional<std::string> DisplayDatabaseClass::CheckStorableText(const std::string& text) {
    if (text.find_first_of("\"\r\n") == std::string::npos) return std::nullopt;
    return std::string(
        "a display's texts cannot hold a double quote, a carriage return or a line feed");
}

std::string DisplayDatabaseClass::FixNumericDisplayName(const std::string& name) {
    // Only a text that comes back unchanged from number to text counts as a plain number. "12"
    // becomes "12#", while "012" reads as 12, whose text differs, and stays as it is. A name that
    // already ends in "#" fails the same comparison, so applying the rule twice adds nothing more.
    if (parseNumber(name) && formatNumber(Val(name)) == name) return name + "#";
    return name;
}

namespace {

// A name in the form the look-ups compare: stored form, upper case.
std::string nameKey(const std::string& name) {
    // An empty name has no front() to read; the 'x' sends it past the number check, and its key is
    // empty too.
    const char c = name.empty() ? 'x' : name.front();
    // Only names that start with a digit, a minus or a point go through the number check. The
    // others skip the parsing, which FindDisplayByName would otherwise repeat for each record it
    // compares.
    const bool maybeNumber = (c >= '0' && c <= '9') || c == '-' || c == '.';
    return toUpper(maybeNumber ? DisplayDatabaseClass::FixNumericDisplayName(name) : name);
}

}  // namespace

bool DisplayDatabaseClass::SameDisplayName(const std::string& a, const std::string& b) {
    return nameKey(a) == nameKey(b);
}

// Hands out a writable reference even from const methods, which works because records_ is mutable.
// The reference must not be kept across a call that grows or shrinks the list, since the records
// may move.
DisplayRecord& DisplayDatabaseClass::record() const {
    // The cast makes one upper check cover both ends: number 0 becomes index 65535 and -1 becomes
    // 65534, both past the end. While the list holds at most 32767 records, even -32768, which
    // becomes 32767, is refused.
    auto index = static_cast<uint16_t>(currentDisplay_ - 1);
    if (index >= records_.size()) throw VbError(kErrSubscript);
    return records_[index];
}

BrightnessScheduleEntry& DisplayDatabaseClass::schedule() const {
    // The display number is checked first, then the schedule number within that display. The
    // schedule number starts at 0, which wraps to index 65535, so the schedule properties fail
    // until a caller sets a number.
    DisplayRecord& r = record();
    auto index = static_cast<uint16_t>(currentSchedule_ - 1);
    if (index >= r.BrightnessSchedules.size()) throw VbError(kErrSubscript);
    return r.BrightnessSchedules[index];
}

// The member pointer selects the field, so one body serves text, number and flag properties alike.
// T{} is the result after a failure: "", 0 or false.
template <class T>
T DisplayDatabaseClass::getTrapped(const char* where, T DisplayRecord::*field) const {
    // record() has to be called inside the lambda, so that its throw for a bad display number
    // falls under the trap.
    return trapped(where, T{}, [&] { return record().*field; });
}

template <class T>
void DisplayDatabaseClass::setTrapped(const char* where, T DisplayRecord::*field, const T& value) {
    trappedVoid(where, [&] {
        // The text check is compiled only for string fields; for a number or flag the call would
        // not compile. It runs before record(), so when both the text and the display number are
        // bad, the text is what gets reported.
        if constexpr (std::is_same_v<T, std::string>) requireStorable(where, value);
        record().*field = value;
    });
}

// Per-display properties under the standard trap.
std::string DisplayDatabaseClass::CommPort() const {
    return getTrapped("DisplayDatabaseClass.CommPort", &DisplayRecord::CommPort);
}
void DisplayDatabaseClass::CommPort(const std::string& v) {
    setTrapped("DisplayDatabaseClass.CommPort", &DisplayRecord::CommPort, v);
}
std::string DisplayDatabaseClass::BaudRate() const {
    return getTrapped("DisplayDatabaseClass.BaudRate", &DisplayRecord::BaudRate);
}
void DisplayDatabaseClass::BaudRate(const std::string& v) {
    setTrapped("DisplayDatabaseClass.BaudRate", &DisplayRecord::BaudRate, v);
}
int16_t DisplayDatabaseClass::BrightnessScheduleDefaultBrightness() const {
    return getTrapped("DisplayDatabaseClass.BrightnessScheduleDefaultBrightness",
                      &DisplayRecord::BrightnessScheduleDefaultBrightness);
}
void DisplayDatabaseClass::BrightnessScheduleDefaultBrightness(int16_t v) {
    setTrapped("DisplayDatabaseClass.BrightnessScheduleDefaultBrightness",
               &DisplayRecord::BrightnessScheduleDefaultBrightness, v);
}
bool DisplayDatabaseClass::LightSensorInstalled() const {
    return getTrapped("DisplayDatabaseClass.LightSensorInstalled",
                      &DisplayRecord::LightSensorInstalled);
}
void DisplayDatabaseClass::LightSensorInstalled(bool v) {
    setTrapped("DisplayDatabaseClass.LightSensorInstalled", &DisplayRecord::LightSensorInstalled,
               v);
}
int16_t DisplayDatabaseClass::ConnectionMethod() const {
    return getTrapped("DisplayDatabaseClass.ConnectionMethod", &DisplayRecord::ConnectionMethod);
}
void DisplayDatabaseClass::ConnectionMethod(int16_t v) {
    setTrapped("DisplayDatabaseClass.ConnectionMethod", &DisplayRecord::ConnectionMethod, v);
}
std::string DisplayDatabaseClass::IPAddress() const {
    return getTrapped("DisplayDatabaseClass.IPAddress", &DisplayRecord::IPAddress);
}
void DisplayDatabaseClass::IPAddress(const std::string& v) {
    setTrapped("DisplayDatabaseClass.IPAddress", &DisplayRecord::IPAddress, v);
}
std::string DisplayDatabaseClass::PhoneNumber() const {
    return getTrapped("DisplayDatabaseClass.PhoneNumber", &DisplayRecord::PhoneNumber);
}
void DisplayDatabaseClass::PhoneNumber(const std::string& v) {
    setTrapped("DisplayDatabaseClass.PhoneNumber", &DisplayRecord::PhoneNumber, v);
}
int16_t DisplayDatabaseClass::LightSensorMaximum() const {
    return trapped("DisplayDatabaseClass.LightSensorMaximum", int16_t{0}, [&] {
        DisplayRecord& r = record();
        // The 9 is written into the record, so a mere read changes what Records() and a later
        // Duplicate see.
        if (r.LightSensorMaximum == 0) r.LightSensorMaximum = 9;
        return r.LightSensorMaximum;
    });
}
void DisplayDatabaseClass::LightSensorMaximum(int16_t v) {
    setTrapped("DisplayDatabaseClass.LightSensorMaximum", &DisplayRecord::LightSensorMaximum, v);
}
int16_t DisplayDatabaseClass::LightSensorMinimum() const {
    return getTrapped("DisplayDatabaseClass.LightSensorMinimum",
                      &DisplayRecord::LightSensorMinimum);
}
void DisplayDatabaseClass::LightSensorMinimum(int16_t v) {
    setTrapped("DisplayDatabaseClass.LightSensorMinimum", &DisplayRecord::LightSensorMinimum, v);
}
int16_t DisplayDatabaseClass::BrightnessLevel() const {
    return getTrapped("DisplayDatabaseClass.BrightnessLevel", &DisplayRecord::BrightnessLevel);
}
void DisplayDatabaseClass::BrightnessLevel(int16_t v) {
    setTrapped("DisplayDatabaseClass.BrightnessLevel", &DisplayRecord::BrightnessLevel, v);
}
bool DisplayDatabaseClass::ResetOnGetParameters() const {
    return getTrapped("DisplayDatabaseClass.ResetOnGetParameters",
                      &DisplayRecord::ResetOnGetParameters);
}
void DisplayDatabaseClass::ResetOnGetParameters(bool v) {
    setTrapped("DisplayDatabaseClass.ResetOnGetParameters", &DisplayRecord::ResetOnGetParameters,
               v);
}
int16_t DisplayDatabaseClass::ScrollingTextSpeed() const {
    return getTrapped("DisplayDatabaseClass.ScrollingTextSpeed",
                      &DisplayRecord::ScrollingTextSpeed);
}
void DisplayDatabaseClass::ScrollingTextSpeed(int16_t v) {
    setTrapped("DisplayDatabaseClass.ScrollingTextSpeed", &DisplayRecord::ScrollingTextSpeed, v);
}
int16_t DisplayDatabaseClass::TimeZoneAdjustment() const {
    return getTrapped("DisplayDatabaseClass.TimeZoneAdjustment",
                      &DisplayRecord::TimeZoneAdjustment);
}
void DisplayDatabaseClass::TimeZoneAdjustment(int16_t v) {
    setTrapped("DisplayDatabaseClass.TimeZoneAdjustment", &DisplayRecord::TimeZoneAdjustment, v);
}
int16_t DisplayDatabaseClass::TempProbeAdjust() const {
    return getTrapped("DisplayDatabaseClass.TempProbeAdjust", &DisplayRecord::TempProbeAdjust);
}
void DisplayDatabaseClass::TempProbeAdjust(int16_t v) {
    setTrapped("DisplayDatabaseClass.TempProbeAdjust", &DisplayRecord::TempProbeAdjust, v);
}
int32_t DisplayDatabaseClass::ScrollPauseDelay() const {
    return getTrapped("DisplayDatabaseClass.ScrollPauseDelay", &DisplayRecord::ScrollPauseDelay);
}
void DisplayDatabaseClass::ScrollPauseDelay(int32_t v) {
    setTrapped("DisplayDatabaseClass.ScrollPauseDelay", &DisplayRecord::ScrollPauseDelay, v);
}
bool DisplayDatabaseClass::DaylightSavingsTime() const {
    return getTrapped("DisplayDatabaseClass.DaylightSavingsTime",
                      &DisplayRecord::DaylightSavingsTime);
}
void DisplayDatabaseClass::DaylightSavingsTime(bool v) {
    setTrapped("DisplayDatabaseClass.DaylightSavingsTime", &DisplayRecord::DaylightSavingsTime, v);
}
std::string DisplayDatabaseClass::DisplayIDs() const {
    return getTrapped("DisplayDatabaseClass.DisplayIDs", &DisplayRecord::DisplayIDs);
}
void DisplayDatabaseClass::DisplayIDs(const std::string& v) {
    setTrapped("DisplayDatabaseClass.DisplayIDs", &DisplayRecord::DisplayIDs, v);
}
bool DisplayDatabaseClass::TempProbeInstalled() const {
    return getTrapped("DisplayDatabaseClass.TempProbeInstalled",
                      &DisplayRecord::TempProbeInstalled);
}
void DisplayDatabaseClass::TempProbeInstalled(bool v) {
    setTrapped("DisplayDatabaseClass.TempProbeInstalled", &DisplayRecord::TempProbeInstalled, v);
}
bool DisplayDatabaseClass::SwitchOperated() const {
    return getTrapped("DisplayDatabaseClass.SwitchOperated", &DisplayRecord::SwitchOperated);
}
void DisplayDatabaseClass::SwitchOperated(bool v) {
    setTrapped("DisplayDatabaseClass.SwitchOperated", &DisplayRecord::SwitchOperated, v);
}
std::string DisplayDatabaseClass::ColorsSupported() const {
    return getTrapped("DisplayDatabaseClass.ColorsSupported", &DisplayRecord::ColorsSupported);
}
void DisplayDatabaseClass::ColorsSupported(const std::string& v) {
    setTrapped("DisplayDatabaseClass.ColorsSupported", &DisplayRecord::ColorsSupported, v);
}
std::string DisplayDatabaseClass::DefaultColor() const {
    return getTrapped("DisplayDatabaseClass.DefaultColor", &DisplayRecord::DefaultColor);
}
void DisplayDatabaseClass::DefaultColor(const std::string& v) {
    setTrapped("DisplayDatabaseClass.DefaultColor", &DisplayRecord::DefaultColor, v);
}
bool DisplayDatabaseClass::IsDisplayColor() const {
    return getTrapped("DisplayDatabaseClass.IsDisplayColor", &DisplayRecord::IsDisplayColor);
}
void DisplayDatabaseClass::IsDisplayColor(bool v) {
    setTrapped("DisplayDatabaseClass.IsDisplayColor", &DisplayRecord::IsDisplayColor, v);
}
// Width and height are set under the trap although they are read without it: with a bad display
// number the set is reported and dropped, and the next read still gives 8.
void DisplayDatabaseClass::DisplayWidth(int16_t v) {
    setTrapped("DisplayDatabaseClass.DisplayWidth", &DisplayRecord::DisplayWidth, v);
}
void DisplayDatabaseClass::DisplayHeight(int16_t v) {
    setTrapped("DisplayDatabaseClass.DisplayHeight", &DisplayRecord::DisplayHeight, v);
}

// Width and height never report: 0 or no record reads as 8.
int16_t DisplayDatabaseClass::DisplayWidth() const {
    // Same wrapped index as in record(), but tested without a throw, because a bad number must
    // give 8 here and not an error. A stored 0 stays 0 in the record, unlike the 0 in
    // LightSensorMaximum.
    auto index = static_cast<uint16_t>(currentDisplay_ - 1);
    if (index >= records_.size() || records_[index].DisplayWidth == 0) return 8;
    return records_[index].DisplayWidth;
}

int16_t DisplayDatabaseClass::DisplayHeight() const {
    auto index = static_cast<uint16_t>(currentDisplay_ - 1);
    if (index >= records_.size() || records_[index].DisplayHeight == 0) return 8;
    return records_[index].DisplayHeight;
}

std::string DisplayDatabaseClass::DisplayType() const {
    return trapped("DisplayDatabaseClass.DisplayType", std::string(),
                   [&] { return std::to_string(record().DisplayType); });
}

void DisplayDatabaseClass::DisplayType(const std::string& v) {
    trappedVoid("DisplayDatabaseClass.DisplayType", [&] {
        // The record is fetched before the text is converted, so a bad display number is reported
        // ahead of a bad text. The assignment comes last, so a failed conversion leaves the old
        // type in place.
        DisplayRecord& r = record();
        r.DisplayType = toInt16(toDouble(v));
    });
}

std::string DisplayDatabaseClass::DisplayName() const {
    return trapped("DisplayDatabaseClass.DisplayName", std::string(), [&] {
        DisplayRecord& r = record();
        // Repairs a plain-number name that got into the record without passing the setter, and
        // stores the result, so the record and the returned text agree from then on.
        r.DisplayName = FixNumericDisplayName(r.DisplayName);
        return r.DisplayName;
    });
}

void DisplayDatabaseClass::DisplayName(const std::string& v) {
    trappedVoid("DisplayDatabaseClass.DisplayName", [&] {
        requireStorable("DisplayName", v);
        // Does not look for another display with this name; among the methods here only
        // AddNewDisplay and Duplicate do that.
        record().DisplayName = FixNumericDisplayName(v);
    });
}

int16_t DisplayDatabaseClass::BrightnessScheduleXBrightnessLevel() const {
    // Both cursors count here: a bad display number or a bad schedule number ends in the trap and
    // gives 0.
    return trapped("DisplayDatabaseClass.BrightnessScheduleXBrightnessLevel", int16_t{0},
                   [&] { return schedule().Level; });
}
void DisplayDatabaseClass::BrightnessScheduleXBrightnessLevel(int16_t v) {
    trappedVoid("DisplayDatabaseClass.BrightnessScheduleXBrightnessLevel",
                [&] { schedule().Level = v; });
}
std::string DisplayDatabaseClass::BrightnessScheduleXStopTime() const {
    return trapped("DisplayDatabaseClass.BrightnessScheduleXStopTime", std::string(),
                   [&] { return schedule().StopTime; });
}
void DisplayDatabaseClass::BrightnessScheduleXStopTime(const std::string& v) {
    trappedVoid("DisplayDatabaseClass.BrightnessScheduleXStopTime", [&] {
        // The time is kept as free text. The check covers only the characters the display file
        // cannot hold, not whether the text is a time.
        requireStorable("BrightnessScheduleXStopTime", v);
        schedule().StopTime = v;
    });
}
std::string DisplayDatabaseClass::BrightnessScheduleXStartTime() const {
    return trapped("DisplayDatabaseClass.BrightnessScheduleXStartTime", std::string(),
                   [&] { return schedule().StartTime; });
}
void DisplayDatabaseClass::BrightnessScheduleXStartTime(const std::string& v) {
    trappedVoid("DisplayDatabaseClass.BrightnessScheduleXStartTime", [&] {
        requireStorable("BrightnessScheduleXStartTime", v);
        schedule().StartTime = v;
    });
}

int16_t DisplayDatabaseClass::TotalDisplays() const {
    // Only the last record's name decides. An empty one marks the placeholder and makes the whole
    // count 0, which is why a new display must not be added without a name.
    if (records_.empty() || records_.back().DisplayName.empty()) return 0;
    return static_cast<int16_t>(records_.size());
}

// Untrapped: a bad number fails back to the caller.
int16_t DisplayDatabaseClass::Switch1() const { return record().Switch1; }
void DisplayDatabaseClass::Switch1(int16_t v) { record().Switch1 = v; }
int16_t DisplayDatabaseClass::Switch2() const { return record().Switch2; }
void DisplayDatabaseClass::Switch2(int16_t v) { record().Switch2 = v; }
int32_t DisplayDatabaseClass::FrameSize() const { return record().FrameSize; }
void DisplayDatabaseClass::FrameSize(int32_t v) { record().FrameSize = v; }
std::string DisplayDatabaseClass::AppDesc() const { return record().AppDesc; }
void DisplayDatabaseClass::AppDesc(const std::string& v) {
    // The record is looked up before the text is checked, so a bad display number wins over a bad
    // text, the reverse of setTrapped. Both errors leave by throw before anything is stored.
    DisplayRecord& r = record();
    requireStorable("AppDesc", v);
    r.AppDesc = v;
}
int16_t DisplayDatabaseClass::BlinkRateShow() const { return record().BlinkRateShow; }
void DisplayDatabaseClass::BlinkRateShow(int16_t v) { record().BlinkRateShow = v; }
int16_t DisplayDatabaseClass::BlinkRateClear() const { return record().BlinkRateClear; }
void DisplayDatabaseClass::BlinkRateClear(int16_t v) { record().BlinkRateClear = v; }
std::string DisplayDatabaseClass::BlinkBehavior() const { return record().BlinkBehavior; }
void DisplayDatabaseClass::BlinkBehavior(const std::string& v) {
    // Same order as in AppDesc: find the record, check the text, then assign.
    DisplayRecord& r = record();
    requireStorable("BlinkBehavior", v);
    r.BlinkBehavior = v;
}
std::string DisplayDatabaseClass::BlinkTimes() const { return record().BlinkTimes; }
void DisplayDatabaseClass::BlinkTimes(const std::string& v) {
    DisplayRecord& r = record();
    requireStorable("BlinkTimes", v);
    r.BlinkTimes = v;
}

// Operations on the list.

int16_t DisplayDatabaseClass::FindDisplayByName(const std::string& theName) const {
    // A failure under the trap gives 0 while an absent name gives -1, so callers must test for a
    // number below 1 and not just for -1.
    return trapped("DisplayDatabaseClass.FindDisplayByName", int16_t{0}, [&]() -> int16_t {
        // For a list with only the placeholder this is 0, so the loop does not run and the
        // placeholder's empty name is never matched.
        int16_t last = TotalDisplays();
        // Built once, outside the loop, as it is the same for each record compared.
        const std::string wanted = nameKey(theName);
        for (int16_t i = 1; i <= last; ++i)
            if (nameKey(records_[static_cast<size_t>(i - 1)].DisplayName) == wanted) return i;
        return -1;
    });
}

int16_t DisplayDatabaseClass::AddNewDisplay(const std::string& DisplayName) {
    return trapped("DisplayDatabaseClass.AddNewDisplay", int16_t{0}, [&]() -> int16_t {
        int16_t n = FindDisplayByName(DisplayName);
        // The look-up uses the stored form, so "12" is refused when "12#" exists. An empty name is
        // refused because the new last record would look like the placeholder and TotalDisplays
        // would drop to 0. Both cases return -1 without a report.
        if (DisplayName.empty() || n > 0) return -1;
        // Throws into the trap, so an unstorable name is reported and gives 0, not -1.
        requireStorable("DisplayName", DisplayName);
        int16_t total = TotalDisplays();
        if (total == 32767) throw VbError(kErrOverflow);
        // With no displays the total is 0 and the size becomes 1, so the placeholder itself turns
        // into the first display and keeps any values already set on it. With 2 displays the size
        // becomes 3 and the new record starts from its defaults.
        records_.resize(static_cast<size_t>(total) + 1);
        records_.back().DisplayName = FixNumericDisplayName(DisplayName);
        // CurrentDisplayNumber is not moved, so the caller has to set it to this number before
        // filling in the new display's properties.
        return static_cast<int16_t>(records_.size());
    });
}

Variant DisplayDatabaseClass::Duplicate(const std::string& OriginalDisplayName,
                                        const std::string& NewDisplayName) {
    return trapped("DisplayDatabaseClass.Duplicate", Variant(), [&]() -> Variant {
        int16_t s = FindDisplayByName(OriginalDisplayName);
        if (s < 1) return Variant(-1);
        // The new name is tested against all displays, the original included, so copying "12#" to
        // "12" is refused as the same name.
        if (NewDisplayName.empty() || FindDisplayByName(NewDisplayName) >= 1) return Variant(-1);
        requireStorable("DisplayName", NewDisplayName);
        int16_t total = TotalDisplays();
        if (total == 32767) throw VbError(kErrOverflow);
        // Must come before the two references are taken: growing the vector can move its records,
        // and a reference to the original taken earlier would dangle.
        records_.resize(static_cast<size_t>(total) + 1);
        const DisplayRecord& from = records_[static_cast<size_t>(s - 1)];
        DisplayRecord& to = records_.back();
        to = DisplayRecord{};
        to.DisplayName = FixNumericDisplayName(NewDisplayName);
        // Copied one by one, not as a whole record: AppDesc, Switch1, Switch2 and
        // BrightnessScheduleDefaultBrightness are not in the list and keep their defaults in the
        // copy. A field added to DisplayRecord reaches duplicates only when it is added here too.
        to.BaudRate = from.BaudRate;
        to.BrightnessLevel = from.BrightnessLevel;
        to.ColorsSupported = from.ColorsSupported;
        to.CommPort = from.CommPort;
        to.ConnectionMethod = from.ConnectionMethod;
        to.DaylightSavingsTime = from.DaylightSavingsTime;
        to.DefaultColor = from.DefaultColor;
        to.DisplayHeight = from.DisplayHeight;
        to.DisplayIDs = from.DisplayIDs;
        to.DisplayType = from.DisplayType;
        to.DisplayWidth = from.DisplayWidth;
        to.FrameSize = from.FrameSize;
        to.IPAddress = from.IPAddress;
        to.IsDisplayColor = from.IsDisplayColor;
        to.LightSensorInstalled = from.LightSensorInstalled;
        to.LightSensorMaximum = from.LightSensorMaximum;
        to.LightSensorMinimum = from.LightSensorMinimum;
        to.PhoneNumber = from.PhoneNumber;
        to.ResetOnGetParameters = from.ResetOnGetParameters;
        to.ScrollingTextSpeed = from.ScrollingTextSpeed;
        to.ScrollPauseDelay = from.ScrollPauseDelay;
        to.SwitchOperated = from.SwitchOperated;
        to.TempProbeAdjust = from.TempProbeAdjust;
        to.TempProbeInstalled = from.TempProbeInstalled;
        to.TimeZoneAdjustment = from.TimeZoneAdjustment;
        to.BlinkBehavior = from.BlinkBehavior;
        to.BlinkRateClear = from.BlinkRateClear;
        to.BlinkRateShow = from.BlinkRateShow;
        to.BlinkTimes = from.BlinkTimes;
        to.BrightnessSchedules = from.BrightnessSchedules;
        return Variant(static_cast<int>(records_.size()));
    });
}

bool DisplayDatabaseClass::RemoveDisplay(int16_t displayNumber) {
    return trapped("DisplayDatabaseClass.RemoveDisplay", false, [&] {
        int16_t total = TotalDisplays();
        // The last display is replaced by a fresh empty record and not erased, so that record 1
        // still exists for the per-display properties while TotalDisplays becomes 0.
        if (total == 1 && displayNumber == 1) {
            records_.assign(1, DisplayRecord{});
            return true;
        }
        // With only the placeholder the total is 0, so any number is refused here and the
        // placeholder cannot be removed.
        if (displayNumber > total || displayNumber < 1) return false;
        // Later displays move down by one: after removing 2 of 4, the old number 3 is number 2.
        // The current display number is not adjusted, so it may now select a different record or
        // none, and callers should set it again.
        records_.erase(records_.begin() + (displayNumber - 1));
        records_.resize(static_cast<size_t>(total) - 1);
        return true;
    });
}

std::string DisplayDatabaseClass::TranslateConnectionMethodToString(int16_t iConnectionMethod) {
    switch (iConnectionMethod) {
        case 1:
            return "Direct Connect";
        case 2:
            return "Network Connect";
        case 3:
            return "Modem Connect";
        default:
            return {};
    }
}

std::string DisplayDatabaseClass::GetConnectionInfoInString() const {
    // The parts are read through trapped properties. With a bad display number ConnectionMethod()
    // reports the error and gives 0, which falls to the default branch, so there is one report and
    // an empty text. For method 1, a CommPort of "1" and a BaudRate of "9600" give "1:9600".
    switch (ConnectionMethod()) {
        case 1:
            return CommPort() + ":" + BaudRate();
        case 2:
            return IPAddress() + ":" + CommPort();
        case 3:
            return PhoneNumber() + ":" + CommPort() + ":" + BaudRate();
        default:
            return {};
    }
}

std::string DisplayDatabaseClass::GetSignTypeDescription() const {
    // Takes the type by way of its text: 12 is read as "12" and converted back to 12. With a bad
    // display number DisplayType() has already reported the error and returned "", and that empty
    // text is what the conversion receives.
    return GetSignTypeName(toInt16(toDouble(DisplayType())));
}

bool DisplayDatabaseClass::UseNew16x16() const {
    // Not under a trap, so a bad display number throws to the caller instead of reading as false.
    const DisplayRecord& r = record();
    const std::string& desc = r.AppDesc;
    // The last point is taken, so points earlier in the description do not matter. A text without
    // a point carries no version and counts as too old.
    size_t point = desc.rfind('.');
    if (point == std::string::npos) return false;
    // There is no character before a point at index 0, and point - 1 would wrap to a huge index in
    // the scan below.
    if (point == 0) throw VbError(kErrInvalidCall);
    // Every digit before the last point counts ("10.02" is ten), and at most
    // two characters after it, as the firmware writes its versions.
    size_t first = point - 1;
    while (first > 0 && desc[first - 1] >= '0' && desc[first - 1] <= '9') --first;
    // The length is the digits before the point, the point itself and two more characters. In "Fw
    // 2.184" the point is at 4 and first is 3, so 4 characters are taken and the version is 2.18.
    // A text that ends sooner just gives a shorter piece.
    double version = Val(std::string_view(desc).substr(first, point - first + 3));
    // The same version can pass for one family and not for the other: 1.50 is enough for an RZ4
    // type but below the 2.18 needed elsewhere.
    double threshold = IsRZ4SignType(r.DisplayType) ? 1.44 : 2.18;
    return version >= threshold;
}

}  // namespace lumi
