// The transmission window over a real player (a run shown modally, its
// cancel question, its one start per showing) and the display emulator
// offscreen: stored choices, size, the grid following, its error messages.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/dlgPreview.h"
#include "dialogs/transmit/dlgTransmitForm.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/CenterForm.h"
#include "player/tests/PlayerPeers.h"
#include "preview/kvPreviewControl4_2.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

void shot(QWidget& w, const char* name) {
    // grab() has the widget paint itself into a pixmap, so the picture does not depend on what the
    // screen shows or on other windows covering it.
    saveScreenshot(w.grab().toImage(), QString::fromLatin1(name));
}

// Each test gets its own player process, temporary folder, one-entry display list and playfile.
// Windows are locals of the test body, so they are gone before the fixture members that their
// state points to.
class TransmitWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        quickLinkSettings();
        base = makeTempDir("xmit-window");
        zqx = std::make_unique<player::test::ZqxProcess>(base / "player");
        // The port is read only once the player reports ready. A failed ASSERT in SetUp skips the
        // test body, but TearDown still runs.
        ASSERT_TRUE(zqx->ready());
        addNetworkDisplay(displays, "Player", zqx->port());
        pf = threeFramePlayfile(base / "src");
    }
    void TearDown() override {
        // The player goes first because its folder lies under `base`, which the next line deletes.
        zqx.reset();
        fs::remove_all(base);
    }
    // Gives a window what it needs before TransferToDisplay: the display list, the frames, a link
    // taken from the current display, and a visible status. Call it once for each new window.
    void prepare(dlgTransmitForm& w) {
        auto& st = w.state();
        // The state holds the addresses of the fixture's list and playfile, which remain owned by
        // the fixture.
        st.dDispInfo = &displays;
        st.FrameFile = pf.get();
        st.ConnMeth = ConnectionFromDisplay(displays);
        st.bShowXmitStatus = true;
    }

    fs::path base;
    std::unique_ptr<player::test::ZqxProcess> zqx;
    DisplayDatabaseClass displays;
    std::unique_ptr<FrameInfoClass> pf;
    // Answers must be queued with answer() before the action that asks, since the question is put
    // and settled inside that call. shown() keeps the boxes in order for later checks.
    ScopedScriptedMessageBoxes boxes;
};

// The details show their longest texts whole, no label over another.
TEST(TransmitStatus, TheDetailsShowTheirLongestTextsWhole) {
    // No run and no player are needed here: the setters fill the labels directly with very long
    // texts.
    dlgTransmitForm w;
    w.setTransInfo("Transaction Number: 32767 Retry Count: 32767");
    w.setEstimate("Est.Time Left: 99h 59m 59s");
    w.setFileTransInfo("Packet 32767 of 32767   Sent: 99999 KB of 99999 KB");
    // Geometry is checked only after show(), because Qt settles a window's layout when it is first
    // shown.
    w.show();
    std::vector<QLabel*> labels;
    for (const char* name : {"lblTransmissionInfo", "lblTransInfo", "lblEstTimeLeft",
                             "lblFileTransInfo", "lblFileTransInfoData"}) {
        auto* l = w.findChild<QLabel*>(name);
        ASSERT_NE(l, nullptr) << name;
        labels.push_back(l);
        // horizontalAdvance gives the width in pixels that the text takes in the label's own font;
        // a narrower label would cut it off.
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << name;
        // geometry() is in the parent's coordinates, so it is compared with the parent's rect().
        EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry())) << name;
    }
    // Compares each pair of labels once: j starts after i, so five labels give ten comparisons.
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i]->geometry().intersects(labels[j]->geometry()))
                << labels[i]->objectName().toStdString() << " / "
                << labels[j]->objectName().toStdString();
    EXPECT_TRUE(w.rect().contains(w.findChild<QWidget*>("fraDetails")->geometry()));
    shot(w, "dlgTransmitForm-details");
}

TEST_F(TransmitWindow, ShownRunEndsByItselfAndNoKeepsItRunning) {
    dlgTransmitForm w;
    prepare(w);
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_TRUE(ok);
    int packets = 0;
    // TransferToDisplay returns only when the run is over, so everything to be checked during the
    // run has to happen in this handler, which is called from within it.
    QObject::connect(&w.transmission().control(), &nyxDispTrans::PacketSent, &w, [&] {
        // Only the third packet triggers the checks. Counting packets instead of waiting for a
        // time keeps the moment independent of the machine's speed.
        if (++packets != 3) return;
        // Mid-run: the button asks; No leaves the run going.
        EXPECT_EQ(ok->text(), QStringLiteral("Cancel"));
        // No default button (the window names none); each key Alt reaches is one control's.
        EXPECT_EQ(lumi::test::defaultButtonOf(w), "");
        EXPECT_EQ(lumi::test::accessKeyClashes(w), std::vector<std::string>{});
        shot(w, "transmit-window-running");
        boxes->answer(vbNo);
        ok->click();
        EXPECT_TRUE(ok->isEnabled());
        // A close during the run asks too and never closes.
        boxes->answer(vbNo);
        // The second No is used up here: close() puts the question again, and the window has to
        // stay visible.
        w.close();
        EXPECT_TRUE(w.isVisible());
    });
    // The run goes on to success although two questions interrupted it. With the argument 0 the
    // window is hidden again on return.
    EXPECT_TRUE(w.TransferToDisplay(0));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.failureStatus(), "Transmission SUCCESS!");
    EXPECT_EQ(ok->text(), QStringLiteral("Close"));
    // One question came from the button and one from close(). The ASSERT also guards the index on
    // the next line.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].title, "Cancel Transmission Confirmation");
    EXPECT_EQ(w.log().lastText(), "Transmission SUCCESS!");
    // A later activation starts nothing by itself.
    const auto lines = w.log().lines().size();
    // Delivers the events still waiting after the run; a transmission started by one of them would
    // add lines to the log.
    QApplication::processEvents();
    EXPECT_EQ(w.log().lines().size(), lines);
}

// The same window object is shown twice, so whatever starts a run on showing must be ready again
// after the first one.
TEST_F(TransmitWindow, ASecondShowingTransmitsAgain) {
    dlgTransmitForm w;
    prepare(w);
    ASSERT_TRUE(w.TransferToDisplay(0)) << w.log().plainText();
    EXPECT_FALSE(w.isVisible());
    // A showing that started nothing would wait for ever: a long cap ends it.
    bool sent = false;
    // Connected after the first run has ended, so `sent` can only be set by the second.
    QObject::connect(&w.transmission().control(), &nyxDispTrans::PacketSent, &w,
                     [&] { sent = true; });
    QTimer cap;
    cap.setSingleShot(true);
    // After 60000 ms, one minute, without a packet, the dialog is ended as rejected and the
    // expectations below fail instead of the test hanging. A run that has sent something is left
    // to finish.
    QObject::connect(&cap, &QTimer::timeout, &w, [&] {
        if (!sent) w.done(QDialog::Rejected);
    });
    cap.start(60000);
    // The second showing must begin with no cancel pending in the state that both showings share.
    w.state().Cancel = false;
    EXPECT_TRUE(w.TransferToDisplay(0)) << w.log().plainText();
    EXPECT_TRUE(sent);
    EXPECT_EQ(w.failureStatus(), "Transmission SUCCESS!");
}

TEST_F(TransmitWindow, YesCancelsTheRun) {
    dlgTransmitForm w;
    prepare(w);
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    int packets = 0;
    QObject::connect(&w.transmission().control(), &nyxDispTrans::PacketSent, &w, [&] {
        // Cancels at the second packet, when the run is certainly under way.
        if (++packets != 2) return;
        boxes->answer(vbYes);
        ok->click();
        // After Yes the button is disabled while the run winds down, so it cannot ask again; it is
        // enabled once more after TransferToDisplay returns.
        EXPECT_FALSE(ok->isEnabled());
    });
    EXPECT_FALSE(w.TransferToDisplay(1));
    EXPECT_TRUE(w.state().Cancel);
    EXPECT_EQ(w.log().lastText(), "Transmission Process Cancelled!");
    EXPECT_TRUE(ok->isEnabled());
    shot(w, "transmit-window-cancelled");
}

// Escape and the close box in the middle of a run ask what the button asks
// ("Cancel" while it runs) and cancel as it does; the window stays until the
// run has wound down.
TEST_F(TransmitWindow, EscapeAndTheCloseBoxMidRunDoWhatCancelDoes) {
    // Describes the case to the shared close checks: a name, a maker of the window, a summary of
    // its end state, the cancel button, the expected summary, and a step that runs the window and
    // calls closeNow at the right moment.
    test::CloseCase running{
        "dlgTransmitFormWhileRunning",
        [this] {
            // Each way of closing is tried on a fresh window, so no cancel flag or log text
            // carries over from the one before.
            auto w = std::make_unique<dlgTransmitForm>();
            prepare(*w);
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog& d) {
            // The cast holds because the maker above creates nothing but dlgTransmitForm.
            auto& w = static_cast<dlgTransmitForm&>(d);
            // Joins the flag and the result into one text to compare: a cancelled run gives
            // "cancel=1 not sent", a completed one "cancel=0 sent".
            return "cancel=" + std::to_string(w.state().Cancel) +
                   (w.failureStatus() == "Transmission SUCCESS!" ? " sent" : " not sent");
        },
        "cmdOK",
        "cancel=1 not sent",
        {},
        [](QDialog& d, const std::function<void()>& closeNow) {
            auto& w = static_cast<dlgTransmitForm&>(d);
            int packets = 0;
            // closeNow has to be called from inside the run, because TransferToDisplay does not
            // return before the run is over. It is captured by value and fires at the second
            // packet only.
            QObject::connect(&w.transmission().control(), &nyxDispTrans::PacketSent, &w,
                             [&packets, closeNow] {
                                 if (++packets == 2) closeNow();
                             });
            (void)w.TransferToDisplay(1);
        }};
    // The button is tried alone first, to pin down that it asks exactly one question and does not
    // itself close the window. The other ways out are then held to the same outcome.
    const test::CloseOutcome byCancel = test::closeBy(running, test::CloseWay::Cancel);
    EXPECT_TRUE(byCancel.stillOpen);
    ASSERT_EQ(byCancel.questions.size(), 1u);
    test::expectOneWayOut(running);
}

TEST_F(TransmitWindow, ShowWithoutStatusSendsNothing) {
    clsFrm_TransmitForm form;
    form.dDispInfo = &displays;
    form.FrameFile = pf.get();
    (void)form.MakeConnectionInfoFromCurrentDisplay();
    // This is the setting under test: with the status switched off, Show() must not transmit.
    form.ShowXmitStatus(false);
    form.Show(0);
    EXPECT_TRUE(form.bRefreshGrid);
    // Looks at the player's folders on disk, so it is the player's side that shows nothing
    // arrived, not a status kept by the form.
    EXPECT_TRUE(playerFiles(base / "player" / "BMP").empty());
    EXPECT_TRUE(playerFiles(base / "player" / "FTEXT").empty());
}

// Needs no player: the emulator draws the playfile itself and takes only the display's name, so
// the display has to be stored on disk beforehand.
class Emulator : public ::testing::Test {
  protected:
    void SetUp() override {
        // Removes choices left by an earlier test, so that Prepare() falls back to its defaults.
        // The result is ignored because a value may not exist yet.
        for (const char* v : {"Magnification", "Speed", "Loop"})
            (void)RegistryStore::instance().deleteValue(
                HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Preview", v);
        // The list is local to SetUp and no window receives it; what the tests use is the file
        // written from it. The width of 200 dots is the base of the size checks below.
        DisplayDatabaseClass list;
        addNetworkDisplay(list, "Lobby", 1);
        list.DisplayWidth(200);
        list.DisplayHeight(16);
        std::string file = "Displays.dat";
        ASSERT_TRUE(list.WriteAllDisplaysToDisk(file));
        dir = makeTempDir("emulator");
        pf = threeFramePlayfile(dir / "src");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::unique_ptr<FrameInfoClass> pf;
    ScopedScriptedMessageBoxes boxes;
};

// Checks the size rules with made-up screen and frame measures, so the results do not depend on
// the desktop the test runs on.
TEST_F(Emulator, WindowSizeRules) {
    EmulatorFrame f;
    f.screenWidth = 1000;
    f.screenHeight = 700;
    f.frameWidth = 10;
    f.frameHeight = 30;
    f.barHeight = 20;
    f.toolbarUnit = 50;
    // 1200 + 10 for the frame is more than the screen, so the width is cut to 1000; the height is
    // 100 + 30 + 20 = 150.
    EXPECT_EQ(EmulatorWindowSize(1200, 100, f), (EmulatorSize{1000, 150}));
    EXPECT_EQ(EmulatorWindowSize(400, 100, f), (EmulatorSize{410, 150}));
    // 10 + 10 = 20 is raised to the least width, four tool bar units of 50, which is 200. The
    // height of 5 + 30 + 20 = 55 is raised to 80.
    EXPECT_EQ(EmulatorWindowSize(10, 5, f), (EmulatorSize{200, 80}));
    // 900 + 30 + 20 = 950 would not fit on the screen of 700, so the height is held at 650.
    EXPECT_EQ(EmulatorWindowSize(400, 900, f), (EmulatorSize{410, 650}));
    // A tool bar wider than four units: the window shows all of it.
    f.toolbarWidth = 300;
    // The tool bar now sets the least width: 300 + 10 for the frame = 310. The next case is
    // already wider at 410 and stays as it was.
    EXPECT_EQ(EmulatorWindowSize(10, 5, f), (EmulatorSize{310, 80}));
    EXPECT_EQ(EmulatorWindowSize(400, 100, f), (EmulatorSize{410, 150}));
    f.toolbarWidth = 5000;  // never wider than the screen
    EXPECT_EQ(EmulatorWindowSize(10, 5, f), (EmulatorSize{1000, 80}));
    EXPECT_EQ(*PreviewSpeedForChoice(1), 5);
    EXPECT_EQ(*PreviewSpeedForChoice(5), 35);
    // A choice outside the menu gives an empty optional, so callers must test the result before
    // they dereference it.
    EXPECT_FALSE(PreviewSpeedForChoice(6));
    EXPECT_FALSE(MagnificationForChoice(0));
    EXPECT_EQ(EmulatorErrorText(3, "Movie failed"), "Frame # 3  Movie failed");
}

TEST_F(Emulator, StoredDefaultsSizeAndErrors) {
    dlgPreview w;
    w.playOnActivation = false;
    // An unknown display name makes Prepare() show a box and return false. Nothing is stored or
    // played in this test before a valid call.
    EXPECT_FALSE(w.Prepare("Nowhere", pf.get(), {}, nullptr));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "DisplayNameInvalid");
    EXPECT_EQ(boxes->shown()[0].title, "Preview Error");
    // Without a playfile in memory the file path is used instead; here the file does not exist, so
    // a different message appears.
    EXPECT_FALSE(w.Prepare("Lobby", nullptr, (dir / "none.LQ3").string(), nullptr));
    EXPECT_EQ(boxes->shown()[1].prompt, "Preview File Not Valid");
    EXPECT_EQ(boxes->shown()[1].title, "Preview error");

    // The display was stored as "Lobby", so this also checks that the name is found whatever its
    // case.
    ASSERT_TRUE(w.Prepare("lobby", pf.get(), {}, nullptr));
    // SetUp deleted these values, so finding them now shows that Prepare() writes its defaults
    // back: magnification 2 and speed 3.
    EXPECT_EQ(GetRegValue("LumicueLite", "Preview", "Magnification", ""), "2");
    EXPECT_EQ(GetRegValue("LumicueLite", "Preview", "Speed", ""), "3");
    EXPECT_TRUE(
        w.findChild<QAction*>(QStringLiteral("mnuOptionsMagnificationChoice2"))->isChecked());
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("mnuOptionsSpeedChoice3"))->isChecked());
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("mnuOptionsLoop"))->isChecked());
    // 200 dots at twofold magnification.
    const int picture = w.preview().width();
    EXPECT_EQ(picture, 400);
    EXPECT_EQ(w.width(), 400);
    w.ChooseMagnification(3);
    EXPECT_EQ(w.preview().width(), 600);
    // A picture wider than the screen: the window is as wide as the screen.
    w.ChooseMagnification(4);
    // 200 dots at fourfold magnification make 800 pixels, unless the available screen is narrower.
    EXPECT_EQ(w.width(), std::min(800, QApplication::primaryScreen()->availableGeometry().width()));
    EXPECT_EQ(GetRegValue("LumicueLite", "Preview", "Magnification", ""), "4");
    w.ChooseSpeed(1);
    EXPECT_EQ(GetRegValue("LumicueLite", "Preview", "Speed", ""), "1");
    // A small picture: the window still shows every button of its tool bar.
    w.ChooseMagnification(1);
    auto* bar = w.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    // sizeHint() is the width at which the bar shows all its buttons. Both the window and the bar
    // itself must reach it, though the picture is now only 200 pixels wide.
    EXPECT_GE(w.width(), bar->sizeHint().width());
    EXPECT_GE(bar->width(), bar->sizeHint().width());
    shot(w, "emulator-small-picture");
}

// The emulator opens on the window it is opened from (not at the screen's
// corner over that window's menus), wholly on the screen.
TEST_F(Emulator, OpensOnItsOwnerInsideTheScreen) {
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // Places the owner a third of the way into the screen, so that a window opened at the screen's
    // corner would fail the position check.
    owner.setGeometry(area.left() + area.width() / 3, area.top() + area.height() / 3,
                      area.width() / 2, area.height() / 2);
    owner.show();
    QApplication::setActiveWindow(&owner);
    // Activation is up to the window system and may come late. dlgPreview is not told its owner,
    // so the owner must be the active window before Prepare() is called.
    ASSERT_TRUE(lumi::test::eventually([&] { return owner.isActiveWindow(); }));
    dlgPreview w;
    w.playOnActivation = false;
    ASSERT_TRUE(w.Prepare("Lobby", pf.get(), {}, nullptr));
    // pos() includes the window frame but size() does not, so the margins are added to get the
    // whole outer rectangle.
    const QRect outer(w.pos(), w.size().grownBy(frameMargins(w)));
    EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y();
    // Centred on the owner as far as the screen lets it.
    const QRect ownerFrame = owner.frameGeometry();
    // Centres on the owner, then keeps the window on the screen. On an area from 0 to 799, a
    // window 400 wide with the owner's centre at 700 would start at 500 and is moved back to 400.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; the + 1 is there because QRect::right() is the last pixel inside.
    const int wantedLeft = std::clamp(ownerFrame.center().x() - outer.width() / 2, area.left(),
                                      std::max(area.left(), area.right() + 1 - outer.width()));
    const int wantedTop = std::clamp(ownerFrame.center().y() - outer.height() / 2, area.top(),
                                     std::max(area.top(), area.bottom() + 1 - outer.height()));
    // Two pixels of tolerance, both directions added together, allow for rounding when halves are
    // taken.
    EXPECT_LE((outer.topLeft() - QPoint(wantedLeft, wantedTop)).manhattanLength(), 2)
        << outer.x() << "," << outer.y() << " wanted " << wantedLeft << "," << wantedTop;
    EXPECT_TRUE(outer.intersects(ownerFrame));
    shot(w, "emulator-on-its-owner");
}

TEST_F(Emulator, GridFollowsThePlayWithinItsGuards) {
    // Twelve rows do not fit into a height of 120, so the grid has to scroll to bring row 8 into
    // view.
    QTableWidget table(12, 5);
    table.resize(300, 120);
    table.show();
    TableFrameGrid grid(table);
    FollowPlayingFrame(&grid, 9);
    EXPECT_EQ(table.currentRow() >= 0 || !table.selectedItems().isEmpty() ||
                  table.selectionModel()->isRowSelected(8, {}),
              true);
    // Frames count from 1 and rows from 0, so frame 9 selects row 8.
    EXPECT_TRUE(table.selectionModel()->isRowSelected(8, {}));
    // The row must lie wholly inside the viewport: its top not above the edge and its bottom not
    // below it.
    EXPECT_GE(table.rowViewportPosition(8), 0);
    EXPECT_LE(table.rowViewportPosition(8) + table.rowHeight(8), table.viewport()->height());
    // No row for the frame, no grid, a grid of one row: nothing changes.
    FollowPlayingFrame(&grid, 40);
    // Frame 40 would be row 39 of 12, so the earlier selection stays.
    EXPECT_TRUE(table.selectionModel()->isRowSelected(8, {}));
    FollowPlayingFrame(nullptr, 2);
    QTableWidget empty(0, 5);
    TableFrameGrid none(empty);
    FollowPlayingFrame(&none, 1);
    // A grid shorter than a row stops scrolling instead of looping.
    QTableWidget tiny(5, 5);
    // At a height of 10 no row can ever be wholly visible, so scrolling until one fits would never
    // end. The row is still selected.
    tiny.resize(100, 10);
    tiny.show();
    TableFrameGrid small(tiny);
    FollowPlayingFrame(&small, 4);
    EXPECT_TRUE(tiny.selectionModel()->isRowSelected(3, {}));
}

// Escape while the emulator plays does what its close box does (and its
// Exit): the play stops and the window hides.
TEST_F(Emulator, EscapeWhilePlayingDoesWhatTheCloseBoxDoes) {
    // With the loop on, the play does not end by itself, so "stopped" can only come from the
    // closing. It is set before Prepare(), which reads the stored choices.
    SetRegValue("LumicueLite", "Preview", "Loop", "True");
    const test::CloseCase playing{
        "dlgPreviewWhilePlaying",
        [this] {
            auto w = std::make_unique<dlgPreview>();
            w->playOnActivation = false;
            EXPECT_TRUE(w->Prepare("Lobby", pf.get(), {}, nullptr));
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog& d) {
            return std::string(static_cast<dlgPreview&>(d).playing() ? "playing" : "stopped");
        },
        "",
        "stopped",
        {},
        [](QDialog& d, const std::function<void()>& closeNow) {
            auto& w = static_cast<dlgPreview&>(d);
            // DoPlay() does not return while it plays, so the timer is set up beforehand and ticks
            // during the play. It stops itself before closeNow, so the window is closed only once;
            // as a child of the window it is deleted with it.
            auto* poll = new QTimer(&w);
            QObject::connect(poll, &QTimer::timeout, [&w, poll, closeNow] {
                if (!w.playing()) return;
                poll->stop();
                closeNow();
            });
            poll->start(1);
            w.show();
            w.DoPlay();
        }};
    test::expectOneWayOut(playing);
    EXPECT_FALSE(test::closeBy(playing, test::CloseWay::Escape).stillOpen);
}

TEST_F(Emulator, PlaysOnceAndTheGridFollows) {
    SetRegValue("LumicueLite", "Preview", "Loop", "False");
    SetRegValue("LumicueLite", "Preview", "Speed", "1");
    QTableWidget table(3, 5);
    table.resize(300, 200);
    // Declared before the window, which is handed its address, so the grid outlives the window.
    TableFrameGrid grid(table);
    dlgPreview w;
    w.playOnActivation = false;
    ASSERT_TRUE(w.Prepare("Lobby", pf.get(), {}, &grid));
    std::vector<int> frames;
    bool seenWhilePlaying = false;
    // The signal passes the frame number by reference; the handler only reads it and makes its
    // checks at the second frame, in the middle of the play.
    QObject::connect(&w.preview(), &kvPreviewControl::PlayingFrame, &w, [&](std::int16_t& f) {
        frames.push_back(f);
        if (frames.size() != 2) return;
        // The play is under way (whatever the machine's speed).
        seenWhilePlaying = true;
        EXPECT_TRUE(w.playing());
        EXPECT_FALSE(w.findChild<QMenu*>(QStringLiteral("mnuOptionsMagnification"))->isEnabled());
        shot(w, "emulator-playing");
    });
    w.show();
    w.DoPlay();
    // Without this, a play that never reached a second frame would skip the checks in the handler
    // unnoticed.
    EXPECT_TRUE(seenWhilePlaying);
    EXPECT_FALSE(w.playing());
    // With the loop off, each frame is reported once and in order, and DoPlay() returns by itself.
    // Frame 3, the last, leaves row 2 selected.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(table.selectionModel()->isRowSelected(2, {}));
    EXPECT_TRUE(w.findChild<QMenu*>(QStringLiteral("mnuOptionsMagnification"))->isEnabled());
}

}  // namespace
}  // namespace lumi::test
