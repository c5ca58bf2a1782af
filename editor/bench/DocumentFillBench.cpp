// The first fill of a playfile document of 2000 text frames with thumbnails
// on (the preview engine draws every frame into its cache file, then the grid
// loads the 2000 pictures), against the preview engine drawing the same
// frames into their images alone, in the same run. Target: within 1.5x.

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/BenchRatio.h"
#include "core/settings/SettingsInfoClass.h"
#include "editor/PlayfileDocument.h"
#include "editor/bench/TextPlayfile.h"
#include "platform/Rtf.h"
#include "preview/PreviewEngine.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
using namespace lumi::editor;
using lumi::bench::textPlayfile;

// Lets the document draw its thumbnails through the same engine that the baseline drives directly.
// It holds only a reference, so the engine has to outlive it; main declares the engine first.
class EngineDrawer : public IThumbnailDrawer {
  public:
    explicit EngineDrawer(PreviewEngine& e) : e_(e) {}
    void Reset() override { e_.Reset(); }
    void FileNameObject(FrameInfoClass* p) override { e_.FileNameObject(p); }
    int16_t DisplayNum() const override { return e_.DisplayNum(); }
    void DisplayNum(int16_t n) override { e_.DisplayNum(n); }
    void Magnification(int32_t m) override { e_.Magnification(m); }
    void PlayFromFrame(int16_t s) override { (void)e_.PlayFromFrame(s, false); }
    void WhenDrawn(std::function<void(int, const QImage&)> sink) override {
        // An empty sink has to clear the callback. Wrapped in the lambda below, it would look like
        // a set callback and throw when called.
        if (!sink) {
            e_.cacheFileWritten = nullptr;
            return;
        }
        e_.cacheFileWritten = [sink = std::move(sink)](int16_t f, const QImage& p) { sink(f, p); };
    }

  private:
    PreviewEngine& e_;
};

}  // namespace

int main(int argc, char** argv) {
    // An argument that is no number reads as 0 and is raised to 1 round; without an argument there
    // are 5.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Has to be set before QApplication is constructed, which picks the platform plug-in. A
    // platform chosen in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumi::test::setUpTestEnvironment();
    // The closing slash is needed because file names are appended to this string as plain text.
    const std::string cache = lumi::test::makeTempDir("cache").string() + "/";

    PreviewEngine engine;
    engine.setCacheFolder(cache);
    DisplayDatabaseClass& d = engine.displays();
    const int16_t rec = d.AddNewDisplay("Bench");
    // The setters below take no record number, so the new display is made the current one first.
    d.CurrentDisplayNumber(rec);
    d.DisplayWidth(96);
    d.DisplayHeight(16);
    d.DisplayType("128");
    engine.DisplayNum(rec);
    EngineDrawer drawer(engine);

    // Built once outside the timed work; each pass takes its own copy.
    const FrameInfoClass frames = textPlayfile(2000);
    SettingsInfoClass settings;
    CurrentDisplayState display;
    // Repeats the name, number and size given to the engine's display, so that both passes draw
    // for the same display.
    display.sCurrentDisplay = "Bench";
    display.bDisplayChosen = true;
    display.iDisplayNumber = rec;
    display.iDisplayWidth = 96;
    display.iDisplayHeight = 16;
    PanelState panel;
    auto clearCache = [&] {
        // A file that does not exist is no error for remove, so the first round may find the
        // folder empty.
        for (int n = 1; n <= 2000; ++n)
            std::filesystem::remove(cache + "lumicue" + std::to_string(n) + ".bmp");
    };

    const auto times = lumi::bench::compare(
        rounds,
        [&] {
            // The path under test. Ports and document are made anew in every round, so each round
            // is a first fill and not a refresh of a filled grid.
            DocumentPorts p;
            p.AppSettings = &settings;
            p.display = &display;
            p.panel = &panel;
            p.tempFolder = cache;
            p.thumbnails = &drawer;
            PlayfileDocument doc(std::move(p));
            doc.CurrentFileName = "Document 1";
            doc.Load();
            doc.PlayfileFrameInformation() = frames;
            // Called directly, so no timer wait enters the measured time.
            doc.RefreshTimerTick();
            // Looks at the last frame's row only. A missing picture prints a line but does not
            // stop the run.
            if (doc.grid().CellPicture(2000).isNull()) std::puts("no picture in row 2000");
            // The engine outlives the document, so it must not keep a pointer to the frames that
            // go away with it.
            engine.FileNameObject(nullptr);
        },
        [&] {
            // The baseline. Removing the old cache files is part of this pass.
            clearCache();
            // The engine takes a pointer to non-const frames, so it gets a copy. That copy ends
            // with this pass, which is why the pointer is reset below.
            FrameInfoClass same = frames;
            engine.Reset();
            engine.FileNameObject(&same);
            engine.Magnification(panel.lPanelSize);
            int16_t all = -9999;
            (void)engine.PlayFromFrame(all, false);
            engine.FileNameObject(nullptr);
        });
    {
        // Where the path's time goes, once.
        DocumentPorts p;
        // A separate document outside the comparison, so timing the steps one by one does not
        // affect the reported ratio.
        p.AppSettings = &settings;
        p.display = &display;
        p.panel = &panel;
        p.tempFolder = cache;
        p.thumbnails = &drawer;
        PlayfileDocument doc(std::move(p));
        const double load = lumi::bench::seconds([&] { doc.Load(); });
        doc.PlayfileFrameInformation() = frames;
        // The thumbnails come before the grid fill because the grid loads the pictures drawn here.
        const double draw = lumi::bench::seconds([&] { doc.RefreshThumbnails(); });
        const double fill = lumi::bench::seconds([&] { doc.FillGrid(true, false); });
        std::printf("load %.3f s, thumbnails %.3f s, grid fill %.3f s\n", load, draw, fill);
        engine.FileNameObject(nullptr);
    }
    // The limit goes to the report only; main returns 0 whatever the ratio is.
    lumi::bench::report("first fill of 2000 text frames with thumbnails (s)", times.path,
                        times.baseline, "s", 1.5);
    lumi::test::tearDownTestEnvironment();
    return 0;
}
