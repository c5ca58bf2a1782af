/*
 * Keeps the groups in a vector with a current index counted from 1, and the name and privilege
 * accessors act on that group through current(). Inserting a group makes it current, so its fields
 * can be set at once. Without a valid index, reads give an empty name or an off flag and writes do
 * nothing.
 */
#include "pluginhost/users/clsGroups.h"

#include "platform/Numbers.h"

namespace lumi {

clsGroups::Group* clsGroups::current() {
    return index_ >= 1 && index_ <= GroupCount() ? &groups_[static_cast<size_t>(index_ - 1)]
                                                 : nullptr;
}
const clsGroups::Group* clsGroups::current() const {
    return index_ >= 1 && index_ <= GroupCount() ? &groups_[static_cast<size_t>(index_ - 1)]
                                                 : nullptr;
}

void clsGroups::InsertGroup(const std::string& name) {
    groups_.push_back(Group{name, {}});
    index_ = GroupCount();
}

std::string clsGroups::GroupName() const { return current() ? current()->name : std::string(); }
void clsGroups::GroupName(const std::string& v) {
    if (auto* g = current()) g->name = v;
}

std::string clsGroups::Privilege(Privileges p) const {
    const Group* g = current();
    bool on = g && p >= 1 && p <= kPrivilegeCount && g->flags[static_cast<size_t>(p - 1)];
    return boolText(on);
}

void clsGroups::Privilege(Privileges p, const std::string& value) {
    Group* g = current();
    if (!g || p < 1 || p > kPrivilegeCount) return;
    // Text that parseBool cannot read leaves the flag as it was.
    if (auto b = parseBool(value)) g->flags[static_cast<size_t>(p - 1)] = *b;
}

int16_t clsGroups::FindGroup(const std::string& name) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int16_t>(i + 1);
    return -1;
}

void clsGroups::RemoveGroup(const std::string& name) {
    int16_t at = FindGroup(name);
    if (at < 1) return;
    groups_.erase(groups_.begin() + (at - 1));
    // The index changes only when it would point past the end; removing the only group makes it 0,
    // which means no current group.
    if (index_ > GroupCount()) index_ = GroupCount();
}

}  // namespace lumi
