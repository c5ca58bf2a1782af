#include "pluginhost/users/UserStore.h"

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/Text.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/PasswordScrambler.h"

namespace lumi {
namespace {

RegistryRoutines at(const std::string& path) {
    RegistryRoutines reg;
    reg.hKey(HKEY_LOCAL_MACHINE);
    reg.KeyRoot(path);
    return reg;
}

std::string textOf(const Variant& v, bool array) {
    if (v.isBytes()) {
        const auto& b = v.bytes();
        if (!array) return std::string(b.begin(), b.end());
        return b.empty() ? std::string() : std::string(b.begin(), b.end() - 1);
    }
    return v.toString();
}

void write(const std::string& base, const std::string& name, const std::string& valueName,
           const Variant& value, int32_t type) {
    RegistryRoutines reg = at(base);
    if (reg.CreateKey(name).empty()) return;
    reg.KeyRoot(base + "\\" + name);
    trappedVoid("UserStore.write", [&] { (void)reg.SetRegistryValue(valueName, value, type); });
}

// The numbers of the privilege string's positions, in the order the group
// model's flags are listed.
constexpr Privileges kStringOrder[kPrivilegeCount] = {
    PrivAddDisplay,     PrivBrightSettins, PrivCommSettings,   PrivDelDisplay,
    PrivDisplaySetting, PrivGetInfo,       PrivManagePlugin,   PrivOptions,
    PrivRenDisplay,     PrivTransmit,      PrivAdvancedOptions};

}  // namespace

int16_t GetKeys(const std::string& sKey, std::vector<std::string>& keys) {
    keys = RegistryRoutines().EnumRegistryKeys(HKEY_LOCAL_MACHINE, sKey);
    return static_cast<int16_t>(keys.size());
}

int16_t CountKey(const std::string& sKey) {
    std::vector<std::string> keys;
    return GetKeys(sKey, keys);
}

std::string ReadStoreValue(const std::string& base, const std::string& name,
                           const std::string& valueName, const std::string& kind) {
    RegistryRoutines reg = at(base + "\\" + name);
    if (name.empty()) reg.KeyRoot(base);
    return textOf(reg.GetRegistryValue(valueName, std::string()), kind == "Array");
}

void WriteStoreString(const std::string& base, const std::string& name,
                      const std::string& valueName, const std::string& value) {
    write(base, name, valueName, value, REG_SZ);
}

void WriteStoreBinary(const std::string& base, const std::string& name,
                      const std::string& valueName, const std::string& value) {
    Variant::Bytes bytes(value.begin(), value.end());
    bytes.push_back(0);
    write(base, name, valueName, bytes, REG_BINARY);
}

std::string ReadUserValue(const std::string& user, const std::string& valueName,
                          const std::string& kind) {
    return ReadStoreValue(kUsersKey, user, valueName, kind);
}
void WriteUserString(const std::string& user, const std::string& valueName,
                     const std::string& value) {
    WriteStoreString(kUsersKey, user, valueName, value);
}
void WriteUserBinary(const std::string& user, const std::string& valueName,
                     const std::string& value) {
    WriteStoreBinary(kUsersKey, user, valueName, value);
}
std::string ReadGroupValue(const std::string& group, const std::string& valueName,
                           const std::string& kind) {
    return ReadStoreValue(kGroupsKey, group, valueName, kind);
}
void WriteGroupString(const std::string& group, const std::string& valueName,
                      const std::string& value) {
    WriteStoreString(kGroupsKey, group, valueName, value);
}
void DeleteUserKey(const std::string& user) {
    if (!user.empty()) (void)at(kUsersKey).DeleteKey(user);
}
void DeleteGroupKey(const std::string& group) {
    if (!group.empty()) (void)at(kGroupsKey).DeleteKey(group);
}

std::optional<std::string> GroupPrivileges(const std::string& group) {
    if (group.empty() || group.find('\\') != std::string::npos) return std::nullopt;
    RegistryRoutines reg = at(kGroupsKey);
    reg.Subkey(group);
    if (!reg.KeyExists()) return std::nullopt;
    return ReadGroupValue(group, "Privileges", "Array");
}

std::string PrivilegeSummary(const std::string& privileges) {
    if (privileges.size() >= 10 && privileges.substr(0, 10) == std::string(10, '1'))
        return "Full Access";
    if (privileges.find('1') != std::string::npos) return "Limited Access";
    return "No Access";
}

std::string BuildPrivilegeString(const clsGroups& groups) {
    std::string s;
    for (Privileges p : kStringOrder) s += groups.Privilege(p) == "True" ? '1' : '0';
    return s;
}

void SaveCurrentUser(const clsUsers& users) {
    const std::string name = users.UserName();
    if (name.empty()) return;
    WriteUserString(name, "FullName", users.FullName());
    const int16_t size = users.PwdSize();
    if (size > 0) {
        WriteUserBinary(name, "Pwd", std::to_string(size) + users.Password());
    } else {
        std::string hash =
            size == kPwdSizeHashed ? users.Password() : hashPasswordIgnoringCase(users.Password());
        if (!hash.empty()) WriteUserBinary(name, "Pwd", hash);
    }
    WriteUserString(name, "Type", std::to_string(users.UserType()));
    WriteUserString(name, "Group", users.Group());
    if (size <= 0) WriteUserString(name, "EncType", kEncHashed);
}

void SaveCurrentGroup(const clsGroups& groups) {
    const std::string name = groups.GroupName();
    if (name.empty()) return;
    WriteGroupString(name, "GroupName", name);
    WriteGroupString(name, "Privileges", BuildPrivilegeString(groups));
}

void LoadUserModel(clsUsers& users) {
    std::vector<std::string> names;
    if (GetKeys(kUsersKey, names) == 0) {
        users.InsertUser("Administrator");
        users.FullName("System Administrator");
        users.UserType(1);
        users.Group(kFullPrivilegesGroup);
        std::string pwd = DefaultAdministratorPassword();
        users.Password(pwd);
        users.PwdSize(isPasswordHash(pwd) ? kPwdSizeHashed : kPwdSizePlain);
        SaveCurrentUser(users);
        return;
    }
    for (const auto& name : names) {
        users.InsertUser(name);
        users.FullName(ReadUserValue(name, "FullName", "String"));
        std::string enc = ReadUserValue(name, "EncType", "String");
        std::string pwd = ReadUserValue(name, "Pwd", "Array");
        if (enc == kEncHashed) {
            users.Password(pwd);
            users.PwdSize(kPwdSizeHashed);
        } else if (enc == "Enc1" || enc == "Enc2") {
            users.Password(UnscrambleText(pwd, enc == "Enc1" ? name : toUpper(name)));
            users.PwdSize(kPwdSizePlain);
        } else {
            size_t cut = pwd.size() > 9 ? pwd.size() - 9 : 0;
            double length = Val(pwd.substr(0, cut));
            users.Password(pwd.substr(cut));
            users.PwdSize(length >= 1 && length < 32767 ? static_cast<int16_t>(length)
                                                        : int16_t{1});
        }
        users.UserType(
            static_cast<int32_t>(roundHalfEven(Val(ReadUserValue(name, "Type", "String")))));
        users.Group(ReadUserValue(name, "Group", "String"));
    }
}

void LoadGroupModel(clsGroups& groups) {
    std::vector<std::string> names;
    if (GetKeys(kGroupsKey, names) == 0) {
        groups.InsertGroup(kGuestGroup);
        for (int p = 1; p <= 10; ++p) groups.Privilege(static_cast<Privileges>(p), "True");
        SaveCurrentGroup(groups);
        return;
    }
    for (const auto& name : names) {
        groups.InsertGroup(name);
        std::string s = ReadGroupValue(name, "Privileges", "Array");
        for (size_t i = 0; i < kPrivilegeCount; ++i)
            groups.Privilege(kStringOrder[i], i < s.size() && s[i] == '1' ? "True" : "False");
    }
}

bool IsLastAdministrator(clsUsers& users, const std::string& name) {
    const int16_t keep = users.Index();
    bool last = true;
    for (int16_t i = 1; i <= users.UserCount() && last; ++i) {
        users.Index(i);
        if (users.UserName() != name && users.UserType() == 1) last = false;
    }
    users.Index(keep);
    return last;
}

std::string DefaultAdministratorPassword() {
    return GetRegValue("LumicueLite", "Password", "DefaultAdminPassword", "KLIMFOTY");
}

}  // namespace lumi
