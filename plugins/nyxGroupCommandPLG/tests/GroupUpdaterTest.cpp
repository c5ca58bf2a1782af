// The group and master lists on the wire (scripted displays over a
// pseudo-terminal) and in the PC display player over loopback TCP.

#include <gtest/gtest.h>

#include <optional>

#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"
#include "plugins/nyxGroupCommandPLG/clsGroupUpdater.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"

using namespace lumi;

namespace {

using Tree = GroupAssignment::Tree;
constexpr int kDiag = 0, kGroups = 4, kMasters = 20;

// Pads with zeros up to zerosTo but never cuts: two values with zerosTo 10 give ten bytes, while
// twelve values with the default stay twelve.
std::string bytes(std::initializer_list<int> values, size_t zerosTo = 0) {
    std::string s;
    for (const int v : values) s += static_cast<char>(v);
    if (s.size() < zerosTo) s.append(zerosTo - s.size(), '\0');
    return s;
}

// ID 007 in groups 205 and 201 and master of 230; ID 009 in nothing.
clsGroupInfo model() {
    // The groups are dropped as 205, 201 and expected on the wire as 201, 205, so this also covers
    // the sorting.
    GroupAssignment a;
    (void)a.Drop(Tree::ById, "GID007", "205\r\n201");
    (void)a.Drop(Tree::ByGroup, "MID230", "007");
    // Takes 007 out of group 230 but leaves it master of 230, which is why 230 shows up only in
    // its master record.
    a.Delete(Tree::ById, "GRP007230");
    (void)a.Drop(Tree::ByGroup, "GID230", "009");
    // Leaves 009 as an ID with no groups, so its record is ten zero bytes.
    a.Delete(Tree::ById, "GID009");
    return a.GetGroupInfo();
}

// Compares the exact bytes sent for each list, including empty, overlong and unfit ones.
TEST(GroupLists, TheRecordsOnTheWire) {
    test::quickLinkSettings();
    // Every frame is accepted, so a false result cannot come from a refusal by the display.
    test::NodeLine line([](int, int, int) { return test::Answer::ok(); });
    test::PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    nyxDispTrans control;
    classCONNECTION_METHOD how;
    how.HowToConnect(DirectConnect);
    how.CommPort(peer.devicePath());
    how.BaudRate("115200");
    ASSERT_TRUE(control.OpenConnectionToDisplay(how)) << control.LastErrorMessage();
    clsGroupInfo groups = model();
    clsGroupUpdater u;
    u.TransControl = &control;
    u.GroupData = &groups;
    EXPECT_TRUE(u.UpdateGroupOnDisplay(7));
    EXPECT_TRUE(u.UpdateMasterOnDisplay(7));
    EXPECT_TRUE(u.UpdateGroupOnDisplay(9));
    EXPECT_TRUE(u.UpdateGroupOnDisplay(250));  // no such ID: the lists of 009 again
    clsGroupInfo twelve;
    twelve.Initialize();
    twelve.AddID("012");
    // Two more than the ten a padded list holds. The updater must send all twelve, since cutting
    // the list is left to the display.
    for (int g = 201; g <= 212; ++g) {
        twelve.AddGroup(std::to_string(g));
        twelve.AddMaster(std::to_string(g));
    }
    twelve.AddID("013");
    twelve.AddGroup("300");
    u.GroupData = &twelve;
    EXPECT_TRUE(u.UpdateGroupOnDisplay(12));
    EXPECT_TRUE(u.UpdateMasterOnDisplay(12));
    // 300 does not fit in a byte, so the call throws before a frame goes out; the count of six
    // below confirms it.
    EXPECT_THROW((void)u.UpdateGroupOnDisplay(13), VbError);
    control.CloseConnectionToDisplay();

    // Opening the link puts other frames on the line too, so only the group and master lists are
    // kept.
    std::vector<test::NodeLine::Seen> sent;
    for (const auto& s : line.seen)
        if (s.cmd == kDiag && (s.fnc == kGroups || s.fnc == kMasters)) sent.push_back(s);
    ASSERT_EQ(sent.size(), 6u);
    const std::string twelveGroups =
        bytes({201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212});
    // A group record is padded to ten bytes. A master record has a leading zero byte before its
    // list, so it is padded to eleven. Longer lists go unpadded: twelve entries make 12 and 13
    // bytes. 0xC9 is 201, 0xCD is 205 and 0xE6 is 230.
    const struct {
        int dst, fnc;
        std::string data;
    } want[] = {
        {7, kGroups, bytes({0xC9, 0xCD}, 10)}, {7, kMasters, bytes({0, 0xE6}, 11)},
        {9, kGroups, std::string(10, '\0')},   {250, kGroups, std::string(10, '\0')},
        {12, kGroups, twelveGroups},           {12, kMasters, std::string(1, '\0') + twelveGroups}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sent[i].dst, want[i].dst) << i;
        EXPECT_EQ(sent[i].fnc, want[i].fnc) << i;
        EXPECT_EQ(sent[i].data, want[i].data) << i;
    }
}

// Sends both lists to the player and reads them back over the same link, so the check covers what
// was stored, not just what was sent.
TEST(GroupLists, AnAssignmentLandsInThePlayer) {
    test::quickLinkSettings();
    test::ZqxLauncher zqx(ZQX_PROGRAM, test::makeTempDir("grpzqx"), {});
    ASSERT_TRUE(zqx.ready());
    nyxDispTrans control;
    classCONNECTION_METHOD how;
    how.HowToConnect(NetworkConnect);
    how.IPAddress("127.0.0.1");
    how.CommPort(std::to_string(zqx.port()));
    ASSERT_TRUE(control.OpenConnectionToDisplay(how)) << control.LastErrorMessage();
    GroupAssignment a;
    (void)a.Drop(Tree::ById, "IDS001", "201\r\n205");  // member and master of both
    (void)a.Drop(Tree::ById, "GID001", "230");
    clsGroupInfo groups = a.GetGroupInfo();
    clsGroupUpdater u;
    u.TransControl = &control;
    u.GroupData = &groups;
    ASSERT_TRUE(u.UpdateMasterOnDisplay(1)) << control.LastErrorMessage();
    ASSERT_TRUE(u.UpdateGroupOnDisplay(1)) << control.LastErrorMessage();
    // Read before the link is closed, because the type is asked from the display itself.
    const classDIAG_SIGNTYPE type = control.GetDisplayType();
    control.CloseConnectionToDisplay();
    // 230 was dropped as a plain group, so it is among the groups here but missing from the
    // masters below.
    EXPECT_EQ(type.groups(), bytes({201, 205, 230}, 10));
    EXPECT_EQ(type.broadcast_master(), 0);
    EXPECT_EQ(type.GROUP_MASTERS(), bytes({201, 205}, 10));
}

}  // namespace
