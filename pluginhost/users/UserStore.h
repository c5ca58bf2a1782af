#pragma once

// The user store: users and privilege groups under HKEY_LOCAL_MACHINE
// "Software\Vornex\WAuthentication" ("Users\<name>", "Groups\<name>"), read by
// the login family and written by the password plug-in.
//
// A user's "Pwd" is binary (one byte per character and a closing 0 byte) in
// the form "EncType" names: "Argon2id" (a salted slow hash of the upper-cased
// password, the only form written now), "Enc1"/"Enc2" (scrambled, keyed by
// the user name as typed / in capitals) or, without EncType, the old digest
// (the password's length in digits and then EncodePassword of it).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pluginhost/users/clsGroups.h"
#include "pluginhost/users/clsUsers.h"

namespace lumi {

inline constexpr const char* kUsersKey = "Software\\Vornex\\WAuthentication\\Users";
inline constexpr const char* kGroupsKey = "Software\\Vornex\\WAuthentication\\Groups";
inline constexpr const char* kFullPrivilegesGroup = "Full Privileges";
inline constexpr const char* kGuestGroup = "Guest";
inline constexpr const char* kEncHashed = "Argon2id";

// clsUsers::PwdSize of a loaded user: the stored length for the old digest
// form, else one of these.
inline constexpr int16_t kPwdSizePlain = -1;   // Password holds the password itself
inline constexpr int16_t kPwdSizeHashed = -2;  // Password holds a hash string

// Names of the subkeys of HKEY_LOCAL_MACHINE\sKey into `keys`; their number
// (0 when the key is missing).
int16_t GetKeys(const std::string& sKey, std::vector<std::string>& keys);
int16_t CountKey(const std::string& sKey);

// A value of base\name as text: kind "Array" turns a binary value into its
// text without the last byte; any other value is taken as text; missing: "".
std::string ReadStoreValue(const std::string& base, const std::string& name,
                           const std::string& valueName, const std::string& kind);
void WriteStoreString(const std::string& base, const std::string& name,
                      const std::string& valueName, const std::string& value);
void WriteStoreBinary(const std::string& base, const std::string& name,
                      const std::string& valueName, const std::string& value);

std::string ReadUserValue(const std::string& user, const std::string& valueName,
                          const std::string& kind);
void WriteUserString(const std::string& user, const std::string& valueName,
                     const std::string& value);
void WriteUserBinary(const std::string& user, const std::string& valueName,
                     const std::string& value);
std::string ReadGroupValue(const std::string& group, const std::string& valueName,
                           const std::string& kind);
void WriteGroupString(const std::string& group, const std::string& valueName,
                      const std::string& value);
void DeleteUserKey(const std::string& user);
void DeleteGroupKey(const std::string& group);

// The group's privilege string; nullopt when the group has no key.
[[nodiscard]] std::optional<std::string> GroupPrivileges(const std::string& group);

// "Full Access" (first ten characters "1"), "Limited Access" (a "1"
// anywhere) or "No Access".
std::string PrivilegeSummary(const std::string& privileges);
// Eleven characters "1"/"0" of the current group, in enumeration order.
std::string BuildPrivilegeString(const clsGroups& groups);

// Writes the current user: FullName, Pwd, Type, Group, EncType. A plain
// password is stored as a hash; a hash or an old digest is kept as it is.
void SaveCurrentUser(const clsUsers& users);
void SaveCurrentGroup(const clsGroups& groups);

// Fills the models from the store. An empty store first gets the user
// "Administrator" (group "Full Privileges", the default administrator
// password) or the group "Guest" (the first ten privileges), written at once.
void LoadUserModel(clsUsers& users);
void LoadGroupModel(clsGroups& groups);

// False when another user than `name` is an administrator (type 1).
[[nodiscard]] bool IsLastAdministrator(clsUsers& users, const std::string& name);

// The built-in administrator's password: the setting "DefaultAdminPassword"
// (application "LumicueLite", section "Password"), default "KLIMFOTY". The
// setting may hold a hash string instead of the password.
std::string DefaultAdministratorPassword();

}  // namespace lumi
