#pragma once

// The decisions of the login family, below its windows: whether a typed user
// name and password pass (the login dialog's OK), and whether the current
// user holds a privilege (clsLogin.LogIn).

#include <functional>
#include <optional>
#include <string>

#include "pluginhost/users/Privileges.h"

namespace lumi {

enum class LoginVerdict { Accepted, InvalidUserName, InvalidPassword };

// Checks a typed user name and password against the user store. With users
// in the store: the user's stored password in any of its forms, compared
// without regard to letter case, and type 1 when `mustBeAdmin`. An accepted
// password in an old form is stored again as a hash. With an empty store:
// only "Administrator" with the default administrator password.
LoginVerdict VerifyLogin(const std::string& userName, const std::string& password,
                         bool mustBeAdmin);

// The group a user belongs to (value "Group" of the user's key), "" when none.
std::string UserGroup(const std::string& userName);

// True when password protection of the main program is on: the setting
// "MainApp" (application "LumicueLite", section "Password") reads as the number 1.
[[nodiscard]] bool PasswordProtectionOn();

// The current privilege group ("CurrentPriv", application "Lumicue", section
// "Password"), "Guest" when none is recorded.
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
// "Full Privileges", which is never stored.
LoginDecision DecideLogin(const LoginRequest& request, const LoginDialogRunner& dialog);

}  // namespace lumi
