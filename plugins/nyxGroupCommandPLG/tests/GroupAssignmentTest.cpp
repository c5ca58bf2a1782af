/*
 * Checks GroupAssignment through drops, deletions and clears, and the clsGroupInfo built from it.
 * Each table case runs its steps on a fresh assignment and then reads back the entries of both
 * trees. The expected keys are written for the tree by ID only and converted for the other tree,
 * so each case also proves that the two views agree. Separate tests cover the keys a drop returns
 * for expanding and the model given to the send buttons.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"

using namespace lumi;

namespace {

using Tree = GroupAssignment::Tree;
using Keys = std::vector<std::string>;

// Asks both folders of every root in the tree's number range. An entry key is a prefix, the root's
// number and the entry's number: GRP005201 lies in folder GID005 and MST005201 in MID005.
// Duplicates are kept, so a doubled entry would show up in the comparison.
Keys entryKeys(const GroupAssignment& a, Tree tree) {
    const bool byId = tree == Tree::ById;
    const int lo = byId ? GroupAssignment::kFirstId : GroupAssignment::kFirstGroup;
    const int hi = byId ? GroupAssignment::kLastId : GroupAssignment::kLastGroup;
    Keys keys;
    for (int n = lo; n <= hi; ++n)
        for (const char* folder : {"GID", "MID"})
            for (const auto& [key, text] : a.Entries(tree, folder + GroupAssignment::Number(n)))
                keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The key of the same entry in the other tree: its two numbers swapped.
std::string mirror(const std::string& key) {
    // GRP005201 becomes GRP, then 201, then 005: GRP201005.
    return key.substr(0, 3) + key.substr(6) + key.substr(3, 3);
}

// One action on the assignment. The text counts only for a drop, and a clear uses neither tree,
// key nor text.
struct Step {
    enum Kind { Drop, Delete, Clear } kind;
    Tree tree;
    std::string key, text;
};

Step drop(Tree t, const char* key, const char* text) { return {Step::Drop, t, key, text}; }
Step del(Tree t, const char* key) { return {Step::Delete, t, key, ""}; }

// Groups 201 and 202 dragged together onto the root of ID 005.
const Step kTwoOn005 = drop(Tree::ById, "IDS005", "201\r\n202");

struct Case {
    const char* name;
    std::vector<Step> steps;
    Keys byId;  // entry keys of the tree by ID afterwards
};

class Rules : public testing::TestWithParam<Case> {};

// Runs the steps in order, as later ones build on earlier ones, and compares only the final state.
TEST_P(Rules, BothTreesShowTheSameAssignment) {
    GroupAssignment a;
    for (const Step& s : GetParam().steps) {
        if (s.kind == Step::Drop) (void)a.Drop(s.tree, s.key, s.text);
        if (s.kind == Step::Delete) a.Delete(s.tree, s.key);
        if (s.kind == Step::Clear) a.Clear();
    }
    Keys want = GetParam().byId;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(entryKeys(a, Tree::ById), want);
    Keys mirrored;
    for (const auto& k : want) mirrored.push_back(mirror(k));
    // Swapping the numbers changes the order, so a second sort is needed: GRP005202 comes before
    // GRP006201, but their mirrors GRP202005 and GRP201006 sort the other way round.
    std::sort(mirrored.begin(), mirrored.end());
    EXPECT_EQ(entryKeys(a, Tree::ByGroup), mirrored);
    // Whatever the steps were, a group has at most one master, while one ID may be master of
    // several groups.
    for (int g = GroupAssignment::kFirstGroup; g <= GroupAssignment::kLastGroup; ++g)
        EXPECT_LE(a.Entries(Tree::ByGroup, "MID" + GroupAssignment::Number(g)).size(), 1u);
}

// Neither group had a master, so the drop on the root makes 005 both member and master of each.
const Keys kAfterTwo = {"GRP005201", "GRP005202", "MST005201", "MST005202"};

// The cases fix these rules. A drop on a group folder adds a membership only; on a master folder
// it adds the membership and takes the mastership from the previous holder; on a root it adds the
// membership, and the mastership only where the group has none. Lines are handled in turn, so of
// 007 and 008 the last wins on a master folder and the first on a root. Deleting a folder's
// content leaves the other folder alone. Numbers outside the range or not written with three
// digits are skipped.
INSTANTIATE_TEST_SUITE_P(
    GroupCommand, Rules,
    testing::Values(
        Case{"TwoGroupsOnTheRootOf005", {kTwoOn005}, kAfterTwo},
        Case{"AnIdOnARootThatHasAMasterIsOnlyAMember",
             {kTwoOn005, drop(Tree::ByGroup, "IDS201", "006")},
             {"GRP005201", "GRP005202", "MST005201", "MST005202", "GRP006201"}},
        Case{
            "TheMasterFolderMovesTheMastership",
            {kTwoOn005, drop(Tree::ByGroup, "IDS201", "006"), drop(Tree::ByGroup, "MID201", "006")},
            {"GRP005201", "GRP005202", "MST005202", "GRP006201", "MST006201"}},
        Case{"ADoubleDropOnAGroupFolderIsOneMembership",
             {drop(Tree::ByGroup, "GID203", "007"), drop(Tree::ByGroup, "GID203", "007")},
             {"GRP007203"}},
        Case{"TwoIdsOnAMasterFolderLeaveTheLastAsMaster",
             {drop(Tree::ByGroup, "MID204", "007\r\n008")},
             {"GRP007204", "GRP008204", "MST008204"}},
        Case{"TwoIdsOnARootWithoutMasterMakeTheFirstMaster",
             {drop(Tree::ByGroup, "IDS204", "007\r\n008")},
             {"GRP007204", "GRP008204", "MST007204"}},
        Case{"AGroupOnTheMasterFolderOfAnIdReplacesItsMaster",
             {kTwoOn005, drop(Tree::ById, "MID009", "201")},
             {"GRP005201", "GRP005202", "MST005202", "GRP009201", "MST009201"}},
        Case{"DeleteOnTheGroupFolderOfAnIdKeepsItsMasterships",
             {kTwoOn005, del(Tree::ById, "GID005")},
             {"MST005201", "MST005202"}},
        Case{"DeleteOnTheMasterFolderOfAnId",
             {kTwoOn005, del(Tree::ById, "MID005")},
             {"GRP005201", "GRP005202"}},
        Case{"DeleteOnTheRootOfAnId", {kTwoOn005, del(Tree::ById, "IDS005")}, {}},
        Case{"DeleteOnTheRootOfAGroup",
             {kTwoOn005, del(Tree::ByGroup, "IDS202")},
             {"GRP005201", "MST005201"}},
        Case{"DeleteOnTheMasterFolderOfAGroup",
             {kTwoOn005, del(Tree::ByGroup, "MID201")},
             {"GRP005201", "GRP005202", "MST005202"}},
        Case{"DeleteOnEntries",
             {kTwoOn005, del(Tree::ByGroup, "GRP201005"), del(Tree::ById, "MST005202")},
             {"GRP005202", "MST005201"}},
        Case{"DeleteWithNoUsableNodeChangesNothing",
             {kTwoOn005, del(Tree::ById, ""), del(Tree::ById, "XYZ005"),
              del(Tree::ByGroup, "IDS005")},
             kAfterTwo},
        Case{"DropsOnEntriesOn255AndOfForeignTextChangeNothing",
             {kTwoOn005, drop(Tree::ById, "GRP005201", "203"),
              drop(Tree::ByGroup, "MST201005", "009"), drop(Tree::ById, "IDS005", "255"),
              drop(Tree::ById, "IDS006", "255"), drop(Tree::ByGroup, "IDS203", ""),
              drop(Tree::ByGroup, "IDS203", "5\r\n\r\nabc\r\n201\r\n 07"),
              drop(Tree::ById, "IDS007", "001"), drop(Tree::ByGroup, "", "007")},
             kAfterTwo},
        Case{"ClearIds",
             {kTwoOn005, drop(Tree::ByGroup, "MID204", "007"), {Step::Clear, Tree::ById, "", ""}},
             {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The returned keys are the root and both folders of the group concerned, even though only one
// folder was the target. A drop on an entry is refused and returns no keys.
TEST(GroupAssignment, ADropExpandsTheGroupNodes) {
    GroupAssignment a;
    const auto expand = a.Drop(Tree::ByGroup, "GID210", "001");
    EXPECT_EQ(expand, (Keys{"IDS210", "GID210", "MID210"}));
    EXPECT_TRUE(a.Drop(Tree::ById, "GRP001210", "211").empty());
}

// 205 is dropped before 201, yet the model lists the groups by number. Group 230 goes first to 017
// and then to 200 as master, so 017 keeps three memberships and no mastership.
TEST(GroupAssignment, TheModelOfTheSendButtons) {
    GroupAssignment a;
    (void)a.Drop(Tree::ById, "GID017", "205\r\n201");
    (void)a.Drop(Tree::ByGroup, "MID230", "017");
    (void)a.Drop(Tree::ByGroup, "MID230", "200");
    const clsGroupInfo info = a.GetGroupInfo();
    // Selecting an ID changes the model, so the checks work on a copy that is not const.
    clsGroupInfo g = info;
    ASSERT_EQ(g.IDCount(), 200);
    for (int n = 1; n <= 200; ++n)
        EXPECT_EQ(g.ID(static_cast<int16_t>(n)), GroupAssignment::Number(n));
    g.SelectID("017");
    ASSERT_EQ(g.GroupCount(), 3);
    EXPECT_EQ(g.Group(1), "201");
    EXPECT_EQ(g.Group(2), "205");
    EXPECT_EQ(g.Group(3), "230");
    EXPECT_EQ(g.MasterCount(), 0);
    g.SelectID("200");
    EXPECT_EQ(g.MasterCount(), 1);
    EXPECT_EQ(g.Master(1), "230");
    // An ID without any assignment is still in the model, with both counts at 0.
    g.SelectID("001");
    EXPECT_EQ(g.GroupCount() + g.MasterCount(), 0);
}

}  // namespace
