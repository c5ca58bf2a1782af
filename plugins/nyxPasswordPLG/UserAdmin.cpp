/*
 * Keeps two in-memory models, users and groups, in step with a store that holds one key per
 * record. Adds and edits change the model, save the record and undo the model change if the save
 * fails; deletes remove the key and then the model entry. Both models work through a current
 * position counted from 1, and getters and setters act on the record there, so methods position
 * the model before touching it. The check and refusal methods only return a message: the caller
 * must ask them first, because the commands do not repeat them, apart from the reserved name in
 * addGroup.
 */
#include "plugins/nyxPasswordPLG/UserAdmin.h"

#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/UserStore.h"

namespace lumi {

namespace {

// Runs parallel to privilegeCaptions(): position 1 is PrivTransmit here and "Transmit" there.
// Reorder both together, or a check box would grant a different privilege from the one its caption
// names.
constexpr Privileges kListPrivileges[11] = {
    PrivOptions,      PrivTransmit,     PrivGetInfo,        PrivAddDisplay,
    PrivRenDisplay,   PrivDelDisplay,   PrivDisplaySetting, PrivBrightSettins,
    PrivCommSettings, PrivManagePlugin, PrivAdvancedOptions};

// The byte 0xFF cannot occur in UTF-8, so typed text never starts with it and one byte is enough
// to recognise the placeholder. An empty string counts as typed, which lets an edit set an empty
// password.
bool typedPassword(const std::string& text) {
    return text.rfind(kPasswordPlaceholder.substr(0, 1), 0) != 0;
}

// Keeps the model's position while a check walks it.
template <class Model>
struct KeepIndex {
    Model& model;
    int16_t index;
    explicit KeepIndex(Model& m) : model(m), index(m.Index()) {}
    // Runs on every way out of the scope, so a check that returns from the middle of its loop
    // still puts the position back.
    ~KeepIndex() { model.Index(index); }
};

}  // namespace

// The position must be 0 to 10; the array access is not range-checked.
Privileges privilegeOfListPosition(int position) { return kListPrivileges[position]; }

const std::array<const char*, 11>& privilegeCaptions() {
    static const std::array<const char*, 11> captions = {"Change Global Settings",
                                                         "Transmit",
                                                         "Get Sign Info",
                                                         "Add New Display",
                                                         "Rename Display",
                                                         "Delete Display",
                                                         "Change Display Settings",
                                                         "Change Brightness Settings",
                                                         "Change Communication Settings",
                                                         "Manage Plug-ins",
                                                         "Change Extended Settings!"};
    return captions;
}

void UserAdmin::load() {
    // Starting from fresh models lets load() be called again after the store has changed without
    // keeping the earlier entries.
    users_ = clsUsers();
    groups_ = clsGroups();
    (void)LoadUserModel(users_);
    (void)LoadGroupModel(groups_);
}

std::vector<UserRow> UserAdmin::userRows() const {
    // Reading a row means moving the position, even in a const method; this is why the models are
    // mutable and why the position is restored.
    KeepIndex keep(users_);
    std::vector<UserRow> rows;
    for (int16_t i = 1; i <= users_.UserCount(); ++i) {
        users_.Index(i);
        rows.push_back({users_.UserName(), users_.Group(), users_.FullName()});
    }
    return rows;
}

std::vector<GroupRow> UserAdmin::groupRows() const {
    KeepIndex keep(groups_);
    std::vector<GroupRow> rows;
    for (int16_t i = 1; i <= groups_.GroupCount(); ++i) {
        groups_.Index(i);
        // Both calls work on the group just selected by Index(i), so the summary belongs to the
        // name beside it.
        rows.push_back({groups_.GroupName(), PrivilegeSummary(BuildPrivilegeString(groups_))});
    }
    return rows;
}

bool UserAdmin::protection() {
    // A missing value reads as "0", so protection is off until it has been switched on.
    return Val(GetRegValue("LumicueLite", "Password", "MainApp", "0")) == 1;
}

bool UserAdmin::setProtection(bool on) {
    SetRegValue("LumicueLite", "Password", "MainApp", on ? "1" : "0");
    // Success is judged by reading the value back. The default here is empty, so a missing value
    // matches neither "1" nor "0" and gives false.
    return GetRegValue("LumicueLite", "Password", "MainApp", "") == (on ? "1" : "0");
}

std::vector<std::string> UserAdmin::groupChoices() {
    std::vector<std::string> keys;
    // Reads the store rather than the model, which is why the method can be static. No keys and a
    // failed read both end in the single choice "Guest".
    if (GetKeys(kGroupsKey, keys) <= 0) return {kGuestGroup};
    return keys;
}

std::optional<AdminMessage> UserAdmin::checkUser(const UserFields& f, int16_t editing) const {
    if (f.userName.empty())
        return AdminMessage{"Invalid User Name", "Password Validation", vbCritical};
    // Letter case is ignored: "abc" confirmed by "ABC" passes, "abc" by "abcd" does not. Two empty
    // passwords match, so an empty password is accepted.
    if (!iequals(f.password, f.confirmPassword)) {
        return AdminMessage{
            "The new password was not correctly confirmed. Be sure that the new "
            "confirmation password exactly matches the new password",
            "Password Confirmation", vbCritical};
    }
    KeepIndex keep(users_);
    for (int16_t i = 1; i <= users_.UserCount(); ++i) {
        // An edited user may keep its own name. With editing = 2 the second row is skipped; -1
        // skips none, since positions start at 1.
        if (i == editing) continue;
        users_.Index(i);
        // Store keys ignore letter case, so neither may the names.
        if (iequals(users_.UserName(), f.userName)) {
            return AdminMessage{"User Name already exists.\r\nPlease choose a different username",
                                "Password Validation", vbCritical};
        }
    }
    return std::nullopt;
}

std::optional<AdminMessage> UserAdmin::checkGroup(const GroupFields& f, int16_t editing) const {
    if (f.groupName.empty())
        return AdminMessage{"Invalid Group Name", "Group Validation", vbCritical};
    // Store keys ignore letter case: "full PRIVILEGES" would be the reserved group.
    if (iequals(f.groupName, kFullPrivilegesGroup)) {
        return AdminMessage{"Reserved Group.\r\nPlease choose a different group name",
                            "Group Validation", vbCritical};
    }
    // Placed after the two checks that need only the typed name; from here on the model's position
    // moves.
    KeepIndex keep(groups_);
    for (int16_t i = 1; i <= groups_.GroupCount(); ++i) {
        if (i == editing) continue;
        groups_.Index(i);
        if (iequals(groups_.GroupName(), f.groupName)) {
            return AdminMessage{"Group already exists.\r\nPlease choose a different group name",
                                "Group Validation", vbCritical};
        }
    }
    return std::nullopt;
}

std::optional<UserFields> UserAdmin::userForEdit(const std::string& name,
                                                 bool* mayBeOrdinary) const {
    const int16_t at = users_.FindUser(name);
    // The Find methods give a position from 1 upwards, so zero or less means there is no such
    // record.
    if (at <= 0) return std::nullopt;
    users_.Index(at);
    UserFields f;
    f.userName = users_.UserName();
    f.fullName = users_.FullName();
    // The stored hash never reaches the dialog. If the placeholder comes back unchanged, editUser
    // leaves the password alone.
    f.password = f.confirmPassword = kPasswordPlaceholder;
    f.administrator = users_.UserType() != 0;
    f.group = users_.Group();
    // Only the sole remaining administrator is barred from becoming an ordinary user. The caller
    // may pass null when it does not need the answer.
    if (mayBeOrdinary) {
        *mayBeOrdinary = !(users_.UserType() == 1 && IsLastAdministrator(users_, name));
    }
    // On return the model stands on the named user, whatever the check above did to the position.
    users_.Index(at);
    return f;
}

std::optional<GroupFields> UserAdmin::groupForEdit(const std::string& name) const {
    const int16_t at = groups_.FindGroup(name);
    if (at <= 0) return std::nullopt;
    groups_.Index(at);
    GroupFields f;
    f.groupName = groups_.GroupName();
    // Privileges are kept as the texts "True" and "False"; any other text leaves the box
    // unchecked.
    for (int i = 0; i < 11; ++i) f.allowed[i] = groups_.Privilege(kListPrivileges[i]) == "True";
    return f;
}

bool UserAdmin::addUser(const UserFields& f, std::string* error) {
    // The setters below act on the current record, so the insert has to come first.
    users_.InsertUser(f.userName);
    users_.FullName(f.fullName);
    users_.Password(hashTypedPassword(f.password));
    users_.PwdSize(kPwdSizeHashed);
    users_.UserType(f.administrator ? 1 : 0);
    users_.Group(f.group);
    const StoreResult saved = SaveCurrentUser(users_);
    if (!saved) {
        // Without this the list would show a user that the store does not hold.
        users_.RemoveUser(f.userName);
        if (error) *error = saved.error;
        return false;
    }
    return true;
}

bool UserAdmin::editUser(const std::string& name, const UserFields& f, std::string* error) {
    const int16_t at = users_.FindUser(name);
    // Here false comes with *error untouched, so a caller cannot rely on a reason being filled in.
    if (at <= 0) return false;
    users_.Index(at);
    // Taken after the position is set and before the first setter. Restoring it brings back the
    // old fields and also the position that SaveCurrentUser writes from.
    const clsUsers before = users_;
    users_.UserName(f.userName);
    users_.FullName(f.fullName);
    if (typedPassword(f.password)) {
        users_.Password(hashTypedPassword(f.password));
        users_.PwdSize(kPwdSizeHashed);
    }
    users_.UserType(f.administrator ? 1 : 0);
    users_.Group(f.group);
    // Store keys ignore letter case: a name that changes only its case
    // replaces the one key, which goes back as it was if that fails.
    const bool sameKey = iequals(name, f.userName);
    if (sameKey && name != f.userName) DeleteUserKey(name);
    // Otherwise the new key is written first: a failure leaves the user as it was.
    const StoreResult saved = SaveCurrentUser(users_);
    if (!saved) {
        users_ = before;
        if (sameKey && name != f.userName) (void)SaveCurrentUser(users_);
        if (error) *error = saved.error;
        return false;
    }
    if (!sameKey) DeleteUserKey(name);
    return true;
}

std::optional<AdminMessage> UserAdmin::deleteUserRefusal(const std::string& name) const {
    const int16_t at = users_.FindUser(name);
    if (at <= 0) return std::nullopt;
    users_.Index(at);
    if (users_.UserType() == 1 && IsLastAdministrator(users_, name)) {
        return AdminMessage{"There must be at least one Administrator", "Delete Validation",
                            vbCritical};
    }
    return std::nullopt;
}

void UserAdmin::deleteUser(const std::string& name) {
    if (users_.FindUser(name) <= 0) return;
    // Users in the store and in the model go together; the last-administrator rule is not tested
    // here but in deleteUserRefusal.
    DeleteUserKey(name);
    users_.RemoveUser(name);
}

bool UserAdmin::addGroup(const GroupFields& f, std::string* error) {
    // Tested again here, before the model is touched, so that a caller that skipped checkGroup
    // cannot store the reserved name.
    if (iequals(f.groupName, kFullPrivilegesGroup)) {
        if (error) *error = "Reserved Group";
        return false;
    }
    groups_.InsertGroup(f.groupName);
    for (int i = 0; i < 11; ++i)
        groups_.Privilege(kListPrivileges[i], f.allowed[i] ? "True" : "False");
    const StoreResult saved = SaveCurrentGroup(groups_);
    if (!saved) {
        groups_.RemoveGroup(f.groupName);
        if (error) *error = saved.error;
        return false;
    }
    return true;
}

bool UserAdmin::editGroup(const std::string& name, const GroupFields& f, std::string* error) {
    const int16_t at = groups_.FindGroup(name);
    if (at <= 0) return false;
    groups_.Index(at);
    const clsGroups before = groups_;
    groups_.GroupName(f.groupName);
    for (int i = 0; i < 11; ++i)
        groups_.Privilege(kListPrivileges[i], f.allowed[i] ? "True" : "False");
    // Store keys ignore letter case: a name that changes only its case
    // replaces the one key.
    const bool caseOnly = name != f.groupName && iequals(name, f.groupName);
    if (caseOnly) DeleteGroupKey(name);
    const StoreResult saved = SaveCurrentGroup(groups_);
    if (!saved) {
        groups_ = before;
        if (caseOnly) (void)SaveCurrentGroup(groups_);
        if (error) *error = saved.error;
        return false;
    }
    if (name != f.groupName) {
        // The group's users move along, or their next login would be refused.
        KeepIndex keep(users_);
        // Reached only after the group was saved, so no user is pointed at a group the store
        // refused. A change of case counts too, because the comparison below is exact. Each match
        // is written to the store at once.
        for (int16_t i = 1; i <= users_.UserCount(); ++i) {
            users_.Index(i);
            if (users_.Group() != name) continue;
            users_.Group(f.groupName);
            WriteUserString(users_.UserName(), "Group", f.groupName);
        }
        // After a change of case only, the old name still addresses the key just saved, and
        // deleting it would lose the group.
        if (!iequals(name, f.groupName)) DeleteGroupKey(name);
    }
    return true;
}

std::optional<AdminMessage> UserAdmin::deleteGroupRefusal(const std::string& name) const {
    // Tested before the name, so a lone "Guest" gets the "at least one Group" message and not the
    // one about Guest.
    if (groups_.GroupCount() < 2) {
        return AdminMessage{"There must be at least one Group", "Delete Validation", vbCritical};
    }
    if (name == kGuestGroup) {
        return AdminMessage{
            "This group is used when no password authentication is required\r\n"
            "Change the privileges by Editing this group;\r\n"
            "or select the 'Enable Password Protection for the Main Application' "
            "check box",
            "Delete Validation", vbCritical};
    }
    return std::nullopt;
}

void UserAdmin::deleteGroup(const std::string& name) {
    if (groups_.FindGroup(name) <= 0) return;
    // Users of this group are not touched and keep its name as their group value.
    DeleteGroupKey(name);
    groups_.RemoveGroup(name);
}

}  // namespace lumi
