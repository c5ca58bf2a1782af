#pragma once

// The plug-in password: one per settings section of application
// "LumicueLite" (the plug-in host uses "PluginCTL"), value "PWD", kept as a
// salted slow hash of the typed password (hashTypedPassword). A value stored
// as the password text, or as an older hash, by an earlier installation is
// still accepted and is replaced by the typed form's hash at the first
// correct check. Passwords are UTF-8 text, as typed. While no value is stored the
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
