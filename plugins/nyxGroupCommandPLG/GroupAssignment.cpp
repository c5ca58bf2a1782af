/*
 * Records which IDs belong to which groups and which ID is master of each group, and edits both
 * through the text keys of two trees, one by ID and one by group. A key is a three-letter kind
 * followed by one or two three-digit numbers, and the tree decides which number comes first. Drop,
 * Delete and Entries all pass their key through parseKey, and a key it rejects changes nothing and
 * yields nothing. The masters are stored by group, so a group has at most one.
 */
#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"

#include <cstdio>
#include <optional>

namespace lumi {

namespace {

// The number of an exact three-digit text within [lo, hi].
std::optional<int> exactNumber(const std::string& text, int lo, int hi) {
    // The fixed length refuses "7" and "0042" and keeps the value below 1000, so the sum cannot
    // overflow. "042" gives 0, 4, 42.
    if (text.size() != 3) return std::nullopt;
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// Splits at CR LF only. Text that ends in a line break yields a last empty line, which exactNumber
// then rejects.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find("\r\n", start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return out;
}

// In the tree by ID, first is the ID and second the group; in the tree by group it is the other
// way round.
struct Key {
    std::string kind;
    int first = 0;   // characters 4 to 6
    int second = 0;  // characters 7 to 9 (entries only)
};

// "GRP005012" means ID 5 and group 12 when idFirst is set, otherwise group 5 and ID 12. The range
// checks are swapped to match. Entries (GRP, MST) need nine characters and nodes (IDS, GID, MID)
// six.
std::optional<Key> parseKey(const std::string& key, bool idFirst) {
    if (key.size() != 6 && key.size() != 9) return std::nullopt;
    Key k{key.substr(0, 3)};
    const bool entry = k.kind == "GRP" || k.kind == "MST";
    const bool node = k.kind == "IDS" || k.kind == "GID" || k.kind == "MID";
    if ((entry && key.size() != 9) || (node && key.size() != 6) || (!entry && !node))
        return std::nullopt;
    const int idLo = GroupAssignment::kFirstId, idHi = GroupAssignment::kLastId;
    const int gLo = GroupAssignment::kFirstGroup, gHi = GroupAssignment::kLastGroup;
    const auto first = exactNumber(key.substr(3, 3), idFirst ? idLo : gLo, idFirst ? idHi : gHi);
    if (!first) return std::nullopt;
    k.first = *first;
    if (entry) {
        const auto second =
            exactNumber(key.substr(6, 3), idFirst ? gLo : idLo, idFirst ? gHi : idHi);
        if (!second) return std::nullopt;
        k.second = *second;
    }
    return k;
}

}  // namespace

// Pads to three digits, 7 becoming "007", which is the width that parseKey expects.
std::string GroupAssignment::Number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// Returns 0 for a group without a master. It uses find because operator[] would add an entry.
int GroupAssignment::MasterOf(int group) const {
    const auto it = masters_.find(group);
    return it == masters_.end() ? 0 : it->second;
}

void GroupAssignment::addMembership(int id, int group) { members_.insert({id, group}); }

void GroupAssignment::setMaster(int id, int group) { masters_[group] = id; }

// Applies one ID to one group and appends the group's node keys to expand. Entry kinds match no
// branch and change nothing.
void GroupAssignment::dropOnGroupNode(const std::string& kind, int group, int id,
                                      std::vector<std::string>& expand) {
    const std::string g = Number(group);
    if (kind == "IDS") {
        addMembership(id, group);
        // Only the first ID becomes master: dropping 005 and then 006 on an empty group makes 005
        // master and 006 a plain member.
        if (!masters_.count(group)) setMaster(id, group);
        expand.insert(expand.end(), {"IDS" + g, "GID" + g, "MID" + g});
    } else if (kind == "GID") {
        addMembership(id, group);
        expand.insert(expand.end(), {"IDS" + g, "GID" + g, "MID" + g});
    } else if (kind == "MID") {
        // The master replaces any other and is a member too.
        setMaster(id, group);
        addMembership(id, group);
        expand.insert(expand.end(), {"IDS" + g, "MID" + g, "GID" + g});
    }
}

// The target gives one side and each line of the text the other; lines that are not valid numbers
// are skipped. The returned keys carry group numbers even for a drop in the tree by ID, and repeat
// if a group is named twice.
std::vector<std::string> GroupAssignment::Drop(Tree tree, const std::string& targetKey,
                                               const std::string& text) {
    std::vector<std::string> expand;
    if (text.empty()) return expand;
    const auto target = parseKey(targetKey, tree == Tree::ById);
    if (!target) return expand;
    for (const std::string& line : lines(text)) {
        if (tree == Tree::ById) {
            // Each line a group; its node of the same kind in the tree by group.
            const auto group = exactNumber(line, kFirstGroup, kLastGroup);
            if (!group || target->kind == "GRP" || target->kind == "MST") continue;
            dropOnGroupNode(target->kind, *group, target->first, expand);
        } else {
            const auto id = exactNumber(line, kFirstId, kLastId);
            if (!id) continue;
            dropOnGroupNode(target->kind, target->first, *id, expand);
        }
    }
    return expand;
}

// A node removes everything under it and an entry removes one pair. Deleting a GID node or a GRP
// entry leaves the masters as they are.
void GroupAssignment::Delete(Tree tree, const std::string& selectedKey) {
    const bool byId = tree == Tree::ById;
    const auto k = parseKey(selectedKey, byId);
    if (!k) return;
    const int n = k->first;
    const auto dropMembers = [&] {
        for (auto it = members_.begin(); it != members_.end();)
            it = (byId ? it->first : it->second) == n ? members_.erase(it) : std::next(it);
    };
    // A group has one master and is erased by key, but an ID can be master of several groups, so
    // that case scans the map.
    const auto dropMasters = [&] {
        if (!byId) {
            masters_.erase(n);
            return;
        }
        for (auto it = masters_.begin(); it != masters_.end();)
            it = it->second == n ? masters_.erase(it) : std::next(it);
    };
    if (k->kind == "IDS") {
        dropMembers();
        dropMasters();
    } else if (k->kind == "GID") {
        dropMembers();
    } else if (k->kind == "MID") {
        dropMasters();
    } else {
        const int id = byId ? k->first : k->second;
        const int group = byId ? k->second : k->first;
        if (k->kind == "GRP") {
            members_.erase({id, group});
        } else if (MasterOf(group) == id) {
            // Reached only if the ID in the key is still the master, so an outdated key cannot
            // remove a newer one.
            masters_.erase(group);
        }
    }
}

void GroupAssignment::Clear() {
    members_.clear();
    masters_.clear();
}

// Returns key and label pairs for a GID or MID folder. With ID 5 in group 12, "GID005" in the tree
// by ID gives "GRP005012" and "012", and that key can go back to Delete with the same tree.
std::vector<std::pair<std::string, std::string>> GroupAssignment::Entries(
    Tree tree, const std::string& folderKey) const {
    std::vector<std::pair<std::string, std::string>> out;
    const bool byId = tree == Tree::ById;
    const auto k = parseKey(folderKey, byId);
    if (!k || (k->kind != "GID" && k->kind != "MID")) return out;
    const std::string kind = k->kind == "GID" ? "GRP" : "MST";
    const std::string n = Number(k->first);
    const auto add = [&](int other) {
        const std::string o = Number(other);
        out.emplace_back(kind + n + o, o);
    };
    if (k->kind == "GID") {
        for (const auto& [id, group] : members_) {
            if (byId && id == k->first) add(group);
            if (!byId && group == k->first) add(id);
        }
    } else {
        // This map has the group first, while the members have the ID first, so the names are
        // bound in the opposite order.
        for (const auto& [group, id] : masters_) {
            if (byId && id == k->first) add(group);
            if (!byId && group == k->first) add(id);
        }
    }
    return out;
}

clsGroupInfo GroupAssignment::GetGroupInfo() const {
    clsGroupInfo info;
    info.Initialize();
    for (int id = kFirstId; id <= kLastId; ++id) {
        // Comes before the groups and masters, which are added without naming their ID. IDs with
        // neither are added as well.
        info.AddID(Number(id));
        for (const auto& [key, text] : Entries(Tree::ById, "GID" + Number(id))) info.AddGroup(text);
        for (const auto& [key, text] : Entries(Tree::ById, "MID" + Number(id)))
            info.AddMaster(text);
    }
    return info;
}

}  // namespace lumi
