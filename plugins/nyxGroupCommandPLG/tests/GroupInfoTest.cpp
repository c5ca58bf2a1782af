/*
 * Checks clsGroupInfo by itself: the need for Initialize, the indexes, and the current ID, to
 * which added groups and masters belong and whose counts are read.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"
#include "plugins/nyxGroupCommandPLG/clsGroupInfo.h"

using namespace lumi;

namespace {

// Leaves 200 as the current ID, because each AddID selects what it adds.
clsGroupInfo twoHundred() {
    clsGroupInfo g;
    g.Initialize();
    for (int n = 1; n <= 200; ++n) g.AddID(GroupAssignment::Number(n));
    return g;
}

TEST(GroupInfo, ANewModelAfterInitialize) {
    clsGroupInfo g;
    EXPECT_THROW((void)g.IDCount(), VbError);  // nothing before Initialize
    EXPECT_THROW(g.AddID("001"), VbError);
    g.Initialize();
    EXPECT_EQ(g.IDCount(), 0);
    EXPECT_EQ(g.GroupCount(), 0);
    EXPECT_EQ(g.MasterCount(), 0);
    // Index 0 of the IDs is readable and empty, whereas index 0 of the groups throws, as the next
    // test shows.
    EXPECT_EQ(g.ID(0), "");
    EXPECT_THROW((void)g.ID(1), VbError);
}

TEST(GroupInfo, DuplicatesStayAndIndexesCountFromOne) {
    clsGroupInfo g;
    g.Initialize();
    g.AddID("001");
    g.AddGroup("201");
    g.AddGroup("201");
    g.AddMaster("203");
    EXPECT_EQ(g.GroupCount(), 2);
    EXPECT_EQ(g.Group(1), "201");
    EXPECT_EQ(g.Group(2), "201");
    EXPECT_EQ(g.Master(1), "203");
    EXPECT_THROW((void)g.Group(0), VbError);
    EXPECT_THROW((void)g.Group(3), VbError);
    EXPECT_THROW((void)g.Master(2), VbError);
}

// Group 254 goes to ID 200 alone, so a count of 1 shows that 200 is selected.
TEST(GroupInfo, SelectingIds) {
    clsGroupInfo g = twoHundred();
    EXPECT_EQ(g.IDCount(), 200);
    g.AddGroup("254");  // the current ID is the last added
    g.SelectID("001");
    EXPECT_EQ(g.GroupCount(), 0);
    g.SelectID("200");
    EXPECT_EQ(g.GroupCount(), 1);
    EXPECT_EQ(g.ID(200), "200");
    // IDs are matched as text, not as numbers: "1" does not find "001".
    for (const char* missing : {"", "1", "201", "0001"}) {
        g.SelectID(missing);  // nothing found: the selection stays
        EXPECT_EQ(g.GroupCount(), 1) << missing;
    }
    g.SelectIndex(201);
    EXPECT_EQ(g.GroupCount(), 1);
    // Unlike 201, index 0 is accepted: it moves the selection off ID 200, and both counts drop to
    // 0.
    g.SelectIndex(0);
    EXPECT_EQ(g.GroupCount(), 0);
    EXPECT_EQ(g.MasterCount(), 0);
    g.Initialize();
    EXPECT_EQ(g.IDCount(), 0);
}

}  // namespace
