#pragma once

// The plug-in password: one per settings section of application
// "LumicueLite" (the plug-in host uses "PluginCTL"), value "PWD", kept as a
// salted slow hash of the upper-cased password. A value stored as the
// password text by an earlier installation is still accepted and is replaced
// by its hash at the first correct check. While no value is stored the
// default plug-in password applies: the setting "DefaultPluginPassword" of
// section "PluginCTL", default "klimfoty" (it may hold a hash string).
// Comparisons ignore letter case.

#include <string>

namespace lumi {

inline constexpr const char* kPluginPasswordSection = "PluginCTL";

// The stored value of "PWD", "" when none.
std::string GetPassword(const std::string& section = kPluginPasswordSection);
void SavePassword(const std::string& newPassword,
                  const std::string& section = kPluginPasswordSection);
[[nodiscard]] bool IsPasswordCorrect(const std::string& password,
                                     const std::string& section = kPluginPasswordSection);
// Stores `newPassword` when `oldPassword` is correct; false and nothing stored otherwise.
[[nodiscard]] bool ChangePassword(const std::string& oldPassword, const std::string& newPassword,
                                  const std::string& section = kPluginPasswordSection);

}  // namespace lumi
