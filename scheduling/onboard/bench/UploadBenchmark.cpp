// The transfer phase of an on-board schedule upload (transfer and restart:
// from "Transfer Files" to the restart's end) to the PC
// display player over loopback TCP, against the control sending the same
// files to a fresh player directly, in the same run. Each pass uses fresh
// players, so nothing is found current.

#include <QApplication>
#include <QImage>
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
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "player/tests/PlayerPeers.h"
#include "scheduling/onboard/DisplayUpload.h"
#include "scheduling/onboard/UploadTree.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"

namespace {

using namespace lumi;
using namespace lumi::onboard;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 40 picture frames of noise, so the converted pictures do not compress away.
std::string bigPlayfile(const fs::path& folder) {
    fs::create_directories(folder);
    FrameInfoClass pf;
    pf.TotalFrames(40);
    for (int16_t f = 1; f <= 40; ++f) {
        QImage img(96, 32, QImage::Format_RGB32);
        // The frame number goes into each colour, so no two neighbouring pictures are alike: the
        // pixel at 0, 0 is (13, 1, 1) in frame 1 and (26, 2, 2) in frame 2.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y,
                             qRgb((x * 7 + f * 13) % 256, (y * 11 + f) % 256, (x * y + f) % 256));
        const fs::path picture = folder / (bench::numbered("p", f) + ".png");
        img.save(QString::fromStdString(picture.string()));
        pf.CurrentFrame(f);
        pf.FrameType(1);
        pf.DelayTime(1000);
        pf.PicturefileName(picture.string());
    }
    const std::string path = (folder / "Big.LQ3").string();
    (void)pf.WritePlayfileToDisk(path);
    return path;
}

// Seconds of the transfer phase, and the bytes sent.
double uploadPhase(const fs::path& folder, clsScheduleAccess& store, int64_t& bytes) {
    // Comes first because the display record below needs its port, and as the first local it is
    // also destroyed last, after the control that talks to it.
    player::test::ZqxProcess zqx(folder);
    DisplayDatabaseClass displays;
    displays.CurrentDisplayNumber(displays.AddNewDisplay("Lobby"));
    displays.ConnectionMethod(2);
    displays.IPAddress("127.0.0.1");
    displays.CommPort(std::to_string(zqx.port()));
    displays.DisplayIDs("1");
    displays.DisplayType("164");
    nyxDispTrans control;
    classPFConstructor converter;
    UploadTree tree;
    Clock::time_point start{}, end{};
    // Serves as the stopwatch: the tree calls it after each change, and it looks up the two steps
    // that bound the phase. Both are missing until the plan is built, hence the null checks. The
    // "1" in the keys has to match the address given to DisplayIDs.
    tree.changed = [&] {
        const StepNode* prepare = tree.find(addressKey("Lobby", "1") + "TRANSFERFILES");
        const StepNode* restart = tree.find(addressKey("Lobby", "1") + "RESTARTPLAY");
        // A default time point means not taken yet. Without that test, each later change made
        // while the step still shows Sign would move the start forward.
        if (prepare && prepare->picture == NodePicture::Sign && start == Clock::time_point{})
            start = Clock::now();
        if (restart && restart->picture == NodePicture::Success && end == Clock::time_point{})
            end = Clock::now();
    };
    DisplayUpload run(store, displays, control, converter, tree);
    // The root for the plan's steps; without it addNode would refuse them and the stopwatch would
    // find nothing to time.
    tree.addNode("Lobby", "", "Lobby");
    if (!run.UploadToDisplay("Lobby")) std::fprintf(stderr, "upload failed\n");
    // Summed afresh in each pass from the files left in the output folder, so the caller ends up
    // with the size of the last pass, not a total over the rounds.
    bytes = 0;
    for (const auto& f : fs::directory_iterator(schedulerOutputFolder()))
        bytes += static_cast<int64_t>(f.file_size());
    return std::chrono::duration<double>(end - start).count();
}

// The control alone sends the files the upload left in the output folder.
double controlAlone(const fs::path& folder) {
    // Depends on an uploadPhase before it, whose output files it sends. A connection or transfer
    // that fails gives -1 in place of a time.
    player::test::ZqxProcess zqx(folder);
    nyxDispTrans ctl;
    classCONNECTION_METHOD m;
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(std::to_string(zqx.port()));
    m.dispID(1);
    if (!ctl.OpenConnectionToDisplay(m)) return -1;
    ctl.DestinationNode(1);
    // Started only once the connection is open, and read again before it is closed, because the
    // upload's phase leaves out connecting and closing as well.
    const auto t0 = Clock::now();
    for (const auto& f : fs::directory_iterator(schedulerOutputFolder()))
        if (!ctl.TransferGraphicFileToDisplayByFileName(f.path().string())) return -1;
    classPLAY_RESTART restart;
    restart.loopctr(255);
    (void)ctl.RestartPlayOnDisplay(restart);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    ctl.CloseConnectionToDisplay();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Five rounds by default. atoi gives 0 for text that is no number, which max raises to 1, so
    // the medians have at least one value.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Has to be set before the QApplication is made, since Qt picks its platform plugin there;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::setUpTestEnvironment();
    QApplication app(argc, argv);
    // Written before the first control is created, so that both ways of sending run under the same
    // settings.
    for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"},
                        std::pair{"BufferedXmit", "False"}, std::pair{"SearchFileRZ4", "File"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    const fs::path base = test::makeTempDir("onboard-bench");
    (void)installResources(GetAppPath());
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(joinPath(GetAppPath(), "OnBoardSchedule.mdb"));
    store.CurrentDisplay("Lobby");
    // Gives the new entry's index, counted from 1. The setters below change only the list in
    // memory; SaveRow then writes them to the table.
    const int16_t i = store.Add();
    store.PlayfileName(i, bigPlayfile(base / "src"));
    // From yesterday to 30 days ahead, so the present moment lies well inside the entry's dates at
    // whatever hour the benchmark runs.
    store.StartDate(i, nowDate() - 1);
    store.StartTime(i, nowDate() - 1);
    store.stopDate(i, nowDate() + 30);
    store.stopTime(i, nowDate() + 30);
    store.PatternType(i, kPatternWeekly);
    store.PatternData(i, 127);
    (void)store.SaveRow(i);
    // The two sends take turns; their medians are compared.
    std::vector<double> baseline, upload;
    int64_t bytes = 0;
    for (int p = 0; p < rounds; ++p) {
        // Puts the entry back to active in the list before each upload, so the rounds start alike.
        store.StatusCode(1, Status_Active);
        // The upload must go first in each round, because controlAlone sends the files it leaves.
        // Both get a new folder per round for their fresh players.
        upload.push_back(uploadPhase(base / bench::numbered("u", p), store, bytes));
        baseline.push_back(controlAlone(base / bench::numbered("c", p)));
    }
    std::printf("files sent:           %lld bytes\n", static_cast<long long>(bytes));
    lumi::bench::report("on-board schedule upload, 40 pictures, against the control alone, s",
                        lumi::bench::median(upload), lumi::bench::median(baseline), "s", 1.2);
    test::tearDownTestEnvironment();
    return 0;
}
