#pragma once

// The user store: users and privilege groups under HKEY_LOCAL_MACHINE
// "Software\Vornex\WAuthentication" ("Users\<name>", "Groups\<name>"), read by
// the login family and written by the password plug-in.
//
// A user's "Pwd" is binary (one byte per character and a closing 0 byte) in
// the form "EncType" names: "Argon2id" (a salted slow hash, see
// PasswordHash.h: the typed form is the only one written now), "Enc1"/"Enc2"
// (scrambled, keyed by the user name as typed / in capitals) or, without
// EncType, the old digest (the password's length in digits and then
// EncodePassword of it).
//
// Key names ignore letter case while the models compare names exactly, so a
// save under a name that differs from a stored one only in letter case is
// refused: it would overwrite the other entry.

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

// The result of a change of the store: ok, or the reason it failed (nothing
// of the change is then stored).
struct [[nodiscard]] StoreResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

// The user names in the store. nullopt, with `error` set, when the store is
// there but cannot be read (damaged, not a file, another user's): such a
// store is never taken for an empty one.
std::optional<std::vector<std::string>> ReadUserNames(std::string& error);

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

// Writes the current user: FullName, Pwd, Type, Group, EncType, in one change
// of the store. A plain password (Windows-1252 text) is stored as the typed
// form's hash; a hash or an old digest is kept as it is. A new password typed
// in a window goes into the model as hashTypedPassword(text) with PwdSize
// kPwdSizeHashed, which keeps characters that Windows-1252 lacks. Refused
// when another user's name differs from this one only in letter case.
StoreResult SaveCurrentUser(const clsUsers& users);
// GroupName and Privileges in one change; refused like SaveCurrentUser.
StoreResult SaveCurrentGroup(const clsGroups& groups);

// Replaces a stored user's Pwd and EncType together, in one change; fails
// when the user has no key.
StoreResult StoreUserPassword(const std::string& user, const std::string& pwd,
                              const std::string& encType);

// Fills the models from the store. An empty store first gets the user
// "Administrator" (group "Full Privileges", the default administrator
// password) or the group "Guest" (the first ten privileges), written at once.
// Fails, leaving the model empty and the store as it is, when the store
// cannot be read.
StoreResult LoadUserModel(clsUsers& users);
StoreResult LoadGroupModel(clsGroups& groups);

// False when another user than `name` is an administrator (type 1).
[[nodiscard]] bool IsLastAdministrator(clsUsers& users, const std::string& name);

// The built-in administrator's password: the setting "DefaultAdminPassword"
// (application "LumicueLite", section "Password"), default "KLIMFOTY". The
// setting may hold a hash string instead of the password.
std::string DefaultAdministratorPassword();

}  // namespace lumi
