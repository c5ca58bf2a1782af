// The frame text box offscreen: no key, paste or cut moves a frame's lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"
#include "plugins/frametext/FrameTextModel.h"
#include "plugins/frametext/FrameTextView.h"
#include "tests/support/Screenshot.h"

using namespace lumi;

namespace {

std::vector<std::string> linesOf(FrameInfoClass& pf) {
    pf.CurrentFrame(1);
    std::vector<std::string> out;
    for (int16_t i = 1; i <= pf.TotalLinesAllowed(); ++i) {
        pf.CurrentLineNumber(i);
        out.push_back(rtfToPlainText(pf.CurrentLineText()));
    }
    return out;
}

struct Box {
    Box() : model(pf), view(model) {
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.TotalLinesAllowed(3);
        const char* lines[] = {"one", "two", "three"};
        for (int16_t i = 0; i < 3; ++i) {
            pf.CurrentLineNumber(static_cast<int16_t>(i + 1));
            pf.CurrentLineText(lines[i]);
        }
        model.Load();
        view.showModel();
        view.resize(300, 120);
        view.show();
    }
    // Selects the view's characters [from, to) ("one\ntwo\nthree\n").
    void select(int from, int to) {
        QTextCursor c(view.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
    }
    std::vector<std::string> writtenBack() {
        view.readIntoModel();
        model.SaveCurrentFrame();
        return linesOf(pf);
    }
    FrameInfoClass pf;
    FrameTextModel model;
    FrameTextView view;
};

using Lines = std::vector<std::string>;

// Each change over "e" + line break + "t" of "one/two/three", and the lines
// the write-back gives: the selection is refused, the frame keeps its lines.
TEST(FrameTextView, NoChangeOverALineBreakShiftsTheLines) {
    const struct {
        const char* name;
        void (*change)(Box&);
    } cases[] = {
        {"a typed letter", [](Box& b) { QTest::keyClick(&b.view, Qt::Key_X); }},
        {"a typed space", [](Box& b) { QTest::keyClick(&b.view, Qt::Key_Space); }},
        {"a paste",
         [](Box& b) {
             QApplication::clipboard()->setText("X");
             b.view.paste();
         }},
        {"a cut key", [](Box& b) { QTest::keySequence(&b.view, QKeySequence::Cut); }},
        {"a menu cut", [](Box& b) { b.view.cut(); }},
        {"a tab", [](Box& b) { QTest::keyClick(&b.view, Qt::Key_Tab); }},
    };
    for (const auto& c : cases) {
        Box b;
        b.select(2, 5);  // "e\nt"
        c.change(b);
        EXPECT_EQ(b.view.document()->blockCount(), 4) << c.name;
        EXPECT_EQ(b.writtenBack(), (Lines{"one", "two", "three"})) << c.name;
    }
}

// Changes inside a line still work, and pasted lines join the caret's line.
TEST(FrameTextView, ChangesInsideALineAreWrittenToThatLine) {
    {
        Box b;
        b.select(4, 5);  // "t" of "two"
        QTest::keyClick(&b.view, Qt::Key_X);
        EXPECT_EQ(b.writtenBack(), (Lines{"one", "xwo", "three"}));
    }
    {
        Box b;
        b.select(7, 7);  // after "two"
        QApplication::clipboard()->setText("\r\nand\nmore");
        b.view.paste();
        EXPECT_EQ(b.writtenBack(), (Lines{"one", "two and more", "three"}));
    }
    {
        Box b;
        b.select(0, 3);
        QTest::keyClick(&b.view, Qt::Key_Delete);
        QTest::keyClicks(&b.view, "uno");
        test::saveScreenshot(b.view, "frametext-edited");
        EXPECT_EQ(b.writtenBack(), (Lines{"uno", "two", "three"}));
    }
}

// Tab goes on to the next control of the window (Find And Replace's chain);
// it types no tab character into the frame text.
TEST(FrameTextView, TabGoesToTheNextControl) {
    FrameInfoClass pf;
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.TotalLinesAllowed(1);
    pf.CurrentLineNumber(1);
    pf.CurrentLineText("one");
    FrameTextModel model(pf);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new FrameTextView(model, &window);
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    layout->addWidget(view);
    layout->addWidget(next);
    model.Load();
    view->showModel();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_FALSE(view->toPlainText().contains(QLatin1Char('\t')));
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(view->hasFocus());
}

}  // namespace
