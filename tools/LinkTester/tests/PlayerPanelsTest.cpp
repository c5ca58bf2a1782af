// Both panels' logic against the ZQX program over loopback TCP.

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "tools/LinkTester/DisplayTesterLogic.h"
#include "tools/LinkTester/Test2Logic.h"
#include "tools/LinkTester/tests/ButtonTables.h"
#include "tools/LinkTester/tests/PanelFixture.h"

namespace lumi::linktester {
namespace {

// Each test gets its own player process and control. The player is declared first and so destroyed
// last, which means that the control is gone before its peer stops.
class AgainstPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The suite's default reply wait and retries.
        test::linkTimings(5000, 3);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // player that did not start.
        ASSERT_TRUE(zqx.ready());
    }
    // The button's command got the reply the player gives it: OK, or the
    // refusal its command table names, and the panel says so.
    void expectReply(const test::CommandTexts& c) {
        // Starting from -1 keeps a call that writes nothing from passing as a valid reply.
        std::int16_t cmd = -1, fnc = -1;
        control.GetDispLastResponseCodes(cmd, fnc);
        // 240 is the OK reply and 241 the refusal, whose reason comes in fnc. For cmdMultiWrite
        // the table gives 2, so 241, 2 and " Var NOT Set" are expected.
        if (c.refusal < 0) {
            EXPECT_EQ(cmd, 240) << control.LastErrorMessage();
            EXPECT_EQ(model.caption["lblStatus"], c.success);
        } else {
            EXPECT_EQ(cmd, 241);
            EXPECT_EQ(fnc, c.refusal);
            EXPECT_EQ(model.caption["lblStatus"], c.failure);
        }
    }
    // Presses `button`; true when a packet went out for it.
    bool pressSends(PanelLogic& logic, const std::string& button) {
        // Both traces of the previous press are wiped, so a "Trans:" caption or a packet count
        // seen afterwards belongs to this button.
        logic.model().caption["lblFileStatus"] = "";
        sent = 0;
        EXPECT_TRUE(logic.press(button)) << button;
        return sent > 0;
    }

    test::Player zqx;
    nyxDispTrans control;
    PanelModel model;
    // Counts packets once the test has connected PacketSent to it. Without that connection
    // pressSends would return false even for a command that went out.
    int sent = 0;
};

TEST_F(AgainstPlayer, PanelOneSendsEveryCommandAndShowsTheAnswer) {
    // The order of this test matters: connect, fill the form, run the commands, then the reads and
    // the report, and the reset at the end. All of it runs over one link and one player, so later
    // steps see the state that earlier ones left.
    DisplayTesterLogic logic(control, model);
    QObject::connect(&control, &nyxDispTrans::PacketSent,
                     [this](std::int16_t, std::int16_t) { ++sent; });
    logic.setConnectionSource([this] { return test::loopback(zqx.port()); });
    ASSERT_TRUE(logic.press("cmdOpenConnection"));
    ASSERT_EQ(model.caption["lblStatus"], "Connected") << control.LastErrorMessage();

    test::fillEverything(model);
    const auto picture = lumi::test::makeTempDir("pic") / "LOGO.BMP";
    // The file has 62 bytes: the BM mark of a bitmap and 60 zeros.
    lumi::test::writeBytes(picture, "BM" + std::string(60, '\0'));
    model.text["txtGraphicFileName"] = picture.string();
    // These two lines must follow fillEverything, which puts NONE.BMP into both boxes. With the
    // name of the sent picture, the show and delete commands find a file on the player and can
    // succeed.
    model.text["txtGraphicFileToDisplay"] = "LOGO.BMP";
    model.text["txtGraphicfileToDelete"] = "LOGO.BMP";

    for (const auto& c : test::kPanel1Commands) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(pressSends(logic, c.button));
        expectReply(c);
        // rfind with position 0 tests for a prefix. The rest of the line changes from command to
        // command and is not compared.
        EXPECT_EQ(model.caption["lblFileStatus"].rfind("Trans:", 0), 0u);
    }

    // The answers themselves.
    logic.press("cmdClearDisplay");
    EXPECT_EQ(model.caption["lblStatus"], "Display Cleared!");
    // Reads the codes of the command before it, so it has to follow one that succeeded.
    logic.press("cmdGetError");
    EXPECT_EQ(model.caption["lblLastError"].rfind("MESSAGE OK:", 0), 0u)
        << model.caption["lblLastError"];

    for (const auto& r : test::kPanel1Reads) {
        EXPECT_TRUE(pressSends(logic, r.button)) << r.button;
        EXPECT_EQ(model.caption["lblStatus"], r.done);
    }
    EXPECT_EQ(model.caption["lblSignTypeAppDesc"].rfind("AppDesc: ZQX", 0), 0u)
        << model.caption["lblSignTypeAppDesc"];
    EXPECT_EQ(model.caption["lblSignTypeNodeAdd"], "NodeAdd: 1");
    // Clock and version depend on the run, so the test merely rules out the texts "TIME" and
    // "Version: 0".
    EXPECT_NE(model.caption["lblTime"], "TIME");
    EXPECT_NE(model.caption["lblDisplayVersion"], "Version: 0");

    const std::string before = model.caption["lblStatus"];
    EXPECT_TRUE(pressSends(logic, "cmdGetDisplayStats"));
    EXPECT_EQ(model.caption["lblStatus"], before);  // the report leaves the status alone
    ASSERT_GT(model.statRows.size(), 100u);
    EXPECT_EQ(model.statRows[0], (std::pair<std::string, std::string>{" ", "   GENERAL INFO"}));
    EXPECT_EQ(model.statRows[1].first, "App Name");
    EXPECT_EQ(model.statRows[1].second.rfind("ZQX", 0), 0u);
    EXPECT_EQ(model.statRows.back().first, "Display Name");
    // A second report replaces the rows.
    const auto rows = model.statRows.size();
    // An equal row count shows that the old rows were dropped and not added to.
    logic.press("cmdGetDisplayStats");
    EXPECT_EQ(model.statRows.size(), rows);

    // Reset goes last: the display restarts.
    EXPECT_TRUE(pressSends(logic, "cmdResetDisplay"));
    EXPECT_EQ(model.caption["lblStatus"], "Display Reset!");
    logic.press("cmdCloseConnection");
}

TEST_F(AgainstPlayer, PanelTwoSendsEveryCommandAndShowsTheAnswer) {
    Test2Logic logic(control, model);
    QObject::connect(&control, &nyxDispTrans::PacketSent,
                     [this](std::int16_t, std::int16_t) { ++sent; });
    logic.setConnectionSource([this] { return test::loopback(zqx.port()); });
    logic.press("cmdOpenConnection");
    // The 1 is the node that loopback() puts into its description; opening the connection copies
    // it to this box.
    EXPECT_EQ(model.text["txtNewID"], "1");

    test::fillEverything(model);
    // Number and text are set here for the write and the same number for the read, so that the
    // value can be followed to the player and back.
    model.text["txtSetVarText"] = "HELLO";
    model.text["txtSetVarNum"] = "3";
    model.text["txtVarToRead"] = "3";
    for (const auto& c : test::kPanel2Commands) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(pressSends(logic, c.button));
        expectReply(c);
    }

    // The table has already run cmdClearVariables after its own cmdSetVariable, so variable 3 must
    // be written again before the reads expect HELLO in it.
    logic.press("cmdSetVariable");
    EXPECT_EQ(model.caption["lblStatus"], " Var Set");
    for (const auto& r : test::kPanel2Reads) {
        EXPECT_TRUE(pressSends(logic, r.button)) << r.button;
        EXPECT_EQ(model.caption["lblStatus"], r.done);
    }
    EXPECT_EQ(model.caption["lblVarReadtextvar"], " Text: HELLO");
    // The refused multi-write kept its first item: variable 1.
    model.text["txtVarToRead"] = "1";
    logic.press("cmdReadVariable");
    EXPECT_EQ(model.caption["lblVarReadtextvar"], " Text: HELLO");
    // This label was filled by cmdReadCounter in the loop above; the number after the prefix is
    // left open.
    EXPECT_EQ(model.caption["lblCounterReadCounterNum"].rfind("Counter #: ", 0), 0u);

    // Change ID writes the node into the control.
    model.text["txtNewID"] = "7";
    // The link was opened with node 1, so a 7 in the control can come from nothing but this press.
    logic.press("cmdNewID");
    EXPECT_EQ(control.DestinationNode(), 7);
}

}  // namespace
}  // namespace lumi::linktester

namespace lumi::linktester {
namespace {

TEST_F(AgainstPlayer, PlayOrderTakesTheLeadingCompleteRows) {
    Test2Logic logic(control, model);
    logic.setConnectionSource([this] { return test::loopback(zqx.port()); });
    logic.press("cmdOpenConnection");
    for (int n : {1, 2, 3}) {
        const std::string i = "(" + std::to_string(n) + ")";
        model.text["txtPlayOrder" + i] = "F" + std::to_string(n) + ".BMP";
        model.pick["cmbDelay" + i] = 0;
        model.pick["cmbPrefix" + i] = 3;
        // Row 2 lacks its suffix and so is incomplete. The order ends before it, and row 3 is
        // dropped too although its fields are filled in; the player then returns F1.BMP alone.
        model.pick["cmbSuffix" + i] = n == 2 ? -1 : 0;
    }
    logic.press("cmdSendPlayOrder");
    EXPECT_EQ(model.caption["lblStatus"], " Playorder Set");
    logic.press("cmdGetPlayOrder");
    EXPECT_EQ(model.lines["lstGetPlayOrder"], std::vector<std::string>{"F1.BMP"});
}

// A delay typed into the editable delay box goes out as typed; a picked one
// as picked. The window puts a typed entry at the end of the box's list.
TEST_F(AgainstPlayer, PlayOrderDelayTypedOrPicked) {
    Test2Logic logic(control, model);
    logic.setConnectionSource([this] { return test::loopback(zqx.port()); });
    logic.press("cmdOpenConnection");
    for (int n : {1, 2}) {
        const std::string i = "(" + std::to_string(n) + ")";
        model.text["txtPlayOrder" + i] = "F" + std::to_string(n) + ".BMP";
        model.pick["cmbPrefix" + i] = 3;
        model.pick["cmbSuffix" + i] = 0;
    }
    // Row 1 is the typed case, text 750 with index 6, and row 2 the picked case, text 2500 with
    // index 4. The delays must match these texts, whichever way they were entered.
    model.text["cmbDelay(1)"] = "750";
    model.pick["cmbDelay(1)"] = 6;
    model.text["cmbDelay(2)"] = "2500";
    model.pick["cmbDelay(2)"] = 4;
    logic.press("cmdSendPlayOrder");
    EXPECT_EQ(model.caption["lblStatus"], " Playorder Set");
    // The order is fetched from the control directly because the panel's list shows file names
    // without delays.
    const classPLAY_GET_NEXT got = control.GetDisplayPlayOrder();
    // Stops the test if fewer than two entries came back, since the lines below read entries 1 and
    // 2; the numbering starts at 1.
    ASSERT_GE(got.num_entries(), 2);
    EXPECT_EQ(got.delay(1), 750);
    EXPECT_EQ(got.delay(2), 2500);
}

}  // namespace
}  // namespace lumi::linktester

namespace lumi::linktester {
namespace {

// Returns the value of the first row with this name. "<missing>" keeps an absent row apart from
// one whose value is empty.
std::string rowValue(const PanelModel& m, const std::string& property) {
    for (const auto& r : m.statRows)
        if (r.first == property) return r.second;
    return "<missing>";
}

// Checks a full round trip: what the panel sends is stored by the player and read back through its
// statistics report, so a mistake in packing or in unpacking shows up as a wrong row.
TEST_F(AgainstPlayer, ScheduleGroupsAndSwitchesComeBackInTheReport) {
    DisplayTesterLogic logic(control, model);
    logic.setConnectionSource([this] { return test::loopback(zqx.port()); });
    logic.press("cmdOpenConnection");
    // The default level has to be picked, or the panel refuses the schedule and sends nothing.
    model.pick["cmbbrightnessSchedDefault"] = 4;
    // A pick is an index and the level is one higher: index 2 comes back as level 3 in row #0
    // below.
    model.pick["cmbbrightnessSched(1)"] = 2;
    model.pick["cmbbrightnessSched(3)"] = 5;  // after a gap: not sent
    model.text["mskBrightnessSchedStart(1)"] = "06:00";
    model.text["mskBrightnessSchedStop(1)"] = "18:30";
    logic.press("cmdSetBrightnessSchedule");
    EXPECT_EQ(model.caption["lblStatus"], "Brightness Schedule Sent");
    model.text["txtGroups"] = "AB";
    logic.press("cmbDIAGGROUPS");
    EXPECT_EQ(model.caption["lblStatus"], "Groups Set");

    logic.press("cmdGetDisplayStats");
    // Period 2 has no level, so counting stops there and the pick for period 3 has no effect: one
    // period, hence a row #0 and no #1.
    EXPECT_EQ(rowValue(model, "Dim Sched Periods"), "1");
    EXPECT_EQ(rowValue(model, "#0"), "06:00  18:30    3");
    EXPECT_EQ(rowValue(model, "#1"), "<missing>");
    // The group letters come back as character codes, A as 65 and B as 66. Only the start is
    // compared because more codes may follow.
    EXPECT_EQ(rowValue(model, "Group Address").rfind("65,66", 0), 0u)
        << rowValue(model, "Group Address");
    EXPECT_EQ(rowValue(model, "Switch 3").rfind("(", 0), 0u);
}

}  // namespace
}  // namespace lumi::linktester
