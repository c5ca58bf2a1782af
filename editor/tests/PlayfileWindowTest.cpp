/*
 * Runs playfile document windows inside a live main window and checks what comes of opening,
 * editing, saving, printing, previewing and transmitting. A test writes a playfile into a
 * temporary folder, open() loads it and runs the refresh at once, and the checks then read the
 * grid, the frame data or the files on disk. Modal windows hold up the call that opens them, so
 * the timers that answer them have to be started before that call. Frame data is reached through a
 * cursor: CurrentFrame(), and for text CurrentLineNumber(), come before the value. The
 * transmission tests add player programs on loopback and judge by their play folders and dumped
 * frames.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/modConfirm.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/GuardedApplication.h"
#include "pluginhost/nyxPluginMaster.h"
#include "pluginhost/users/LoginRules.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ZqxLauncher.h"

using namespace lumi;
using namespace lumi::editor;
using fx::FixtureDialogs;
namespace fs = std::filesystem;

namespace {

// Closes the next visible top-level window whose class is `className`,
// after `body` ran on it.
void whenShown(const char* className, std::function<void(QWidget&)> body) {
    // The timer polls because the window usually appears inside a modal call that has not returned
    // yet, so this has to be called before the action that opens it. It serves one window only. If
    // none comes, the timer lives on past the test, and locals that body holds by reference would
    // then be gone.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, className, body] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(className)) {
                // Stopped before body runs, since body may process events itself and a second tick
                // would then run it again on the same window. The delete is put off because the
                // timer is still inside its own signal.
                timer->stop();
                timer->deleteLater();
                body(*w);
                return;
            }
    });
    timer->start();
}

// Base for the tests that need a main window with one display, "Lobby", already chosen. Message
// boxes and dialogs are scripted, so nothing waits for a person.
class PlayfileWindowTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The scripted boxes are in place before the main window exists and go only after it is
        // destroyed, so a question asked while it starts or closes finds a scripted answer.
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<frmMain>(dialogs);
        // Documents are made as the window class itself, which is what lets open() cast the active
        // document to frmPlayfileDocument.
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        main->resize(900, 600);
        chooseLobby(main->logic());
        dir = lumi::test::makeTempDir("docs");
        // The frame clipboard is reached through a function and belongs to no fixture, so frames
        // copied by an earlier test could otherwise be pasted here.
        FrameClipboard().reset();
    }
    void TearDown() override {
        // The choosers set by tests hold references to locals of the test body, which are gone by
        // now. They are cleared before anything else can call them.
        setFileChooser({});
        setPrinterChooser({});
        // The main window goes first, while the clipboard, the scripted boxes and the base fixture
        // it may still use are there.
        main.reset();
        FrameClipboard().reset();
        boxes.reset();
        EditorTest::TearDown();
    }

    // A playfile of text frames "One", "Two", "Three" and a blank frame.
    std::string fixture(const std::string& name) {
        FrameInfoClass pf;
        // Four frames are made but only three are filled, so frame 4 keeps its defaults and serves
        // as the blank one. The counts in the tests start from this 4.
        pf.TotalFrames(4);
        const char* texts[] = {"One", "Two", "Three"};
        for (int n = 1; n <= 3; ++n) {
            // The setters below write to the current frame, so the frame is chosen first, and
            // likewise the line number before its text.
            pf.CurrentFrame(static_cast<int16_t>(n));
            pf.FrameType(2);
            pf.DelayTime(1500);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(texts[n - 1]);
        }
        const std::string path = (dir / name).string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        return path;
    }

    // Gives null when the active document is not a playfile window, so callers check the result.
    // The pending refresh is run here directly, so the grid is filled on return without waiting
    // for its timer.
    frmPlayfileDocument* open(const std::string& path) {
        main->logic().OpenPlayfileByName(path);
        auto* doc = dynamic_cast<frmPlayfileDocument*>(main->activeDocument());
        if (doc) doc->runPendingRefresh();
        return doc;
    }

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    // Declared before main so that it is destroyed after it: the main window works with this
    // object, and a test may still change its answers once the window exists.
    FixtureDialogs dialogs;
    std::unique_ptr<frmMain> main;
    fs::path dir;
};

TEST_F(PlayfileWindowTest, AMovieFrameShowsItsFirstPicture) {
    main->show();
    main->logic().AppSettings().ShowImages(true);
    // 24 x 12 pictures: a red left half and a blue right half.
    std::string rgb;
    // One picture takes 24 * 12 * 3 = 864 bytes, so two give 1728. The length 3 is passed because
    // the pixels hold zero bytes, at which a plain literal would end: the blue one would come out
    // empty.
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x)
                rgb += x < 12 ? std::string("\xff\0\0", 3) : std::string("\0\0\xff", 3);
    const std::string movie = (dir / "clip.avi").string();
    ASSERT_TRUE(lumi::test::writeRawMovie(movie, rgb, 24, 12));
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.DelayTime(1500);
    pf.PicturefileName(movie);
    const std::string path = (dir / "movie.LQ3").string();
    ASSERT_TRUE(pf.WritePlayfileToDisk(path));
    frmPlayfileDocument* doc = open(path);
    ASSERT_NE(doc, nullptr);
    const QImage cell = doc->logic().grid().CellPicture(1);
    ASSERT_FALSE(cell.isNull());
    // The two ends of the top row are as far as possible from the border between red and blue, so
    // scaling to the cell cannot mix the colours there.
    EXPECT_EQ(cell.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(cell.pixel(cell.width() - 1, 0), qRgb(0, 0, 255));
    lumi::test::saveScreenshot(*main, "playfile-movie");
}

// A handler that throws (here a button in a document window) is reported by
// the programs' application object; the editor goes on with its documents.
TEST_F(PlayfileWindowTest, AThrowingHandlerLeavesTheEditorRunningWithItsDocuments) {
    // Without this application object an exception leaving a Qt handler would end the program, so
    // the rest of the test makes sense only if it is the one running.
    ASSERT_NE(dynamic_cast<lumi::GuardedApplication*>(QCoreApplication::instance()), nullptr);
    main->show();
    frmPlayfileDocument* doc = open(fixture("kept.LQ3"));
    ASSERT_NE(doc, nullptr);
    doc->PlayfileFrameInformation().CurrentFrame(2);
    doc->PlayfileFrameInformation().DelayTime(4000);  // an unsaved change
    // The document is the parent, so the button sits inside the window whose survival is checked
    // and is deleted along with it.
    auto* thrower = new QPushButton(QStringLiteral("Throw"), doc);
    QObject::connect(thrower, &QPushButton::clicked,
                     [] { throw lumi::VbError(lumi::kErrSubscript, "thrown by a handler"); });
    thrower->show();
    QTest::mouseClick(thrower, Qt::LeftButton);
    EXPECT_NE(lumi::ErrorReport::lastReport().find("thrown by a handler"), std::string::npos)
        << lumi::ErrorReport::lastReport();
    // Events still arrive, and the document is there with its change.
    bool later = false;
    // A zero timer fires only when the event loop turns again, which shows that the exception did
    // not stop event handling.
    QTimer::singleShot(0, [&later] { later = true; });
    ASSERT_TRUE(lumi::test::eventually([&] { return later; })) << "later";
    ASSERT_EQ(main->documents().size(), 1u);
    EXPECT_EQ(main->activeDocument(), doc);
    // DelayTime() reads the current frame, so the frame is chosen again in case the cursor moved.
    // 4000 can only be the unsaved change, as the file has 1500.
    doc->PlayfileFrameInformation().CurrentFrame(2);
    EXPECT_EQ(doc->PlayfileFrameInformation().DelayTime(), 4000);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(PlayfileWindowTest, AFixturePlayfileFillsTheGridWithThumbnails) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("show.LQ3"));
    ASSERT_NE(doc, nullptr);
    QTableView* grid = doc->gridView();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Appear Mode");
    // The model counts rows from 0 and the grid logic from 1, so row 0 here is frame 1, whose
    // picture is CellPicture(1) below. Its delay of 1500 is shown divided by 1000.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "1.5");
    EXPECT_FALSE(doc->logic().grid().CellPicture(1).isNull());
    // Frame 4 is the blank one, so it has no picture, while its row is still counted above.
    EXPECT_TRUE(doc->logic().grid().CellPicture(4).isNull());
    EXPECT_EQ(doc->windowTitle().toStdString(), "List View of " + (dir / "show.LQ3").string());
    EXPECT_TRUE(fs::exists(doc->logic().ThumbnailFile(3)));
    lumi::test::saveScreenshot(*main, "playfile-document");

    // A row made higher by the user reaches the grid the timer watches.
    const int before = doc->logic().grid().RowHeight(2);
    // The view works in pixels and the grid logic in units of 15 to the pixel. With a height of
    // 600, the section becomes 600 / 15 + 10 = 50 pixels and the logic has to report 750. Section
    // 1 is row 2 of the logic.
    grid->verticalHeader()->resizeSection(1, before / 15 + 10);
    EXPECT_EQ(doc->logic().grid().RowHeight(2), (before / 15 + 10) * 15);

    // Plug-ins reach the members by name.
    EXPECT_TRUE(com::GetProperty(doc, u"gridPlayfile").ok());
    QVariantList args{QVariant(3)};
    EXPECT_TRUE(com::CallByName(doc, u"setdirty", args).ok());
    // The thumbnail file of frame 3 existed a few steps above, so its absence shows that the call
    // by name reached the document with its argument.
    EXPECT_FALSE(fs::exists(doc->logic().ThumbnailFile(3)));
    const com::DispResult display = com::CallByName(doc, u"CurrentDisplay");
    ASSERT_TRUE(display.ok());
    EXPECT_EQ(display.value.toString(), "Lobby");
}

TEST_F(PlayfileWindowTest, APlayfileNamedAtStartUpWorksOnceTheDisplayIsChosen) {
    const std::string path = fixture("Start.LQ3");
    SetRegValue("Lumicue3", "PanelSize", "PanelSize", "1");
    // Takes back the choice made in SetUp, so that loading the file has to ask for a display
    // first.
    main->logic().display() = CurrentDisplayState{};  // no display yet
    // The refresh timer fires while the display chooser is open.
    dialogs.duringChooser = [this] {
        // Runs the refresh in the middle of the load, when no display is known yet. The checks
        // further down make sure that this early run leaves no window disabled, no wait cursor and
        // no refresh flag set.
        for (IPlayfileDocument* d : main->documents())
            if (auto* real = dynamic_cast<frmPlayfileDocument*>(d)) real->runPendingRefresh();
    };
    main->show();
    main->logic().LoadKrep({path});
    auto* doc = dynamic_cast<frmPlayfileDocument*>(main->activeDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(main->logic().display().sCurrentDisplay, "Lobby");
    doc->runPendingRefresh();
    EXPECT_TRUE(doc->isEnabled());
    EXPECT_TRUE(main->isEnabled());
    // A null override cursor means that each cursor set during the load was also taken back,
    // including on the path through the chooser.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(doc->logic().refreshing());
    EXPECT_FALSE(doc->logic().firstRefresh());
    const CurrentDisplayState& d = main->logic().display();
    // The width is dots times 15 units times the panel size. A display 80 dots wide at size 2
    // would give 80 * 15 * 2 = 2400. A refresh that kept sizes from before the choice would fail
    // here.
    EXPECT_EQ(doc->logic().grid().ColWidth(2),
              d.iDisplayWidth * 15 * main->logic().panel.lPanelSize);
    EXPECT_EQ(main->logic().panel.lPanelSize, 2);  // the display is 8 dots high
    EXPECT_EQ(doc->logic().grid().RowHeight(1), SizedRowHeight(d.iDisplayHeight, 15, 2));
    EXPECT_FALSE(doc->logic().grid().CellPicture(1).isNull());
    // The row operations work.
    doc->logic().grid().Row(1);
    // Row and RowSel are the two ends of the selection. With both at 1 a single row is selected,
    // so one frame is inserted and 4 becomes 5.
    doc->logic().grid().RowSel(1);
    doc->InsertRow();
    doc->runPendingRefresh();
    EXPECT_EQ(doc->logic().PlayfileFrameInformation().TotalFrames(), 5);
    lumi::test::saveScreenshot(*main, "playfile-from-command-line");
}

TEST_F(PlayfileWindowTest, DocumentsOpenInTheStoredStateMaximizedByDefault) {
    SetRegValue("Lumicue3", "Window", "MDIState", "2");
    main->show();
    frmPlayfileDocument* doc = open(fixture("first.LQ3"));
    ASSERT_NE(doc, nullptr);
    // The MDI area wraps the document in a subwindow, and it is this wrapper, not the document,
    // that is maximized.
    auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The load of the window does not store a state of its own first.
    EXPECT_TRUE(lumi::test::eventually([&] { return sub->isMaximized(); }));
}

// One close action holds Ctrl+W and Ctrl+F4: a document opened from a file,
// with the keys in its grid, closes by either key, maximized or not.
TEST_F(PlayfileWindowTest, CtrlWAndCtrlF4CloseADocumentOpenedFromAFile) {
    main->show();
    // Shortcuts and keyboard focus work only in the active window, so the test waits for
    // activation before it sends keys.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const struct {
        const char* state;
        Qt::Key key;
    } cases[] = {{"0", Qt::Key_W}, {"2", Qt::Key_W}, {"0", Qt::Key_F4}, {"2", Qt::Key_F4}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("state ") + c.state +
                     (c.key == Qt::Key_W ? " Ctrl+W" : " Ctrl+F4"));
        SetRegValue("Lumicue3", "Window", "MDIState", c.state);
        // The counter gives each case a file of its own, close1.LQ3 to close4.LQ3, so no case
        // meets a document left by another.
        frmPlayfileDocument* doc = open(fixture("close" + std::to_string(++n) + ".LQ3"));
        ASSERT_NE(doc, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget());
        ASSERT_NE(sub, nullptr);
        // The window state may settle only after some events. Waiting here makes sure the key is
        // tried in the state that the case names.
        ASSERT_TRUE(lumi::test::eventually(
            [&] { return sub->isMaximized() == (std::string(c.state) == "2"); }));
        doc->gridView()->setFocus();
        ASSERT_TRUE(lumi::test::eventually([&] { return doc->gridView()->hasFocus(); }));
        // The key goes to the grid and not to the main window, so it also shows that the grid does
        // not swallow it before the close action gets it.
        QTest::keyClick(doc->gridView(), c.key, Qt::ControlModifier);
        EXPECT_TRUE(lumi::test::eventually([&] { return main->documents().empty(); }));
        // Clears up after a key that failed, so that the next case still starts without documents
        // and reports only its own result.
        if (!main->documents().empty()) main->closeActiveChild();
    }
}

TEST_F(PlayfileWindowTest, ShutDownAsksARealDocumentAndStopsOnCancel) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("shut.LQ3"));
    ASSERT_NE(doc, nullptr);
    // Marks the document as changed, since an unchanged one would give no reason to ask about
    // saving.
    doc->SetPFtoChanged();
    (*boxes)->answer(vbCancel);
    // close() returns false when the window refuses the close event, so Cancel has to travel from
    // the document's question up to the main window.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(main->documents().size(), 1u);
    ASSERT_FALSE((*boxes)->shown().empty());
    EXPECT_EQ((*boxes)->shown().back().title, "Save Changes Reminder!");
    (*boxes)->answer(vbNo);
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(lumi::test::eventually([&] { return main->documents().empty(); }));
}

TEST_F(PlayfileWindowTest, ClicksOpenTheFrameEditorAndTheInPlaceLists) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("edit.LQ3"));
    ASSERT_NE(doc, nullptr);
    QTableView* grid = doc->gridView();
    // visualRect() is in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the grid. The place is worked out at each call, as the layout may have changed in
    // between.
    auto cellCentre = [&](int row, int col) {
        return grid->visualRect(grid->model()->index(row, col)).center();
    };
    // The Appear Mode cell: the entry list opens over it.
    QTest::mouseMove(grid->viewport(), cellCentre(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    QListWidget* entries = doc->list(EditorList::Prefix);
    ASSERT_TRUE(entries->isVisible());
    // Every entry shows whole, beside the list's scroll bar.
    EXPECT_GE(entries->viewport()->width(), entries->sizeHintForColumn(0));
    lumi::test::saveScreenshot(*main, "playfile-entry-list");
    entries->setCurrentRow(2);  // the user's choice commits at once
    EXPECT_FALSE(entries->isVisible());
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    // The click was on model row 1, which is frame 2. The list widget and ItemData both count from
    // 0, so entry 2 is the same entry in both.
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.PrefixCode(), doc->logic().lstPrefix.ItemData(2));
    EXPECT_TRUE(doc->bChanged());

    // The Frame Info cell: the real frame editor, modally.
    bool editorShown = false;
    whenShown("lumi::frmFrameEditor2", [&](QWidget& w) {
        editorShown = true;
        lumi::test::saveScreenshot(w, "playfile-frame-editor");
        w.close();
    });
    QTest::mouseMove(grid->viewport(), cellCentre(0, 2));
    // Returns only once the modal editor has closed, so the flag can be checked right after it
    // without waiting.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    EXPECT_TRUE(editorShown);

    // Alt pressed in the grid, its release taken by the menu it opened: the
    // next plain click still opens the frame editor.
    editorShown = false;
    whenShown("lumi::frmFrameEditor2", [&](QWidget& w) {
        editorShown = true;
        w.close();
    });
    bool fileChoice = false;
    QTimer closer;
    // Unlike whenShown(), this timer keeps running and turns away each file dialog that comes up,
    // which would otherwise block the test for good. It is a local, so it ends with the test.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            fileChoice = true;
            d->reject();
        }
    });
    closer.start(20);
    grid->setFocus();
    QTest::keyPress(grid, Qt::Key_Alt, Qt::AltModifier);
    // The release goes to the main window on purpose, so the grid sees Alt go down but not up. A
    // grid that kept its own note of the key would treat the next click as an Alt click.
    QTest::keyRelease(main.get(), Qt::Key_Alt);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    EXPECT_TRUE(editorShown);
    EXPECT_FALSE(fileChoice);

    // So for Enter on the frame: the modifiers held with the key count, and
    // Shift+Enter still chooses a picture at once.
    for (const bool shifted : {false, true}) {
        editorShown = false;
        fileChoice = false;
        // Only where the editor is to come: a watch left waiting would take
        // a later test's editor.
        if (!shifted)
            whenShown("lumi::frmFrameEditor2", [&](QWidget& w) {
                editorShown = true;
                w.close();
            });
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QTest::keyPress(grid, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(main.get(), Qt::Key_Alt);
        QTest::keyClick(grid, Qt::Key_Return, shifted ? Qt::ShiftModifier : Qt::NoModifier);
        // Waits for either outcome, so a wrong one ends the wait as well and the two checks below
        // tell which it was.
        ASSERT_TRUE(lumi::test::eventually([&] { return editorShown || fileChoice; }));
        EXPECT_EQ(editorShown, !shifted) << shifted;
        EXPECT_EQ(fileChoice, shifted) << shifted;
    }
}

TEST_F(PlayfileWindowTest, ADroppedPictureInsertsAFrame) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("drop.LQ3"));
    ASSERT_NE(doc, nullptr);
    QImage picture(80, 8, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const std::string bmp = (dir / "sun.bmp").string();
    ASSERT_TRUE(picture.save(toQString(bmp)));
    QTableView* grid = doc->gridView();
    // The centre of model row 1 is a point on frame 2, so the new frame is expected to be number 2
    // and the total 4 + 1 = 5.
    const QPoint at = grid->visualRect(grid->model()->index(1, 2)).center();
    doc->dropOnGrid({toQString(bmp)}, at);
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 5);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.PicturefileName(), bmp);
    EXPECT_EQ(pf.FrameType(), 1);
}

TEST_F(PlayfileWindowTest, CopyInOneDocumentPasteIntoAnother) {
    frmPlayfileDocument* a = open(fixture("a.LQ3"));
    frmPlayfileDocument* b = open(fixture("b.LQ3"));
    ASSERT_TRUE(a && b && a != b);
    QTableView* ga = a->gridView();
    ga->setCurrentIndex(ga->model()->index(0, 1));
    // Selected after setCurrentIndex(), because that call changes the selection itself. Rows 0 to
    // 1 make two frames, "One" and "Two".
    ga->selectionModel()->select(QItemSelection(ga->model()->index(0, 1), ga->model()->index(1, 4)),
                                 QItemSelectionModel::ClearAndSelect);
    a->CopySelection();
    QTableView* gb = b->gridView();
    gb->setCurrentIndex(gb->model()->index(3, 1));
    b->PasteSelection();
    FrameInfoClass& pf = b->PlayfileFrameInformation();
    // Two frames pasted into four give 6. The paste was made with model row 3 current, which is
    // frame 4, so the first pasted frame stands at number 4.
    EXPECT_EQ(pf.TotalFrames(), 6);
    pf.CurrentFrame(4);
    pf.CurrentLineNumber(1);
    EXPECT_EQ(pf.CurrentLineText(), "One");
    EXPECT_TRUE(b->bChanged());
}

TEST_F(PlayfileWindowTest, SaveAsWritesAPlayfileThatReopensIdentical) {
    const std::string source = fixture("orig.LQ3");
    frmPlayfileDocument* doc = open(source);
    ASSERT_NE(doc, nullptr);
    const std::string copy = (dir / "copy.LQ3").string();
    // Answers the Save As dialog with a fixed path. It refers to locals of this test, and TearDown
    // clears it.
    setFileChooser([&](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.title, "Save As");
        return copy;
    });
    // Set by hand so that the flag has something to lose: without it, the check after the save
    // would pass even if saving did not touch it.
    doc->bChanged(true);
    doc->SaveAsPlayfile();
    EXPECT_FALSE(doc->bChanged());
    // A separate object reads the copy from disk, so the comparison is with what was written and
    // not with what the window holds in memory.
    FrameInfoClass back;
    ASSERT_TRUE(back.GetPlayfileFromDisk(copy));
    const FrameInfoClass& mine = doc->PlayfileFrameInformation();
    ASSERT_EQ(back.TotalFrames(), mine.TotalFrames());
    for (int16_t n = 1; n <= back.TotalFrames(); ++n) {
        back.CurrentFrame(n);
        FrameInfoClass& m = doc->PlayfileFrameInformation();
        // Both cursors are moved in step, since the getters below read the current frame of their
        // own object.
        m.CurrentFrame(n);
        EXPECT_EQ(back.FrameType(), m.FrameType());
        EXPECT_EQ(back.DelayTime(), m.DelayTime());
        back.CurrentLineNumber(1);
        m.CurrentLineNumber(1);
        EXPECT_EQ(back.CurrentLineText(), m.CurrentLineText());
    }
    // Written again unchanged, the file is the same byte for byte.
    const std::string first = lumi::test::readBytes(copy);
    doc->SavePlayfile();
    EXPECT_EQ(lumi::test::readBytes(copy), first);
}

TEST_F(PlayfileWindowTest, PrintsTheListingToAPdfFile) {
    frmPlayfileDocument* doc = open(fixture("print.LQ3"));
    ASSERT_NE(doc, nullptr);
    const QString pdf = toQString((dir / "listing.pdf").string());
    // Stands in for the printer dialog: it turns the printer to a PDF file, and the true it
    // returns means that the user accepted.
    setPrinterChooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // Through the preview window's Print button.
    whenShown("QDialog", [](QWidget& w) {
        // inherits() also holds for derived classes, so the watch takes the first visible dialog
        // of any kind, and the name of the button finds the right control in it.
        if (auto* print = w.findChild<QPushButton*>(QStringLiteral("cmdPrint"))) print->click();
    });
    doc->PrintPreview();
    ASSERT_TRUE(fs::exists(fromQString(pdf)));
    // The limit only rules out an empty or nearly empty file. The wording of the listing is
    // checked on the text below instead.
    EXPECT_GT(fs::file_size(fromQString(pdf)), 500u);
    EXPECT_NE(PlayfileListing(doc->PlayfileFrameInformation()).find("One..."), std::string::npos);
}

TEST_F(PlayfileWindowTest, PreviewsInTheEmulatorAndShowsTheProperties) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("look.LQ3"));
    ASSERT_NE(doc, nullptr);
    bool emulator = false;
    whenShown("lumi::dlgPreview", [&](QWidget& w) {
        emulator = true;
        EXPECT_FALSE(main->isEnabled());
        // The preview gets 1.5 seconds to draw before the picture is taken. With the window as
        // context, the call is dropped if the window is destroyed earlier.
        QTimer::singleShot(1500, &w, [&w] {
            lumi::test::saveScreenshot(w, "playfile-preview");
            w.close();
        });
    });
    doc->ShowPreview(1);
    EXPECT_TRUE(emulator);
    // Disabled while the emulator was open, the main window has to be usable again once
    // ShowPreview() returns.
    EXPECT_TRUE(main->isEnabled());

    bool properties = false;
    whenShown("lumi::dlgPlayfileProperties", [&](QWidget& w) {
        properties = true;
        lumi::test::saveScreenshot(w, "playfile-properties");
        w.close();
    });
    doc->ShowProperties();
    EXPECT_TRUE(properties);
}

// ---- Transmission to the PC display player ------------------------------------

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that does not exist gives an empty list and no exception, so a player that has not
    // yet made its play folder simply counts as holding nothing.
    if (fs::is_directory(folder, ec))
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

// What the player holds in its play folder: names and contents.
std::string playOrder(const lumi::test::ZqxLauncher& zqx) {
    // The contents are part of the text, so a file replaced under the same name also counts as a
    // change. The tests only compare two such texts for equality.
    std::string out;
    for (const fs::path& f : filesIn(zqx.folder() / "PLAY"))
        out += f.filename().string() + "=" + lumi::test::readBytes(f) + "\n";
    return out;
}

// Presses Close (or OK) on every transmission window that has finished,
// while the returned timer lives.
std::unique_ptr<QTimer> closeFinishedTransmissions() {
    // A transmission blocks its caller until its window closes, so the timer has to exist before
    // the transmit call. It keeps polling, which lets it close several windows one after another,
    // and stops when the caller's pointer goes.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(100);
    QObject::connect(timer.get(), &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
            if (!w->inherits("lumi::dlgTransmitForm") &&
                !w->inherits("lumi::dlgTransmissionStatus"))
                continue;
            // An enabled, visible button with one of these captions is the sign that the
            // transmission has finished. Until then the window is left alone.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isVisible() && b->isEnabled() &&
                    (b->text() == "Close" || b->text() == "&Close" || b->text() == "OK")) {
                    static_cast<QDialog*>(w)->done(QDialog::Accepted);
                    // Leaves after one window, since closing it may change the windows and buttons
                    // being walked. The next tick takes the next one.
                    return;
                }
        }
    });
    timer->start();
    return timer;
}

// Adds real players to the window tests. A test calls player() first, which stores the display on
// disk, then makeCurrent(), which looks it up there.
class TransmitWindowTest : public PlayfileWindowTest {
  protected:
    void SetUp() override {
        PlayfileWindowTest::SetUp();
        // Fixed response and connection times and few retries keep a failing transmission short.
        // They are stored before a test opens its document.
        for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"},
                            std::pair{"TransmitRetry", "2"}, std::pair{"ConnectTimeOut", "3000"},
                            std::pair{"DebugMode", "Off"}, std::pair{"BufferedXmit", "False"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        SetRegValue("LumicueLite", "Password", "MainApp", "0");
    }
    void TearDown() override {
        // The runner holds references to locals of the test that set it, so it is removed before
        // the windows are torn down.
        setConfirmDialogRunner({});
        SetRegValue("LumicueLite", "Database", "AdminLocation", "");
        SetRegValue("LumicueLite", "Password", "MainApp", "0");
        PlayfileWindowTest::TearDown();
    }
    // A player listening on loopback, dumping the frames it shows.
    std::unique_ptr<lumi::test::ZqxLauncher> player(const std::string& name) {
        const fs::path dump = dir / (name + "-dump");
        // Made before the player starts, since its path is handed to the program as the place for
        // the dumped frames.
        fs::create_directories(dump);
        dumps[name] = dump;
        auto p = std::make_unique<lumi::test::ZqxLauncher>(
            ZQX_PROGRAM, dir / (name + "-player"),
            lumi::test::ZqxLauncher::Options{false, {}, {"--frame-dump", dump.string()}});
        EXPECT_TRUE(p->ready());
        DisplayDatabaseClass db;
        (void)db.RetrieveAllDisplayInfoFromDisk();
        // The stored displays were read in first because the write below puts out the whole list:
        // "Lobby" and an earlier player would otherwise be lost. The setters that follow act on
        // the current display number.
        const int16_t n = db.AddNewDisplay(name);
        db.CurrentDisplayNumber(n);
        db.DisplayIDs("1");
        db.DisplayType("164");
        db.DisplayWidth(128);
        db.DisplayHeight(32);
        db.ConnectionMethod(2);
        db.IPAddress("127.0.0.1");
        // The port is asked from the running player, so the display entry can be written only
        // after the player has reported ready.
        db.CommPort(std::to_string(p->port()));
        EXPECT_TRUE(db.WriteAllDisplaysToDisk());
        return p;
    }
    void makeCurrent(const std::string& name) {
        // Reads the list from disk again, because player() wrote the entry through an object of
        // its own. The size below repeats the 128 x 32 stored there.
        DisplayDatabaseClass db;
        (void)db.RetrieveAllDisplayInfoFromDisk();
        CurrentDisplayState& d = main->logic().display();
        d.sCurrentDisplay = name;
        d.bDisplayChosen = true;
        d.iDisplayNumber = db.FindDisplayByName(name);
        d.iDisplayWidth = 128;
        d.iDisplayHeight = 32;
    }
    std::map<std::string, fs::path> dumps;
};

TEST_F(TransmitWindowTest, TransmitsToTheCurrentPlayerAndTheFramesPlay) {
    auto zqx = player("Player");
    makeCurrent("Player");
    frmPlayfileDocument* doc = open(fixture("send.LQ3"));
    ASSERT_NE(doc, nullptr);
    const auto closer = closeFinishedTransmissions();
    // Taken before sending, so that files the player already had do not pass for a transmission.
    const std::string before = playOrder(*zqx);
    doc->TransmitFile();
    EXPECT_NE(playOrder(*zqx), before);
    // The first dumped frame could be there at once, but a second shows that play moves on. The
    // frames last 1.5 seconds each, so the 15 seconds leave ample time.
    EXPECT_TRUE(lumi::test::eventually([&] { return filesIn(dumps["Player"]).size() >= 2; },
                                       std::chrono::seconds(15)))
        << filesIn(dumps["Player"]).size();
}

TEST_F(TransmitWindowTest, MultipleTransmitReachesTwoPlayers) {
    auto a = player("Left");
    auto b = player("Right");
    makeCurrent("Left");
    frmPlayfileDocument* doc = open(fixture("both.LQ3"));
    ASSERT_NE(doc, nullptr);
    // The chooser's answer; the transmission itself is the real one.
    doc->logic().ports().chooseDisplays = [] { return std::string("Left,Right"); };
    const auto closer = closeFinishedTransmissions();
    // Both states are taken before the one command that serves both players, so each is then
    // checked against its own.
    const std::string beforeA = playOrder(*a), beforeB = playOrder(*b);
    doc->MultipleTransmitFile();
    EXPECT_NE(playOrder(*a), beforeA);
    EXPECT_NE(playOrder(*b), beforeB);
    for (const char* name : {"Left", "Right"})
        EXPECT_TRUE(lumi::test::eventually([&] { return filesIn(dumps[name]).size() >= 2; },
                                           std::chrono::seconds(15)))
            << name;
}

TEST_F(TransmitWindowTest, SchedulerModeNoAddsTheScheduleEntryAndRightsAreChecked) {
    auto zqx = player("Player");
    makeCurrent("Player");
    ASSERT_TRUE(main->pluginMaster().RegisterPlugin(LUMI_SCHEDULER_FIXTURE));
    (void)main->pluginMaster().LoadOrUnloadPlugin("nyxScheduler.nyxSchedulerPlg", true);
    ASSERT_TRUE(main->pluginMaster().IsPluginLoaded("nyxScheduler.nyxSchedulerPlg"));
    const std::string admin = (dir / "admin.mdb").string();
    {
        // The block ends the database object before the editor is pointed at the same file.
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(admin));
        SchedulerDisplayRecord r;
        r.name = "Player";
        ASSERT_TRUE(db.registerDisplay(r, true));
        ASSERT_TRUE(db.setDisplayEnabled("Player", true));
    }
    SetRegValue("LumicueLite", "Database", "AdminLocation", admin);
    int confirmations = 0;
    // Answers the confirmation with No without showing it and counts how often it is asked, which
    // has to be once for one transmission.
    setConfirmDialogRunner([&](ConfirmDialogModel& m) {
        ++confirmations;
        (void)m.pressNo(nullptr);
        return m.answer();
    });
    const std::string path = fixture("sched.LQ3");
    frmPlayfileDocument* doc = open(path);
    ASSERT_NE(doc, nullptr);
    const std::string before = playOrder(*zqx);
    doc->TransmitFile();
    EXPECT_EQ(confirmations, 1);
    // The scheduler plug-in leaves what it was given in these settings, which is how the test sees
    // the display and the playfile that reached it.
    EXPECT_EQ(GetRegValue("Tests", "Scheduler", "Display", ""), "Player");
    EXPECT_EQ(GetRegValue("Tests", "Scheduler", "Playfile", ""), path);
    // After a No the playfile goes to the schedule only, so the player's folder has to be just as
    // before.
    EXPECT_EQ(playOrder(*zqx), before);

    // A group without the transmit right: both commands refuse.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    RecordCurrentPrivilegeGroup("Night Shift");
    bool chooserAsked = false;
    doc->logic().ports().chooseDisplays = [&] {
        // Has to stay false: the right is checked before the user is asked for displays, so a
        // refused command does not get as far as the chooser.
        chooserAsked = true;
        return std::string("Player");
    };
    (*boxes)->clear();
    doc->TransmitFile();
    doc->MultipleTransmitFile();
    // The group is kept outside the fixture. It is reset before the checks, because a failing
    // ASSERT leaves the test at once and would pass the group on to later tests.
    ResetCurrentPrivilegeGroup();
    EXPECT_FALSE(chooserAsked);
    EXPECT_EQ(playOrder(*zqx), before);
    // The list was cleared before the two commands, so 2 means one refusal from each.
    ASSERT_EQ((*boxes)->shown().size(), 2u);
    EXPECT_EQ((*boxes)->shown()[0].title, "Restricted Area");
}

}  // namespace
