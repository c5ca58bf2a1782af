// A playfile transmission with "Update On Transmit" on: the variables
// plug-in sends the attributes and data of every variable over the
// transmission's open link, to its first node, before the playfile.

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Plays the display's side of a serial link and checks the order of the frames a transmission
// sends. A node line behind a pseudo-terminal answers each request and records it, while a hidden
// transmission runs with the plug-in host attached. The recorded frames are then scanned for the
// first attribute frame, the first data frame, the last variable frame and the first playfile
// frame. Two-byte numbers in the reply are built low byte first, so 500 becomes F4 01.
std::string le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The identification reply of a 128 by 32 display.
std::string typeReply() {
    // Starts with 76 zero bytes. Each replace below puts in as many bytes as it takes out, so the
    // length and the later offsets stay right.
    std::string d(76, '\0');
    d[0] = static_cast<char>(130);
    d.replace(1, 2, le16(128));
    d.replace(3, 2, le16(32));
    const std::string desc = "TARN V2.13";
    d.replace(10, desc.size(), desc);
    d.replace(38, 2, le16(500));
    return d;
}

TEST(PreTransmitToDisplay, VariablesGoOutOnTheOpenLinkBeforeThePlayfile) {
    quickLinkSettings();
    const fs::path base = makeTempDir("variables-pretransmit");
    clsVariableAccess::setLibraryFolder(base.string());
    clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    {
        clsVariableAccess store;
        store.VariableData(1, "FIRST");
        store.VariableData(2, "SECOND");
    }
    UpdateOnTransmit(VariableEdition::general(), true);

    // Only command 0 with function 2 needs a real reply; every other request is simply
    // acknowledged.
    NodeLine line([](int, int cmd, int fnc) {
        if (cmd == 0 && fnc == 2) return Answer::ok(typeReply());
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    DisplayDatabaseClass displays;
    // The node "7" is the destination expected below, and "130" equals the first byte of the
    // identification reply.
    addDirectDisplay(displays, "Wall", peer.devicePath(), "7", "130");
    auto pf = threeFramePlayfile(base / "src");

    nyxPluginMaster host;
    (void)host.RegisterPlugin(LUMI_VARIABLES_MODULE);  // false when listed already
    (void)host.LoadOrUnloadPlugin("nyxVariablePlugin.nyxVariables", true);
    // The results of the two calls above are ignored, so this is the check that the plug-in is
    // really active.
    ASSERT_TRUE(host.IsPluginLoaded("nyxVariablePlugin.nyxVariables"));
    HiddenTransmitView view;
    SingleTransmission run(view, &host);
    auto& st = run.state();
    st.dDispInfo = &displays;
    st.FrameFile = pf.get();
    st.ConnMeth = ConnectionFromDisplay(displays);
    ASSERT_TRUE(run.TransferHidden(1)) << view.log.plainText();

    // Attributes, then data, to node 7, before anything of the playfile.
    int first = -1, attributes = -1, data = -1, lastVariable = -1, firstOther = -1;
    for (int i = 0; i < static_cast<int>(line.seen.size()); ++i) {
        const auto& s = line.seen[static_cast<size_t>(i)];
        if (s.cmd == 9) {
            EXPECT_EQ(s.dst, 7);
            if (first < 0) first = i;
            if (s.fnc == 4 && attributes < 0) attributes = i;
            if (s.fnc == 3 && data < 0) {
                data = i;
                EXPECT_NE(s.data.find("FIRST"), std::string::npos);
            }
            lastVariable = i;
        } else if (s.cmd != 0 && firstOther < 0) {
            firstOther = i;
        }
    }
    ASSERT_GE(attributes, 0);
    ASSERT_GT(data, attributes);
    // Comparing with the last variable frame catches one sent late, and a playfile that never went
    // out fails too, as -1 is not greater.
    ASSERT_GT(firstOther, lastVariable);
    // Switches the option off again so that it does not stay set for later tests.
    UpdateOnTransmit(VariableEdition::general(), false);
}

}  // namespace
}  // namespace lumi::test
