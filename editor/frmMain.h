#pragma once

// The editor's main window: a multiple-document frame over MainWindowLogic
// and CommandRouter, with the menus, the two toolbars rebuilt from their
// model, the "&Plug-ins" menu, the status bar and the hidden plug-in host.

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editor/CommandRouter.h"
#include "editor/EditorPorts.h"
#include "editor/MainWindowLogic.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace lumi {
class nyxPluginMaster;
}

namespace lumi::editor {

class PluginMasterHost;

class frmMain : public QMainWindow, public IMainWindow {
    Q_OBJECT

  public:
    // A new document window: a widget that is also an IPlayfileDocument.
    using DocumentFactory = std::function<QWidget*()>;

    explicit frmMain(IEditorDialogs& dialogs, QWidget* parent = nullptr);
    ~frmMain() override;

    MainWindowLogic& logic() { return *logic_; }
    CommandRouter& router() { return *router_; }
    nyxPluginMaster& pluginMaster() { return *master_; }
    void setDocumentFactory(DocumentFactory factory) { factory_ = std::move(factory); }

    // The window's load: place, caption, Help entries, plug-in pictures.
    void Form_Load();
    // The menu action or toolbar button of that name (tests).
    QAction* action(const std::string& name) const;
    QToolBar* newtool() const { return newtool_; }
    QToolBar* tbToolBar() const { return tbToolBar_; }
    QMenu* pluginsMenu() const { return mnuPlugins_; }
    // Makes the hidden toolbar visible and hides it again (documents' load).
    Q_INVOKABLE void RefreshPluginHost();
    // Removes the transmit and information buttons the current user may not
    // use from the hidden toolbar (reachable by name).
    Q_INVOKABLE void RefreshToolbar();
    // The grid's context menu (mnuGridControlPopup) at a screen point.
    void showGridPopup(const QPoint& global);
    QMenu* gridPopup() const { return mnuGridControlPopup_; }

    // IMainWindow
    IPlayfileDocument* activeDocument() override;
    bool hasActiveChild() override;
    std::vector<IPlayfileDocument*> documents() override;
    int loadedWindowCount() override;
    IPlayfileDocument* createDocument() override;
    void showDocument(IPlayfileDocument& doc) override;
    void bringToFront(IPlayfileDocument& doc) override;
    bool closeActiveChild() override;
    void setCaption(const std::string& caption) override;
    void setEnabled(bool enabled) override;
    void letEventsRun() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildMenus();
    void rebuildToolbars();
    void rebuildPluginMenu();
    void fillToolbar(QToolBar* bar, const Toolbar& model, int iconSize, bool hiddenList);
    void customize();
    void showTip(bool atStartup);
    void showAbout();
    void showToolbarMenu(QToolBar* bar, const QPoint& at);
    void arrange(int mode);  // 0 cascade, 1 tile horizontally, 2 vertically, 3 icons
    void updateClock();
    QMdiSubWindow* subWindowOf(IPlayfileDocument& doc) const;
    void route(const std::string& name);

    IEditorDialogs& dialogs_;
    nyxPluginMaster* master_ = nullptr;
    std::unique_ptr<PluginMasterHost> host_;
    std::unique_ptr<MainWindowLogic> logic_;
    std::unique_ptr<CommandRouter> router_;
    DocumentFactory factory_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* newtool_ = nullptr;
    QToolBar* tbToolBar_ = nullptr;
    QMenu* mnuPlugins_ = nullptr;
    QMenu* mnuWindow_ = nullptr;
    QMenu* mnuCustom_ = nullptr;
    QMenu* mnuGridControlPopup_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    std::map<std::string, QAction*> actions_;
};

}  // namespace lumi::editor
