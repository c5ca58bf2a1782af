#pragma once

// The recurrence code of a schedule entry (Reoccurance_Code): one small
// integer that the entry dialog writes, the master schedule describes and
// the scheduler engine evaluates.
//   0 continuous, 1 every day, 2 every other day (older daily scheme),
//   4..256 weekly day bits Sunday..Saturday (508 all seven),
//   512 monthly, 1024 yearly; a code with 2048 set opens as continuous.

#include <cstdint>
#include <string>

namespace lumi::pcsched {

namespace recur {
inline constexpr int16_t kContinuous = 0;
inline constexpr int16_t kEveryDay = 1;
inline constexpr int16_t kEveryOtherDay = 2;
inline constexpr int16_t kSunday = 4;
inline constexpr int16_t kSaturday = 256;
inline constexpr int16_t kAllWeek = 508;
inline constexpr int16_t kMonthly = 512;
inline constexpr int16_t kYearly = 1024;
inline constexpr int16_t kOpensContinuous = 2048;

// The bit of weekday box `box` (0 Sunday .. 6 Saturday).
constexpr int16_t dayBit(int box) { return static_cast<int16_t>(4 << box); }
}  // namespace recur

// The code in words, as the master schedule shows it ("Weekly-Sun-Mon").
std::string GetCodeDesc(int16_t iCode);

// The setting "Lumicue3"/"PCScheduler"/"DailyOption" (default "NEW"); true
// when it reads "OLD" in any letter case (the daily codes are offered).
bool DailyOptionIsOld();
bool DailyOptionIsOld(const std::string& setting);

// The leading numeric part of a text rounded to a 16-bit integer (0 when
// there is none or it is out of range).
int16_t codeFromText(const std::string& text);

}  // namespace lumi::pcsched
