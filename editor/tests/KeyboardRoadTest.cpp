// The editor's first road taken by keys alone, as the window system delivers
// them (to the widget with the focus): choosing the display and asking for a
// new one, editing a frame, the grid's popup and the preview from it, the
// transmission to a player and back. After each step the focused widget is
// where the user goes on typing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "dialogs/wizard/dlgDisplayWizard.h"
#include "editor/EditorServices.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"
#include "tests/support/ZqxLauncher.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<no focus>");
}

// A key pressed and released where the window system sends it: an open
// popup first, else the widget with the focus, else the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    if (!to) to = QApplication::activeWindow();
    ASSERT_NE(to, nullptr) << "nobody takes keys";
    QTest::keyClick(to, key, modifiers);
}

// The window is active and some control of it has the focus.
bool focusedIn(QWidget* window) {
    return lumi::test::eventually(
        [window] {
            QWidget* f = QApplication::focusWidget();
            return window->isActiveWindow() && f && (f == window || window->isAncestorOf(f));
        },
        60s);
}

// Tab until the focus reaches `name`; false when it does not within `limit`.
bool tabTo(const QString& name, int limit = 24) {
    for (int i = 0; i < limit && focusName() != name; ++i) press(Qt::Key_Tab);
    return focusName() == name;
}

class KeyboardRoad : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        boxes_ = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        for (auto [k, v] : {std::pair{"MessageResponseTime", "3000"},
                            std::pair{"TransmitRetry", "2"}, std::pair{"ConnectTimeOut", "3000"},
                            std::pair{"DebugMode", "Off"}, std::pair{"BufferedXmit", "False"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        SetRegValue("LumicueLite", "Password", "MainApp", "0");
        dir_ = lumi::test::makeTempDir("road");
    }
    void TearDown() override {
        clsFrm_NewOpenDisp::setWizardRunner({});
        main_.reset();
        boxes_.reset();
        EditorTest::TearDown();
    }

    // A player on loopback entered as the display "Lobby".
    void addPlayer() {
        player_ = std::make_unique<lumi::test::ZqxLauncher>(
            ZQX_PROGRAM, dir_ / "player", lumi::test::ZqxLauncher::Options{false, {}, {}});
        ASSERT_TRUE(player_->ready());
        DisplayDatabaseClass db;
        (void)db.RetrieveAllDisplayInfoFromDisk();
        const int16_t n = db.AddNewDisplay("Lobby");
        ASSERT_GT(n, 0);
        db.CurrentDisplayNumber(n);
        db.DisplayIDs("1");
        db.DisplayType("164");
        db.DisplayWidth(128);
        db.DisplayHeight(32);
        db.ConnectionMethod(2);
        db.IPAddress("127.0.0.1");
        db.CommPort(std::to_string(player_->port()));
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    }

    // Two text frames.
    std::string playfile() {
        FrameInfoClass pf;
        pf.TotalFrames(2);
        const char* texts[] = {"One", "Two"};
        for (int n = 1; n <= 2; ++n) {
            pf.CurrentFrame(static_cast<int16_t>(n));
            pf.FrameType(2);
            pf.DelayTime(1500);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(texts[n - 1]);
        }
        const std::string path = (dir_ / "Road.LQ3").string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        return path;
    }

    EditorDialogs dialogs_;
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<ScopedScriptedMessageBoxes> boxes_;
    std::unique_ptr<lumi::test::ZqxLauncher> player_;
    fs::path dir_;
};

TEST_F(KeyboardRoad, FromChooseDisplayToTransmitAndBack) {
    addPlayer();
    main_ = std::make_unique<frmMain>(dialogs_);
    main_->setDocumentFactory([m = main_.get()] { return new frmPlayfileDocument(*m); });
    main_->logic().InitSettings();
    main_->resize(1000, 700);
    main_->show();
    QApplication::setActiveWindow(main_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));

    // 1. "Choose Display" (F9): the list has the focus; Tab reaches "Add New
    // Display", which shows its key; Space runs the wizard, whose first page
    // takes the focus in its first control; Escape leaves it; Enter in the
    // chooser's list takes "Lobby".
    int wizardRuns = 0;
    QString wizardFocus;
    bool wizardFocusChecked = false;
    clsFrm_NewOpenDisp::setWizardRunner([&] {
        ++wizardRuns;
        dlgDisplayWizard wizard(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
        lumi::test::whenShown("dlgDisplayWizard", [&](QWidget* w) {
            EXPECT_TRUE(focusedIn(w));
            wizardFocus = focusName();
            auto* option = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            wizardFocusChecked = !option || !option->isCheckable() || option->isChecked();
            lumi::test::saveScreenshot(*w, "road-wizard-first-page");
            press(Qt::Key_Escape);
        });
        wizard.exec();
        return wizard.Cancelled();
    });
    int chooserShows = 0;
    std::function<void(QWidget*)> chooser = [&](QWidget* w) {
        ++chooserShows;
        ASSERT_TRUE(focusedIn(w));
        EXPECT_EQ(focusName(), "lstvOpenExistingDisplay") << "chooser show " << chooserShows;
        if (chooserShows == 1) {
            const bool reached = tabTo("lblAddDisplay");
            EXPECT_TRUE(reached) << "Tab never reaches \"Add New Display\"";
            bool keyShown = false;
            for (QLabel* l : w->findChildren<QLabel*>())
                keyShown = keyShown || (l->isVisible() && l->text().contains("Ctrl+N"));
            EXPECT_TRUE(keyShown) << "Ctrl+N is not shown on the window";
            lumi::test::saveScreenshot(*w, "road-choose-display");
            if (reached) {
                lumi::test::whenShown("dlgAddNewOpenRecentDisplay", chooser);
                press(Qt::Key_Space);
                return;
            }
        }
        ASSERT_TRUE(tabTo("lstvOpenExistingDisplay"));
        press(Qt::Key_Home);
        press(Qt::Key_Return);
    };
    lumi::test::whenShown("dlgAddNewOpenRecentDisplay", chooser);
    press(Qt::Key_F9);
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_NE(wizardFocus, "cmdCancel");
    EXPECT_NE(wizardFocus, "cmdCancelButton");
    EXPECT_TRUE(wizardFocus.startsWith("opt") || wizardFocus.startsWith("txt") ||
                wizardFocus.startsWith("cmb") || wizardFocus.startsWith("chk"))
        << wizardFocus.toStdString();
    EXPECT_TRUE(wizardFocusChecked) << "the first page's focus is on an option not chosen";
    ASSERT_EQ(main_->logic().display().sCurrentDisplay, "Lobby");

    // The playfile is open in a document; its grid has the focus.
    main_->logic().OpenPlayfileByName(playfile());
    auto* doc = dynamic_cast<frmPlayfileDocument*>(main_->activeDocument());
    ASSERT_NE(doc, nullptr);
    doc->runPendingRefresh();
    QTableView* grid = doc->gridView();
    EXPECT_TRUE(lumi::test::eventually([&] { return grid->hasFocus(); }, 60s))
        << "the new document leaves the focus on " << focusName().toStdString();
    if (!grid->hasFocus()) (void)tabTo("gridPlayfile");  // the user's way on
    ASSERT_TRUE(grid->hasFocus());

    // 2. Enter on the frame cell edits the frame: its first text line takes
    // the focus; Escape closes it and the grid takes keys at once.
    press(Qt::Key_Home, Qt::ControlModifier);
    while (grid->currentIndex().column() < 2) press(Qt::Key_Right);
    ASSERT_EQ(grid->currentIndex().row(), 0);
    QString editorFocus;
    lumi::test::whenShown("frmFrameEditor2", [&](QWidget* w) {
        EXPECT_TRUE(focusedIn(w));
        EXPECT_TRUE(lumi::test::eventually([] { return focusName() == "nyxTextEntry1"; }, 10s));
        editorFocus = focusName();
        press(Qt::Key_Escape);
    });
    press(Qt::Key_Return);
    EXPECT_EQ(editorFocus, "nyxTextEntry1");
    EXPECT_TRUE(lumi::test::eventually([&] { return grid->hasFocus(); }, 60s))
        << "after the frame editor the focus is on " << focusName().toStdString();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1) << "Down after the frame editor";
    press(Qt::Key_Up);

    // 3. The grid's popup by the Menu key, Shift+F10 and the window system's
    // keyboard request; "Preview From Here" by its key; back in the grid.
    auto* popup = main_->findChild<QMenu*>("mnuGridControlPopup");
    ASSERT_NE(popup, nullptr);
    const auto popupOpens = [&](const std::function<void()>& ask, const char* how) {
        ask();
        const bool open =
            lumi::test::eventually([&] { return QApplication::activePopupWidget() == popup; }, 10s);
        EXPECT_TRUE(open) << how << " opens no popup";
        if (open) {
            press(Qt::Key_Escape);
            EXPECT_TRUE(lumi::test::eventually([&] { return !popup->isVisible(); }, 10s));
        }
        EXPECT_TRUE(lumi::test::eventually([&] { return grid->hasFocus(); }, 10s)) << how;
    };
    popupOpens([] { press(Qt::Key_Menu); }, "the Menu key");
    popupOpens([] { press(Qt::Key_F10, Qt::ShiftModifier); }, "Shift+F10");
    popupOpens(
        [&] {
            const QPoint at = grid->rect().center();
            QContextMenuEvent e(QContextMenuEvent::Keyboard, at, grid->mapToGlobal(at));
            QApplication::sendEvent(grid, &e);
        },
        "the keyboard's context-menu request");
    press(Qt::Key_Menu);
    if (lumi::test::eventually([&] { return QApplication::activePopupWidget() == popup; }, 10s)) {
        QString previewFocus;
        // The emulator's controls are its menus: the window takes the keys.
        lumi::test::whenShown("dlgPreview", [&](QWidget* w) {
            EXPECT_TRUE(lumi::test::eventually([w] { return w->isActiveWindow(); }, 60s));
            previewFocus = w->objectName();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                            Qt::Key_Escape);
        });
        press(Qt::Key_V);
        EXPECT_FALSE(previewFocus.isEmpty()) << "the preview did not open";
        EXPECT_TRUE(lumi::test::eventually([&] { return grid->hasFocus(); }, 60s))
            << "after the preview the focus is on " << focusName().toStdString();
    }

    // 4. F5 transmits to the player: its window closes itself after a clean
    // run, and the grid takes keys again.
    const auto playFolder = [this] {
        std::string names;  // the play order the player holds
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(player_->folder() / "PLAY", ec))
            names += f.path().filename().string() + "=" + lumi::test::readBytes(f.path()) + "\n";
        return names;
    };
    const std::string before = playFolder();
    press(Qt::Key_F5);
    EXPECT_NE(playFolder(), before) << "nothing reached the player";
    EXPECT_TRUE((*boxes_)->shown().empty()) << (*boxes_)->shown().front().prompt;
    EXPECT_TRUE(lumi::test::eventually([&] { return grid->hasFocus(); }, 60s))
        << "after the transmission the focus is on " << focusName().toStdString();
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1) << "Down after the transmission";
}

}  // namespace
