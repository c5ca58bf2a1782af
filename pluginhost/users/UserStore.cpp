/*
 * Reads and writes users and groups as registry keys, and moves them between the store and the
 * clsUsers and clsGroups models. Loading enumerates the key names, inserts one model entry for
 * each and fills it value by value, while PwdSize records which form the password has. Saving
 * takes the model's current entry, refuses a name that clashes in letter case, and hands its
 * values to writeAll, which reports a failure. The simpler Write and Delete functions go through
 * RegistryRoutines and report nothing. Both ways rely on text and binary data ending in a 0 byte.
 */
#include "pluginhost/users/UserStore.h"

#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/RegistryStore.h"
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

// With `array` the last byte is dropped whatever it is, because the writers here close binary data
// with a 0: the bytes "1", "2", 0 give "12". Empty data is handled apart, since there is no last
// byte to step back over.
std::string textOf(const Variant& v, bool array) {
    if (v.isBytes()) {
        const auto& b = v.bytes();
        if (!array) return std::string(b.begin(), b.end());
        return b.empty() ? std::string() : std::string(b.begin(), b.end() - 1);
    }
    return v.toString();
}

// The key is created under `base` first, and only then does the root move to the key itself for
// the value. A failure at either step is dropped, so code that must know the outcome goes through
// writeAll.
void write(const std::string& base, const std::string& name, const std::string& valueName,
           const Variant& value, int32_t type) {
    RegistryRoutines reg = at(base);
    if (reg.CreateKey(name).empty()) return;
    reg.KeyRoot(base + "\\" + name);
    (void)reg.SetRegistryValue(valueName, value, type);
}

RegValue textValue(const std::string& text) { return RegValue{REG_SZ, text + '\0'}; }
RegValue binaryValue(const std::string& text) { return RegValue{REG_BINARY, text + '\0'}; }

using Values = std::vector<std::pair<std::string, RegValue>>;

// Replaces the first value whose name matches without regard to case, keeping the stored spelling
// of the name, and appends only when none does. Values with other names stay as they are.
void put(Values& values, const std::string& name, const RegValue& v) {
    for (auto& [n, old] : values)
        if (iequals(n, name)) {
            old = v;
            return;
        }
    values.emplace_back(name, v);
}

StoreResult failed(std::string error) { return StoreResult{false, std::move(error)}; }

std::string storeError(const char* what) {
    std::string why = RegistryStore::instance().lastError();
    return std::string(what) + (why.empty() ? std::string() : ": " + why);
}

// Refuses `name` under `base` when a stored key differs from it only in letter case.
StoreResult checkLetterCase(const char* base, const std::string& name, const char* kind) {
    // A backslash separates key levels, so a name such as "a\b" would address key "b" below "a",
    // and an empty name would leave no key of its own to write to.
    if (name.empty() || name.find('\\') != std::string::npos)
        return failed(std::string("Invalid ") + kind + " name");
    std::vector<std::string> names;
    long rc = RegistryStore::instance().subkeys(HKEY_LOCAL_MACHINE, base, names);
    // A missing base key is no error: it means that nothing has been saved yet, so no name can
    // clash.
    if (rc != kRegOk && rc != kRegNotFound)
        return failed(storeError("The user store cannot be read"));
    // An exact match passes, because saving under the same name is an update. With "Bob" stored,
    // "Bob" goes through and "bob" is refused.
    for (const auto& n : names)
        if (n != name && iequals(n, name))
            return failed(std::string("A ") + kind + " named \"" + n + "\" already exists; " +
                          kind + " names must differ in more than letter case");
    return {};
}

// Writes the values into base\name in one change of the store.
StoreResult writeAll(const char* base, const std::string& name, const Values& changes,
                     bool create) {
    long rc = RegistryStore::instance().editValues(
        HKEY_LOCAL_MACHINE, std::string(base) + "\\" + name,
        [&](Values& values) {
            for (const auto& [n, v] : changes) put(values, n, v);
            return true;
        },
        create);
    // Reported apart from other failures: it tells the caller that the key is gone, not that the
    // store is broken.
    if (rc == kRegNotFound) return failed("\"" + name + "\" is not in the user store");
    if (rc != kRegOk) return failed(storeError("The user store could not be written"));
    return {};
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
    // An empty name reads the value from the base key itself, not from a path that ends in a
    // backslash.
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
    // The closing 0 that reading with kind "Array" takes off again.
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
    // Existence is tested before the read because ReadGroupValue gives "" both for a missing group
    // and for a group without the value; only the first may become nullopt.
    if (!reg.KeyExists()) return std::nullopt;
    return ReadGroupValue(group, "Privileges", "Array");
}

std::string PrivilegeSummary(const std::string& privileges) {
    // The eleventh privilege is not looked at: "11111111110" is full access, while "00000000001"
    // is only limited. The length test keeps a shorter string of ones from counting as full.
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

// The name check and the hashing come before the single write at the end, so a failure in either
// leaves the stored entry untouched.
StoreResult SaveCurrentUser(const clsUsers& users) {
    const std::string name = users.UserName();
    if (auto r = checkLetterCase(kUsersKey, name, "user"); !r) return r;
    Values v;
    v.emplace_back("FullName", textValue(users.FullName()));
    const int16_t size = users.PwdSize();
    // An old digest keeps its form, also one whose length digits read 0.
    const std::string& pwd = users.Password();
    // A size of 0 alone is ambiguous, so the text must also look like a digest: nine characters
    // with a dash as the fifth. Anything else with size 0 is hashed as a plain password.
    const bool oldDigest = size > 0 || (size == 0 && pwd.size() == 9 && pwd[4] == '-');
    if (oldDigest) {
        // Puts the length digits back in front of the digest, the layout that LoadUserModel splits
        // again: size 8 gives "8" and then the nine characters.
        v.emplace_back("Pwd", binaryValue(std::to_string(size) + users.Password()));
    } else {
        // A password marked as hashed is stored as it stands, since hashing it again would make it
        // unverifiable. Plain text is in Windows-1252 and has to become UTF-8 first, because the
        // typed form hashes UTF-8 bytes.
        std::string hash = size == kPwdSizeHashed
                               ? users.Password()
                               : hashTypedPassword(cp1252ToUtf8(users.Password()));
        if (hash.empty()) return failed("The password could not be hashed");
        v.emplace_back("Pwd", binaryValue(hash));
    }
    v.emplace_back("Type", textValue(std::to_string(users.UserType())));
    v.emplace_back("Group", textValue(users.Group()));
    // EncType goes into the same change as Pwd because the loader picks the form by it; a hash
    // stored without it would be cut up as an old digest.
    if (!oldDigest) v.emplace_back("EncType", textValue(kEncHashed));
    return writeAll(kUsersKey, name, v, true);
}

StoreResult SaveCurrentGroup(const clsGroups& groups) {
    const std::string name = groups.GroupName();
    if (auto r = checkLetterCase(kGroupsKey, name, "group"); !r) return r;
    return writeAll(
        kGroupsKey, name,
        {{"GroupName", textValue(name)}, {"Privileges", textValue(BuildPrivilegeString(groups))}},
        true);
}

// The key is not created when it is missing, so a password update cannot bring back a user who was
// deleted in the meantime.
StoreResult StoreUserPassword(const std::string& user, const std::string& pwd,
                              const std::string& encType) {
    if (user.empty() || user.find('\\') != std::string::npos) return failed("Invalid user name");
    return writeAll(kUsersKey, user, {{"Pwd", binaryValue(pwd)}, {"EncType", textValue(encType)}},
                    false);
}

std::optional<std::vector<std::string>> ReadUserNames(std::string& error) {
    std::vector<std::string> names;
    long rc = RegistryStore::instance().subkeys(HKEY_LOCAL_MACHINE, kUsersKey, names);
    // A missing Users key gives an empty list, which LoadUserModel takes as the sign to create the
    // first administrator; every other failure must stay apart from it, or a damaged store would
    // be given a new default account.
    if (rc == kRegOk || rc == kRegNotFound) return names;
    error = storeError("The user store cannot be read");
    return std::nullopt;
}

StoreResult LoadUserModel(clsUsers& users) {
    std::string error;
    auto names = ReadUserNames(error);
    if (!names) return failed(error);
    if (names->empty()) {
        users.InsertUser("Administrator");
        users.FullName("System Administrator");
        users.UserType(1);
        users.Group(kFullPrivilegesGroup);
        std::string pwd = DefaultAdministratorPassword();
        users.Password(pwd);
        // The setting may hold either form, and this mark tells SaveCurrentUser whether to hash
        // it. For plain text only the store gets the hash; the model keeps the text.
        users.PwdSize(isPasswordHash(pwd) ? kPwdSizeHashed : kPwdSizePlain);
        return SaveCurrentUser(users);
    }
    for (const auto& name : *names) {
        users.InsertUser(name);
        users.FullName(ReadUserValue(name, "FullName", "String"));
        std::string enc = ReadUserValue(name, "EncType", "String");
        std::string pwd = ReadUserValue(name, "Pwd", "Array");
        if (enc == kEncHashed) {
            users.Password(pwd);
            users.PwdSize(kPwdSizeHashed);
        } else if (enc == "Enc1" || enc == "Enc2") {
            // Enc1 is keyed by the stored spelling of the name and Enc2 by its capitals. The
            // result is marked as plain, so the next save of this user replaces the scrambled form
            // with a hash.
            users.Password(UnscrambleText(pwd, enc == "Enc1" ? name : toUpper(name)));
            users.PwdSize(kPwdSizePlain);
        } else {
            // The digest is the last nine characters and what stands before it is the length. For
            // "12" and a digest, 11 characters in all, cut is 2 and the length 12; with nine
            // characters or fewer the whole text is the digest and no digits remain.
            size_t cut = pwd.size() > 9 ? pwd.size() - 9 : 0;
            double length = Val(pwd.substr(0, cut));
            users.Password(pwd.substr(cut));
            // The length digits as they stand (none read as 0).
            users.PwdSize(length >= 0 && length <= 32767 ? static_cast<int16_t>(length)
                                                         : int16_t{0});
        }
        users.UserType(
            static_cast<int32_t>(roundHalfEven(Val(ReadUserValue(name, "Type", "String")))));
        users.Group(ReadUserValue(name, "Group", "String"));
    }
    return {};
}

// Groups are added to what the model already holds, so loading twice into one model would list
// them twice. After a load the last group read is the current one.
StoreResult LoadGroupModel(clsGroups& groups) {
    std::vector<std::string> names;
    long rc = RegistryStore::instance().subkeys(HKEY_LOCAL_MACHINE, kGroupsKey, names);
    if (rc != kRegOk && rc != kRegNotFound)
        return failed(storeError("The user store cannot be read"));
    if (names.empty()) {
        groups.InsertGroup(kGuestGroup);
        // Sets privileges 1 to 10 and leaves PrivAdvancedOptions off, so the saved string is
        // "11111111110", which PrivilegeSummary still calls full access.
        for (int p = 1; p <= 10; ++p) groups.Privilege(static_cast<Privileges>(p), "True");
        return SaveCurrentGroup(groups);
    }
    for (const auto& name : names) {
        groups.InsertGroup(name);
        std::string s = ReadGroupValue(name, "Privileges", "Array");
        // Positions past the end of a short or missing string count as off: "101" turns on the
        // first and third privileges and clears the other nine.
        for (size_t i = 0; i < kPrivilegeCount; ++i)
            groups.Privilege(kStringOrder[i], i < s.size() && s[i] == '1' ? "True" : "False");
    }
    return {};
}

// Walks the model through its current index, which is why the index is kept and put back. Names
// are compared exactly. The result is also true when `name` is no administrator and nobody else is
// one.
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
