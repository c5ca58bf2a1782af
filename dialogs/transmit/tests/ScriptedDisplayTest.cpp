// What the player cannot show, against scripted displays over a
// pseudo-terminal: a display of 2 by 2 processors, fonts refused, a refused
// combined options request and a negative play-order entry number.

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Low byte first, and two bytes long even when one is zero, because the braces build the string
// from a list of characters and not from a C string. So 160 gives A0 00. Bits above the sixteenth
// are dropped by the masks.
std::string le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The identification reply: type, size, switch 4, description, capacity.
std::string typeReply(int type, int width, int height, int sw4, const std::string& desc,
                      int frames) {
    // The reply starts as 76 zero bytes and its fields are written over fixed offsets. Each
    // two-byte replacement puts in as many bytes as it takes out, so later offsets hold still. The
    // description starts at 10 and the capacity at 38, so a description has room for 28 characters
    // before the capacity, written last, would cut into it.
    std::string d(76, '\0');
    d[0] = static_cast<char>(type);
    d.replace(1, 2, le16(width));
    d.replace(3, 2, le16(height));
    d[6] = static_cast<char>(sw4);
    d.replace(10, desc.size(), desc);
    d.replace(38, 2, le16(frames));
    return d;
}

// Command numbers that the scripted handlers compare with the command of an incoming request. A
// handler picks out the few requests its test is about and answers the others with a plain
// acknowledgement.
constexpr int kDiag = 0, kFile = 2, kFont = 3, kPlay = 7;

// Gives a test its own temporary folder and three-frame playfile. The test supplies the display's
// side as a handler, wraps it in a pseudo-terminal peer, and then checks both the sender's view
// and the requests the line recorded.
class Scripted : public ::testing::Test {
  protected:
    void SetUp() override {
        // Besides the timeouts this sets BufferedXmit back to False, so a test that switched it on
        // and stopped early does not change how the next one sends.
        quickLinkSettings();
        dir = makeTempDir("scripted");
        pf = threeFramePlayfile(dir / "src");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a hidden transmission to a display at `ids` reached over `peer`.
    bool send(PtyPeer& peer, const std::string& ids, HiddenTransmitView& view,
              std::vector<SingleTransmission::Conversion>* conv = nullptr) {
        // The run is given a plain pointer to this record, so the record is declared first and
        // outlives it. The playfile stays owned by the fixture for the same reason.
        DisplayDatabaseClass displays;
        addDirectDisplay(displays, "Wall", peer.devicePath(), ids, "130");
        SingleTransmission run(view, nullptr);
        run.state().dDispInfo = &displays;
        run.state().FrameFile = pf.get();
        run.state().ConnMeth = ConnectionFromDisplay(displays);
        const bool ok = run.TransferHidden(1);
        // Copied out before the run is destroyed, and also when the transmission failed, so a test
        // can look at what was converted up to then.
        if (conv) *conv = run.conversions();
        return ok;
    }

    fs::path dir;
    std::unique_ptr<FrameInfoClass> pf;
};

TEST_F(Scripted, TwoByTwoProcessorsConvertFourRegionsAndShareGroup210) {
    // The value 0x27 in the identification describes two rows of two processors. The reply says
    // 160 by 32 while the helper's display record says 128 by 32. The regions expected below span
    // 160, so they have to follow the reply and not the record.
    NodeLine line([](int, int cmd, int fnc) {
        if (cmd == kDiag && fnc == 2)
            return Answer::ok(typeReply(130, 160, 32, 0x27, "TARN V2.13", 500));
        return Answer::ok();
    });
    // The peer's callback refers to the line, so the line is declared first and is destroyed after
    // the peer.
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    HiddenTransmitView view;
    std::vector<SingleTransmission::Conversion> conv;
    ASSERT_TRUE(send(peer, "10", view, &conv)) << view.log.plainText();
    EXPECT_EQ(view.failure, "Transmission SUCCESS!");
    ASSERT_EQ(conv.size(), 4u);
    // Highest address first. With 10 as the first address, a processor's address is 10 + row * 2 +
    // column, so 13 is row 1, column 1 and covers x 80 to 160 and y 16 to 32. The end values are
    // exclusive: the region of 12 ends at x 80, where that of 13 starts.
    const std::vector<std::pair<int, Region>> want = {{13, {80, 16, 160, 32}},
                                                      {12, {0, 16, 80, 32}},
                                                      {11, {80, 0, 160, 16}},
                                                      {10, {0, 0, 80, 16}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(conv[i].node, want[i].first);
        EXPECT_EQ(conv[i].region, want[i].second) << i;
        // Text is skipped for the first three conversions and handled with the last, address 10.
        EXPECT_EQ(conv[i].skipText, i != 3);
    }
    // Group set-up: 13, 12, 11, 10 grouped, then 10 made master of 210.
    std::vector<int> masters;
    for (const auto& s : line.seen)
        if (s.cmd == kDiag && s.fnc == 20) masters.push_back(s.dst);
    // The vectors are compared element by element, so the order counts, as does the second message
    // to 10 after the grouping is complete.
    EXPECT_EQ(masters, (std::vector<int>{13, 12, 11, 10, 10}));
    bool playOrderToGroup = false;
    // Group address 210 is the first address, 10, plus 200. One play-order command sent to it is
    // enough to pass.
    for (const auto& s : line.seen) playOrderToGroup |= s.dst == 210 && s.cmd == kPlay;
    EXPECT_TRUE(playOrderToGroup);
}

// Refused fonts do not fail the transmission: the call still returns true, and the refusal shows
// in the log as a warning and in the closing line.
TEST_F(Scripted, RefusedFontsEndWithWarnings) {
    NodeLine line([](int, int cmd, int fnc) {
        if (cmd == kDiag && fnc == 2)
            return Answer::ok(typeReply(130, 64, 16, 0, "TARN V2.13", 500));
        // Function 0 of the font command is refused whenever it comes, so a repeated attempt meets
        // the same answer.
        if (cmd == kFont && fnc == 0) return Answer::refuse(3);
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    HiddenTransmitView view;
    EXPECT_TRUE(send(peer, "1", view)) << view.log.plainText();
    EXPECT_EQ(view.log.lastText(), "Transmission DONE with Warnings");
    bool warned = false;
    for (const auto& l : view.log.lines())
        warned |=
            l.text.rfind("WARNING: Display firmware version may not support custom fonts!", 0) == 0;
    EXPECT_TRUE(warned);
}

TEST_F(Scripted, ABufferedPassWithARefusedFileFails) {
    // The picture goes alone and is refused; the text files wait in the
    // buffer and go out at the end.
    SetRegValue("Lumicue3", "Settings", "BufferedXmit", "True");
    bool refused = false;
    // The handler looks into the line it belongs to, which works because it first runs when bytes
    // arrive, after the line is built. It relies on the current request already being the last
    // entry in seen.
    NodeLine line([&](int, int cmd, int fnc) {
        if (cmd == kDiag && fnc == 2)
            return Answer::ok(typeReply(164, 128, 32, 0, "TARN V2.13", 500));
        if (cmd == kFile && fnc == 0 && line.seen.back().data.find(".BMP") != std::string::npos) {
            // Recorded so that the test can tell this refusal from a transmission that failed
            // earlier for another reason.
            refused = true;
            return Answer::refuse(3);
        }
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    HiddenTransmitView view;
    EXPECT_FALSE(send(peer, "1", view)) << view.log.plainText();
    EXPECT_TRUE(refused) << view.log.plainText();
    EXPECT_NE(view.failure, "Transmission SUCCESS!") << view.log.plainText();
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one of them fails.
    SetRegValue("Lumicue3", "Settings", "BufferedXmit", "False");
}

TEST_F(Scripted, RefusedCombinedRequestFallsBackAndTurnsBufferingOff) {
    int ranges = 0;
    NodeLine line([&](int, int cmd, int fnc) {
        // The counter goes up just for function 13, because the comparisons before it stop the
        // evaluation otherwise. The first such request is refused and the second accepted.
        if (cmd == kDiag && fnc == 13 && ++ranges == 1) return Answer::refuse(2);
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass displays;
    addDirectDisplay(displays, "Wall", peer.devicePath());
    displays.BrightnessLevel(11);
    displays.LightSensorInstalled(true);
    SetRegValue("Lumicue3", "Settings", "BufferedXmit", "True");
    nyxDispTrans ctl;
    ASSERT_TRUE(ctl.OpenConnectionToDisplay(ConnectionFromDisplay(displays)));
    EXPECT_TRUE(ApplyDisplayOptions(ctl, displays));
    ctl.CloseConnectionToDisplay();
    // Applying the options changed the stored setting from the True written above, although the
    // call itself succeeded.
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "BufferedXmit", ""), "False");
    // The combined write carried the range and the level; then the single
    // commands: the sensor range again, and after it the level.
    std::vector<int> fncs;
    for (const auto& s : line.seen)
        if (s.cmd == kDiag) fncs.push_back(s.fnc);
    ASSERT_EQ(std::count(fncs.begin(), fncs.end(), 13), 2);
    // Finds the second 13 by searching again from one past the first. The ASSERT on the count
    // comes before this because adding one to an end iterator would be invalid.
    const auto second = std::find(std::find(fncs.begin(), fncs.end(), 13) + 1, fncs.end(), 13);
    EXPECT_NE(std::find(second, fncs.end(), 3), fncs.end()) << "the level after the range";
    EXPECT_EQ(ranges, 2);
}

TEST_F(Scripted, NegativeEntryNumberReadsAsZero) {
    NodeLine line([](int, int cmd, int fnc) {
        if (cmd == kPlay && fnc == 17) return Answer::ok(le16(5));
        if (cmd == kDiag && fnc == 21) {
            std::string d(360, '\0');
            // Masking -3 gives 65533, sent as FD FF, which a signed 16-bit read turns back into
            // -3. The rest of the 360 bytes stay zero.
            d.replace(288, 2, le16(-3 & 0xFFFF));
            return Answer::ok(d);
        }
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass displays;
    addDirectDisplay(displays, "Wall", peer.devicePath());
    clsFrm_TransmitForm form;
    form.dDispInfo = &displays;
    (void)form.MakeConnectionInfoFromCurrentDisplay();
    // Starts at 9 so that the 0 expected below must have been written by the read and cannot be a
    // leftover.
    form.iCurrentPlayEntry = 9;
    EXPECT_EQ(form.GetPlayCounter(), 5);
    EXPECT_EQ(form.iCurrentPlayEntry, 0);
    bool cleared = false;
    // Function 18 of the play command is the clearing request. It is expected here although the
    // call passed no argument.
    for (const auto& s : line.seen) cleared |= s.cmd == kPlay && s.fnc == 18;
    EXPECT_TRUE(cleared);
}

}  // namespace
}  // namespace lumi::test
