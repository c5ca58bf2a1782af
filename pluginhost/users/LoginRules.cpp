/*
 * Decides who may pass: VerifyLogin checks a typed name and password against the user store, and
 * DecideLogin answers a privilege request from the current group or from the user a login dialog
 * returns. Both read the user names first and refuse when that fails, so an unreadable store is
 * never taken for an empty one. The current group is a stored setting, kept with the process
 * number that recorded it, and falls back to Guest once that process has ended. Passwords in older
 * forms are replaced on a successful login, the moment at which the typed text is at hand.
 */
#include "pluginhost/users/LoginRules.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "pluginhost/users/EncodePassword.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/PasswordScrambler.h"
#include "pluginhost/users/UserStore.h"

namespace lumi {
namespace {

// The default password may be held as a hash or as plain text; the plain form is compared without
// regard to letter case.
bool matchesDefaultAdministrator(const std::string& typed) {
    std::string builtIn = DefaultAdministratorPassword();
    if (isPasswordHash(builtIn)) return verifyTypedPassword(typed, builtIn);
    auto cp = typedAsCp1252(typed);
    return cp && toUpper(builtIn) == toUpper(*cp);
}

// The typed password against a stored one of the form `enc`.
bool matchesStored(const std::string& userName, const std::string& typed, const std::string& enc,
                   const std::string& stored) {
    // One EncType covers two kinds of hash; verifyTypedPassword tells them apart by their prefix.
    if (enc == kEncHashed) return verifyTypedPassword(typed, stored);
    auto cp = typedAsCp1252(typed);
    if (!cp) return false;  // the older forms hold Windows-1252 text only
    if (enc == "Enc1" || enc == "Enc2") {
        // The user name is the key: Enc1 takes it as passed in, so its letter case matters, while
        // Enc2 takes it in capitals.
        std::string plain = DecipherPassword(stored, enc == "Enc1" ? userName : toUpper(userName));
        return toUpper(plain) == toUpper(*cp);
    }
    // the length digits, then the nine-character digest
    return stored.size() >= 9 &&
           toUpper(stored.substr(stored.size() - 9)) == EncodePassword(toUpper(*cp));
}

// Privilege `p` by a privilege string: the character at position p is "1".
bool granted(const std::string& privileges, Privileges p) {
    // Positions count from 1: with "101", privilege 3 is granted, 2 is refused, and 4 lies past
    // the end and is refused too.
    return p >= 1 && static_cast<size_t>(p) <= privileges.size() &&
           privileges[static_cast<size_t>(p) - 1] == '1';
}

}  // namespace

LoginVerdict VerifyLogin(const std::string& userName, const std::string& password, bool mustBeAdmin,
                         std::string* reason) {
    std::string error;
    auto names = ReadUserNames(error);
    if (!names) {
        if (reason) *reason = error;
        return LoginVerdict::StoreUnreadable;
    }
    if (names->empty()) {
        bool ok = toUpper(userName) == "ADMINISTRATOR" && matchesDefaultAdministrator(password);
        return ok ? LoginVerdict::Accepted : LoginVerdict::InvalidPassword;
    }
    if (userName.empty()) return LoginVerdict::InvalidUserName;
    // Tested before the first ReadUserValue, so a name with a backslash is never looked up;
    // UserGroup keeps the same rule.
    if (userName.find('\\') != std::string::npos) return LoginVerdict::InvalidPassword;
    const std::string enc = ReadUserValue(userName, "EncType", "String");
    const std::string stored = ReadUserValue(userName, "Pwd", "Array");
    const bool match = matchesStored(userName, password, enc, stored);
    // The type is stored as text and rounded to a whole number: "1.4" counts as 1, "1.5" as 2.
    const double type = roundHalfEven(Val(ReadUserValue(userName, "Type", "String")));
    if (!match || (mustBeAdmin && type != 1)) return LoginVerdict::InvalidPassword;
    // EncType alone does not settle it: a hash without the typed prefix is renewed as well. An
    // empty hash means that hashing failed and is never stored. Neither failure affects the login,
    // which is accepted already.
    if (enc != kEncHashed || !isTypedPasswordHash(stored)) {
        std::string hash = hashTypedPassword(password);
        StoreResult r = hash.empty() ? StoreResult{false, "The password could not be hashed"}
                                     : StoreUserPassword(userName, hash, kEncHashed);
        if (!r)
            ErrorReport::report(
                "Login", kErrDeviceIO,
                "The password of \"" + userName + "\" keeps its older stored form: " + r.error);
    }
    return LoginVerdict::Accepted;
}

std::string StoreUnreadableMessage(const std::string& reason) {
    return "The user store cannot be read, so nobody can log in until it is repaired.\r\n\r\n" +
           reason;
}

std::string UserGroup(const std::string& userName) {
    if (userName.empty() || userName.find('\\') != std::string::npos) return {};
    return ReadUserValue(toUpper(userName), "Group", "Array");
}

bool PasswordProtectionOn() {
    // A missing setting reads as "0", which leaves protection off.
    return Val(GetRegValue("LumicueLite", "Password", "MainApp", "0")) == 1;
}

namespace {

// The process that recorded the current group ("CurrentPrivOwner"): a group
// stands only while that process runs, so a run that crashed leaves none.
constexpr const char* kOwnerValue = "CurrentPrivOwner";

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but may not
// be signalled.
bool processRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string CurrentPrivilegeGroup() {
    const auto owner = parseNumber(GetRegValue("Lumicue", "Password", kOwnerValue, ""));
    // The bounds keep the cast within pid_t and keep 0 and negative numbers from kill(), which
    // would take them for process groups. Without a usable number the recorded group stands.
    if (owner && *owner >= 1 && *owner <= 2147483647.0 && !processRuns(static_cast<pid_t>(*owner)))
        return kGuestGroup;
    return GetRegValue("Lumicue", "Password", "CurrentPriv", kGuestGroup);
}
void RecordCurrentPrivilegeGroup(const std::string& group) {
    SetRegValue("Lumicue", "Password", "CurrentPriv", group);
    SetRegValue("Lumicue", "Password", kOwnerValue, std::to_string(getpid()));
}
void ResetCurrentPrivilegeGroup() {
    SetRegValue("Lumicue", "Password", "CurrentPriv", kGuestGroup);
    SetRegValue("Lumicue", "Password", kOwnerValue, "");
}

LoginDecision DecideLogin(const LoginRequest& request, const LoginDialogRunner& dialog) {
    // Starts as a refusal without a group, which the early returns below hand back as it is.
    LoginDecision d;
    std::string error;
    if (!ReadUserNames(error)) {
        if (request.showMessage)
            MsgBox(StoreUnreadableMessage(error), vbCritical + vbOKOnly, "Login");
        return d;
    }
    if (request.mustBeAdmin) {
        // Comes before the protection test, so an administrator is asked for even with protection
        // off. An empty runner counts as a cancelled dialog.
        auto user = dialog ? dialog(true) : std::nullopt;
        if (user) {
            d.groupName = UserGroup(*user);
            d.succeed = true;
        }
        return d;
    }
    if (!PasswordProtectionOn()) {
        d.groupName = kGuestGroup;
        d.succeed = true;
        return d;
    }
    if (!request.mustLogin) {
        d.groupName = CurrentPrivilegeGroup();
        bool allowed = true;
        // PrivNone asks for nothing in particular, so the group's privileges are not read.
        if (request.privilege > 0) {
            auto privileges = GroupPrivileges(*d.groupName);
            if (!privileges)
                allowed = *d.groupName == kFullPrivilegesGroup;
            else if (!privileges->empty())
                allowed = granted(*privileges, request.privilege);
        }
        if (!allowed && request.showMessage)
            MsgBox(
                "This Feature has been disabled for the current user by Group Policy.\r\n"
                "Please contact your local system administrator to enabled it",
                vbExclamation + vbOKOnly, "Restricted Area");
        d.succeed = allowed;
        return d;
    }
    auto user = dialog ? dialog(false) : std::nullopt;
    if (!user) return d;
    // Set before the privilege is judged, so a refused caller still learns which group it was.
    d.groupName = UserGroup(*user);
    if (*d.groupName == kFullPrivilegesGroup || request.privilege <= 0) {
        d.succeed = true;
    } else {
        // A group without a key yields an empty string, in which every position lies past the end.
        d.succeed =
            granted(GroupPrivileges(*d.groupName).value_or(std::string()), request.privilege);
    }
    return d;
}

}  // namespace lumi
