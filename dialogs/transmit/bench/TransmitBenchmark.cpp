// Playfiles of 200 frames sent hidden to the PC display player over
// loopback TCP through clsFrm_TransmitForm::TransferToDisplay, against the
// converter and the control sending the same files and play order
// themselves, in the same run. Each pass sends to a fresh player, so nothing
// is found current.

#include <QApplication>
#include <algorithm>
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

double throughDialog(const fs::path& folder, FrameInfoClass& pf) {
    player::test::ZqxProcess zqx(folder);
    auto displays = displayAt(zqx.port());
    clsFrm_TransmitForm form;
    form.dDispInfo = &displays;
    form.FrameFile = &pf;
    (void)form.MakeConnectionInfoFromCurrentDisplay();
    form.ShowXmitStatus(false);
    const auto t0 = Clock::now();
    const bool ok = form.TransferToDisplay(1);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!ok) std::fprintf(stderr, "dialog transmission failed\n");
    return ok ? s : -1;
}

double controlAlone(const fs::path& folder, FrameInfoClass& pf) {
    player::test::ZqxProcess zqx(folder);
    const auto t0 = Clock::now();
    nyxDispTrans ctl;
    classCONNECTION_METHOD m;
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(std::to_string(zqx.port()));
    m.dispID(1);
    if (!ctl.OpenConnectionToDisplay(m)) return -1;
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
        if (!ctl.TransferFileToDisplay(list->FileName(i), list->OriginalTimeStamp(i))) return -1;
        ++n;
        order.FileName(n, DisplayFileName(list->FileName(i)));
        order.delay(n, list->Delay(i));
    }
    if (!ctl.TransmitDisplayPlayOrder(order)) return -1;
    classPLAY_RESTART restart;
    restart.loopctr(255);
    (void)ctl.RestartPlayOnDisplay(restart);
    ctl.CloseConnectionToDisplay();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::setUpTestEnvironment();
    QApplication app(argc, argv);
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    if (const char* mode = std::getenv("LUMI_SEARCH_MODE"))
        SetRegValue("Lumicue3", "Settings", "SearchFileRZ4", mode);
    const fs::path base = test::makeTempDir("bench");
    // 2,000 frames cannot be measured here: the player refuses a play order
    // of 2,000 entries (memory full).
    for (const int16_t frames : {int16_t(200)}) {
        auto pf = bigPlayfile(frames);
        // The two sends take turns; their medians are compared.
        std::vector<double> baseline, dialog;
        for (int i = 0; i < rounds; ++i) {
            const std::string n = std::to_string(frames) + "-" + std::to_string(i);
            baseline.push_back(controlAlone(base / ("c" + n), *pf));
            dialog.push_back(throughDialog(base / ("d" + n), *pf));
        }
        if (std::any_of(baseline.begin(), baseline.end(), [](double x) { return x < 0; }) ||
            std::any_of(dialog.begin(), dialog.end(), [](double x) { return x < 0; })) {
            std::fprintf(stderr, "transmit_benchmark: a send of %d frames failed\n", frames);
            return 1;
        }
        lumi::bench::report("transmission window, " + std::to_string(frames) +
                                " text frames, against the converter and control, s",
                            lumi::bench::median(dialog), lumi::bench::median(baseline), "s", 1.2);
    }
    test::tearDownTestEnvironment();
    return 0;
}
