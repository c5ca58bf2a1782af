/*
 * Builds the frame window around an MDI area and ties its menus, toolbars, file drops and close
 * box to MainWindowLogic and CommandRouter, which take the decisions. A menu action carries its
 * name to route(), which deals with a few names itself and passes the rest to the router; the
 * logic acts back on the window through the WindowActions callbacks and the IMainWindow methods.
 * Toolbar buttons and plug-in entries are not edited in place: they are cleared and filled again
 * from the logic's models. The constructor needs the logic before the menus and the menus before
 * the toolbars, and it leaves the stored place and the plug-ins to Form_Load.
 */
#include "editor/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/EditorIcons.h"
#include "editor/EditorServices.h"
#include "editor/PluginMenu.h"
#include "editor/ToolbarCustomizer.h"
#include "editor/frmCustomize.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/frmTip.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/Text.h"
#include "platform/clsDynamicLabeling.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/frmAbout.h"
#include "pluginhost/PluginIcons.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi::editor {
namespace {

// Design sizes and stored places are in twips, 15 to a pixel: the design width 11460 becomes 764
// pixels and the height 6060 becomes 404.
constexpr int kTwipsPerPixel = 15;
// The maker's training page, opened by Help > "Tutorial".
constexpr const char* kTutorialPage = "https://www.vornex-displays.example/lumicue/tutorial";

// Asks a new labelling object at each call, so the window keeps no copy of the address.
std::string companyWebsite() { return clsDynamicLabeling().CompanyWebsite(); }

// One row of the menu tables. The name serves three times: as object name, as key in actions_ and
// as the command that route() receives. The grid's popup table is read without its shortcut and
// checkable fields, so a value put there has no effect.
struct MenuEntry {
    const char* name;  // empty: a separator
    const char* caption;
    const char* shortcut;
    bool checkable;
};

}  // namespace

// The order of construction follows the dependencies: plug-in master, host, logic, router, menus,
// toolbars, status bar. Moving a step up would hand out or dereference a pointer that is still
// null.
frmMain::frmMain(IEditorDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("LumiCue 4.0"));
    setAcceptDrops(true);
    // This size also serves as the fallback in Form_Load, which reads width() and height() when
    // nothing is stored.
    resize(11460 / kTwipsPerPixel, 6060 / kTwipsPerPixel);

    mdi_ = named(new QMdiArea(this), "MDIClient");
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mdi_, 1);
    // The plug-in master needs a parent widget inside the window but no visible place. A hidden
    // widget takes no room in the layout, so the MDI area keeps the whole height.
    auto* holder = named(new QWidget(central), "picPLuginMasterHolder");
    master_ = named(new nyxPluginMaster(holder), "nyxPluginMaster");
    holder->hide();
    layout->addWidget(holder);
    setCentralWidget(central);

    host_ = std::make_unique<PluginMasterHost>(*master_);
    // These callbacks look up newtool_, the status bar and the menu actions at the time of the
    // call. None of those exists yet at this point, so the logic may call them only once the
    // constructor has got past them.
    WindowActions a;
    a.showMainWindow = [this] { show(); };
    a.showTipOfDay = [this](bool atStartup) { showTip(atStartup); };
    a.setToolbarVisible = [this](bool v) { newtool_->setVisible(v); };
    a.setStatusBarVisible = [this](bool v) { statusBar()->setVisible(v); };
    a.arrange = [this](int mode) { arrange(mode); };
    a.showAbout = [this] { showAbout(); };
    a.customizeToolbars = [this] { customize(); };
    a.toolbarsChanged = [this] { rebuildToolbars(); };
    a.pluginMenuChanged = [this] { rebuildPluginMenu(); };
    // A radio group made by hand: each of the four entries is set on every call. Size 2 ticks
    // panelheight2 and clears 1, 3 and 4; a size outside 1 to 4 clears all four.
    a.panelTicks = [this](int size) {
        for (int i = 1; i <= 4; ++i)
            action("panelheight" + std::to_string(i))->setChecked(i == size);
    };
    // fromLocalFile builds a file URL from a plain path, so a "#" in a file name stays part of the
    // name instead of starting a fragment.
    a.openDocumentFile = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    a.openUrl = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(toQString(url)));
    };
    // The logic is given the host and the router is given the logic. The header declares the
    // members in that order, so destruction runs the other way and each goes before the object it
    // was given.
    logic_ =
        std::make_unique<MainWindowLogic>(*this, dialogs_, *host_, CheckPrivilege, std::move(a));
    logic_->companyName = [] { return clsDynamicLabeling().CompanyName(); };
    router_ = std::make_unique<CommandRouter>(*logic_);

    buildMenus();
    newtool_ = named(new QToolBar(QStringLiteral("Toolbar"), this), "newtool");
    newtool_->setMovable(false);
    newtool_->setIconSize(QSize(32, 32));
    newtool_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, newtool_);
    // This bar stays out of sight, yet its buttons are ordinary actions: action() finds them by
    // name and they can be triggered from code.
    tbToolBar_ = named(new QToolBar(QStringLiteral("Hidden toolbar"), this), "tbToolBar");
    tbToolBar_->setIconSize(QSize(16, 16));
    addToolBar(Qt::BottomToolBarArea, tbToolBar_);
    tbToolBar_->hide();
    // The signal gives the point in the coordinates of the bar that sent it, so each connection
    // captures its own bar for the mapping to the screen.
    for (QToolBar* bar : {newtool_, tbToolBar_}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QToolBar::customContextMenuRequested, this,
                [this, bar](const QPoint& at) { showToolbarMenu(bar, at); });
    }
    setContextMenuPolicy(Qt::NoContextMenu);  // no toolbar list of its own
    // Needs the logic and both bars. Later changes come back here through the toolbarsChanged
    // callback.
    rebuildToolbars();

    auto* bar = named(new QStatusBar(this), "sbStatusBar");
    setStatusBar(bar);
    bar->addWidget(new QLabel(QStringLiteral("Status"), bar), 1);
    dateLabel_ = named(new QLabel(bar), "sbDate");
    timeLabel_ = named(new QLabel(bar), "sbTime");
    bar->addPermanentWidget(dateLabel_);
    bar->addPermanentWidget(timeLabel_);
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &frmMain::updateClock);
    clock->start(1000);
    // Called once directly, so the two labels are not empty during the first second.
    updateClock();
}

// Defined here because the header only declares PluginMasterHost, and the unique_ptr needs the
// complete type to delete it.
frmMain::~frmMain() = default;

// Creates the actions from tables and enters them in actions_, where action() looks first. It runs
// once: the menus that change later, Plug-ins and Window, get further entries marked with a
// property, by which they are found and removed again.
void frmMain::buildMenus() {
    const std::pair<const char*, std::vector<MenuEntry>> menus[] = {
        {"&File",
         {{"mnuFileNew", "&New", "Ctrl+N", false},
          {"mnuFileOpen", "&Open...", "Ctrl+O", false},
          {"", "", "", false},
          {"mnuFileSave", "&Save", "Ctrl+S", false},
          {"mnuFileSaveAs", "Save &As...", "Ctrl+A", false},
          {"mnuFileSaveAll", "Save A&ll", "", false},
          {"", "", "", false},
          {"mnuFileProperties", "Propert&ies", "", false},
          {"", "", "", false},
          {"mnuFilePrintPreview", "Print Pre&view", "", false},
          {"mnuFilePrint", "&Print...", "Ctrl+P", false},
          {"", "", "", false},
          {"mnuFileExit", "E&xit", "", false}}},
        {"&Edit",
         {{"mnuEditCut", "Cu&t", "Ctrl+X", false},
          {"mnuEditCopy", "&Copy", "Ctrl+C", false},
          {"mnuEditPaste", "&Paste", "Ctrl+V", false}}},
        {"&View",
         {{"mnuViewToolbar", "&Toolbar", "", true}, {"mnuViewStatusBar", "Status &Bar", "", true}}},
        {"&Tools",
         {{"mnuToolsValidate", "&Validate Playfile", "", false},
          {"mnuToolsRandomize", "&Randomize FX", "", false},
          {"", "", "", false},
          {"mnuToolsOptions", "&Options - Settings...", "F4", false},
          {"panelheight1", "Panel Height x &1", "", true},
          {"panelheight2", "Panel Height x &2", "", true},
          {"panelheight3", "Panel Height x &3", "", true},
          {"panelheight4", "Panel Height x &4", "", true},
          {"mnuToolsSetColumnSize", "Set Current Column &Size as Default", "", false}}},
        {"&Plug-ins", {{"mnuPluginsManager", "Plug-in &Manager", "", false}, {"", "", "", false}}},
        {"&Display",
         {{"mnuDisplayGetInfo", "&Get Info", "F7", false},
          {"mnuDisplayChange", "&Change Display", "F9", false},
          {"mnuDisplayTransmit", "&Transmit", "F5", false},
          {"mnuDisplayMultiple", "&Multiple Transmit", "F12", false}}},
        {"&Window",
         {{"mnuWindowNewWindow", "&New Window", "", false},
          {"", "", "", false},
          {"mnuWindowCascade", "&Cascade", "", false},
          {"mnuWindowTileHorizontal", "Tile &Horizontal", "", false},
          {"mnuWindowTileVertical", "Tile &Vertical", "", false},
          {"mnuWindowArrangeIcons", "&Arrange Icons", "", false}}},
        {"&Help",
         {{"mnuHelpContents", "&Contents", "F1", false},
          {"", "", "", false},
          {"mnuAboutHomePage", "Visit our &Website", "", false},
          {"mnuAboutLumicueHomePage", "T&utorial", "", false},
          {"", "", "", false},
          {"mnuHelpTipOfDay", "Show &Tip Of The Day!", "", false},
          {"mnuHelpAbout", "&About ", "", false}}},
    };
    for (const auto& [title, entries] : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
        for (const auto& e : entries) {
            // The first character of an empty name is the terminating zero, which marks a
            // separator. Separators get no entry in actions_.
            if (!*e.name) {
                menu->addSeparator();
                continue;
            }
            QAction* act = named(menu->addAction(QString::fromLatin1(e.caption)), e.name);
            if (*e.shortcut) act->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            act->setCheckable(e.checkable);
            actions_[e.name] = act;
            // The table is local to this method and gone when the action fires, so the handler
            // keeps its own copy of the name.
            const std::string name = e.name;
            connect(act, &QAction::triggered, this, [this, name] { route(name); });
        }
        // The two menus that change at run time are recognised by their titles. A title changed in
        // the table has to be changed here too, or the pointer stays null and is dereferenced
        // further down.
        if (std::string(title) == "&Plug-ins") mnuPlugins_ = menu;
        if (std::string(title) == "&Window") mnuWindow_ = menu;
    }
    // Both bars start out shown. setChecked emits toggled and not triggered, so setting the tick
    // routes no command.
    action("mnuViewToolbar")->setChecked(true);
    action("mnuViewStatusBar")->setChecked(true);
    // The desktop's key for closing a document (Ctrl+W, Ctrl+F4), through its close box.
    auto* closeDocument = named(new QAction(this), "actCloseDocument");
    closeDocument->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    // A shortcut works only while its action belongs to a widget. This action is in no menu, so
    // the window itself takes it.
    addAction(closeDocument);
    actions_["actCloseDocument"] = closeDocument;
    // Closing through the frame sends the document its close event, so it can still ask about
    // changes and refuse. Without an open document the key does nothing.
    connect(closeDocument, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = mdi_->currentSubWindow()) sub->close();
    });
    mnuPlugins_->setObjectName(QStringLiteral("mnuPlugins"));
    mnuWindow_->setObjectName(QStringLiteral("mnuWindow"));
    // The Window menu ends with the open documents.
    connect(mnuWindow_, &QMenu::aboutToShow, this, [this] {
        // actions() returns a copy of the list, so entries can leave the menu while the loop runs.
        // The property marks what the previous opening added, its separator included; the fixed
        // entries do not carry it.
        for (QAction* a : mnuWindow_->actions())
            if (a->property("documentEntry").toBool())
                mnuWindow_->removeAction(a), a->deleteLater();
        const auto subs = mdi_->subWindowList();
        // The separator comes only with at least one document, so the menu never ends with a bare
        // line.
        if (!subs.isEmpty()) mnuWindow_->addSeparator()->setProperty("documentEntry", true);
        int n = 0;
        for (QMdiSubWindow* sub : subs) {
            // The number is the access key: the first document reads "&1" and its title, the
            // second "&2". The list is made at each opening and so follows documents opened,
            // closed or renamed since.
            QAction* a =
                mnuWindow_->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
            a->setProperty("documentEntry", true);
            a->setCheckable(true);
            a->setChecked(sub == mdi_->currentSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        }
    });
    mnuGridControlPopup_ = named(new QMenu(this), "mnuGridControlPopup");
    const MenuEntry popup[] = {{"mnuPopupCut", "Cu&t", "", false},
                               {"mnuPopupCopy", "&Copy", "", false},
                               {"mnuPopupPaste", "&Paste", "", false},
                               {"", "", "", false},
                               {"mnuPopupInsertBefore", "&Insert Row Before", "", false},
                               {"mnuPopupInsertAfter", "Insert Row &After", "", false},
                               {"mnuPopupRemoveRow", "&Remove Row", "", false},
                               {"mnuPopupClearCells", "C&lear Cell(s)", "", false},
                               {"", "", "", false},
                               {"mnuPopupPreviewFromHere", "Pre&view From Here", "", false},
                               {"mnuPopupQuickDelays", "&Quick Set Delay(s)", "", false},
                               {"mnuPopupInsertPlayfile", "Insert Play&file Here", "", false}};
    // These entries share actions_ and route() with the menu bar, so the names in both tables have
    // to differ: a repeated name would replace the earlier action in the map.
    for (const MenuEntry& e : popup) {
        if (!*e.name) {
            mnuGridControlPopup_->addSeparator();
            continue;
        }
        QAction* act =
            named(mnuGridControlPopup_->addAction(QString::fromLatin1(e.caption)), e.name);
        actions_[e.name] = act;
        const std::string name = e.name;
        connect(act, &QAction::triggered, this, [this, name] { route(name); });
    }
    mnuCustom_ = named(new QMenu(QStringLiteral("Custom"), this), "mnuCustom");
    QAction* custom =
        named(mnuCustom_->addAction(QStringLiteral("&Customize Button Menu")), "mnuCustomButton");
    actions_["mnuCustomButton"] = custom;
    connect(custom, &QAction::triggered, this, [this] { route("mnuCustomButton"); });
}

// The common end of the menu actions. Qt flips a checkable action by itself on a click, before the
// command has decided anything; the last function therefore sets both View ticks from what the
// router holds.
void frmMain::route(const std::string& name) {
    runHandler(
        "frmMain." + name + "_Click",
        [&] {
            // close() runs through closeEvent, so leaving by the menu asks the same questions as
            // the close box.
            if (name == "mnuFileExit") {
                close();
            } else if (name == "mnuAboutHomePage" || name == "mnuAboutLumicueHomePage") {
                if (logic_->actions().openUrl)
                    logic_->actions().openUrl(
                        name == "mnuAboutHomePage" ? companyWebsite() : std::string(kTutorialPage));
            } else {
                (void)router_->Route(name);
            }
        },
        [this] {
            action("mnuViewToolbar")->setChecked(router_->toolbarTicked());
            action("mnuViewStatusBar")->setChecked(router_->statusBarTicked());
        });
}

// Searches the menu actions first and then the buttons now on the two bars. Buttons are not kept
// in actions_ because fillToolbar makes new ones at each rebuild, so a button's pointer should not
// be held across one. A menu entry wins over a button of the same name. The result is null for an
// unknown name; callers that pass a name from the tables use it unchecked.
QAction* frmMain::action(const std::string& name) const {
    auto it = actions_.find(name);
    if (it != actions_.end()) return it->second;
    for (QToolBar* bar : {newtool_, tbToolBar_})
        if (bar)
            for (QAction* a : bar->actions())
                if (a->objectName() == toQString(name)) return a;
    return nullptr;
}

void frmMain::Form_Load() {
    RegistryRoutines r;
    r.hKey(HKEY_LOCAL_MACHINE);
    r.KeyRoot("Software");
    r.Subkey("LumicueLite");
    const std::string tutorial = r.GetRegistryValue("EnableTutorial", Variant("False")).toString();
    // The comparison is in upper case, so "true" and "True" both show the entry. The default
    // "False" keeps it hidden.
    action("mnuAboutLumicueHomePage")->setVisible(toUpper(tutorial) == "TRUE");
    // Reads a number of twips and returns pixels: a stored 15000 gives 1000. The range is tested
    // before the cast because converting a double that does not fit an int is undefined. Text that
    // is no number, or a value such as 99999999, gives the fallback.
    auto twips = [](const char* key, int fallback) {
        const auto n =
            parseNumber(GetRegValue("Lumicue3", "Settings", key, std::to_string(fallback)));
        return n && *n > -1e7 && *n < 1e7 ? static_cast<int>(*n) / kTwipsPerPixel
                                          : fallback / kTwipsPerPixel;
    };
    const int w = twips("MainWidth", width() * kTwipsPerPixel);
    const int h = twips("MainHeight", height() * kTwipsPerPixel);
    // A place stored on another (larger) screen comes back inside this one.
    const QMargins frame = frameMargins(*this);
    QSize size(std::max(w, 200), std::max(h, 150));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With a work area of 1920 by 1040 and a frame of 8 pixels left, right and below and 31 above,
    // the room is 1904 by 1001, so a stored width of 2000 is cut to 1904. The minimum of 200 by
    // 150 is applied last and wins over a smaller room.
    if (screen) {
        const QSize room = screen->availableGeometry().size().shrunkBy(frame);
        size = size.boundedTo(room).expandedTo(QSize(200, 150));
    }
    resize(size);
    // The stored place is the corner of the frame, while insideScreen is given the inner area
    // together with the frame margins. A stored left of 1500 is 100 pixels; with a left margin of
    // 8 the inner area starts at 108.
    move(insideScreen(
        QRect(QPoint(twips("MainLeft", 0) + frame.left(), twips("MainTop", 0) + frame.top()), size),
        frame));
    setCaption(logic_->loadCaption());
    // Comes last, when the window already has its place and caption.
    logic_->InitPlugins();
}

// Fills both bars from the logic's models. It is used at construction, after customising and
// whenever the logic reports a change, so it must not rely on what the bars held before.
void frmMain::rebuildToolbars() {
    fillToolbar(newtool_, logic_->toolbars().visible(), 48, false);
    fillToolbar(tbToolBar_, logic_->toolbars().hidden(), 16, true);
    tbToolBar_->hide();
    // Without a stored place the window opens wide enough for its tool bar.
    if (GetRegValue("Lumicue3", "Settings", "MainWidth", "").empty()) {
        // The difference between window and bar width is what the window needs beside the bar. If
        // both are 764 wide and the bar asks for 900, the window grows to 900, but not beyond the
        // screen's work area. It is never made narrower here.
        const int wanted = newtool_->sizeHint().width() + (width() - newtool_->width());
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const int most = screen ? screen->availableGeometry().width() : wanted;
        if (width() < wanted) resize(std::min(wanted, most), height());
    }
}

// Replaces the content of one bar by the model's buttons, in the model's order. After clear() the
// former buttons are no longer on the bar, so action() does not find them any more.
void frmMain::fillToolbar(QToolBar* bar, const Toolbar& model, int iconSize, bool hiddenList) {
    bar->clear();
    for (const ToolbarButton& b : model.buttons()) {
        QAction* a = nullptr;
        if (b.Style == kSeparatorStyle) {
            a = bar->addSeparator();
            a->setEnabled(false);
        } else {
            // Stays null when the button names no image; the button then shows its caption alone.
            QImage picture;
            if (!b.Image.empty()) {
                // A plug-in's one picture on both bars (its built-in icon first).
                if (hiddenList)
                    picture = pluginPicture(b.Image, model.images().picture(b.Image), iconSize);
                // The source for the visible bar, and on the hidden bar the fallback when
                // pluginPicture has nothing for this key.
                if (picture.isNull()) picture = toolbarPicture(b.Image, iconSize);
            }
            a = bar->addAction(QIcon(QPixmap::fromImage(picture)), toQString(b.Caption));
            a->setEnabled(b.Enabled);
            // Copied because `b` refers into the model, which can change between now and the
            // click.
            const std::string key = b.Key;
            connect(a, &QAction::triggered, this, [this, key] {
                runHandler("frmMain.Toolbar_ButtonClick", [&] { router_->RouteToolbarKey(key); });
            });
        }
        // Separators take part as well: their key becomes the object name and the model decides
        // whether they show.
        a->setObjectName(toQString(b.Key));
        a->setToolTip(toQString(b.ToolTipText));
        a->setStatusTip(toQString(b.Description));
        a->setVisible(b.Visible);
    }
}

// Exchanges the entries marked as plug-ins and leaves Plug-in Manager and its separator alone. New
// entries are appended, so they follow that separator in the order of the logic's list.
void frmMain::rebuildPluginMenu() {
    for (QAction* a : mnuPlugins_->actions())
        if (a->property("pluginEntry").toBool()) {
            // deleteLater keeps the action alive until control is back in the event loop, so an
            // entry whose own click led to this rebuild is not destroyed in the middle of its
            // signal.
            mnuPlugins_->removeAction(a);
            a->deleteLater();
        }
    int i = 0;
    std::string keys = "m";  // Plug-in &Manager
    for (const auto& e : logic_->pluginMenu().entries()) {
        // The one `keys` string goes through all the calls, beginning with the letter that the
        // Manager entry uses.
        QAction* a = mnuPlugins_->addAction(toQString(WithAccessKey(e.caption, keys)));
        a->setObjectName(QStringLiteral("mnuPluginsPlugin%1").arg(++i));
        a->setProperty("pluginEntry", true);
        a->setData(toQString(e.tag));
        const std::string tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            runHandler("frmMain.mnuPluginsPlugin_Click", [&] { router_->RunPlugin(tag); });
            // Chosen by the menu bar's keys, the plug-in's window may have
            // taken over while the bar still had the focus: once the bar is
            // done, the document takes the keys again where the user was.
            QTimer::singleShot(0, this, [this] {
                // A focus that sits in a widget other than the menu bar was placed on purpose and
                // is left there. No focus at all, or one on the bar, goes on to the document.
                QWidget* f = focusWidget();
                if (f && !qobject_cast<QMenuBar*>(f)) return;
                if (QMdiSubWindow* sub = mdi_->currentSubWindow(); sub && sub->widget()) {
                    // The document's widget remembers which of its children had the focus. If none
                    // did, the widget itself receives it.
                    QWidget* w = sub->widget()->focusWidget();
                    (w ? w : sub->widget())->setFocus(Qt::OtherFocusReason);
                }
            });
        });
    }
}

void frmMain::showToolbarMenu(QToolBar* bar, const QPoint& at) {
    mnuCustom_->popup(bar->mapToGlobal(at));
}

// The dialog exists only inside the callback given to Run, which supplies the lists it edits. The
// bars are rebuilt after Run whichever way the dialog ended.
void frmMain::customize() {
    ToolbarCustomizer customizer(logic_->toolbars(), logic_->silentCheck(),
                                 [this] { logic_->BuildPluginMenu(); });
    const Toolbar& hidden = logic_->toolbars().hidden();
    customizer.Run([this, &hidden](CustomizeLists& lists) {
        frmCustomize dialog(
            lists,
            [&hidden](const std::string& key) {
                // The same order of sources as on the hidden bar: the plug-in's picture first, the
                // toolbar picture if that is null.
                QImage p = pluginPicture(key, hidden.images().picture(key), 16);
                return p.isNull() ? toolbarPicture(key, 16) : p;
            },
            this);
        dialog.exec();
    });
    rebuildToolbars();
}

void frmMain::showAbout() {
    frmAbout box(editorAboutInfo(), this);
    box.exec();
}

void frmMain::showTip(bool atStartup) {
    frmTip tip(this);
    // load receives false at program start and true when the user asked for the tip. If it returns
    // false no dialog appears.
    if (tip.load(!atStartup)) tip.exec();
}

void frmMain::updateClock() {
    // Both labels use one reading of the clock, so around midnight the date and the time still
    // belong together.
    const QDateTime now = QDateTime::currentDateTime();
    dateLabel_->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    timeLabel_->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void frmMain::arrange(int mode) {
    if (mode == 0) {
        mdi_->cascadeSubWindows();
        return;
    }
    if (mode == 3) return;  // minimized windows keep their row along the bottom by themselves
    // Hidden and minimized windows are left out, so the area is divided among the windows that can
    // be seen.
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->isVisible() && !sub->isMinimized()) open.push_back(sub);
    if (open.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(open.size());
    // Multiplying before dividing keeps rounding errors from adding up. In an area 605 high, three
    // windows stacked in mode 1 start at 0, 201 and 403, and each is 201 high.
    for (int i = 0; i < n; ++i) {
        // A maximized window has to become normal first, or it would not take its share of the
        // area.
        open[i]->showNormal();
        if (mode == 1)  // one above the other
            open[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else  // side by side
            open[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

void frmMain::RefreshToolbar() { logic_->RefreshToolbar(); }

void frmMain::showGridPopup(const QPoint& global) {
    // The Menu key can arrive both as a key and as the window system's request.
    if (mnuGridControlPopup_->isVisible()) return;
    // The row entries are always offered when the menu opens.
    for (const char* name : {"mnuPopupInsertBefore", "mnuPopupRemoveRow", "mnuPopupClearCells"})
        action(name)->setEnabled(true);
    // popup() returns at once instead of waiting for a choice; the chosen entry arrives later
    // through route().
    mnuGridControlPopup_->popup(global);
}

void frmMain::RefreshPluginHost() {
    tbToolBar_->show();
    tbToolBar_->hide();
}

IPlayfileDocument* frmMain::activeDocument() {
    // currentSubWindow keeps its value while another application or a dialog is active, where
    // activeSubWindow would be null. The result is null both without a child window and for a
    // child that is no playfile document.
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub ? dynamic_cast<IPlayfileDocument*>(sub->widget()) : nullptr;
}

bool frmMain::hasActiveChild() { return mdi_->currentSubWindow() != nullptr; }

// In the order of creation, which does not change when the user brings another document to the
// front. Children that are not playfile documents are left out.
std::vector<IPlayfileDocument*> frmMain::documents() {
    std::vector<IPlayfileDocument*> out;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto* doc = dynamic_cast<IPlayfileDocument*>(sub->widget())) out.push_back(doc);
    return out;
}

// Counts this window, the MDI children and the top-level dialogs, hidden ones included: two
// documents and one dialog give 4.
int frmMain::loadedWindowCount() {
    int n = 1 + static_cast<int>(mdi_->subWindowList().size());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && qobject_cast<QDialog*>(w)) ++n;
    return n;
}

// Returns a new document in a hidden frame, or null if no factory is set or its widget is not a
// document. The caller shows it through showDocument once it is ready.
IPlayfileDocument* frmMain::createDocument() {
    if (!factory_) return nullptr;
    QWidget* w = factory_();
    auto* doc = dynamic_cast<IPlayfileDocument*>(w);
    if (!doc) {
        // Nobody else owns the rejected widget yet, so it is deleted here. An accepted one belongs
        // to the frame that addSubWindow puts around it.
        delete w;
        return nullptr;
    }
    QMdiSubWindow* sub = mdi_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame's own Close entry keeps its place in the frame's menu but not
    // the close keys: two actions on one key take neither.
    const QList<QKeySequence> closeKeys = action("actCloseDocument")->shortcuts();
    if (QMenu* frameMenu = sub->systemMenu())
        for (QAction* a : frameMenu->actions())
            for (const QKeySequence& k : a->shortcuts())
                if (closeKeys.contains(k)) {
                    // Removes all keys of that entry, not just the one that collided.
                    a->setShortcuts({});
                    break;
                }
    sub->hide();
    return doc;
}

// Finds the frame by comparing the interface address of its widget. Null means that the document
// is not in this MDI area.
QMdiSubWindow* frmMain::subWindowOf(IPlayfileDocument& doc) const {
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (dynamic_cast<IPlayfileDocument*>(sub->widget()) == &doc) return sub;
    return nullptr;
}

void frmMain::showDocument(IPlayfileDocument& doc) {
    if (QMdiSubWindow* sub = subWindowOf(doc)) {
        if (!isVisible()) show();  // a document brings the main window with it
        sub->show();
        mdi_->setActiveSubWindow(sub);
    }
}

// Unlike showDocument, this only activates the frame: it shows neither a hidden main window nor a
// hidden document.
void frmMain::bringToFront(IPlayfileDocument& doc) {
    if (QMdiSubWindow* sub = subWindowOf(doc)) mdi_->setActiveSubWindow(sub);
}

// False means that no document was open or that the document refused to close. Deletion on close
// happens later, so the frame leaves the area here, and documents() and loadedWindowCount() stop
// counting it at once.
bool frmMain::closeActiveChild() {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    if (!sub || !sub->close()) return false;
    mdi_->removeSubWindow(sub);  // gone from the frame now, deleted later
    sub->deleteLater();
    return true;
}

void frmMain::setCaption(const std::string& caption) { setWindowTitle(toQString(caption)); }

// Disabled while a dialog runs: the control the user left takes the keys again.
void frmMain::setEnabled(bool enabled) { setEnabledKeepingFocus(*this, enabled); }

// Handlers can run inside this call and change documents or windows, so a caller has to check
// again what it relied on before.
void frmMain::letEventsRun() { QApplication::processEvents(); }

void frmMain::closeEvent(QCloseEvent* event) {
    // A document's handler still runs below this close (its box or dialog):
    // deleting the documents now would pull them from under it.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (auto* doc = qobject_cast<frmPlayfileDocument*>(sub->widget()); doc && doc->busy()) {
            event->ignore();
            return;
        }
    // Starts as false, so a handler that ends without giving an answer leaves the window open.
    bool close = false;
    runHandler("frmMain.Form_QueryUnload", [&] { close = logic_->QueryUnload(); });
    if (!close) {
        event->ignore();
        return;
    }
    // Every document has answered: they close without asking again.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) delete sub;
    // Stored as Form_Load restores it: move() places the frame, resize() the inner area.
    const QPoint at = pos();
    const QSize size = this->size();
    // Converted back to twips for the `twips` reader in Form_Load: an inner width of 1000 pixels
    // is passed as 15000. The minimized state goes along, because the position of a minimized
    // window is not its normal place.
    MainWindowLogic::StoreMainPlace(isMinimized(), at.x() * kTwipsPerPixel, at.y() * kTwipsPerPixel,
                                    size.width() * kTwipsPerPixel, size.height() * kTwipsPerPixel);
    event->accept();
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// URLs that are not local files are skipped, so a drop of web addresses alone reaches DropFiles
// with an empty list.
void frmMain::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    runHandler("frmMain.MDIForm_OLEDragDrop", [&] { logic_->DropFiles(files); });
    event->acceptProposedAction();
}

}  // namespace lumi::editor
