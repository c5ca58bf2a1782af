// The replacement sent to real peers: the PC display player over loopback
// TCP receives only the changed picture; a scripted master with one slave
// over a pseudo-terminal is updated slave first; a failed transfer closes
// the link.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <mutex>

#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/Wait.h"
#include "plugins/nyxPFGraphicRep/ReplaceTransfer.h"
#include "plugins/nyxPFGraphicRep/ReplacerModel.h"
#include "plugins/nyxPFGraphicRep/dlgReplacer.h"
#include "plugins/nyxPFGraphicRep/tests/ReplacerFixtures.h"
#include "tests/support/Screenshot.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

constexpr int kDiag = 0, kFile = 2, kPlay = 7;

// Low byte first: 128 gives 80 00 and 300 gives 2C 01 in hex. The brace list keeps zero bytes,
// which a C string would cut off.
std::string le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Statistics of a master `width` x `height` dots in all with slaves beside it.
std::string statsReply(int width, int height, int slavesWide) {
    // Starts with 368 zero bytes and overwrites single fields in place. Each replace swaps two
    // bytes for two, so the length and the later offsets do not move.
    std::string d(368, '\0');
    d.replace(61, 2, le16(width));
    d.replace(63, 2, le16(height));
    d[85] = 1;
    d[87] = static_cast<char>(slavesWide);
    return d;
}

std::string typeReply(int type, int width, int height) {
    std::string d(76, '\0');
    // 164 does not fit a signed char, but the cast keeps the byte A4 that goes over the line.
    d[0] = static_cast<char>(type);
    d.replace(1, 2, le16(width));
    d.replace(3, 2, le16(height));
    return d;
}

// Each test starts with a playfile of two pictures whose second one has already been replaced in
// the revised copy only. The copies thus differ in exactly one picture, and the tests can tell a
// sent change from an unchanged file.
class Transfer : public ::testing::Test {
  protected:
    void SetUp() override {
        quickLinkSettings();
        dir = makeTempDir("transfer");
        a = makePicture(dir / "first.bmp", 60, 64, 16);
        b = makePicture(dir / "second.bmp", 120, 64, 16);
        c = makePicture(dir / "newpic.bmp", 200, 64, 16);
        writeGraphicPlayfile(dir / "show.lpf", {a, b});
        ASSERT_TRUE(model.LoadPlayfile((dir / "show.lpf").string()));
        model.SetCurrent(2);
        model.ChangeRevert(c);
        // Proves that the model took the new picture. Had apply refused it, the texts of both
        // items would still match and the caption would read "Change".
        ASSERT_EQ(model.state().changeCaption, "Revert");
    }
    // Goes through the same steps as the window's own update, but with the caller's display list
    // and with the status texts collected. Converter errors join the same list with an "ERROR "
    // prefix, so a failed assertion prints them in order.
    bool update(DisplayDatabaseClass& displays) {
        nyxDispTrans control;
        classPFConstructor converter;
        graphicrep::ReplaceTransfer t(control, converter, model.revisedPlayfile(),
                                      model.originalPlayfile());
        t.onStatus = [this](const std::string& s) { statuses.push_back(s); };
        QObject::connect(&converter, &classPFConstructor::ErrorMessage, [this](const QString& m) {
            statuses.push_back("ERROR " + m.toStdString());
        });
        changed = t.ChangedFiles();
        return t.UpdateDisplay(displays);
    }
    bool shown(const std::string& s) const {
        return std::find(statuses.begin(), statuses.end(), s) != statuses.end();
    }
    fs::path dir;
    std::string a, b, c;
    graphicrep::ReplacerModel model;
    std::vector<std::string> statuses, changed;
};

// Checks both ends: the statuses reported by the sender and the files that arrived in the player's
// folder. The first picture must be missing from both.
TEST_F(Transfer, OnlyTheChangedPictureReachesThePlayer) {
    ZqxPeer zqx(dir / "player", false);
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass displays;
    addNetworkDisplay(displays, "Player", zqx.port());
    ASSERT_TRUE(update(displays)) << ::testing::PrintToString(statuses);
    EXPECT_EQ(changed, std::vector<std::string>{"NEWPIC.BMP"});
    EXPECT_TRUE(shown("Sending NEWPIC.BMP")) << ::testing::PrintToString(statuses);
    EXPECT_FALSE(shown("Sending FIRST.BMP"));
    EXPECT_EQ(statuses.back(), "Closing Connection");
    std::vector<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(zqx.folder()))
        if (e.is_regular_file()) all.push_back(e.path().filename().string());
    auto has = [&](const std::string& stem) {
        // rfind with start 0 can match only at the beginning, so this tests for a prefix and
        // leaves the rest of the file name open.
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& n) { return n.rfind(stem, 0) == 0; });
    };
    EXPECT_TRUE(has("NEWPIC")) << ::testing::PrintToString(all);
    EXPECT_FALSE(has("FIRST")) << ::testing::PrintToString(all);

    // The transfer window runs the same update for a chosen display name.
    ASSERT_TRUE(displays.WriteAllDisplaysToDisk());
    // The window looks displays up on disk, not in the local object, which is why they were
    // written out just before.
    graphicrep::dlgReplaceTransfer window;
    window.FrameFile = &model.revisedPlayfile();
    window.OrigFile = &model.originalPlayfile();
    // show() instead of DoReplace leaves the pending flag at 0, so no chooser opens and the test
    // can hand the names to Run itself.
    window.show();
    // The window paints while it runs: a timer sees the rows as they change.
    setIdleHook([] { QCoreApplication::processEvents(); });
    QStringList seenWhileRunning;
    QTimer probe;
    // With interval 0 the timer fires whenever events are processed. It can see "Updating" only if
    // the run lets events through, which is what the test wants to prove.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (window.statusList()->topLevelItemCount() > 0)
            seenWhileRunning << window.statusList()->topLevelItem(0)->text(1);
    });
    probe.start();
    window.Run("Player,Nowhere");
    probe.stop();
    setIdleHook({});
    EXPECT_TRUE(seenWhileRunning.contains("Updating")) << seenWhileRunning.join(',').toStdString();
    ASSERT_EQ(window.statusList()->topLevelItemCount(), 2);
    EXPECT_EQ(window.statusList()->topLevelItem(0)->text(1), "Done");
    // "Nowhere" is not among the saved displays, so its update returns false; the row before it
    // keeps its "Done".
    EXPECT_EQ(window.statusList()->topLevelItem(1)->text(1), "FAILED");
    EXPECT_FALSE(window.statusList()->topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(window.statusList()->topLevelItem(1)->icon(0).isNull());
    saveScreenshot(window, "graphicrep-transfer");
}

// The answers describe a wall 128 dots wide made of units 64 wide, which gives two nodes: the
// master at address 5 and its one slave at 6. The slave has to be served completely before the
// master.
TEST_F(Transfer, MasterWithOneSlaveGetsTheSlavesRightHalfFirst) {
    std::mutex m;
    std::vector<std::pair<int, int>> calls;  // node, command of frames sent to nodes
    NodeLine line([&](int dst, int cmd, int fnc) {
        {
            std::lock_guard l(m);
            calls.emplace_back(dst, cmd);
        }
        if (cmd == kDiag && fnc == 21) return Answer::ok(statsReply(128, 16, 1));
        if (cmd == kDiag && fnc == 2) return Answer::ok(typeReply(164, 64, 16));
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass displays;
    addDirectDisplay(displays, "Wall", peer.devicePath(), "5", "164");
    ASSERT_TRUE(update(displays)) << ::testing::PrintToString(statuses);
    std::vector<int> fileNodes, playNodes;
    // Only changes of node are recorded: frames to 6, 6, 6, 5, 5 become {6, 5}. Going back to a
    // node would show up as {6, 5, 6} and fail the comparison.
    for (const auto& [node, cmd] : calls) {
        if (cmd == kFile && (fileNodes.empty() || fileNodes.back() != node))
            fileNodes.push_back(node);
        if (cmd == kPlay && (playNodes.empty() || playNodes.back() != node))
            playNodes.push_back(node);
    }
    EXPECT_EQ(fileNodes, (std::vector<int>{6, 5}))
        << "each node gets its own copy, the slave first";
    ASSERT_FALSE(playNodes.empty());
    EXPECT_EQ(playNodes.front(), 6);
    EXPECT_EQ(playNodes.back(), 5);
    // On each node: the picture, then the play order (CMD 7 FNC 0).
    for (int node : {6, 5}) {
        // Positions are stored plus one, so 0 can mean "not seen". `file` keeps the first file
        // frame and `order` the last play order, and both must exist for the check to pass.
        size_t file = 0, order = 0;
        for (size_t i = 0; i < line.seen.size(); ++i) {
            const auto& s = line.seen[i];
            if (s.dst != node) continue;
            if (s.cmd == kFile && !file) file = i + 1;
            if (s.cmd == kPlay && s.fnc == 0) order = i + 1;
        }
        EXPECT_TRUE(file && order && file < order) << node;
    }
}

// The peer answers the two queries as a single 64 x 16 display without slaves and refuses each
// file command. The update must therefore fail after it has announced the picture, yet still end
// with the closing status.
TEST_F(Transfer, AFailedTransferClosesTheLink) {
    NodeLine line([&](int, int cmd, int fnc) {
        if (cmd == kDiag && fnc == 21) return Answer::ok(statsReply(64, 16, 0));
        if (cmd == kDiag && fnc == 2) return Answer::ok(typeReply(164, 64, 16));
        if (cmd == kFile) return Answer::refuse(3);
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass displays;
    addDirectDisplay(displays, "Wall", peer.devicePath(), "1", "164");
    EXPECT_FALSE(update(displays));
    EXPECT_TRUE(shown("Sending NEWPIC.BMP")) << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses.back(), "Closing Connection");
    // Looks for function 0 of the play command only; other play functions are allowed to have been
    // sent.
    bool playOrderSent = false;
    for (const auto& s : line.seen) playOrderSent |= s.cmd == kPlay && s.fnc == 0;
    EXPECT_FALSE(playOrderSent) << "no play order after a failed transfer";
}

}  // namespace
}  // namespace lumi::test
