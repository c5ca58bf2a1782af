/*
 * Drives the real dialog, mostly through the plug-in host as the application would, and checks the
 * playfile, the document and the stored values afterwards. The dialog is modal, so a test first
 * hands whenShown the steps to take, then starts the plug-in; the steps run while the dialog is
 * open and end by clicking Done, without which the start call would not return. The fixture
 * registers the module before each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxFindReplacePLG/FindReplaceWindow.h"
#include "plugins/shared/tests/FixtureHosts.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using lumi::test::FixtureDocument;
using lumi::test::FixtureEditor;
using lumi::test::whenShown;

namespace {

constexpr const char* kProgId = "nyxFindReplacePlg.nyxFindReplace";

// Gives every character the same colour, so a test can see whether a replacement kept it.
std::string rtf(const std::string& text, RtfColor color) {
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), color);
    r.alignments.push_back(RtfAlign::Left);
    return writeRtf(r);
}

// Returns the stored RTF itself, so two lines can be compared with their formatting; it also moves
// the playfile's current frame and line.
std::string line(FrameInfoClass& pf, int16_t frame, int16_t n) {
    pf.CurrentFrame(frame);
    pf.CurrentLineNumber(n);
    return pf.CurrentLineText();
}

// Four frames, with "cat" once in frame 1 and once in frame 3, and "dog" only in frame 3.
std::unique_ptr<FrameInfoClass> fixturePlayfile() {
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(4);
    pf->CurrentFrame(1);
    pf->FrameType(2);
    pf->TotalLinesAllowed(2);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(rtf("The cat sat", 0x0000FF));
    pf->CurrentLineNumber(2);
    pf->CurrentLineText(rtf("on the mat", 0x00FF00));
    pf->CurrentFrame(3);
    pf->FrameType(2);
    pf->CurrentLineNumber(1);
    pf->CurrentLineText(rtf("cat and dog", 0xFF0000));
    // Back to frame 1, which the window is to open on. The changed flag is cleared last, after the
    // setup's own writes.
    pf->CurrentFrame(1);
    pf->PlayFileHasChanged(false);
    return pf;
}

class FindReplaceWindowTest : public testing::Test {
  protected:
    FindReplaceWindowTest() {
        // An empty find history lets the window open with an empty find box, and so with its
        // buttons disabled.
        for (int j = 1; j <= 11; ++j)
            SetRegValue("Lumicue3", "FindReplace", "Find" + std::to_string(j), "");
        // Removes a registration left from before, so that the one below is made anew.
        host.UnRegisterPlugin(kProgId);
        EXPECT_TRUE(host.RegisterPlugin(LUMI_FINDREPLACE_MODULE));
    }
    nyxPluginMaster host;
};

// Escape and the close box leave what Done leaves: the playfile as it was.
TEST_F(FindReplaceWindowTest, EscapeAndTheCloseBoxDoWhatDoneDoes) {
    // Shared by the two lambdas: the first puts in a fresh playfile for each dialog it opens, the
    // second reads it. The dialog holds only a reference, so the playfile has to be kept here.
    auto pf = std::make_shared<std::unique_ptr<FrameInfoClass>>();
    const test::CloseCase window{
        "findreplace dlgPluginAccess",
        [pf] {
            *pf = fixturePlayfile();
            return std::unique_ptr<QDialog>(new findreplace::dlgPluginAccess(**pf, nullptr));
        },
        [pf](QDialog&) {
            // What closing left behind, as one string to compare between the ways out.
            return "line=" + line(**pf, 1, 1) +
                   " changed=" + std::to_string((*pf)->PlayFileHasChanged());
        },
        "cmdCancel"};
    test::expectOneWayOut(window);
}

// The window opens in the find box; Enter there finds the next match (it
// does not press "More").
TEST_F(FindReplaceWindowTest, OpensInTheFindBoxAndEnterFindsTheNext) {
    auto pf = fixturePlayfile();
    FixtureDocument document(*pf);
    ScopedScriptedMessageBoxes boxes;
    // Shows that the steps really ran; the checks inside them would otherwise pass unnoticed if
    // the window did not appear.
    bool looked = false;
    whenShown("dlgPluginAccess", [&](QWidget* w) {
        looked = true;
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        auto* find = findNamed<QComboBox>(w, "cbFind");
        // Focus can arrive a little after activation, so this waits for it and names the focused
        // widget on failure.
        EXPECT_TRUE(test::eventually([&] { return find->hasFocus(); })) << [] {
            QWidget* f = QApplication::focusWidget();
            return f ? f->objectName().toStdString() : std::string("-");
        }();
        const QString more = findNamed<QPushButton>(w, "cmdMore_0")->text();
        // The keys go to whatever has the focus, not to the find box by name, so the opening focus
        // is tested as well.
        QTest::keyClicks(QApplication::focusWidget(), "CAT");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(findNamed<QTextEdit>(w, "txtLineText")->textCursor().selectedText(),
                  QStringLiteral("cat"));
        EXPECT_EQ(findNamed<QPushButton>(w, "cmdMore_0")->text(), more);
        EXPECT_TRUE(find->hasFocus());
        test::saveScreenshot(*w, "dlgFindReplace-first-look");
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    host.ExecuteMainStart(kProgId, &document);
    EXPECT_TRUE(looked);
}

// One run through both tabs: find, a refused Enter in the text box, replace all, expand and close.
TEST_F(FindReplaceWindowTest, ReplaceAllOnTheDocumentThroughTheHost) {
    auto pf = fixturePlayfile();
    FixtureDocument document(*pf);
    ScopedScriptedMessageBoxes boxes;
    QString shownFrame;
    whenShown("dlgPluginAccess", [&](QWidget* w) {
        shownFrame = findNamed<QLabel>(w, "lblSpellingInfo")->text();
        auto* find = findNamed<QComboBox>(w, "cbFind");
        EXPECT_FALSE(findNamed<QPushButton>(w, "cmdFindNext")->isEnabled());
        find->setEditText(QStringLiteral("CAT"));
        EXPECT_TRUE(findNamed<QPushButton>(w, "cmdFindNext")->isEnabled());
        findNamed<QPushButton>(w, "cmdFindNext")->click();
        auto* box = findNamed<QTextEdit>(w, "txtLineText");
        EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("cat"));
        // Enter would add a line break: refused.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("The cat sat\non the mat\n"));
        // The find text was entered on the first tab and is not typed again, as the same box moves
        // to this one.
        findNamed<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
        findNamed<QComboBox>(w, "cbReplace")->setEditText(QStringLiteral("dog"));
        test::saveScreenshot(*w, "dlgFindReplace");
        findNamed<QPushButton>(w, "cmdReplaceAll")->click();
        // This click expands the layout, and closing stores "Less", which is checked at the end.
        findNamed<QPushButton>(w, "cmdMore_1")->click();
        test::saveScreenshot(*w, "dlgFindReplace_expanded");
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    host.ExecuteMainStart(kProgId, &document);
    EXPECT_EQ(shownFrame, QStringLiteral("You are currently editing the text from Frame: 1"));
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Lumicue has completed its search of the playfile and has made 2 replacements");
    // Each changed frame is reported once, and frames 2 and 4 not at all.
    EXPECT_EQ(document.dirty, (std::vector<int16_t>{1, 3}));
    EXPECT_EQ(document.refreshed, 1);
    const RichText first = parseRtf(line(*pf, 1, 1));
    EXPECT_EQ(first.text, "The dog sat");
    // "The dog sat" has 11 characters, all still in the line's first colour.
    EXPECT_EQ(first.colors, std::vector<RtfColor>(11, 0x0000FF));
    EXPECT_EQ(parseRtf(line(*pf, 3, 1)).text, "dog and dog");
    // The line without a match is compared as RTF, so its formatting has to be the same too.
    EXPECT_EQ(line(*pf, 1, 2), rtf("on the mat", 0x00FF00));
    EXPECT_TRUE(pf->PlayFileHasChanged());
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "Find1", ""), "CAT");
    EXPECT_EQ(GetRegValue("Lumicue3", "FindReplace", "More", ""), "Less");
}

TEST_F(FindReplaceWindowTest, FrameEditorRunShowsTheLastFrameAndNoDocumentUsesAScratchPlayfile) {
    auto pf = fixturePlayfile();
    FixtureEditor editor(*pf);
    ScopedScriptedMessageBoxes boxes;
    whenShown("dlgPluginAccess", [&](QWidget* w) {
        findNamed<QComboBox>(w, "cbFind")->setEditText(QStringLiteral("dog"));
        // Frame 1 has no "dog", so the search moves on to frame 3, the frame the editor is told to
        // show afterwards.
        findNamed<QPushButton>(w, "cmdFindNext")->click();  // frame 3
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_TRUE(host.CheckIfFrameMethod(kProgId));
    QObject* frameEditor = &editor;
    host.ExecuteFrameMethod(kProgId, frameEditor);
    // The editor saves before the window works on its playfile and shows the last frame after it,
    // with saving suppressed for that step.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"save", "show 3 suppressed"}));
    EXPECT_FALSE(editor.SuppressSave());

    QString text;
    int frames = 0;
    whenShown("dlgPluginAccess", [&](QWidget* w) {
        text = findNamed<QTextEdit>(w, "txtLineText")->toPlainText();
        frames = findNamed<QComboBox>(w, "cmbFrame")->count();
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    // With no document the window still opens, on a playfile of 20 frames with two sample lines.
    host.ExecuteMainStart(kProgId, nullptr);
    EXPECT_EQ(text, QStringLiteral("Testing\nSecond\n"));
    EXPECT_EQ(frames, 20);
}

}  // namespace
