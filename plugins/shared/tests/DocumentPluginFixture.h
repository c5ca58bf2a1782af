#pragma once

// A plug-in on the real playfile document: the main window with the display
// "Lobby", a playfile of n frames opened as its active document, a grid row
// selected the way a user selects it, and the real plug-in host.

#include <gtest/gtest.h>

#include <QTableView>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/playfile/FrameInfoClass.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

class DocumentPluginTest : public editor::fx::EditorTest {
  protected:
    // The plug-in module registered for the ProgID.
    void start(const char* progId, const char* module, const char* folder) {
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        dialogs.chooser = [] { return editor::fx::FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<editor::frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new editor::frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        editor::CurrentDisplayState& d = main->logic().display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        dir = makeTempDir(folder);
        host.UnRegisterPlugin(progId);
        ASSERT_TRUE(host.RegisterPlugin(module));
    }
    void TearDown() override {
        main.reset();
        boxes.reset();
        EditorTest::TearDown();
    }
    // Frames 1 to 3 are text frames "Row1".."Row3" shown 1.5 s; `more` may
    // change the playfile before it is written.
    editor::frmPlayfileDocument* open(int frames,
                                      const std::function<void(FrameInfoClass&)>& more = {}) {
        FrameInfoClass pf;
        pf.TotalFrames(static_cast<int16_t>(frames));
        for (int16_t n = 1; n <= 3 && n <= frames; ++n) {
            pf.CurrentFrame(n);
            pf.FrameType(2);
            pf.DelayTime(1500);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText("Row" + std::to_string(n));
        }
        if (more) more(pf);
        const std::string path = (dir / ("show" + std::to_string(frames) + ".LQ3")).string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        main->logic().OpenPlayfileByName(path);
        auto* doc = dynamic_cast<editor::frmPlayfileDocument*>(main->activeDocument());
        if (doc) doc->runPendingRefresh();
        return doc;
    }
    static void select(editor::frmPlayfileDocument* doc, int row) {
        QTableView* view = doc->gridView();
        view->setCurrentIndex(view->model()->index(row - 1, 1));
        doc->logic().grid().Select(row, 1, row, 1);
        doc->logic().EnterCell(row);
    }

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    editor::fx::FixtureDialogs dialogs;
    std::unique_ptr<editor::frmMain> main;
    nyxPluginMaster host;
    std::filesystem::path dir;
};

}  // namespace lumi::test
