/*
 * These tests run the real frmMain with its menus, tool bars and plug-in master, over scripted
 * dialogs and documents that record their calls. A typical test calls makeMain, installs fixture
 * plug-ins if it needs them, then Form_Load and LoadKrep, and goes on through actions, keys or
 * events. Modal windows block the call that opens them, so whenShown has to be armed before that
 * call. Settings go through the registry that SetUp has cleared, which lets a test prepare a
 * stored state or read one back. The closing part runs the editor's dialogs through one table of
 * ways to leave them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSplashScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include "core/settings/SettingsInfoClass.h"
#include "editor/EditorIcons.h"
#include "editor/EditorServices.h"
#include "editor/PlayfileDocumentDialogs.h"
#include "editor/frmCustomize.h"
#include "editor/frmMain.h"
#include "editor/frmTip.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/frmAbout.h"
#include "pluginhost/PluginIcons.h"
#include "pluginhost/nyxPluginMaster.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::editor;
using fx::FixtureDialogs;

namespace {

// A document window for the main window's tests: records what it is asked
// and asks its own save reminder when changed.
class DocumentWidget : public QWidget, public fx::FixtureDocument {
  public:
    // The widget side goes into the main window while the logic works through the document
    // interface; tests get back from that interface to the widget with dynamic_cast.
    DocumentWidget() { setMinimumSize(420, 240); }
    // Returns the widget in place of the base's separate object, so the "startedBy" property a
    // fixture plug-in sets can be read from the document window itself.
    QObject* automationObject() override { return this; }
    void OpenExistingFile(const std::string& n) override {
        // The base stores the name directly and not through the setter below, so the title has to
        // be set here as well.
        FixtureDocument::OpenExistingFile(n);
        setWindowTitle(toQString(n));
        // The parent is a QMdiSubWindow only once the main window has placed the widget; before
        // that the cast gives null and nothing is shown.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->show();
    }
    // Overriding this overload hides the getter of the same name, which the using declaration
    // below brings back.
    void CurrentFileName(const std::string& n) override {
        FixtureDocument::CurrentFileName(n);
        setWindowTitle(toQString(n));
    }
    using FixtureDocument::CurrentFileName;
    // Replaces the base's version, so onQueryClose has no effect on these documents. The answer
    // comes from the scripted message box: Cancel keeps the document open, Yes saves first, and No
    // closes without saving.
    bool QueryClose() override {
        calls.push_back("QueryClose");
        if (!changed) return true;
        const int answer =
            MsgBox("Save Changes To " + fileName, vbYesNoCancel, "Save Changes Reminder!");
        if (answer == vbCancel) return false;
        if (answer == vbYes) SavePlayfile();
        return true;
    }
};

// Runs `body` on the next modal window of type W that opens.
template <class W>
void whenShown(std::function<void(W&)> body) {
    // A modal window runs its own event loop inside the call that opens it, and this timer fires
    // in that loop. It keeps polling every 20 ms until a matching window is visible, so what the
    // body captures by reference must live until then.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* target = qobject_cast<W*>(w); target && target->isVisible()) {
                // Stopped before the body runs, because a click in the body may process events and
                // would otherwise let the timer run the body again. The timer is executing its own
                // handler here, so it is deleted later and not at once.
                timer->stop();
                timer->deleteLater();
                body(*target);
                return;
            }
    });
    timer->start();
}

class EditorWindowTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        // Must come first: the base clears the editor's keys and the display file, which the lines
        // below then fill.
        EditorTest::SetUp();
        auto& s = RegistryStore::instance();
        std::vector<std::string> classes;
        (void)s.subkeys(HKEY_CLASSES_ROOT, "", classes);
        // The names were collected beforehand, so deleting does not disturb the enumeration.
        // Without this, plug-ins registered by an earlier test would still be known.
        for (const auto& c : classes) (void)s.deleteKey(HKEY_CLASSES_ROOT, c);
        // With tips switched off, no tip window gets in the way when a main window starts.
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        // With this answer the start ends with "Lobby" as the current display.
        dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
        log = lumi::test::makeTempDir("plugins") / "calls.txt";
        // The fixture plug-ins write their calls to the file named here. The last argument
        // replaces the value an earlier test set, so each test reads its own log.
        setenv("LUMI_EDITOR_FIXTURE_LOG", log.c_str(), 1);
    }

    // Stops short of Form_Load, so a test can still store settings or install plug-ins that
    // loading the form takes into account. The factory has to be in place before the first
    // document is created.
    std::unique_ptr<frmMain> makeMain() {
        auto w = std::make_unique<frmMain>(dialogs);
        w->setDocumentFactory([] { return new DocumentWidget; });
        w->logic().InitSettings();
        return w;
    }

    static void install(frmMain& w, const char* module, const char* progId) {
        // A failed ASSERT leaves this helper but not the test that called it; the module name in
        // the message tells which plug-in was missing.
        ASSERT_TRUE(w.pluginMaster().RegisterPlugin(module)) << module;
        (void)w.pluginMaster().LoadOrUnloadPlugin(progId, true);
    }

    // Hidden buttons are left out and a separator reads "|", so the result is the bar as a user
    // sees it, from left to right.
    static std::vector<std::string> shownKeys(QToolBar* bar) {
        std::vector<std::string> out;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                out.push_back(a->isSeparator() ? "|" : a->objectName().toStdString());
        return out;
    }

    // Finds hidden buttons too, so null means the button is gone from the bar, while a hidden one
    // still has to be asked for isVisible.
    static QAction* on(QToolBar* bar, const char* name) {
        for (QAction* a : bar->actions())
            if (a->objectName() == QLatin1String(name)) return a;
        return nullptr;
    }

    // The main window is built over this object. As a member it outlives the window, which is a
    // local of the test.
    FixtureDialogs dialogs;
    std::filesystem::path log;
};

// A place stored on a larger screen (twips, as the close stores it): the
// main window comes back wholly inside this screen; one on it is kept.
TEST_F(EditorWindowTest, AStoredPlaceOffTheScreenComesBackInsideIt) {
    // The available area leaves out panels and task bars, so a window inside it is not covered by
    // them.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Place {
        const char* name;
        QRect stored;  // pixels
        bool kept;
    };
    const Place places[] = {
        {"onTheScreen", QRect(area.left() + 20, area.top() + 30, 400, 300), true},
        {"offALargerScreen", QRect(area.right() + 800, area.bottom() + 600, 500, 350), false},
        {"largerThanTheScreen",
         QRect(area.left() - 300, area.top(), area.width() + 900, area.height() + 700), false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const auto store = [](const char* key, int pixels) {
            // One pixel is stored as 15 twips: a width of 400 is written as 6000.
            SetRegValue("Lumicue3", "Settings", key, std::to_string(pixels * 15));
        };
        store("MainLeft", p.stored.x());
        store("MainTop", p.stored.y());
        store("MainWidth", p.stored.width());
        store("MainHeight", p.stored.height());
        // Made after the values are stored, so loading the form finds them; each place gets a new
        // window.
        auto w = makeMain();
        w->Form_Load();
        // pos() is the corner of the frame but size() leaves the frame out, so the margins are
        // added to get the whole outer rectangle.
        const QRect outer(w->pos(), w->size().grownBy(frameMargins(*w)));
        EXPECT_TRUE(area.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        // A corrected window may end up at whatever place and size the code picks, as long as it
        // fits; one that already fitted must keep both exactly.
        if (p.kept) {
            EXPECT_EQ(w->pos(), p.stored.topLeft());
            EXPECT_EQ(w->size(), p.stored.size());
        }
    }
    for (const char* v : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        (void)RegistryStore::instance().deleteValue(HKEY_LOCAL_MACHINE,
                                                    "Software\\Vornex\\Lumicue3\\Settings", v);
}

TEST_F(EditorWindowTest, StartsWithTheDesignedToolbarAndThePluginsOfTheRealHost) {
    // Without the four values this counts as a first start, which the width check further down
    // depends on.
    for (const char* v : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        (void)RegistryStore::instance().deleteValue(HKEY_LOCAL_MACHINE,
                                                    "Software\\Vornex\\Lumicue3\\Settings", v);
    auto w = makeMain();
    install(*w, LUMI_COUNTER_FIXTURE, "nyxCounterPlugin.nyxCounterPlg");
    install(*w, LUMI_SPELLING_FIXTURE, "nyxSpellCheckerPlg.nyxSpellChecker");
    w->Form_Load();
    // Up to this point the log holds a single call, so loading has initialised a plug-in without
    // starting one.
    EXPECT_EQ(lumi::test::readBytes(log), "InitVariables\n");
    // The empty list stands for a start without command line arguments: the dialogs are asked,
    // which gives the display in the title and the document checked below.
    w->logic().LoadKrep({});
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle().toStdString(), "LumiCue 4.0 - Lobby - Vornex Display Systems");

    // The visible toolbar keeps its 18 designed buttons, separators disabled.
    EXPECT_EQ(w->newtool()->actions().size(), 18);
    EXPECT_EQ(shownKeys(w->newtool()).front(), "New");
    for (QAction* a : w->newtool()->actions()) {
        if (a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    EXPECT_FALSE(w->tbToolBar()->isVisible());
    // A first start (no stored place): wide enough for the tool bar.
    const int screenWidth = w->screen()->availableGeometry().width();
    // On a screen narrower than the bar the screen width is the limit: a bar wanting 900 pixels on
    // an 800 pixel screen asks for at least 800.
    EXPECT_GE(w->width(), std::min(w->newtool()->sizeHint().width(), screenWidth));
    // The plug-ins: menu entries and hidden-toolbar buttons, "Spelling" visible.
    std::vector<std::string> entries;
    // The property tells the plug-ins' entries from the fixed ones in the same menu.
    for (QAction* a : w->pluginsMenu()->actions())
        if (a->property("pluginEntry").toBool()) entries.push_back(a->text().toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"&Counter Access!", "&Spelling"}));
    QAction* spelling = on(w->tbToolBar(), "nyxSpellCheckerPlg.nyxSpellChecker");
    ASSERT_NE(spelling, nullptr);
    EXPECT_TRUE(spelling->isVisible());
    ASSERT_NE(on(w->tbToolBar(), "nyxCounterPlugin.nyxCounterPlg"), nullptr);
    // The counter's button is on the bar but hidden, which is a different state from the removed
    // button at the end of this test.
    EXPECT_FALSE(on(w->tbToolBar(), "nyxCounterPlugin.nyxCounterPlg")->isVisible());
    EXPECT_EQ(on(w->tbToolBar(), "nyxCounterPlugin.nyxCounterPlg")->text(), "Counter ");

    // A document came with the new/open dialog; a plug-in runs on it.
    ASSERT_EQ(w->documents().size(), 1u);
    auto* doc = dynamic_cast<DocumentWidget*>(w->activeDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->fileName, "Document 1");
    // Triggering the button passes the active document to the plug-in, which leaves its own id on
    // the document as a property.
    spelling->trigger();
    EXPECT_EQ(doc->property("startedBy").toString(), "nyxSpellCheckerPlg.nyxSpellChecker");

    // Unloaded in the Plug-in Manager: the entry and the button go.
    (void)w->pluginMaster().LoadOrUnloadPlugin("nyxSpellCheckerPlg.nyxSpellChecker", false);
    // The menu and the lower bar are built anew from the plug-ins loaded at this moment, so this
    // call has to follow the unloading.
    w->logic().BuildPluginMenu();
    EXPECT_EQ(on(w->tbToolBar(), "nyxSpellCheckerPlg.nyxSpellChecker"), nullptr);
    // The upper bar's button of the same name belongs to the designed layout and stays.
    EXPECT_NE(on(w->newtool(), "nyxSpellCheckerPlg.nyxSpellChecker"), nullptr);
    lumi::test::saveScreenshot(*w, "editor-main");
}

// A plug-in shows one picture wherever it is shown, whatever picture its
// module gives: the bottom tool bar and Customize Toolbar show the Plug-in
// Manager's (and the top bar's).
TEST_F(EditorWindowTest, APluginShowsTheManagersPictureOnTheToolBarAndInCustomize) {
    auto w = makeMain();
    install(*w, LUMI_SPELLING_FIXTURE, "nyxSpellCheckerPlg.nyxSpellChecker");
    w->Form_Load();
    w->logic().LoadKrep({});
    const auto image = [](const QIcon& icon, int size) {
        // Both sides are converted to one format, because QImage counts images of different
        // formats as different even when they look alike.
        return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // The expected picture is looked up by the plug-in's name and scaled to the size compared, so
    // neither the module's own picture nor the original size enters the comparison.
    const auto want = [](int size) {
        return builtInPluginIcon(pluginIconNumber("Spelling"))
            .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    };
    QAction* hidden = on(w->tbToolBar(), "nyxSpellCheckerPlg.nyxSpellChecker");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(image(hidden->icon(), 16), want(16));
    // Set inside the loop once the plug-in's row turns up. Without it the test would pass even if
    // the dialog never opened or did not list the plug-in.
    bool seen = false;
    whenShown<frmCustomize>([&](frmCustomize& d) {
        for (const char* list : {"ListView1", "ListView2"}) {
            // The plug-in may stand in either list, so both are searched.
            auto* view = findNamed<QTreeWidget>(&d, list);
            for (int i = 0; i < view->topLevelItemCount(); ++i)
                if (view->topLevelItem(i)->text(0).contains("Spell")) {
                    seen = true;
                    EXPECT_EQ(image(view->topLevelItem(i)->icon(0), 16), want(16)) << list;
                }
        }
        lumi::test::saveScreenshot(d, "editor-customize-plugin-picture");
        // Closing the dialog ends its event loop; otherwise the trigger below would not return.
        findNamed<QPushButton>(&d, "cmdClose")->click();
    });
    w->action("mnuCustomButton")->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(EditorWindowTest, MenuEntriesCarryTheirKeys) {
    auto w = makeMain();
    // Compared as QKeySequence, so the spelling of a key in this table need not match the text the
    // menu shows.
    const std::pair<const char*, const char*> keys[] = {
        {"mnuToolsOptions", "F4"},  {"mnuDisplayTransmit", "F5"},  {"mnuDisplayGetInfo", "F7"},
        {"mnuDisplayChange", "F9"}, {"mnuDisplayMultiple", "F12"}, {"mnuFileNew", "Ctrl+N"},
        {"mnuFileOpen", "Ctrl+O"},  {"mnuFileSave", "Ctrl+S"},     {"mnuFileSaveAs", "Ctrl+A"},
        {"mnuFilePrint", "Ctrl+P"}, {"mnuEditCut", "Ctrl+X"},      {"mnuEditCopy", "Ctrl+C"},
        {"mnuEditPaste", "Ctrl+V"}, {"mnuHelpContents", "F1"}};
    for (const auto& [name, key] : keys) {
        QAction* a = w->action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(key))) << name;
    }
    // F9 reaches "Change Display" through the window.
    w->show();
    QApplication::setActiveWindow(w.get());
    // Qt delivers shortcuts to the active window, so the key may be sent only after the window
    // system has made it so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F9);
    // The digits say that a new display may be made and that the check flag is off; the text ends
    // in a blank because no display is current yet.
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"NewOpenDisp 10 "}));
    // "Tutorial" shows only where the installation asks for it.
    w->Form_Load();
    EXPECT_FALSE(w->action("mnuAboutLumicueHomePage")->isVisible());
    // Root, path and subkey together name the key, which must be created before a value can be set
    // in it. CreateKey reports success as the string "0".
    RegistryRoutines r;
    r.hKey(HKEY_LOCAL_MACHINE);
    r.KeyRoot("Software");
    r.Subkey("LumicueLite");
    ASSERT_EQ(r.CreateKey(), "0");
    ASSERT_TRUE(r.SetRegistryValue("EnableTutorial", std::string("true"), 1));
    // The same window is loaded a second time, so the entry must follow the registry at each load
    // and not just at the first.
    w->Form_Load();
    EXPECT_TRUE(w->action("mnuAboutLumicueHomePage")->isVisible());
}

TEST_F(EditorWindowTest, DroppedPlayfilesOpenAsDocuments) {
    auto w = makeMain();
    w->Form_Load();
    const auto dir = lumi::test::makeTempDir("drop");
    // Both files have the same content, so the choice between them can rest only on their names.
    lumi::test::writeBytes(dir / "Spring.LQ3", "x");
    lumi::test::writeBytes(dir / "notes.txt", "x");
    QMimeData data;
    // The text file comes first in the drop, so an entry that is passed over must not end the
    // handling of those after it.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "notes.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString((dir / "Spring.LQ3").string()))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: without a drag in progress the
    // application does not deliver a drop.
    static_cast<QObject*>(w.get())->event(&drop);
    ASSERT_EQ(w->documents().size(), 1u);
    EXPECT_EQ(w->documents()[0]->CurrentFileName(), (dir / "Spring.LQ3").string());
    // Dropped before a display is current: the chooser follows the opening,
    // as for a playfile named on the command line, and the document refreshes.
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"NewOpenDisp 10 "}));
    EXPECT_EQ(w->logic().display().sCurrentDisplay, "Lobby");
    auto* doc = dynamic_cast<DocumentWidget*>(w->documents()[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(std::find(doc->calls.begin(), doc->calls.end(), "RefreshMe"), doc->calls.end());
    // With a display current, a drop asks nothing.
    dialogs.opened.clear();
    // The same file dropped again opens a second document; it is not matched with the one already
    // open.
    static_cast<QObject*>(w.get())->event(&drop);
    EXPECT_EQ(w->documents().size(), 2u);
    EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(EditorWindowTest, AddingADisplayClosesTheDocumentWindows) {
    auto w = makeMain();
    w->Form_Load();
    w->logic().LoadKrep({});
    // LoadKrep has opened the first document and this call adds another, so the test shows that
    // more than the active one is closed.
    w->logic().NewOrOpenPlayfile(false, true);
    ASSERT_EQ(w->documents().size(), 2u);
    auto& state = w->logic().display();
    // With the counts equal, the display written during the chooser is what makes them differ.
    state.lGridDisplayCount = state.lDisplayCount;  // the documents have drawn
    // "Stage" reaches the display file while the chooser is open, so it exists on disk by the time
    // the chooser names it.
    dialogs.duringChooser = [] { writeDisplays({"Stage"}); };
    dialogs.chooser = [] { return FixtureDialogs::chose("Stage"); };
    w->action("mnuDisplayChange")->trigger();
    EXPECT_TRUE(w->documents().empty());
    EXPECT_EQ(w->windowTitle().toStdString(), "LumiCue 4.0 - Stage");
}

TEST_F(EditorWindowTest, CtrlWClosesTheDocumentInFront) {
    auto w = makeMain();
    w->Form_Load();
    w->logic().LoadKrep({});
    w->logic().NewOrOpenPlayfile(false, true);
    ASSERT_EQ(w->documents().size(), 2u);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The close may finish only after further events, so the count is awaited and not read
    // straight away.
    QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return (w->documents().size()) == (1u); }))
        << "w->documents().size() == 1u";
    // The remaining document is closed with the other usual key for document windows, so both keys
    // are covered.
    QTest::keyClick(w.get(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return (w->documents().size()) == (0u); }))
        << "w->documents().size() == 0u";
}

TEST_F(EditorWindowTest, OptionsOpensTheDisplayOptionsOfTheDialogsLibrary) {
    // The real dialogs take the place of the scripted ones, so the window is put together by hand
    // and not by makeMain. They are declared first and so outlive the window that uses them.
    EditorDialogs real;
    frmMain w(real);
    w.setDocumentFactory([] { return new DocumentWidget; });
    w.logic().InitSettings();
    w.Form_Load();
    // Choosing the display by hand keeps the command from asking for one, so the first dialog to
    // appear is the options window.
    w.logic().display().sCurrentDisplay = "Lobby";
    w.logic().display().bDisplayChosen = true;
    std::string shown;
    // Matches whichever dialog appears first, and the name check after the trigger tells whether
    // it was the right one. The name is copied because the dialog may be gone by then.
    whenShown<QDialog>([&](QDialog& d) {
        shown = d.objectName().toStdString();
        d.reject();  // Cancel: nothing written
    });
    w.action("mnuToolsOptions")->trigger();
    EXPECT_EQ(shown, "frmOptions");
    // The main window must be usable again once the dialog is left, even by Cancel.
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(EditorWindowTest, TheWindowMenuListsTheDocuments) {
    auto w = makeMain();
    w->Form_Load();
    w->logic().LoadKrep({});
    w->logic().NewOrOpenPlayfile(false, true);
    auto* menu = w->findChild<QMenu*>("mnuWindow");
    ASSERT_NE(menu, nullptr);
    for (int shown = 0; shown < 2; ++shown) {  // the list is made anew each time
        // Sends the signal that fills the list without opening the menu. If the old entries were
        // not removed, the second pass would find four in place of two.
        emit menu->aboutToShow();
        std::vector<std::string> entries;
        // A separator can carry the property as well, so it is left out before the texts are
        // compared.
        for (QAction* a : menu->actions())
            if (a->property("documentEntry").toBool() && !a->isSeparator())
                entries.push_back(a->text().toStdString());
        EXPECT_EQ(entries, (std::vector<std::string>{"&1 Document 1", "&2 Document 2"}));
    }
}

// Alt and a letter reach every menu, and a letter every entry: the menu bar,
// each menu with its plug-in and document entries, the grid's popup and the
// toolbar menu have no entry without a key and no key twice in one menu.
TEST_F(EditorWindowTest, EveryMenuEntryHasItsOwnAccessKey) {
    auto w = makeMain();
    install(*w, LUMI_COUNTER_FIXTURE, "nyxCounterPlugin.nyxCounterPlg");
    install(*w, LUMI_SPELLING_FIXTURE, "nyxSpellCheckerPlg.nyxSpellChecker");
    w->Form_Load();
    w->logic().LoadKrep({});
    auto* windows = w->findChild<QMenu*>("mnuWindow");
    ASSERT_NE(windows, nullptr);
    // The document entries are made when the menu is about to show, so without this signal they
    // would be missing from the check below.
    emit windows->aboutToShow();
    // The helper returns the faults as a list, so a failure prints the entries concerned.
    EXPECT_EQ(lumi::test::accessKeyFaults(*w), std::vector<std::string>{});
    // Alt+D opens the "&Display" menu.
    QMenu* display = nullptr;
    for (QAction* a : w->menuBar()->actions())
        if (a->menu() && a->text() == "&Display") display = a->menu();
    ASSERT_NE(display, nullptr);
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_D, Qt::AltModifier);
    // The menu may open only after further events, so its visibility is awaited.
    EXPECT_TRUE(lumi::test::eventually([&] { return display->isVisible(); }));
    display->close();
}

TEST_F(EditorWindowTest, ThePluginMenuRunsItsPlugin) {
    auto w = makeMain();
    install(*w, LUMI_SPELLING_FIXTURE, "nyxSpellCheckerPlg.nyxSpellChecker");
    w->Form_Load();
    w->logic().LoadKrep({});
    QAction* entry = nullptr;
    for (QAction* a : w->pluginsMenu()->actions())
        if (a->text() == "&Spelling") entry = a;
    ASSERT_NE(entry, nullptr);
    // The text carries the access key mark, while the plug-in is identified by the id kept in the
    // entry's data.
    EXPECT_EQ(entry->data().toString(), "nyxSpellCheckerPlg.nyxSpellChecker");
    entry->trigger();
    auto* doc = dynamic_cast<DocumentWidget*>(w->activeDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->property("startedBy").toString(), "nyxSpellCheckerPlg.nyxSpellChecker");
}

TEST_F(EditorWindowTest, TheStoredLayoutRebuildsTheToolbar) {
    {
        // This window is destroyed at the end of the block, so the one made after it can learn the
        // layout only from what was stored.
        auto w = makeMain();
        w->Form_Load();
        ToolbarCustomizer c(
            w->logic().toolbars(), [](int) { return true; }, [] {});
        // The callback plays the user at the dialog: it works on the lists and leaves by Close,
        // which keeps the changes.
        c.Run([](CustomizeLists& l) {
            for (int i = 0; i < 4; ++i) {  // "New", "Open", "Save" and the separator off
                // Index 0 is right each time, because removing the first row moves the next one
                // up. After four rounds "Cut" is in front.
                l.selectToolbar(0);
                l.cmdRemove_Click();
            }
            l.cmdClose_Click();
        });
    }
    auto w = makeMain();
    w->Form_Load();
    w->logic().LoadKrep({});
    EXPECT_EQ(shownKeys(w->newtool()).front(), "Cut");
    // A button taken off the bar is hidden and not deleted, so its action can still be looked up.
    EXPECT_NE(w->action("New"), nullptr);
    EXPECT_FALSE(w->action("New")->isVisible());
}

TEST_F(EditorWindowTest, ShutDownAsksTheDocumentsAndStopsOnCancel) {
    auto w = makeMain();
    w->Form_Load();
    w->logic().LoadKrep({});
    ASSERT_EQ(w->documents().size(), 1u);
    auto* doc = dynamic_cast<DocumentWidget*>(w->activeDocument());
    doc->changed = true;
    // The answer is queued beforehand because close() asks its question before it returns.
    boxes->answer(vbCancel);
    // close() returns false when the window declines, and the window and its document must both
    // still be there.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->documents().size(), 1u);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Save Changes Reminder!");
    // The document is still marked as changed after the cancelled attempt, so the second close
    // asks again and uses up this answer.
    boxes->answer(vbNo);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->documents().empty());
    // SetUp removed the stored place, so a value found here was written by the closing.
    EXPECT_NE(GetRegValue("Lumicue3", "Settings", "MainWidth", ""), "");
}

TEST_F(EditorWindowTest, TheToolbarMenuRunsTheCustomisation) {
    auto w = makeMain();
    w->Form_Load();
    w->logic().LoadKrep({});
    bool seen = false;
    whenShown<frmCustomize>([&](frmCustomize& d) {
        seen = true;
        auto* list2 = findNamed<QTreeWidget>(&d, "ListView2");
        EXPECT_EQ(d.windowTitle(), "Customize Toolbar");
        // Row 0 is "New". Down puts it below "Open" and the selection moves with it, so Remove
        // takes "New" and "Open" is left in front. Had the selection stayed on row 0, "Open" would
        // be gone.
        list2->setCurrentItem(list2->topLevelItem(0));
        findNamed<QPushButton>(&d, "cmdDown")->click();
        findNamed<QPushButton>(&d, "cmdRemove")->click();  // "New" off
        lumi::test::saveScreenshot(d, "editor-customize");
        findNamed<QPushButton>(&d, "cmdClose")->click();
    });
    w->action("mnuCustomButton")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(shownKeys(w->newtool()).front(), "Open");
    EXPECT_FALSE(w->action("New")->isVisible());
}

TEST_F(EditorWindowTest, TheTipOfTheDayAndTheAboutBox) {
    // Written before the form loads its tips; TearDown removes the file from the program folder
    // again.
    lumi::test::writeBytes(std::filesystem::path(GetAppPath()) / "TIPOFDAY.TXT",
                           "Press F9 to change the current display; every playfile is edited for "
                           "the current display.\r\n");
    frmTip tip;
    ASSERT_TRUE(tip.load(true));
    auto* text = findNamed<QLabel>(&tip, "lblTipText");
    EXPECT_EQ(text->text().left(8), "Press F9");
    EXPECT_TRUE(findNamed<QCheckBox>(&tip, "chkLoadTipsAtStartup") != nullptr);
    lumi::test::saveScreenshot(tip, "editor-tip");
    findNamed<QPushButton>(&tip, "cmdNextTip")->click();
    EXPECT_EQ(text->text().left(8), "Press F9");  // one line: always the same tip
    auto* box = findNamed<QCheckBox>(&tip, "chkLoadTipsAtStartup");
    // Showing the window must only read the option. The click further down writes it at once,
    // without OK being pressed.
    EXPECT_FALSE(box->isChecked());  // the option is "0" in these tests; nothing written
    EXPECT_EQ(GetRegValue("Lumicue3", "Options", "Show Tips at Startup", ""), "0");
    box->click();
    EXPECT_EQ(GetRegValue("Lumicue3", "Options", "Show Tips at Startup", ""), "1");

    // The version and build texts come from the editor's own information, so a new release changes
    // these expectations.
    frmAbout about(editorAboutInfo());
    EXPECT_EQ(findNamed<QLabel>(&about, "lblVersion")->text(), "Version 4.0.1");
    EXPECT_EQ(findNamed<QLabel>(&about, "lblBuild")->text(), "Build 4.0.1 (001)");
    lumi::test::saveScreenshot(about, "editor-about");

    QSplashScreen splash(splashPicture("Vornex Display Systems"));
    lumi::test::saveScreenshot(splash, "editor-splash");
}

TEST_F(EditorWindowTest, ASecondCopyOfTheProgramEndsAtOnce) {
    // Both processes get this fresh directory, so they meet over one lock file and stay apart from
    // an editor already running on the machine.
    const auto runtime = lumi::test::makeTempDir("runtime");
    // The runtime directory is meant to be accessible to its owner alone, and Qt checks its
    // permissions.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    // The offscreen platform lets both copies run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    // The second copy may start only once the first holds its lock; otherwise either of them could
    // win.
    ASSERT_TRUE(
        lumi::test::eventually([&] { return std::filesystem::exists(runtime / "Lumicue_4.lock"); },
                               std::chrono::seconds(60)));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QString::fromLatin1(LUMI_EDITOR_PROGRAM), {});
    EXPECT_TRUE(second.waitForFinished(30000));
    // The second copy ends normally, without an error code, and the first must not be affected by
    // it.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Waiting after the kill lets the process end before its QProcess object is destroyed.
    first.kill();
    first.waitForFinished();
}

}  // namespace

namespace {

// The editor's dialogs: Escape and the close box leave what Cancel (or the
// one closing button) leaves: the toolbar lists as they were, no tip setting
// changed.
TEST(EditorClosing, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    // The dialogs and the functions that read the result work on the same objects. Shared
    // ownership, captured by value, keeps these alive as long as the table's functions exist.
    auto lists = std::make_shared<CustomizeLists>();
    auto settings = std::make_shared<SettingsInfoClass>();
    auto playfile = std::make_shared<FrameInfoClass>();
    // An entry holds the dialog's name, a function that builds it, one that reads what leaving it
    // has left, the name of its button and, in some entries, the result expected.
    const std::vector<lumi::test::CloseCase> windows{
        // "New" moved off the toolbar, then the dialog left.
        {"frmCustomize",
         [lists] {
             *lists = CustomizeLists();
             Toolbar hidden(ImageList({}));
             (void)hidden.add("New", "New", 0, "0");
             lists->Fill(hidden);
             auto w = std::make_unique<frmCustomize>(*lists, nullptr);
             findNamed<QTreeWidget>(w.get(), "ListView1")->setCurrentItem(nullptr);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [lists](QDialog&) {
             // The outcome is read from the lists and not from the dialog, because the lists are
             // what the caller goes on to use.
             return std::string(lists->outcome() == CustomizeLists::Outcome::Cancelled
                                    ? "cancelled"
                                    : "not cancelled");
         },
         "cmdCancel", "cancelled"},
        {"frmTip",
         [] {
             auto w = std::make_unique<frmTip>();
             (void)w->load(true);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return GetRegValue("Lumicue3", "Options", "Show Tips at Startup", "?"); },
         "cmdOK"},
        {"frmAbout", [] { return std::unique_ptr<QDialog>(new frmAbout(editorAboutInfo())); },
         [](QDialog&) { return std::string("nothing"); }, ""},
        // A delay typed, then the window left: the document reads bCancelled.
        {"dlgQuickDelay",
         [settings] {
             auto w = std::make_unique<dlgQuickDelay>(*settings, nullptr);
             // Gives the dialog an entry that leaving it must not turn into an accepted delay.
             w->cmbDelayTime->setEditText(QStringLiteral("5"));
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             // The cast fits because this entry's own function built the dialog; a reader must
             // stay paired with its builder.
             return std::string(static_cast<dlgQuickDelay&>(w).bCancelled ? "cancelled"
                                                                          : "not cancelled");
         },
         "CancelButton", "cancelled"},
        {"dlgPrintPreviewWindow",
         [playfile] {
             return std::unique_ptr<QDialog>(new dlgPrintPreviewWindow(*playfile, nullptr));
         },
         [](QDialog& w) {
             // Leaving the preview must not count as a request to print, so the flag has to be
             // false afterwards.
             return std::string(static_cast<dlgPrintPreviewWindow&>(w).DoPrint ? "print"
                                                                               : "no print");
         },
         "cmdClose", "no print"},
    };
    // All dialogs go through the same check, so a new one needs just an entry in the table.
    for (const lumi::test::CloseCase& c : windows) lumi::test::expectOneWayOut(c);
}

}  // namespace
