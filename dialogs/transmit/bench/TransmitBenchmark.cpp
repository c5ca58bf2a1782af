// Playfiles of 200 and 2,000 text frames sent hidden to the PC display
// player over loopback TCP through clsFrm_TransmitForm::TransferToDisplay,
// against the converter and the control sending the same files and play
// order themselves, in the same run. Each pass sends to a fresh player, so
// nothing is found current. A second argument limits the run to one size.

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/BenchRatio.h"
#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/TransmitRules.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "platform/FileRoutines.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"

namespace {

using namespace lumi;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::unique_ptr<FrameInfoClass> bigPlayfile(int16_t frames) {
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(frames);
    for (int16_t f = 1; f <= frames; ++f) {
        RichText r;
        r.text = "FRAME " + std::to_string(f);
        // colors needs one entry per character: "FRAME 12" gets eight, green because 12 is even;
        // odd frames are red.
        r.colors.assign(r.text.size(), f % 2 ? 0x0000FF : 0x00FF00);
        r.alignments.push_back(RtfAlign::Left);
        pf->CurrentFrame(f);
        pf->FrameType(2);
        pf->DelayTime(1000);
        pf->CurrentLineNumber(1);
        pf->CurrentLineText(writeRtf(r));
    }
    return pf;
}

// One display, made current, at the loopback address; the port depends on the player just started,
// so it is passed in.
DisplayDatabaseClass displayAt(int port) {
    DisplayDatabaseClass d;
    d.CurrentDisplayNumber(d.AddNewDisplay("Player"));
    d.ConnectionMethod(2);
    d.IPAddress("127.0.0.1");
    d.CommPort(std::to_string(port));
    d.DisplayIDs("1");
    d.DisplayType("164");
    return d;
}

// What one send took and what reached the player.
struct Send {
    // Stays -1 when a send returns early, which main takes as a failed round.
    double seconds = -1;
    bool orderTaken = false;
    int frameFiles = 0;
};

// The converted text frames the player holds.
int frameFilesIn(const fs::path& folder) {
    int n = 0;
    // With an error code, a folder that cannot be opened gives the end iterator, so the count is 0
    // instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        std::string ext = e.path().extension().string();
        // Upper-cased so that .fst and .FST both count; the cast to unsigned char keeps toupper
        // defined for negative char values.
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (e.is_regular_file() && ext == ".FST") ++n;
    }
    return n;
}

// Times only TransferToDisplay: the player, the display list and the form are set up before the
// clock starts. displays is declared before form because form keeps a raw pointer to it. The inner
// block destroys the player object before the folder is counted.
Send throughDialog(const fs::path& folder, FrameInfoClass& pf) {
    Send r;
    {
        player::test::ZqxProcess zqx(folder);
        auto displays = displayAt(zqx.port());
        clsFrm_TransmitForm form;
        form.dDispInfo = &displays;
        form.FrameFile = &pf;
        (void)form.MakeConnectionInfoFromCurrentDisplay();
        form.ShowXmitStatus(false);
        const auto t0 = Clock::now();
        r.orderTaken = form.TransferToDisplay(1);
        r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    r.frameFiles = frameFilesIn(folder);
    return r;
}

// The yardstick for the window: opens the connection, converts for the type the display reports,
// sends each file, then the play order, and restarts play if the order was taken. The clock also
// covers the control's construction and the conversion. A failed connection or file transfer
// returns at once with seconds at -1 and frameFiles at 0.
Send controlAlone(const fs::path& folder, FrameInfoClass& pf) {
    Send r;
    {
        player::test::ZqxProcess zqx(folder);
        const auto t0 = Clock::now();
        nyxDispTrans ctl;
        classCONNECTION_METHOD m;
        m.HowToConnect(NetworkConnect);
        m.IPAddress("127.0.0.1");
        m.CommPort(std::to_string(zqx.port()));
        m.dispID(1);
        if (!ctl.OpenConnectionToDisplay(m)) return r;
        const auto type = ctl.GetDisplayType();
        classPFConstructor conv;
        conv.signtype(type.signtype());
        conv.PixelsWide(type.pix_width());
        conv.PixelsHigh(type.pix_height());
        conv.AppDesc(type.app_desc());
        auto list = conv.LoadFrameInfoAndMakeFileWithObject(pf);
        classPLAY_ORDER order;
        order.num_entries(list->num_entries());
        int16_t n = 0;
        for (int16_t i = 1; i <= list->num_entries(); ++i) {
            if (!ctl.TransferFileToDisplay(list->FileName(i), list->OriginalTimeStamp(i))) return r;
            ++n;
            // The order names a file as the display knows it, not by its local path; n and i stay
            // equal because a failed transfer returns.
            order.FileName(n, DisplayFileName(list->FileName(i)));
            order.delay(n, list->Delay(i));
        }
        // A play order the player has no room for ends the send, as in the window.
        r.orderTaken = ctl.TransmitDisplayPlayOrder(order);
        if (r.orderTaken) {
            classPLAY_RESTART restart;
            restart.loopctr(255);
            (void)ctl.RestartPlayOnDisplay(restart);
        }
        // Reached with or without an accepted order, so a refused order still gives a valid time.
        ctl.CloseConnectionToDisplay();
        r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    r.frameFiles = frameFilesIn(folder);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // Five rounds by default; text that is no number, zero or a negative value gives one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Must be set before QApplication is built, which is when Qt picks its platform plug-in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::setUpTestEnvironment();
    QApplication app(argc, argv);
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    if (const char* mode = std::getenv("LUMI_SEARCH_MODE"))
        SetRegValue("Lumicue3", "Settings", "SearchFileRZ4", mode);
    // 0 means both sizes; a value other than 200 or 2000 skips both.
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;
    const fs::path base = test::makeTempDir("bench");
    for (const int16_t frames : {int16_t{200}, int16_t{2000}}) {
        if (only && only != frames) continue;
        auto pf = bigPlayfile(frames);
        // The two sends take turns; their medians are compared.
        std::vector<double> baseline, dialog;
        bool delivered = true;
        Send c, d;
        for (int i = 0; i < rounds; ++i) {
            const std::string tag = std::to_string(frames) + "-" + std::to_string(i);
            // Each side and round has its own folder, such as c200-0 and d200-0, so no files
            // remain from an earlier send.
            c = controlAlone(base / ("c" + tag), *pf);
            d = throughDialog(base / ("d" + tag), *pf);
            baseline.push_back(c.seconds);
            dialog.push_back(d.seconds);
            // Both send every frame file; the play order fits the player's
            // room at 200 frames and not at 2,000, in both alike.
            if (c.frameFiles != frames || d.frameFiles != frames || c.orderTaken != d.orderTaken ||
                c.seconds < 0 || d.seconds < 0)
                delivered = false;
        }
        // These figures are from the last round, while delivered covers all rounds: one bad round
        // marks the report line below.
        std::printf(
            "%d frames: frame files on the player %d (window) / %d (control), "
            "play order taken: %s / %s\n",
            frames, d.frameFiles, c.frameFiles, d.orderTaken ? "yes" : "no",
            c.orderTaken ? "yes" : "no");
        const std::string name = frames == 200 ? "200" : "2,000";
        lumi::bench::report("transmission window, " + name +
                                " text frames, against the control alone, s" +
                                (delivered ? "" : " (SENDS DIFFER)"),
                            lumi::bench::median(dialog), lumi::bench::median(baseline), "s", 1.2);
    }
    test::tearDownTestEnvironment();
    return 0;
}
