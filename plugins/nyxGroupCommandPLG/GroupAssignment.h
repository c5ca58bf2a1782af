#pragma once

// The assignment that the Group Command window's two trees show: which IDs
// (1..200) belong to which groups (201..254) and which ID is the master of
// each group, with the rules for drops and the Delete key. Both trees are
// views of this one model; nodes are named by the trees' keys:
//
//   node               tree by ID              tree by group
//   root               "IDS" + ID              "IDS" + group
//   group folder       "GID" + ID              "GID" + group
//   master folder      "MID" + ID              "MID" + group
//   membership entry   "GRP" + ID + group      "GRP" + group + ID
//   mastership entry   "MST" + ID + group      "MST" + group + ID
//
// Numbers are three digits. A group has at most one master; membership and
// mastership are independent. Group 255 has no root: its drops change nothing.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/nyxGroupCommandPLG/clsGroupInfo.h"

namespace lumi {

class GroupAssignment {
  public:
    enum class Tree { ById, ByGroup };

    static constexpr int kFirstId = 1, kLastId = 200, kFirstGroup = 201, kLastGroup = 254;

    static std::string Number(int n);  // three digits

    // Drops `text` (numbers separated by CR LF) on the node `targetKey` of a
    // tree. Returns the keys of the tree by group to expand.
    std::vector<std::string> Drop(Tree tree, const std::string& targetKey, const std::string& text);
    // The Delete key with the node `selectedKey` selected.
    void Delete(Tree tree, const std::string& selectedKey);
    // "Clear ID's": no membership and no mastership.
    void Clear();

    // The entries of a folder ("GID"/"MID" + number) of a tree, in ascending
    // order, as (key, text).
    std::vector<std::pair<std::string, std::string>> Entries(Tree tree,
                                                             const std::string& folderKey) const;
    // The group model the send buttons hand over: IDs 001..200 with their
    // groups and masters in ascending order.
    clsGroupInfo GetGroupInfo() const;

    bool IsMember(int id, int group) const { return members_.count({id, group}) > 0; }
    // 0 when the group has no master.
    int MasterOf(int group) const;

  private:
    void addMembership(int id, int group);
    void setMaster(int id, int group);
    void dropOnGroupNode(const std::string& kind, int group, int id,
                         std::vector<std::string>& expand);

    std::set<std::pair<int, int>> members_;  // (ID, group)
    std::map<int, int> masters_;             // group -> ID
};

}  // namespace lumi
