#pragma once

// The decisions of the login family, below its windows: whether a typed user
// name and password pass (the login dialog's OK), and whether the current
// user holds a privilege (clsLogin.LogIn).

#include <functional>
#include <optional>
#include <string>

#include "pluginhost/users/Privileges.h"

namespace lumi {

enum class LoginVerdict { Accepted, InvalidUserName, InvalidPassword, StoreUnreadable };

// Checks a typed user name (Windows-1252) and password (UTF-8, as typed)
// against the user store. With users in the store: the user's stored password
// in any of its forms, compared without regard to letter case (the older
// forms only when the password fits Windows-1252), and type 1 when
// `mustBeAdmin`. An accepted password in an older form is stored again in the
// typed form, Pwd and EncType in one change; a failure of that write is
// reported and leaves the older form. With a store that was read and holds no
// users: only "Administrator" with the default administrator password. A
// store that cannot be read refuses everybody (StoreUnreadable, `reason` says why).
LoginVerdict VerifyLogin(const std::string& userName, const std::string& password, bool mustBeAdmin,
                         std::string* reason = nullptr);

// The message shown when the user store cannot be read.
std::string StoreUnreadableMessage(const std::string& reason);

// The group a user belongs to (value "Group" of the user's key), "" when none.
std::string UserGroup(const std::string& userName);

// True when password protection of the main program is on: the setting
// "MainApp" (application "LumicueLite", section "Password") reads as the number 1.
[[nodiscard]] bool PasswordProtectionOn();

// The current privilege group ("CurrentPriv", application "Lumicue", section
// "Password"), "Guest" when none is recorded or when the process that recorded
// it no longer runs (its process number is kept beside it).
std::string CurrentPrivilegeGroup();
void RecordCurrentPrivilegeGroup(const std::string& group);
// Sets the current group back to "Guest" (when the editor ends).
void ResetCurrentPrivilegeGroup();

struct LoginRequest {
    Privileges privilege = PrivNone;
    bool mustLogin = false;
    bool mustBeAdmin = false;
    bool showMessage = true;
};

struct LoginDecision {
    bool succeed = false;
    std::optional<std::string> groupName;  // set when the check decided a group
};

// Shows the login dialog; the typed user name when it accepted, nullopt when cancelled.
using LoginDialogRunner = std::function<std::optional<std::string>(bool mustBeAdmin)>;

// The privilege check. Shows the "Restricted Area" warning (through MsgBox)
// when a check without a dialog refuses and `showMessage` is set. With
// protection on, a group without a key in the store is refused, except
// "Full Privileges", which is never stored. A user store that cannot be read
// refuses every check, with StoreUnreadableMessage when `showMessage` is set.
LoginDecision DecideLogin(const LoginRequest& request, const LoginDialogRunner& dialog);

}  // namespace lumi
