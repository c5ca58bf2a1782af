/*
 * Drives the frame editor window as a user would, with key clicks, mouse clicks and menu actions,
 * then checks both the widgets and the playfile behind them. The fixture builds a display and a
 * playfile, and each case opens the window on them at a chosen frame and closes it through accept,
 * reject or close. Message boxes are scripted: a case queues the answers before the keystroke that
 * raises the box, then reads back what was shown. The playfile works through cursors, so the
 * checks first select a frame and a line and then read the text. Where a focus change may arrive
 * through the event loop, the cases wait for it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"
#include "dialogs/frameeditor/frmFrameEditor2.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/Rtf.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Screenshot.h"

namespace {

using namespace lumi;

// The editor on a playfile of 6 frames (frame 5: two lines of text, delay 2 s)
// and a display 24 dots high: three lines of the 8-dot font.
class FrameEditorWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        display = test::makeDisplay(24, 80);
        fill(playfile);
    }
    static void fill(FrameInfoClass& p) {
        p.TotalFrames(6);
        p.CurrentFrame(5);
        p.FrameType(2);
        p.DelayTime(2000);
        p.TotalLinesAllowed(2);
        p.CurrentLineNumber(1);
        p.CurrentLineText(test::redLine("Hello"));
        p.CurrentLineNumber(2);
        p.CurrentLineText(test::redLine("World"));
    }
    // Frame 5 is the default because it holds the text; cases that need an empty frame pass 1 or
    // 2. The window belongs to the editor member, so the returned reference must not be used after
    // another call replaces that editor.
    frmFrameEditor2& open(FrameInfoClass& p, int16_t first = 5) {
        return test::openEditor(editor, display.get(), &p, first);
    }
    static void focus(nyxTextEntry* entry) { test::focusLine(entry); }
    // Gives null when the focus is on something other than a text line, because qobject_cast
    // fails. QWidget::focusWidget remembers the child last given the focus, so this works even if
    // the window is not the active one.
    static nyxTextEntry* focused(frmFrameEditor2& w) {
        return qobject_cast<nyxTextEntry*>(w.focusWidget());
    }

    // The display and the playfile are declared before the editor, which is handed pointers to
    // both. Members are destroyed in reverse order, so the editor goes first.
    std::unique_ptr<DisplayDatabaseClass> display;
    FrameInfoClass playfile;
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(FrameEditorWindow, OpensAtTheStartFrame) {
    auto& w = open(playfile);
    EXPECT_EQ(w.windowTitle(), "Frame Editor");
    // List rows count from 0 and frames from 1, so frame 5 is row 4.
    EXPECT_EQ(w.findChild<QListWidget*>("lstFrameBox")->currentRow(), 4);
    // The line count comes from the display, 24 / 8 = 3, not from the two lines stored in the
    // frame.
    ASSERT_EQ(w.lineCount(), 3);
    EXPECT_EQ(w.line(1)->Text(), "Hello");
    EXPECT_EQ(w.line(2)->Text(), "World");
    // The playfile keeps milliseconds and the box shows seconds: 2000 becomes "2".
    EXPECT_EQ(w.findChild<QComboBox*>("cmbDelayBox")->currentText(), "2");
    w.reject();
}

// Follows one line through the limit question: Cancel, No and finally Yes, then the typing that
// comes after.
TEST_F(FrameEditorWindow, OverflowAsksToMakeTheLineScrolling) {
    auto& w = open(playfile, 1);
    nyxTextEntry* l1 = w.line(1);
    focus(l1);
    QTest::keyClicks(l1, "ABCDEFGHIJKLM");  // 13 letters of 6 dots fill 80 dots
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(l1->Text(), "ABCDEFGHIJKLM");
    // Cancel does not settle the question: the same prompt comes up again, so one keystroke uses
    // both answers. The No that follows drops the letter. At 6 dots each, 13 letters take 78 of
    // the 80 dots and a fourteenth would need 84.
    boxes->answer(vbCancel);
    boxes->answer(vbNo);
    QTest::keyClicks(l1, "N");
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].title, "Line Limit Error");
    EXPECT_EQ(boxes->shown()[1].prompt, boxes->shown()[0].prompt);
    EXPECT_EQ(l1->Text(), "ABCDEFGHIJKLM");
    boxes->answer(vbYes);
    QTest::keyClicks(l1, "N");
    EXPECT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(l1->Text(), "ABCDEFGHIJKLMN");
    // Yes switches the limit off for this line, which is why "OP" goes in below without a third
    // question being followed by a fourth.
    EXPECT_FALSE(l1->AutoLimitLength());
    QTest::keyClicks(l1, "OP");
    EXPECT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(l1->Text(), "ABCDEFGHIJKLMNOP");
    w.accept();
    playfile.CurrentFrame(1);
    playfile.CurrentLineNumber(1);
    EXPECT_TRUE(playfile.Scrolling());
    EXPECT_EQ(rtfToPlainText(playfile.CurrentLineText()), "ABCDEFGHIJKLMNOP");
}

TEST_F(FrameEditorWindow, ColouredTextPastedPastTheLimitKeepsItsColours) {
    auto& w = open(playfile, 1);
    nyxTextEntry* l1 = w.line(1);
    focus(l1);
    // 12 letters take 72 dots and still fit; the three pasted ones bring the line to 90 dots, so
    // the paste as a whole raises one question.
    QTest::keyClicks(l1, "ABCDEFGHIJKL");
    boxes->answer(vbYes);
    l1->SelRTF(test::redLine("XYZ"));  // a paste of coloured text
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Line Limit Error");
    EXPECT_EQ(l1->Text(), "ABCDEFGHIJKLXYZ");
    w.accept();
    playfile.CurrentFrame(1);
    playfile.CurrentLineNumber(1);
    const std::string stored = playfile.CurrentLineText();
    EXPECT_EQ(rtfToPlainText(stored), "ABCDEFGHIJKLXYZ");
    // The header of the stored text has its own "rtf1" within the first 10 characters, so the
    // search starts after it. A second hit would mean that the pasted document was nested inside
    // the line instead of merged into it.
    EXPECT_EQ(stored.find("rtf1", 10), std::string::npos) << stored;
}

TEST_F(FrameEditorWindow, TheAlignmentToolsFollowTheCaretLine) {
    RichText centred;
    centred.text = "Mid";
    // One colour for each of the three characters of "Mid", and below it one alignment for the
    // single paragraph.
    centred.colors.assign(3, 255);
    centred.alignments.push_back(RtfAlign::Center);
    playfile.CurrentFrame(5);
    playfile.CurrentLineNumber(2);
    // Stored before the window opens, so that the editor loads the centred line from the playfile.
    playfile.CurrentLineText(writeRtf(centred));
    auto& w = open(playfile);
    auto* left = w.findChild<QAction*>("tbMain_AlignLeft");
    auto* centre = w.findChild<QAction*>("tbMain_Center");
    ASSERT_TRUE(left && centre);
    // The second round goes back from a left-aligned line to the centred one, so a button that
    // stays checked after its first use is caught.
    for (int round = 0; round < 2; ++round) {
        focus(w.line(2));
        EXPECT_TRUE(centre->isChecked()) << round;
        EXPECT_FALSE(left->isChecked()) << round;
        focus(w.line(1));
        EXPECT_TRUE(left->isChecked()) << round;
        EXPECT_FALSE(centre->isChecked()) << round;
    }
    w.reject();
}

// Keys typed while an effect list has the focus must select in that list and must not land in the
// text line that was active before.
TEST_F(FrameEditorWindow, AnEffectListKeepsTheKeysTypedIntoIt) {
    auto& w = open(playfile);
    focus(w.line(1));
    auto* box = w.findChild<QComboBox*>("cmbPrefixBox");
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::TabFocusReason);
    // hasFocus is true only once the window system has made the window active, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 2000));
    QTest::keyClicks(box, "Scroll R");
    EXPECT_TRUE(box->currentText().startsWith("Scroll R")) << box->currentText().toStdString();
    EXPECT_EQ(w.line(1)->Text(), "Hello");
    EXPECT_TRUE(box->hasFocus());
    // Enter in the open list closes it and nothing else.
    box->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 2000));
    QTest::keyClicks(box->view(), "Scroll L");
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }, 2000));
    EXPECT_TRUE(box->currentText().startsWith("Scroll L")) << box->currentText().toStdString();
    QApplication::processEvents();
    EXPECT_EQ(w.state().CurrentRow, 1);
    EXPECT_NE(focused(w), w.line(2));
    EXPECT_EQ(w.line(1)->Text(), "Hello");
    EXPECT_EQ(w.line(2)->Text(), "World");
    w.accept();
    playfile.CurrentFrame(5);
    // The playfile stores the effect as a code, so it is turned back into text and its first 8
    // characters, the length of "Scroll L", are compared.
    EXPECT_EQ(FrameInfoClass::ConvertPrefixCodeToString(playfile.PrefixCode()).substr(0, 8),
              "Scroll L");
}

// Enter in a line goes to the next line, never to a button: the window names
// no default button. Each key Alt reaches is one control's.
TEST_F(FrameEditorWindow, EnterUpAndDownMoveBetweenLines) {
    auto& w = open(playfile);
    EXPECT_EQ(lumi::test::defaultButtonOf(w), "");
    EXPECT_EQ(lumi::test::accessKeyClashes(w), std::vector<std::string>{});
    focus(w.line(1));
    QTest::keyClick(w.line(1), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused(w) == w.line(2); }, 2000));
    EXPECT_EQ(w.line(1)->Text(), "Hello");
    QTest::keyClick(w.line(2), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused(w) == w.line(3); }, 2000));
    QTest::keyClick(w.line(3), Qt::Key_Return);  // the last line keeps the focus
    EXPECT_EQ(focused(w), w.line(3));
    QTest::keyClick(w.line(3), Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused(w) == w.line(2); }, 2000));
    // Rows count from 1 here, and the value is read by property name, the way a plugin reads it.
    EXPECT_EQ(w.property("CurrentRow").toInt(), 2);
    w.reject();
}

TEST_F(FrameEditorWindow, TwoDeletesAndTwoUndosRestoreTheLine) {
    auto& w = open(playfile);
    nyxTextEntry* l2 = w.line(2);
    focus(l2);
    // The caret goes before the "W", so the two deletes remove "W" and "o". Each undo then brings
    // back one step, "orld" and after it "World".
    l2->SelStart(0);
    QTest::keyClick(l2, Qt::Key_Delete);
    QTest::keyClick(l2, Qt::Key_Delete);
    EXPECT_EQ(l2->Text(), "rld");
    QTest::keyClick(l2, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(l2->Text(), "orld");
    QTest::keyClick(l2, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(l2->Text(), "World");
    // Snapshots do not travel to another frame.
    QTest::keyClick(l2, Qt::Key_Delete);
    // The delete just made has left a snapshot of "World". Frame 3 is blank, so an undo that still
    // held it would put that text into the wrong frame.
    w.ShowFrame(3);
    focus(w.line(2));
    QTest::keyClick(w.line(2), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.line(2)->Text(), "");
    w.reject();
}

TEST_F(FrameEditorWindow, FirstTextOnABlankFrameBringsTheDefaultDelay) {
    auto& w = open(playfile, 2);
    auto* delay = w.findChild<QComboBox*>("cmbDelayBox");
    EXPECT_EQ(delay->currentText(), "0");
    focus(w.line(1));
    QTest::keyClicks(w.line(1), "A");
    focus(w.line(2));
    EXPECT_EQ(delay->currentText(), "3");
    w.accept();
    playfile.CurrentFrame(2);
    // The "3" in the box is stored as 3000 ms, and the frame ends with type 2, the same type that
    // fill gives frame 5.
    EXPECT_EQ(playfile.DelayTime(), 3000);
    EXPECT_EQ(playfile.FrameType(), 2);
}

// Edits reach the playfile however the window is closed, so Cancel does not undo them. Each way
// gets a fresh playfile, and its frame is flattened into one string for comparison.
TEST_F(FrameEditorWindow, DoneCancelAndTheCloseBoxLeaveTheSamePlayfile) {
    std::vector<std::string> results;
    for (int how = 0; how < 3; ++how) {
        FrameInfoClass p;
        fill(p);
        auto& w = open(p);
        focus(w.line(3));
        QTest::keyClicks(w.line(3), "New");
        if (how == 0)
            QTest::mouseClick(w.findChild<QWidget*>("cmdDone"), Qt::LeftButton);
        else if (how == 1)
            w.reject();
        else
            w.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
        p.CurrentFrame(5);
        std::string all =
            std::to_string(p.FrameType()) + "|" + std::to_string(static_cast<int>(p.DelayTime()));
        // The loop runs to the playfile's own line count. fill sets 2, so finding "New" in the
        // result also shows that the count grew to 3.
        for (int16_t i = 1; i <= p.TotalLinesAllowed(); ++i) {
            p.CurrentLineNumber(i);
            all += "|" + rtfToPlainText(p.CurrentLineText());
        }
        results.push_back(all);
    }
    EXPECT_EQ(results[0], "2|2000|Hello|World|New");
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
}

TEST_F(FrameEditorWindow, FramePluginDrivesTheEditorByName) {
    // Starts from an empty plugin list, so entries left by an earlier run cannot take part. The
    // result is dropped because the key may not exist.
    auto& store = RegistryStore::instance();
    (void)store.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Plugins");
    auto& w = open(playfile);
    auto* host = w.findChild<nyxPluginMaster*>("nyxPluginMaster");
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->RegisterPlugin(LUMI_FRAME_PLUGIN));
    focus(w.line(2));
    w.line(2)->SelStart(5);
    QTest::keyClicks(w.line(2), "!");
    // The plugin receives the window as a plain QObject and so works through names and properties.
    // What it observed comes back as the properties pluginSawRow and pluginCalls, read below.
    QObject* self = &w;
    host->ExecuteFrameMethod("nyxFramePlugin.nyxFrame", self);
    EXPECT_EQ(w.property("pluginSawRow").toInt(), 2);
    EXPECT_TRUE(w.property("pluginCalls").toBool());
    // The list follows the frame shown.
    EXPECT_EQ(w.findChild<QListWidget*>("lstFrameBox")->currentRow(), 1);
    EXPECT_EQ(playfile.CurrentFrame(), 2);
    EXPECT_FALSE(w.property("SuppressSave").toBool());
    // "World!" is expected in frame 5 although the window has not been accepted: leaving the frame
    // had to save the edited line.
    playfile.CurrentFrame(5);
    playfile.CurrentLineNumber(2);
    EXPECT_EQ(rtfToPlainText(playfile.CurrentLineText()), "World!");
    w.reject();
}

TEST_F(FrameEditorWindow, Screenshots) {
    auto& w = open(playfile);
    focus(w.line(3));
    QTest::keyClicks(w.line(3), "Third");
    lumi::test::saveScreenshot(w.grab().toImage(), "frameeditor-3lines");
    w.findChild<QListWidget*>("lstFrameBox")->setCurrentRow(0);
    EXPECT_EQ(w.state().TheFrameInfo().CurrentFrame(), 1);
    focus(w.line(2));
    // One Yes is enough for the whole sentence of 40 characters, since the limit is off for the
    // line after it.
    boxes->answer(vbYes);
    QTest::keyClicks(w.line(2), "A scrolling line longer than the display");
    EXPECT_GT(w.line(2)->Text().size(), 30u);
    lumi::test::saveScreenshot(w.grab().toImage(), "frameeditor-scrolling");
    w.accept();
}

// Every visible caption of the Graphic/Text tab shows whole, the controls
// beside the display area do not overlap it, and all stay inside the tab.
void expectWholeAndApart(frmFrameEditor2& w, const std::string& where) {
    QWidget* tab = w.findChild<QWidget*>("tabGraphicText");
    QWidget* area = w.findChild<QWidget*>("picGraphicTextLayout");
    ASSERT_TRUE(tab && area);
    // Both rectangles are taken in the tab's coordinates; a nested widget's own geometry is
    // relative to its parent and could not be compared.
    const QRect areaRect(area->mapTo(tab, QPoint(0, 0)), area->size());
    int checked = 0;
    for (QWidget* child : tab->findChildren<QWidget*>()) {
        // Options hidden in the current view are skipped, as is everything within the display
        // area.
        if (!child->isVisibleTo(&w) || area->isAncestorOf(child)) continue;
        const QRect r(child->mapTo(tab, QPoint(0, 0)), child->size());
        EXPECT_TRUE(tab->rect().contains(r))
            << where << ": " << child->objectName().toStdString() << " leaves the tab";
        // The overlap check is for direct children of the tab. Deeper ones are clipped to their
        // parent, which is checked itself.
        if (child->parentWidget() == tab) {
            EXPECT_FALSE(r.intersects(areaRect))
                << where << ": " << child->objectName().toStdString()
                << " overlaps the display area";
        }
        if (auto* b = qobject_cast<QAbstractButton*>(child)) {
            // The size hint is the width the caption needs with the current font and style, so a
            // smaller width means cut text.
            EXPECT_GE(b->width(), b->sizeHint().width())
                << where << ": \"" << b->text().toStdString() << "\" is cut off";
            ++checked;
        } else if (auto* g = qobject_cast<QGroupBox*>(child)) {
            EXPECT_GE(g->width(), g->minimumSizeHint().width())
                << where << ": \"" << g->title().toStdString() << "\" is cut off";
            ++checked;
        }
    }
    // Guards against a pass with nothing measured, for example when the tab is not showing: at
    // least 4 captions must have been compared.
    EXPECT_GT(checked, 3) << where;
}

TEST_F(FrameEditorWindow, EveryCaptionOfTheTabShowsWholeAtEachViewSize) {
    // Replaces the fixture's display before the window is opened on it.
    display = test::makeDisplay(24, 80, 160);  // RZ-4 with colour: every option shows
    auto& w = open(playfile);
    const auto dir = test::makeTempDir("layout");
    QImage picture(80, 24, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const QString file = QString::fromStdString((dir / "logo.bmp").string());
    ASSERT_TRUE(picture.save(file, "BMP"));
    for (int mag = 1; mag <= 3; ++mag) {
        const std::string tag = "mag" + std::to_string(mag);
        w.findChild<QAction*>(QString("mnuMag%1").arg(mag))->trigger();
        // Lets the new layout settle before positions are measured.
        QApplication::processEvents();
        // Text view, a scrolling line: the line colours and the scroll option.
        w.findChild<QRadioButton*>("optStaticText")->click();
        focus(w.line(1));
        playfile.CurrentLineNumber(1);
        // The call is a toggle, and the line stays scrolling from the first round on, so calling
        // it unconditionally would turn scrolling off again at the second size.
        if (!playfile.Scrolling()) w.ToggleLineScrolling();
        QApplication::processEvents();
        ASSERT_TRUE(w.findChild<QWidget*>("fraFastScroll")->isVisibleTo(&w)) << tag;
        ASSERT_TRUE(w.findChild<QWidget*>("FrameCommColor")->isVisibleTo(&w)) << tag;
        expectWholeAndApart(w, "text " + tag);
        lumi::test::saveScreenshot(w.grab().toImage(),
                                   QString::fromStdString("frameeditor-text-" + tag));
        // Graphic view: the picture buttons and the fit options.
        w.SetCurrentFrameGraphic(file);
        QApplication::processEvents();
        ASSERT_TRUE(w.findChild<QWidget*>("fraGraphicOptions")->isVisibleTo(&w)) << tag;
        expectWholeAndApart(w, "graphic " + tag);
        lumi::test::saveScreenshot(w.grab().toImage(),
                                   QString::fromStdString("frameeditor-graphic-" + tag));
        w.SetCurrentFrameGraphic(QString());
    }
    w.accept();
}

// The colour commands on the caret line: a line colour colours every
// character and keeps the selection; a menu colour colours the selection,
// or with none the typing colour. Either becomes the colour in force.
TEST_F(FrameEditorWindow, ColourCommandsOnTheCaretLine) {
    struct Case {
        const char* name;
        const char* command;  // a line colour button or a colour menu item
        int16_t selStart, selLength;
        uint32_t colour;
        std::vector<uint32_t> letters;  // of "Hello" after the command
        bool typingColour;              // the typing colour became the colour
    };
    // Red sits in the lowest byte, then green, then blue: 255, 255 * 256 and 255 * 65536.
    const uint32_t red = 255, green = 65280, blue = 16711680;
    const Case cases[] = {
        {"lineGreenWithThreeSelected",
         "CommGreen",
         1,
         3,
         green,
         {green, green, green, green, green},
         false},
        {"lineGreenNoSelection",
         "CommGreen",
         5,
         0,
         green,
         {green, green, green, green, green},
         false},
        {"menuBlueNoSelection", "mnuColorBlue", 5, 0, blue, {red, red, red, red, red}, true},
        {"menuBlueTwoSelected", "mnuColorBlue", 0, 2, blue, {blue, blue, red, red, red}, false},
        {"popupBlueTwoSelected",
         "mnuPopupColorBlue",
         3,
         2,
         blue,
         {red, red, red, blue, blue},
         false},
    };
    auto& w = open(playfile);
    for (const Case& c : cases) {
        nyxTextEntry* entry = w.line(1);
        focus(entry);
        // Every case runs in the same window, so text, typing colour and colour in force are put
        // back to red first. The selection is set last because it refers to the new text.
        entry->TextRTF(test::redLine("Hello"));
        entry->Color(red);
        w.state().DefTextColor(red);
        entry->SelStart(c.selStart);
        entry->SelLength(c.selLength);
        // The table names buttons and menu items alike. A menu item is a QAction and not a widget,
        // so the button lookup gives null and the second lookup finds it.
        if (auto* button = w.findChild<QAbstractButton*>(c.command))
            button->click();
        else
            w.findChild<QAction*>(c.command)->trigger();
        const RichText rich = parseRtf(entry->TextRTF());
        EXPECT_EQ(rich.text, "Hello") << c.name;
        std::vector<uint32_t> letters;
        for (const auto colour : rich.colors) letters.push_back(static_cast<uint32_t>(colour));
        EXPECT_EQ(letters, c.letters) << c.name;
        EXPECT_EQ(entry->SelStart(), c.selStart) << c.name;
        EXPECT_EQ(entry->SelLength(), c.selLength) << c.name;
        // The colour in force changes in each case, while the entry's typing colour changes just
        // for the menu command without a selection. With "He" selected, blue colours two letters
        // and typing stays red.
        EXPECT_EQ(w.state().DefTextColor(), c.colour) << c.name;
        EXPECT_EQ(entry->Color(), c.typingColour ? c.colour : red) << c.name;
    }
    w.accept();
}

}  // namespace
