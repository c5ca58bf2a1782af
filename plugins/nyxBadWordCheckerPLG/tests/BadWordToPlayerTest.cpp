// A restricted word in a playfile sent to the PC display player arrives as
// asterisks: the transmission runs the loaded plug-in before converting.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/tests/ZqxPeer.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Joins the raw bytes of the files in both subfolders, so the checks below don't depend on which
// of the two a text was stored in.
std::string playerTexts(const fs::path& folder) {
    std::string all;
    for (const char* sub : {"FTEXT", "TEXT"}) {
        for (const std::string& name : playerFiles(folder / sub))
            all += readBytes(folder / sub / name);
    }
    return all;
}

TEST(BadWordToPlayer, ARestrictedWordReachesThePlayerAsAsterisks) {
    quickLinkSettings();
    const fs::path base = makeTempDir("badword-xmit");
    const fs::path list = base / "badwords.dat";
    // The temporary stream is closed at the end of this statement, so the list is complete on disk
    // before the plug-in is loaded.
    std::ofstream(list, std::ios::binary) << badWordFileText({"cat"}, true);
    SetRegValue("Lumicue3", "BadWordPlugin", "DatDir", list.string());
    SetRegValue("Lumicue3", "BadWordPlugin", "Enabled", "TRUE");

    ZqxPeer zqx(base / "player", false);
    ASSERT_TRUE(zqx.ready());
    DisplayDatabaseClass displays;
    // The display entry needs the peer's port, so the peer has to be up first.
    addNetworkDisplay(displays, "Player", zqx.port());

    fs::create_directories(base / "src");
    RichText line;
    // One line covers three cases: a capitalised match, the same letters inside a longer word, and
    // a match followed by a full stop.
    line.text = "Cat scattered cat.";
    // One colour per character, 18 for this text.
    line.colors.assign(line.text.size(), 0x0000FF);
    line.alignments.push_back(RtfAlign::Left);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(1000);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText(writeRtf(line));
    pf.CurrentFileName((base / "src" / "Words.LQ3").string());

    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_BADWORD_MODULE));
    (void)host.LoadOrUnloadPlugin("nyxBadWordCheckerPlg.nyxBadWordChecker", true);
    HiddenTransmitView view;
    // The host is passed by address and declared earlier, so it outlives the run.
    SingleTransmission run(view, &host);
    auto& st = run.state();
    st.dDispInfo = &displays;
    st.FrameFile = &pf;
    st.ConnMeth = ConnectionFromDisplay(displays);
    ASSERT_TRUE(run.TransferHidden(1)) << view.log.plainText();
    EXPECT_EQ(view.failure, "Transmission SUCCESS!");

    const std::string sent = playerTexts(zqx.folder());
    // Each three-letter word becomes three asterisks, while "scattered" stays whole.
    EXPECT_NE(sent.find("*** scattered ***."), std::string::npos) << sent;
    // Only the capitalised form can be searched for, because "cat" still occurs inside
    // "scattered".
    EXPECT_EQ(sent.find("Cat"), std::string::npos) << sent;
    // The document's playfile keeps the cleaned text.
    pf.CurrentFrame(1);
    // Frame and line are selected again so that the read below addresses the line written above.
    pf.CurrentLineNumber(1);
    EXPECT_EQ(parseRtf(pf.CurrentLineText()).text, "*** scattered ***.");
}

}  // namespace
}  // namespace lumi::test
