// Opening a playfile of 2000 text frames in the editor, from the file to
// the painted grid with thumbnails: the main window opens the file into a
// new document window, the document's refresh draws every thumbnail and
// fills the grid, and the grid paints. Against loading the same file into
// the playfile model alone, in the same run. Target: within 3x.
//
// The refresh runs as soon as the file is loaded, not after the refresh
// timer's 300 ms.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchRatio.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "editor/bench/TextPlayfile.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "preview/PreviewEngine.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;
using namespace lumi::editor;
using lumi::bench::textPlayfile;

class NoDialogs : public IEditorDialogs {
  public:
    DisplayChooserResult NewOpenDisp(bool, bool, const std::string&) override { return {}; }
    PlayfileChooserResult NewOpenPFile(bool, bool, bool) override { return {}; }
    void DispOptions(DisplayDatabaseClass&) override {}
    void GetDispInfo(DisplayDatabaseClass&) override {}
};

constexpr int kFrames = 2000;

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumi::test::setUpTestEnvironment();
    {
        ScopedScriptedMessageBoxes boxes;
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        DisplayDatabaseClass displays;
        const int16_t rec = displays.AddNewDisplay("Bench");
        displays.CurrentDisplayNumber(rec);
        displays.DisplayWidth(96);
        displays.DisplayHeight(16);
        displays.DisplayType("128");
        if (!displays.WriteAllDisplaysToDisk()) {
            std::puts("the display file could not be written");
            return 1;
        }
        const std::string file = (lumi::test::makeTempDir("docs") / "BENCH.LQ3").string();
        if (!textPlayfile(kFrames).WritePlayfileToDisk(file)) {
            std::puts("the playfile could not be written");
            return 1;
        }

        NoDialogs dialogs;
        frmMain main(dialogs);
        main.setDocumentFactory([&main] { return new frmPlayfileDocument(main); });
        main.logic().InitSettings();
        main.resize(900, 600);
        CurrentDisplayState& d = main.logic().display();
        d.sCurrentDisplay = "Bench";
        d.bDisplayChosen = true;
        d.iDisplayNumber = rec;
        d.iDisplayWidth = 96;
        d.iDisplayHeight = 16;
        main.show();
        QApplication::processEvents();

        struct Steps {
            double open = 0, refresh = 0, paint = 0;
        } last;
        bool complete = true;
        auto openAndPaint = [&] {
            const double open =
                lumi::bench::seconds([&] { main.logic().OpenPlayfileByName(file); });
            auto* doc = dynamic_cast<frmPlayfileDocument*>(main.activeDocument());
            if (!doc) {
                complete = false;
                return;
            }
            const double refresh = lumi::bench::seconds([&] { doc->runPendingRefresh(); });
            QPixmap shot;
            const double paint = lumi::bench::seconds([&] { shot = doc->gridView()->grab(); });
            last = {open, refresh, paint};
            if (shot.isNull() || doc->logic().grid().Rows() != kFrames + 1 ||
                doc->logic().grid().CellPicture(kFrames).isNull())
                complete = false;
        };
        auto closeDocument = [&] {
            (void)main.closeActiveChild();
            QApplication::processEvents();
        };
        // Once first: fonts, effect lists and the preview's first use.
        openAndPaint();
        closeDocument();

        // The two take turns; the document closes outside the timing.
        std::vector<double> path, baseline;
        for (int i = 0; i < rounds; ++i) {
            baseline.push_back(lumi::bench::seconds([&] {
                FrameInfoClass model;
                if (!model.GetPlayfileFromDisk(file) || model.TotalFrames() != kFrames)
                    complete = false;
            }));
            path.push_back(lumi::bench::seconds(openAndPaint));
            closeDocument();
        }
        std::printf(
            "last open: window and file %.3f s, thumbnails and grid fill %.3f s, paint "
            "%.3f s\n",
            last.open, last.refresh, last.paint);
        // What the thumbnail files alone cost: the open deletes the 2,000 files
        // the last open left and the refresh writes them again. The same bytes,
        // deleted and written with plain calls.
        {
            std::vector<std::pair<std::string, std::string>> files;
            const std::string folder = previewCacheFolder();
            for (int n = 1; n <= kFrames; ++n) {
                const std::string f = previewCacheFileName(folder, n);
                files.emplace_back(f, lumi::test::readBytes(f));
            }
            std::vector<double> floor;
            for (int i = 0; i < rounds; ++i)
                floor.push_back(lumi::bench::seconds([&] {
                    for (const auto& f : files) (void)::unlink(f.first.c_str());
                    for (const auto& f : files) {
                        const int fd =
                            ::open(f.first.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                        if (fd < 0 || ::write(fd, f.second.data(), f.second.size()) !=
                                          static_cast<ssize_t>(f.second.size()))
                            complete = false;
                        if (fd >= 0) ::close(fd);
                    }
                }));
            const double fileFloor = lumi::bench::median(floor);
            std::printf(
                "  of which deleting and writing the %d thumbnail files alone: %.4f s (%.0f %% "
                "of the open, %.1fx the model load)\n",
                kFrames, fileFloor, 100.0 * fileFloor / lumi::bench::median(path),
                fileFloor / lumi::bench::median(baseline));
        }
        lumi::bench::report(
            std::string("open 2000 text frames in the editor, painted with thumbnails (s)") +
                (complete ? "" : " (FRAMES MISSING)"),
            lumi::bench::median(path), lumi::bench::median(baseline), "s", 3.0);
    }
    lumi::test::tearDownTestEnvironment();
    return 0;
}
