#pragma once

// The user and group administration without windows: the two models loaded
// from the user store, the checks of the user and group dialogs, and every
// command of the administration window, each writing the store at once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pluginhost/users/clsGroups.h"
#include "pluginhost/users/clsUsers.h"

namespace lumi {

// What an edit dialog shows in its password boxes for a stored password: a
// fixed run of the character of code 255 (stored hashes have no length).
inline const std::string kPasswordPlaceholder(8, '\xFF');

// A message the window shows: text, title and MsgBox style.
struct AdminMessage {
    std::string prompt;
    std::string title;
    int style = 0;
};

struct UserRow {
    std::string userName, group, fullName;
};
struct GroupRow {
    std::string groupName, summary;
};

// The fields of the user dialog. The password is the typed text (UTF-8), or
// begins with the placeholder when it was left as shown.
struct UserFields {
    std::string userName;
    std::string fullName;
    std::string password;
    std::string confirmPassword;
    bool administrator = false;
    std::string group;
};

// The fields of the group dialog: the name and the eleven check boxes in
// list order ("Change Global Settings" .. "Change Extended Settings!").
struct GroupFields {
    std::string groupName;
    std::array<bool, 11> allowed{};
};

// The privilege each check box of the group dialog stands for.
Privileges privilegeOfListPosition(int position);
// The eleven captions of the group dialog's list.
const std::array<const char*, 11>& privilegeCaptions();

class UserAdmin {
  public:
    // Loads users, then groups (an empty store gets the default
    // administrator and the group "Guest").
    void load();

    const clsUsers& users() const { return users_; }
    const clsGroups& groups() const { return groups_; }
    std::vector<UserRow> userRows() const;
    std::vector<GroupRow> groupRows() const;

    // The protection switch of the main application.
    static bool protection();
    [[nodiscard]] static bool setProtection(bool on);

    // The group dialog's list: the store's group keys, or "Guest" alone.
    static std::vector<std::string> groupChoices();

    // The checks of the user dialog's OK; nullopt when the fields pass.
    // `editing` is the model position of the user edited, -1 for a new one.
    // The model's position is the same afterwards.
    std::optional<AdminMessage> checkUser(const UserFields& f, int16_t editing) const;
    std::optional<AdminMessage> checkGroup(const GroupFields& f, int16_t editing) const;

    // The fields an edit of the named user starts with, and whether the
    // dialog may offer "Ordinary User"; nullopt when there is no such user.
    std::optional<UserFields> userForEdit(const std::string& name, bool* mayBeOrdinary) const;
    std::optional<GroupFields> groupForEdit(const std::string& name) const;

    // The commands. Each writes the store at once; false (and the reason in
    // *error) when the store refused, the models then stay as they were.
    bool addUser(const UserFields& f, std::string* error = nullptr);
    bool editUser(const std::string& name, const UserFields& f, std::string* error = nullptr);
    // Refuses (with its message) the last administrator.
    std::optional<AdminMessage> deleteUserRefusal(const std::string& name) const;
    void deleteUser(const std::string& name);
    bool addGroup(const GroupFields& f, std::string* error = nullptr);
    bool editGroup(const std::string& name, const GroupFields& f, std::string* error = nullptr);
    // Refuses the last group and "Guest".
    std::optional<AdminMessage> deleteGroupRefusal(const std::string& name) const;
    void deleteGroup(const std::string& name);

  private:
    mutable clsUsers users_;
    mutable clsGroups groups_;
};

}  // namespace lumi
