// The counter commands against the PC display player over loopback TCP and
// against scripted displays over a pseudo-terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "plugins/nyxCounterPlugin/clsCounterInfo.h"
#include "plugins/nyxCounterPlugin/clsCounterUpdater.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// The function number selects what the counter command does: 0 reads a counter, 1 defines it and 2
// sends its control settings.
constexpr int kCounterCmd = 11;

// Stored defaults, counter 3 counting by 1000 up to 70000.
clsCounterInfo settings() {
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\CounterPLG");
    clsCounterInfo info;
    info.ReadCounters();
    // Definitions are indexed from 0, so index 2 is counter 3.
    info.IncDecVal(2, 1000);
    info.StopValue(2, 70000);
    return info;
}

// Appends byte by byte, so zeros stay in the text instead of ending it, and values above 127 such
// as 0xE8 keep their bit pattern.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) s += static_cast<char>(v);
    return s;
}

// Starts a player for each test and keeps one connection to it open for the whole test. The
// updater borrows the connection through a plain pointer, so `control` is declared before it and
// outlives it.
class CounterToPlayer : public testing::Test {
  protected:
    void SetUp() override {
        // The link settings are put in place before the connection is opened.
        test::quickLinkSettings();
        zqx = std::make_unique<test::ZqxLauncher>(ZQX_PROGRAM, test::makeTempDir("cntzqx"),
                                                  test::ZqxLauncher::Options{});
        ASSERT_TRUE(zqx->ready());
        ASSERT_NE(zqx->port(), 3001);
        classCONNECTION_METHOD how;
        how.HowToConnect(NetworkConnect);
        how.IPAddress("127.0.0.1");
        how.CommPort(std::to_string(zqx->port()));
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with a closed
        // connection.
        ASSERT_TRUE(control.OpenConnectionToDisplay(how)) << control.LastErrorMessage();
        updater.TransControl = &control;
    }
    // TearDown runs before the members are destroyed, so the connection closes while the player is
    // still there.
    void TearDown() override { control.CloseConnectionToDisplay(); }
    // Asks the display itself, not the settings, and takes counter numbers from 1 to 16.
    classCOUNTER_READ_Res read(int16_t n) {
        classCOUNTER_READ_Req r;
        r.counter_num(n);
        return control.GetDisplayCounter(r);
    }
    std::unique_ptr<test::ZqxLauncher> zqx;
    nyxDispTrans control;
    clsCounterUpdater updater;
};

TEST_F(CounterToPlayer, DefinitionsAndControlsAreReadBack) {
    clsCounterInfo info = settings();
    // Counter 6 is index 5 in its definition but index 6 in its control settings, because index 0
    // of the controls is the universal setting. Mixing the two would change a neighbour.
    info.Operation(5, 1);
    info.Frequency(5, 2);
    info.Start_Value(5, 500);
    info.Auto_Reload(5, 1);
    info.Status(6, 1);
    info.Color(6, 3);
    info.Blink(6, 1);
    info.Inverse(6, 2);
    ASSERT_TRUE(updater.UpdateCounterDataOnDisplay(1, info)) << control.LastErrorMessage();
    ASSERT_TRUE(updater.UpdateCounterAttributesOnDisplay(1, info)) << control.LastErrorMessage();
    for (const int16_t n : {1, 16}) EXPECT_EQ(read(n).counter_num(), n);
    const auto c3 = read(3);
    EXPECT_EQ(c3.incdec_value(), 1000);
    // 70000 does not fit into 16 bits, where it would come back as 70000 - 65536 = 4464, so this
    // shows that the whole value gets through.
    EXPECT_EQ(c3.stop_value(), 70000);
    const auto c6 = read(6);
    EXPECT_EQ(c6.operation(), 1);
    EXPECT_EQ(c6.frequency(), 2);
    EXPECT_EQ(c6.start_value(), 500);
    EXPECT_EQ(c6.autoreload(), 1);
    EXPECT_EQ(c6.color(), 3);
    EXPECT_EQ(c6.blink(), 1);
    EXPECT_EQ(c6.inverse(), 2);
    // The status sent was 1, while the player reports 2.
    EXPECT_EQ(c6.Status(), 2);  // running
    // Counter 7 must keep its default colour, which would not hold if the controls were sent one
    // place too far.
    EXPECT_EQ(read(7).color(), 0);
}

// The first update defines all counters. In the second, counter 3 (index 2) has overwrite off and
// keeps 1000 instead of 7, while counter 4 (index 3) still has it on and takes 9.
TEST_F(CounterToPlayer, OverwriteOffLeavesADefinedCounterAlone) {
    clsCounterInfo info = settings();
    ASSERT_TRUE(updater.UpdateCounterDataOnDisplay(1, info));
    info.IncDecVal(2, 7);
    info.OverWrite(2, false);
    info.IncDecVal(3, 9);  // overwrite on: sent again
    ASSERT_TRUE(updater.UpdateCounterDataOnDisplay(1, info));
    EXPECT_EQ(read(3).incdec_value(), 1000);
    EXPECT_EQ(read(4).incdec_value(), 9);
}

class CounterToScriptedDisplay : public testing::Test {
  protected:
    void SetUp() override { test::quickLinkSettings(); }
    // Runs `body` with a control connected over a pseudo-terminal to
    // displays that answer as `decide` says.
    template <class Body>
    void run(test::NodeLine::Decide decide, Body body) {
        // Held by the fixture and not by this function, so that the frames can be examined after
        // the connection has gone. A further run would replace them.
        lines.emplace(std::move(decide));
        test::PtyPeer peer([&](std::string_view in) { return lines->onBytes(in); });
        nyxDispTrans control;
        classCONNECTION_METHOD how;
        how.HowToConnect(DirectConnect);
        how.CommPort(peer.devicePath());
        how.BaudRate("115200");
        // Leaves this function without calling `body` when the connection fails, so the checks in
        // `body` are not reached.
        ASSERT_TRUE(control.OpenConnectionToDisplay(how)) << control.LastErrorMessage();
        clsCounterUpdater updater;
        updater.TransControl = &control;
        body(control, updater);
        control.CloseConnectionToDisplay();
    }
    // Returns the counter frames with the given function in the order they arrived, from all
    // nodes.
    std::vector<test::NodeLine::Seen> counterFrames(int fnc) const {
        std::vector<test::NodeLine::Seen> out;
        for (const auto& s : lines->seen)
            if (s.cmd == kCounterCmd && s.fnc == fnc) out.push_back(s);
        return out;
    }
    std::optional<test::NodeLine> lines;
};

TEST_F(CounterToScriptedDisplay, TheDefinitionOfCounter3ByteForByte) {
    clsCounterInfo info = settings();
    run([](int, int, int) { return test::Answer::ok(); },
        [&](nyxDispTrans&, clsCounterUpdater& u) {
            EXPECT_TRUE(u.UpdateCounterDataOnDisplay(4, info));
        });
    const auto defines = counterFrames(1);
    ASSERT_EQ(defines.size(), 16u);
    EXPECT_EQ(defines[2].dst, 4);
    // Numbers go out as four bytes with the lowest first: the step 1000 is 0x03E8 and becomes E8
    // 03 00 00, the stop value 70000 is 0x11170 and becomes 70 11 01 00. The first four bytes hold
    // the counter number 3.
    EXPECT_EQ(defines[2].data,
              bytes({3, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0x70, 0x11, 0x01, 0}));
    EXPECT_TRUE(counterFrames(0).empty());  // overwrite on: nothing is read
}

// With overwrite off each counter is read first. A refused read counts as "not defined" and is
// followed by a define, without ending the series. An answer that echoes the number means the
// counter exists, and its define is left out.
TEST_F(CounterToScriptedDisplay, ReadsBeforeDefiningWhenOverwriteIsOff) {
    clsCounterInfo info = settings();
    for (int16_t i = 0; i < 16; ++i) info.OverWrite(i, false);
    // Counter 2 is defined (its number echoed); the others are refused.
    run(
        [](int, int cmd, int fnc) {
            // Counts the reads, so that the second one, for counter 2, is the only one answered
            // with data.
            static int reads = 0;
            if (cmd == kCounterCmd && fnc == 0)
                return ++reads == 2 ? test::Answer::ok(bytes({2}) + std::string(23, '\0'))
                                    : test::Answer::refuse(2);
            return test::Answer::ok();
        },
        [&](nyxDispTrans&, clsCounterUpdater& u) {
            EXPECT_TRUE(u.UpdateCounterDataOnDisplay(1, info));
        });
    // Packs function and counter number into one value, so defining counter 1 is 1 * 100 + 1 = 101
    // and reading counter 2 is 2.
    std::vector<int> order;
    for (const auto& s : lines->seen)
        if (s.cmd == kCounterCmd)
            order.push_back(s.fnc * 100 + static_cast<unsigned char>(s.data[0]));
    // At least four entries are needed before the range up to begin() + 4 may be formed.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4),
              (std::vector<int>{1, 101, 2, 3}));  // read 1, define 1, read 2, read 3
    // All sixteen are read, and counter 2 is the one that is not defined again.
    EXPECT_EQ(counterFrames(0).size(), 16u);
    EXPECT_EQ(counterFrames(1).size(), 15u);
}

TEST_F(CounterToScriptedDisplay, ARefusalEndsTheSeriesAndTheUniversalSettingIsOneCommand) {
    clsCounterInfo info = settings();
    // Index 0 is the universal control setting. It has no effect until UseOneSettingForAllCTLS is
    // switched on.
    info.Color(0, 5);
    info.Blink(0, 2);
    run(
        [](int, int cmd, int fnc) {
            // Refuses the fifth define, so the update must return false after five frames. The
            // refused frame is not sent again.
            static int defines = 0;
            if (cmd == kCounterCmd && fnc == 1 && ++defines == 5) return test::Answer::refuse(3);
            return test::Answer::ok();
        },
        [&](nyxDispTrans& control, clsCounterUpdater& u) {
            EXPECT_FALSE(u.UpdateCounterDataOnDisplay(1, info));
            info.UseOneSettingForAllCTLS(true);
            // A node of -1 means that the destination already set on the connection is kept, so
            // the command has to arrive at node 9.
            control.DestinationNode(9);
            EXPECT_TRUE(u.UpdateCounterAttributesOnDisplay(-1, info));  // keeps node 9
            // With no counters to send, both updates report failure and send nothing, which is why
            // the frame counts below stay at five and one. The universal setting is switched off
            // first so that the second call goes through the separate counters.
            u.NumberOfCounters = 0;
            EXPECT_FALSE(u.UpdateCounterDataOnDisplay(1, info));
            info.UseOneSettingForAllCTLS(false);
            EXPECT_FALSE(u.UpdateCounterAttributesOnDisplay(1, info));
        });
    EXPECT_EQ(counterFrames(1).size(), 5u);  // counters 6 to 16 unsent
    const auto controls = counterFrames(2);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].dst, 9);
    // One frame stands for all counters. It carries index 0, with colour 5 and blink 2 as its
    // third and fourth bytes.
    EXPECT_EQ(controls[0].data, bytes({0, 0, 5, 2, 0}));
}

}  // namespace
