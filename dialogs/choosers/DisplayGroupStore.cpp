/*
 * Keeps the display groups as two linked sets of registry values: a count per group and numbered
 * entries for its members. The count decides how far an entry list is read, so operations that
 * add, move or drop entries also rewrite or delete the count. Renaming and removing a display work
 * the other way round: they scan the entries by their data and find the group from the entry's
 * name.
 */
#include "dialogs/choosers/DisplayGroupStore.h"

#include "dialogs/choosers/DisplayColumns.h"
#include "dialogs/shared/modRegAccess.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace {
constexpr const char* kGroupApp = "Lumicue3";
constexpr const char* kGroupNames = "MultipleLocationName";
constexpr const char* kGroupData = "MultipleLocationData";

std::string entryName(const std::string& group, int i) { return group + "-" + std::to_string(i); }

// The result lies between 0 and 100000: leadingNumber reads digits only, so "-5" gives 0, and the
// upper limit keeps a damaged count from driving the entry loops for ages.
int countOf(const std::string& text) {
    const long long n = leadingNumber(text);
    return n > 100000 ? 100000 : static_cast<int>(n);
}
}  // namespace

std::vector<DisplayGroup> DisplayGroupStore::groups() {
    std::vector<DisplayGroup> out;
    for (const auto& [name, data] : EnumSettings(kGroupApp, kGroupNames))
        out.push_back({name, data.toString()});
    return out;
}

int DisplayGroupStore::count(const std::string& group) {
    return countOf(GetRegValue(kGroupApp, kGroupNames, group, "0"));
}

std::vector<std::string> DisplayGroupStore::members(const std::string& group) {
    std::vector<std::string> out;
    const int n = count(group);
    for (int i = 1; i <= n; ++i)
        out.push_back(GetRegValue(kGroupApp, kGroupData, entryName(group, i), ""));
    return out;
}

void DisplayGroupStore::save(const std::string& group, const std::vector<std::string>& members,
                             int oldCount) {
    const int n = static_cast<int>(members.size());
    for (int i = 1; i <= n; ++i)
        SetRegValue(kGroupApp, kGroupData, entryName(group, i), members[i - 1]);
    SetRegValue(kGroupApp, kGroupNames, group, std::to_string(n));
    // With 5 old members and 3 new ones this deletes entries 4 and 5; when the group grew or kept
    // its size the loop does not run.
    for (int k = n + 1; k <= oldCount; ++k)
        DeleteSetting(kGroupApp, kGroupData, entryName(group, k));
}

void DisplayGroupStore::remove(const std::string& group) {
    const int n = count(group);
    for (int i = 1; i <= n; ++i) DeleteSetting(kGroupApp, kGroupData, entryName(group, i));
    DeleteSetting(kGroupApp, kGroupNames, group);
}

GroupRenameResult DisplayGroupStore::rename(const std::string& oldName,
                                            const std::string& newName) {
    if (newName == oldName || newName.empty()) return GroupRenameResult::Unchanged;
    // A change of letter case only, "lobby" to "Lobby", must skip this test, because the registry
    // would find the group's own count under the new name.
    if (!iequals(newName, oldName) && count(newName) > 0) return GroupRenameResult::InUse;
    const int n = count(oldName);
    for (int i = 1; i <= n; ++i) {
        const std::string member = GetRegValue(kGroupApp, kGroupData, entryName(oldName, i), "");
        // When only the letter case changes, both names address the same value, so deleting after
        // the write would lose the member. The count below follows the same order.
        DeleteSetting(kGroupApp, kGroupData, entryName(oldName, i));
        SetRegValue(kGroupApp, kGroupData, entryName(newName, i), member);
    }
    DeleteSetting(kGroupApp, kGroupNames, oldName);
    SetRegValue(kGroupApp, kGroupNames, newName, std::to_string(n));
    return GroupRenameResult::Renamed;
}

void DisplayGroupStore::renameMember(const std::string& oldDisplay, const std::string& newDisplay) {
    for (const auto& [name, data] : EnumSettings(kGroupApp, kGroupData))
        if (data.toString() == oldDisplay) SetRegValue(kGroupApp, kGroupData, name, newDisplay);
}

void DisplayGroupStore::removeMember(const std::string& display) {
    // One member at a time, listing the section again after each: removing a
    // member renumbers the later ones of its group.
    for (;;) {
        std::string entry;
        for (const auto& [name, data] : EnumSettings(kGroupApp, kGroupData)) {
            if (data.toString() == display && name.rfind('-') != std::string::npos) {
                entry = name;
                break;
            }
        }
        if (entry.empty()) return;
        // The last dash separates the number, since a group name may contain dashes itself:
        // "North-East-3" is member 3 of "North-East".
        const auto dash = entry.rfind('-');
        const std::string group = entry.substr(0, dash);
        const int number = countOf(entry.substr(dash + 1));
        DeleteSetting(kGroupApp, kGroupData, entry);
        // The default "\x01" stands for an absent entry. If the display can still be read here,
        // the next listing would find it again and the loop would not end.
        if (GetRegValue(kGroupApp, kGroupData, entry, "\x01") == display) return;  // not deleted
        const int n = count(group);
        if (n <= 1) {
            DeleteSetting(kGroupApp, kGroupNames, group);
            continue;
        }
        SetRegValue(kGroupApp, kGroupNames, group, std::to_string(n - 1));
        // Closes the gap so that entries run 1..n-1 again: with n = 4 and entry 2 removed, entry 3
        // moves to 2 and entry 4 to 3. Going upwards, each target slot has just been emptied.
        for (int k = number + 1; k <= n; ++k) {
            const std::string member = GetRegValue(kGroupApp, kGroupData, entryName(group, k), "");
            DeleteSetting(kGroupApp, kGroupData, entryName(group, k));
            SetRegValue(kGroupApp, kGroupData, entryName(group, k - 1), member);
        }
    }
}

}  // namespace lumi
