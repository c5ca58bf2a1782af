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
// Stores the hash of `newPassword`; false, with the reason in *error, when the
// settings store could not be written (the old password then stays).
[[nodiscard]] bool SavePassword(const std::string& newPassword,
                                const std::string& section = kPluginPasswordSection,
                                std::string* error = nullptr);
// False for a wrong password. A settings store that cannot be read fails
// closed: false, with PluginPasswordStoreDamagedMessage in *error (which is
// empty after a plain wrong password).
[[nodiscard]] bool IsPasswordCorrect(const std::string& password,
                                     const std::string& section = kPluginPasswordSection,
                                     std::string* error = nullptr);
// Stores `newPassword` when `oldPassword` is correct; false and nothing stored
// otherwise, with *error empty for a wrong old password and else saying why
// the store could not be read or written.
[[nodiscard]] bool ChangePassword(const std::string& oldPassword, const std::string& newPassword,
                                  const std::string& section = kPluginPasswordSection,
                                  std::string* error = nullptr);
// The message for a settings store that cannot be read, with its reason.
std::string PluginPasswordStoreDamagedMessage(const std::string& reason);

}  // namespace lumi
