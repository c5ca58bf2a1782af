#pragma once

// Opening the frame editor window in tests, as the playfile window does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"
#include "dialogs/frameeditor/frmFrameEditor2.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi::test {

// Opens the editor on `p` at frame `first`, shown and active, with a cache
// folder of its own.
inline frmFrameEditor2& openEditor(std::unique_ptr<clsFrm_Frame_Editor>& editor,
                                   DisplayDatabaseClass* display, FrameInfoClass* p,
                                   int16_t first) {
    editor = std::make_unique<clsFrm_Frame_Editor>();
    editor->DispData(display);
    editor->FrameToBeginWith(first);
    editor->CurrentFrameInformation(p);
    editor->IsFrameEffects(false);
    editor->Show(0);
    frmFrameEditor2& w = editor->window();
    w.state().CacheFolder(makeTempDir("cache").string() + "/");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
}

// Gives a line the focus and waits for it.
inline void focusLine(nyxTextEntry* entry) {
    entry->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }, 2000));
}

// Registers the plug-in module afresh and marks `progId` loaded, so a frame
// editor opened afterwards offers it when it edits frames.
inline void registerLoadedPlugin(const char* progId, const char* module) {
    nyxPluginMaster host;
    host.UnRegisterPlugin(progId);
    ASSERT_TRUE(host.RegisterPlugin(module));
    (void)host.LoadOrUnloadPlugin(progId, true);
}

}  // namespace lumi::test
