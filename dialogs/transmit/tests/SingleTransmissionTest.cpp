// One playfile sent to the PC display player (ZQX) over loopback TCP and over
// a pseudo-terminal pair: files, play order and play; a second send skips the
// files already current; the options and the play counter.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

enum class Link { Tcp, Pty };

// Searching backwards from position 0 can match just at the start of a line, so this is a
// starts-with test. A longer prefix counts a subset of a shorter one: lines starting "Transmitting
// TXT" are also counted under "Transmitting ".
int logCountStarting(const TransmitLog& log, const std::string& prefix) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.text.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Runs the same tests against a player reached by TCP or by pseudo-terminal. The link kind decides
// how the player is started and which kind of display record points at it. The record lives in the
// fixture, so what one transmission writes into it is there for the next.
class ToPlayer : public ::testing::TestWithParam<Link> {
  protected:
    void SetUp() override {
        quickLinkSettings();
        base = makeTempDir("xmit");
        zqx = std::make_unique<ZqxPeer>(base / "player", GetParam() == Link::Pty);
        // A failed ASSERT here makes the framework skip the test body but still call TearDown,
        // which copes with the members left unset.
        ASSERT_TRUE(zqx->ready());
        if (GetParam() == Link::Tcp)
            addNetworkDisplay(displays, "Player", zqx->port());
        else
            addDirectDisplay(displays, "Player", zqx->hostDevice());
        pf = threeFramePlayfile(base / "src");
    }
    void TearDown() override {
        // The player goes first because its folder lies inside the one removed next.
        zqx.reset();
        fs::remove_all(base);
    }

    bool send(HiddenTransmitView& view,
              std::vector<SingleTransmission::Conversion>* conv = nullptr) {
        // A fresh run for each call, so a second send can know what is current just from the
        // display and the shared record, not from the earlier run's state.
        SingleTransmission run(view, nullptr);
        auto& st = run.state();
        st.dDispInfo = &displays;
        st.FrameFile = pf.get();
        st.ConnMeth = ConnectionFromDisplay(displays);
        const bool ok = run.TransferHidden(1);
        if (conv) *conv = run.conversions();
        return ok;
    }

    fs::path base;
    std::unique_ptr<ZqxPeer> zqx;
    DisplayDatabaseClass displays;
    std::unique_ptr<FrameInfoClass> pf;
};

// The same playfile is sent twice in one test because the second half depends on the files the
// first transmission left on the player.
TEST_P(ToPlayer, PlayfileArrivesThenCurrentFilesAreSkipped) {
    HiddenTransmitView first;
    ASSERT_TRUE(send(first)) << first.log.plainText();
    EXPECT_EQ(first.failure, "Transmission SUCCESS!");
    EXPECT_EQ(first.failureColour, kColourBlue);
    EXPECT_EQ(first.button, "Close");
    EXPECT_TRUE(first.hidden);
    // The transmission wrote the player's identification into the display record through the
    // pointer it was given.
    EXPECT_EQ(displays.AppDesc().substr(0, 3), "ZQX");
    EXPECT_EQ(displays.DisplayType(), "164");
    // The text, picture and sound files and the play order reached the player.
    const auto folder = zqx->folder();
    // A text file may land in either of two folders, so both lists are joined before counting. Two
    // are expected, one for each text frame of the playfile.
    auto texts = playerFiles(folder / "FTEXT");
    for (const auto& t : playerFiles(folder / "TEXT")) texts.push_back(t);
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(playerFiles(folder / "BMP").size(), 1u);
    EXPECT_EQ(playerFiles(folder / "WAV").size(), 1u);
    const std::string playlist = readBytes(folder / "PLAY" / "PLAYLIST.INI");
    // Names are searched for anywhere in the playlist, so this proves that the files are
    // referenced but not in which order.
    for (const auto& f : texts) EXPECT_NE(playlist.find(f), std::string::npos) << f;
    EXPECT_NE(playlist.find(playerFiles(folder / "BMP").front()), std::string::npos);

    // Sent again: the picture and the sound are current; coded text is sent.
    HiddenTransmitView second;
    ASSERT_TRUE(send(second)) << second.log.plainText();
    EXPECT_EQ(second.failure, "Transmission SUCCESS!");
    EXPECT_EQ(logCountStarting(second.log, "Skipping "), 2) << second.log.plainText();
    EXPECT_EQ(logCountStarting(second.log, "Transmitting TXT"), 2) << second.log.plainText();
    // Three lines: the two texts counted just above and the play order. A picture or sound sent
    // again would raise the count.
    EXPECT_EQ(logCountStarting(second.log, "Transmitting "), 3) << "two files and the play order";
}

TEST_P(ToPlayer, OptionsAppliedAndPlayCounterReadAndCleared) {
    nyxDispTrans ctl;
    ASSERT_TRUE(ctl.OpenConnectionToDisplay(ConnectionFromDisplay(displays)))
        << ctl.LastErrorMessage();
    // Three brightness settings, with the light sensor installed at 11 alone, are each applied
    // with buffering off and on, which makes six passes over one open connection.
    for (int level : {5, 11, 21}) {
        displays.BrightnessLevel(static_cast<std::int16_t>(level));
        displays.LightSensorInstalled(level == 11);
        for (const char* buffered : {"False", "True"}) {
            SetRegValue("Lumicue3", "Settings", "BufferedXmit", buffered);
            EXPECT_TRUE(ApplyDisplayOptions(ctl, displays))
                << level << buffered << ctl.LastErrorMessage();
            // An accepted combined request keeps the setting.
            EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "BufferedXmit", ""), buffered);
        }
    }
    ctl.CloseConnectionToDisplay();

    clsFrm_TransmitForm form;
    form.dDispInfo = &displays;
    (void)form.MakeConnectionInfoFromCurrentDisplay();
    EXPECT_EQ(form.ConnMeth.dispID(), 1);
    // A value unlikely to be the player's own answer, so the check that it is no longer 77 shows
    // the read replaced it.
    form.iCurrentPlayEntry = 77;
    // Passing true also clears the counter on the player, which the second read then sees as 0.
    const auto count = form.GetPlayCounter(true);
    EXPECT_GE(count, 0);
    EXPECT_GE(form.iCurrentPlayEntry, 0);
    EXPECT_NE(form.iCurrentPlayEntry, 77);
    // Cleared by the first read.
    EXPECT_EQ(form.GetPlayCounter(false), 0);
}

// The generator turns the parameter into a readable test name suffix, Tcp or Pty, in place of an
// index.
INSTANTIATE_TEST_SUITE_P(Links, ToPlayer, ::testing::Values(Link::Tcp, Link::Pty),
                         [](const auto& info) { return info.param == Link::Tcp ? "Tcp" : "Pty"; });

TEST(ToPlayerFrames, PlayfilePlaysOnThePlayer) {
    quickLinkSettings();
    const fs::path base = makeTempDir("xmit-dump");
    const fs::path dump = base / "dump";
    // The dump folder is created before the player starts, since its path is handed over on the
    // command line.
    fs::create_directories(dump);
    player::test::ZqxProcess zqx(base / "player", {"--frame-dump", dump.string()});
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass displays;
    addNetworkDisplay(displays, "Player", zqx.port());
    std::string log;
    ASSERT_TRUE(sendThreeFramePlayfile(displays, base / "src", &log)) << log;
    // The player presents the frames: several differing pictures are dumped.
    EXPECT_TRUE(eventually([&] { return playerFiles(dump).size() >= 3; }, std::chrono::seconds(15)))
        << playerFiles(dump).size();
    fs::remove_all(base);
}

}  // namespace
}  // namespace lumi::test
