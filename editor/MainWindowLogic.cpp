/*
 * Holds the decisions behind the main window: which documents get opened, when a display must be
 * chosen, and what is remembered in the registry. LoadKrep completes start-up by opening playfiles
 * or offering the dialog, then building toolbars and the plug-in menu before the window is shown.
 * Later requests reuse the same opening steps and the shared display state. Effects on real
 * widgets go through the optional WindowActions callbacks, which are tested before use.
 */
#include "editor/MainWindowLogic.h"

#include <filesystem>

#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi::editor {
namespace {

// "show.lq3" gives "LQ3"; a name shorter than three characters is used whole and so matches no
// known ending.
std::string lastThreeUpper(const std::string& name) {
    return toUpper(name.size() >= 3 ? name.substr(name.size() - 3) : name);
}

}  // namespace

// choice_ is built from display_, settings_, window_ and dialogs_, so it must stay declared after
// them in the class.
MainWindowLogic::MainWindowLogic(IMainWindow& window, IEditorDialogs& dialogs, IPluginHost& host,
                                 LoginCheck login, WindowActions actions)
    : window_(window),
      dialogs_(dialogs),
      host_(host),
      login_(std::move(login)),
      actions_(std::move(actions)),
      choice_(display_, settings_, window_, dialogs_) {
    // Wraps a given openUrl so that failure tells the user. The lambda keeps a copy of the first
    // function; calling actions_.openUrl inside it would call itself.
    if (auto open = actions_.openUrl) {
        actions_.openUrl = [open](const std::string& url) {
            if (open(url)) return true;
            MsgBox("No web browser was found to open " + url + ".", vbExclamation);
            return false;
        };
    }
}

void MainWindowLogic::InitSettings() {
    settings_.GetSettingsFromDisk("LumicueLite.ini");
    // Set after the read, so it wins over whatever the file held.
    settings_.WizardMode(false);
}

// The qualification is needed because this member hides the free function of the same name.
void MainWindowLogic::InitPlugins() { editor::InitPlugins(host_, toolbars_.hidden()); }

std::string MainWindowLogic::loadCaption() const {
    return std::string(kMainCaption) + " - " + (companyName ? companyName() : std::string());
}

void MainWindowLogic::chooseDisplayForOpened() {
    const std::string name = choice_.ChooseCurrentDisplay(true, "", true);
    // An empty answer keeps the display that was current. The flag below follows sCurrentDisplay
    // rather than the answer, so an earlier display still counts as chosen.
    if (!name.empty()) display_.sCurrentDisplay = name;
    display_.bDisplayChosen = !display_.sCurrentDisplay.empty();
    if (display_.bDisplayChosen) choice_.RefreshDocuments();
}

void MainWindowLogic::LoadKrep(const std::vector<std::string>& arguments) {
    // Playfiles named as arguments open first and the display is asked for afterwards; without
    // any, the user gets the new/open dialog. The default layout comes before the plug-in menu and
    // the stored layout, which both work on toolbars_.
    if (ProcessCommandLine(arguments))
        chooseDisplayForOpened();
    else
        NewOrOpenPlayfile(true, true);
    toolbars_.CreateDefaultToolbarLayout();
    BuildPluginMenu();
    LoadToolbarLayout(false);
    if (actions_.showMainWindow) actions_.showMainWindow();
    if (actions_.showTipOfDay) actions_.showTipOfDay(true);
}

// The result says that a name ended in LQ3, not that its document could be opened.
bool MainWindowLogic::ProcessCommandLine(const std::vector<std::string>& arguments) {
    bool any = false;
    for (const auto& a : arguments) {
        if (lastThreeUpper(a) != "LQ3") continue;
        OpenPlayfileByName(a);
        any = true;
    }
    return any;
}

void MainWindowLogic::OpenFromAnotherStart(const std::vector<std::string>& arguments) {
    // The playfiles open in either case; unlike at start-up, the chooser appears only while no
    // display is chosen.
    if (ProcessCommandLine(arguments) && !display_.bDisplayChosen) chooseDisplayForOpened();
}

int MainWindowLogic::StoredWindowState() {
    const auto n = parseNumber(GetRegValue("Lumicue3", "Window", "MDIState", "2"));
    // "1" is used as it is, while "7" or text that is no number falls back to 2, maximized.
    if (!n || *n < 0 || *n > 2) return 2;
    return static_cast<int>(*n);
}

IPlayfileDocument* MainWindowLogic::newDocumentWindow() {
    IPlayfileDocument* doc = window_.createDocument();
    if (doc) doc->WindowState(StoredWindowState());
    return doc;
}

void MainWindowLogic::NewOrOpenPlayfile(bool bOfferOpen, bool bCheckForShowNextTime) {
    // The count includes the main window, so at most 49 documents can be open when a new one is
    // allowed no more. The limit is tested first, to spare the user questions that would lead
    // nowhere.
    if (window_.loadedWindowCount() >= kWindowLimit) {
        MsgBox(
            "You have reached the limit [50] of playfiles opened\r\nPlease close some in order to "
            "open or create new one",
            vbExclamation, "Memory Warning");
        return;
    }
    if (!display_.bDisplayChosen) {
        if (!choice_.RequireCurrentDisplay(true)) return;
        window_.setCaption(std::string(kMainCaption) + " - " + display_.sCurrentDisplay + " - " +
                           (companyName ? companyName() : std::string()));
    }
    const auto r = dialogs_.NewOpenPFile(!bOfferOpen, false, bCheckForShowNextTime);
    if (r.Cancelled) return;
    IPlayfileDocument* doc = newDocumentWindow();
    if (!doc) return;
    if (r.DoNewFile) {
        // Counts up only once a window exists, and never goes back, so closing "Document 2" does
        // not free its name for the next one.
        ++newDocuments_;
        doc->CurrentFileName("Document " + std::to_string(newDocuments_));
        window_.showDocument(*doc);
    } else {
        doc->OpenExistingFile(r.OpenFile);
    }
}

void MainWindowLogic::OpenPlayfileFromDialog() {
    const auto r = dialogs_.NewOpenPFile(false, true, false);
    if (r.Cancelled) return;
    if (IPlayfileDocument* doc = newDocumentWindow()) doc->OpenExistingFile(r.OpenFile);
}

void MainWindowLogic::OpenPlayfileByName(const std::string& sFileName) {
    if (IPlayfileDocument* doc = newDocumentWindow()) doc->OpenExistingFile(sFileName);
}

void MainWindowLogic::DropFiles(const std::vector<std::string>& paths) {
    // Read once, so all files of one drop open in the same state, even if the stored value changes
    // meanwhile.
    const int state = StoredWindowState();
    bool opened = false;
    for (const auto& p : paths) {
        std::error_code ec;
        // With an error code given, an unreadable path does not throw but is skipped, as folders
        // are.
        if (!std::filesystem::is_regular_file(std::filesystem::path(p), ec)) continue;
        const std::string end = lastThreeUpper(p);
        if (end != "PL2" && end != "LQ3" && end != "LQY") continue;
        IPlayfileDocument* doc = window_.createDocument();
        if (!doc) continue;
        doc->WindowState(state);
        doc->OpenExistingFile(storedNameOf(std::filesystem::path(p)));
        opened = true;
    }
    // As on the command line: the documents wait for a current display.
    if (opened && !display_.bDisplayChosen) (void)choice_.RequireCurrentDisplay(false);
}

void MainWindowLogic::SetPanelSize(int iSize) {
    // Sizes 1 to 4 tick their entry and others clear the ticks, but the size is stored as given: 6
    // ticks none and stores "6".
    if (actions_.panelTicks) actions_.panelTicks(iSize >= 1 && iSize <= 4 ? iSize : 0);
    SetRegValue("Lumicue3", "PanelSize", "PanelSize", std::to_string(iSize));
}

void MainWindowLogic::BuildPluginMenu() {
    pluginMenu_.BuildPluginMenu(host_, toolbars_.hidden());
    if (actions_.pluginMenuChanged) actions_.pluginMenuChanged();
    if (actions_.toolbarsChanged) actions_.toolbarsChanged();
}

void MainWindowLogic::LoadToolbarLayout(bool bDefault) {
    // The silent check tests privileges without showing a message, so building the toolbars does
    // not interrupt the user.
    toolbars_.LoadToolbarLayout(bDefault, silentCheck());
    if (actions_.toolbarsChanged) actions_.toolbarsChanged();
}

void MainWindowLogic::RefreshToolbar() {
    PluginMenu::RefreshToolbar(toolbars_.hidden(), silentCheck());
    if (actions_.toolbarsChanged) actions_.toolbarsChanged();
}

bool MainWindowLogic::QueryUnload() {
    if (IPlayfileDocument* doc = window_.activeDocument()) {
        doc->SaveCurrentPosition();
        // Written before any document is asked, so the state is kept even when the shut-down is
        // then cancelled.
        SetRegValue("Lumicue3", "Window", "MDIState", std::to_string(doc->WindowState()));
    }
    for (IPlayfileDocument* doc : window_.documents())
        if (window_.isOpen(doc) && !doc->QueryClose()) return false;
    return true;
}

void MainWindowLogic::StoreMainPlace(bool minimized, int left, int top, int width, int height) {
    // A minimized window has no useful place, so the values stored earlier stay.
    if (minimized) return;
    SetRegValue("Lumicue3", "Settings", "MainLeft", std::to_string(left));
    SetRegValue("Lumicue3", "Settings", "MainTop", std::to_string(top));
    SetRegValue("Lumicue3", "Settings", "MainWidth", std::to_string(width));
    SetRegValue("Lumicue3", "Settings", "MainHeight", std::to_string(height));
}

}  // namespace lumi::editor
