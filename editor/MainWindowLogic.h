#pragma once

// The main window's state and its start-up half (LoadKrep), the making of
// document windows (new, open, by name, dropped), the panel-height ticks and
// the shut-down questions. frmMain is a thin window over it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/SettingsInfoClass.h"
#include "editor/CurrentDisplayState.h"
#include "editor/EditorPorts.h"
#include "editor/PlayfileDocument.h"
#include "editor/PluginMenu.h"
#include "editor/ToolbarLayout.h"

namespace lumi::editor {

// Window-only effects the logic asks for.
struct WindowActions {
    std::function<void()> showMainWindow;
    std::function<void(bool atStartup)> showTipOfDay;
    std::function<void(bool)> setToolbarVisible;
    std::function<void(bool)> setStatusBarVisible;
    std::function<void(int mode)> arrange;  // 0 cascade, 1 tile h., 2 tile v., 3 icons
    std::function<void()> showAbout;
    std::function<void()> customizeToolbars;
    std::function<void()> toolbarsChanged;     // rebuild the toolbar widgets from the model
    std::function<void()> pluginMenuChanged;   // rebuild the "&Plug-ins" entries
    std::function<void(int size)> panelTicks;  // 0: none ticked
    std::function<bool(const std::string& path)> openDocumentFile;  // the manual
    // False when no program could open it (the logic then says so).
    std::function<bool(const std::string& url)> openUrl;
};

// The login family's check: true when granted. Privilege 0 with
// `accessSettings` is the options check.
using LoginCheck = std::function<bool(int privilege, bool showMessage)>;

inline constexpr int kWindowLimit = 50;

class MainWindowLogic {
  public:
    MainWindowLogic(IMainWindow& window, IEditorDialogs& dialogs, IPluginHost& host,
                    LoginCheck login, WindowActions actions);

    SettingsInfoClass& AppSettings() { return settings_; }
    CurrentDisplayState& display() { return display_; }
    DisplayChoice& displayChoice() { return choice_; }
    ToolbarLayout& toolbars() { return toolbars_; }
    PluginMenu& pluginMenu() { return pluginMenu_; }
    IMainWindow& window() { return window_; }
    IEditorDialogs& dialogs() { return dialogs_; }
    IPluginHost& host() { return host_; }
    const WindowActions& actions() const { return actions_; }
    bool check(int privilege, bool showMessage) const {
        return !login_ || login_(privilege, showMessage);
    }
    PrivilegeCheck silentCheck() const {
        return [this](int p) { return check(p, false); };
    }

    // InitSettings: the settings from "LumicueLite.ini", list mode off.
    void InitSettings();
    // The main window's load: plug-in pictures and "InitVariables".
    void InitPlugins();
    // The caption of a loaded window: "LumiCue 4.0 - " + company name.
    std::string loadCaption() const;

    // The second half of start-up, with the program's arguments (each names
    // one playfile).
    void LoadKrep(const std::vector<std::string>& arguments);
    [[nodiscard]] bool ProcessCommandLine(const std::vector<std::string>& arguments);
    // The arguments of a later start handed to this running copy: its
    // playfiles open here (the display chosen first when none is).
    void OpenFromAnotherStart(const std::vector<std::string>& arguments);

    void NewOrOpenPlayfile(bool bOfferOpen, bool bCheckForShowNextTime);
    void OpenPlayfileFromDialog();
    void OpenPlayfileByName(const std::string& sFileName);
    // Files dropped on the main window (local paths).
    void DropFiles(const std::vector<std::string>& paths);
    // "Lumicue3"/"Window"/"MDIState", 0 to 2 (anything else 2).
    static int StoredWindowState();

    void SetPanelSize(int iSize);
    int newDocumentCount() const { return newDocuments_; }

    // The Plug-ins menu and buttons again, and the windows told.
    void BuildPluginMenu();
    void LoadToolbarLayout(bool bDefault);
    void RefreshToolbar();

    // Shut-down: the active document's place, then every document asked;
    // false when one cancelled (nothing closes then).
    [[nodiscard]] bool QueryUnload();
    // The main window's place, unless minimized; twips.
    static void StoreMainPlace(bool minimized, int left, int top, int width, int height);

    // The company name of the private label.
    std::function<std::string()> companyName;
    // The row-height multiple of the document grids and the one they were
    // last drawn with.
    PanelState panel;

  private:
    // The display chosen for playfiles opened by name (LoadKrep).
    void chooseDisplayForOpened();
    IPlayfileDocument* newDocumentWindow();

    IMainWindow& window_;
    IEditorDialogs& dialogs_;
    IPluginHost& host_;
    LoginCheck login_;
    WindowActions actions_;
    SettingsInfoClass settings_;
    CurrentDisplayState display_;
    DisplayChoice choice_;
    ToolbarLayout toolbars_;
    PluginMenu pluginMenu_;
    int newDocuments_ = 0;
};

}  // namespace lumi::editor
