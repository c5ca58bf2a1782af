// The frame editor in the closing table: Done, Cancel and the close box all
// keep the frame on screen in the playfile, and Escape does the same.

#include <gtest/gtest.h>

#include <QTest>

#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/MessageBox.h"
#include "tests/support/CloseConformance.h"

namespace lumi {
namespace {

struct OpenEditor {
    std::unique_ptr<DisplayDatabaseClass> display = test::makeDisplay(24, 80);
    std::unique_ptr<FrameInfoClass> playfile = test::oneLinePlayfile("Hello");
    std::unique_ptr<clsFrm_Frame_Editor> editor;
};

TEST(FrameEditorClosing, EscapeAndTheCloseBoxKeepTheFrameAsCancelDoes) {
    ScopedScriptedMessageBoxes boxes;
    auto open = std::make_shared<std::unique_ptr<OpenEditor>>();
    const test::CloseCase editor{
        "frmFrameEditor2",
        [open]() -> std::shared_ptr<QDialog> {
            *open = std::make_unique<OpenEditor>();
            OpenEditor& o = **open;
            frmFrameEditor2& w = test::openEditor(o.editor, o.display.get(), o.playfile.get(), 1);
            test::focusLine(w.line(1));
            QTest::keyClick(w.line(1), Qt::Key_End);
            QTest::keyClicks(w.line(1), " there");
            // The wrapper owns the window; the case holds the wrapper with it.
            return std::shared_ptr<QDialog>(open, &w);
        },
        [open](QDialog&) {
            FrameInfoClass& p = *(*open)->playfile;
            p.CurrentFrame(1);
            p.CurrentLineNumber(1);
            const bool kept = p.CurrentLineText().find("Hello there") != std::string::npos;
            return std::string(kept ? "typed text kept" : "typed text lost");
        },
        "cmdCancel",
        "typed text kept",
        [open] { open->reset(); }};
    test::expectOneWayOut(editor);
}

}  // namespace
}  // namespace lumi
