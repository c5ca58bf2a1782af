/*
 * Turns menu names and toolbar keys into actions on the active document, the main window or the
 * plug-in host. Route looks the name up in a table of handlers, and RouteToolbarKey translates
 * most of its keys into menu names and passes them to Route, so both entry points share one
 * behaviour. The active document is asked for again at each use, because dialogs, plug-ins and
 * event processing can close or switch it. Two flags keep a refresh or a save-all from starting
 * inside itself. Operations that depend on a display go through the main window's DisplayChoice.
 */
#include "editor/CommandRouter.h"

#include <functional>
#include <map>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "editor/ScopedDisable.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "pluginhost/users/Privileges.h"

namespace lumi::editor {
namespace {

// Shared by the single and the multiple transmit, so both report a lacking document in the same
// words.
const char* const kNoPlayfileText = "Please make the playfile you wish to transmit active!";
const char* const kNoPlayfileTitle = "No Playfile to Transmit!";

}  // namespace

// True means only that the name is in the table. A document command with no active document does
// nothing and still returns true, so the result can't be used to tell whether work was done.
bool CommandRouter::Route(const std::string& menuName) {
    // Wraps a document action so that the active document is looked up when the handler runs, not
    // when the table is built. The inner lambda copies f because the std::function passed in is a
    // temporary that is gone by then.
    auto withDocument = [&](const std::function<void(IPlayfileDocument&)>& f) {
        return [this, f] {
            if (IPlayfileDocument* d = main_.window().activeDocument()) f(*d);
        };
    };
    const WindowActions& a = main_.actions();
    // Rebuilt on each call because the handlers capture this. A static table would stay bound to
    // the first router that used it, unlike the table in RouteToolbarKey, which holds only
    // strings.
    const std::map<std::string, std::function<void()>> routes{
        {"mnuFileNew", [this] { main_.NewOrOpenPlayfile(false, true); }},
        {"mnuWindowNewWindow", [this] { main_.NewOrOpenPlayfile(false, true); }},
        {"mnuFileOpen", [this] { OpenFromMenu(); }},
        {"mnuFileSave", withDocument([](auto& d) { d.SavePlayfile(); })},
        {"mnuFileSaveAs", withDocument([](auto& d) { d.SaveAsPlayfile(); })},
        {"mnuFileSaveAll", [this] { SaveAllPlayfiles(); }},
        {"mnuFileProperties", withDocument([](auto& d) { d.ShowProperties(); })},
        {"mnuFilePrintPreview", withDocument([](auto& d) { d.PrintPreview(); })},
        {"mnuFilePrint", withDocument([](auto& d) { d.DoPrintFile(); })},
        {"mnuFileExit", [] {}},  // the window closes itself
        {"mnuEditCut", withDocument([](auto& d) { d.CutSelection(); })},
        {"mnuEditCopy", withDocument([](auto& d) { d.CopySelection(); })},
        {"mnuEditPaste", withDocument([](auto& d) { d.PasteSelection(); })},
        {"mnuViewToolbar",
         [this, &a] {
             // The tick flips whether or not a callback is set, and the callback receives the new
             // state. The flag starts as true, so the first click hides the toolbar.
             toolbarTicked_ = !toolbarTicked_;
             if (a.setToolbarVisible) a.setToolbarVisible(toolbarTicked_);
         }},
        {"mnuViewStatusBar",
         [this, &a] {
             statusBarTicked_ = !statusBarTicked_;
             if (a.setStatusBarVisible) a.setStatusBarVisible(statusBarTicked_);
         }},
        {"mnuToolsValidate", withDocument([](auto& d) {
             // The box appears only when ValidatePlayfile returns true; a false result adds no
             // message here.
             if (d.ValidatePlayfile())
                 MsgBox("The Playfile Validation is complete.", vbInformation, "LumiCue");
         })},
        {"mnuToolsRandomize", withDocument([](auto& d) { d.RandomizeAndValidate(); })},
        {"mnuToolsOptions", [this] { Options(); }},
        {"panelheight1", withDocument([](auto& d) { d.ChangePanelSize(1); })},
        {"panelheight2", withDocument([](auto& d) { d.ChangePanelSize(2); })},
        {"panelheight3", withDocument([](auto& d) { d.ChangePanelSize(3); })},
        {"panelheight4", withDocument([](auto& d) { d.ChangePanelSize(4); })},
        {"mnuToolsSetColumnSize", [this] { SetCurrentColumnSizeAsDefault(); }},
        {"mnuPluginsManager",
         [this] {
             // The menu is rebuilt after the form returns, so it takes in whatever the form
             // changed.
             main_.host().ShowPluginForm();
             main_.BuildPluginMenu();
         }},
        {"mnuDisplayGetInfo", [this] { GetInfo(); }},
        {"mnuDisplayChange", [this] { (void)main_.displayChoice().ChangeDisplay(); }},
        {"mnuDisplayTransmit", [this] { Transmit(); }},
        {"mnuDisplayMultiple", [this] { MultipleTransmit(); }},
        {"mnuWindowCascade",
         [&a] {
             // The four window commands share one callback and differ only in its number: 0
             // cascade, 1 tile horizontally, 2 tile vertically, 3 arrange icons.
             if (a.arrange) a.arrange(0);
         }},
        {"mnuWindowTileHorizontal",
         [&a] {
             if (a.arrange) a.arrange(1);
         }},
        {"mnuWindowTileVertical",
         [&a] {
             if (a.arrange) a.arrange(2);
         }},
        {"mnuWindowArrangeIcons",
         [&a] {
             if (a.arrange) a.arrange(3);
         }},
        {"mnuHelpContents", [this] { HelpContents(); }},
        {"mnuHelpTipOfDay",
         [&a] {
             if (a.showTipOfDay) a.showTipOfDay(false);
         }},
        {"mnuHelpAbout",
         [&a] {
             if (a.showAbout) a.showAbout();
         }},
        {"mnuPopupCut", withDocument([](auto& d) { d.CutSelection(); })},
        {"mnuPopupCopy", withDocument([](auto& d) { d.CopySelection(); })},
        {"mnuPopupPaste", withDocument([](auto& d) { d.PasteSelection(); })},
        {"mnuPopupInsertBefore", withDocument([](auto& d) { d.InsertRow(); })},
        {"mnuPopupInsertAfter", withDocument([](auto& d) { d.InsertRowAfter(); })},
        {"mnuPopupRemoveRow", withDocument([](auto& d) { d.RemoveRow(); })},
        {"mnuPopupClearCells", withDocument([](auto& d) { d.ClearCells(); })},
        {"mnuPopupPreviewFromHere", [this] { PreviewActiveDocument(-1); }},
        {"mnuPopupQuickDelays", withDocument([](auto& d) { d.QuickSetDelays(); })},
        {"mnuPopupInsertPlayfile",
         withDocument([](auto& d) { d.InsertPlayfileAtCurrentPosition(""); })},
        {"mnuCustomButton",
         [&a] {
             if (a.customizeToolbars) a.customizeToolbars();
         }},
    };
    const auto it = routes.find(menuName);
    if (it == routes.end()) return false;
    it->second();
    return true;
}

// Keys are tried in order: "New", the table of menu equivalents, the three keys handled here, and
// last the plug-ins. "TransmitMultiple", for example, becomes "mnuDisplayMultiple" and so passes
// the same privilege check as the menu entry.
void CommandRouter::RouteToolbarKey(const std::string& key) {
    static const std::map<std::string, std::string> asMenu{
        {"Open", "mnuFileOpen"},
        {"Save", "mnuFileSave"},
        {"Print", "mnuFilePrint"},
        {"Cut", "mnuEditCut"},
        {"Copy", "mnuEditCopy"},
        {"Paste", "mnuEditPaste"},
        {"GetInfo", "mnuDisplayGetInfo"},
        {"Transmit", "mnuDisplayTransmit"},
        {"TransmitMultiple", "mnuDisplayMultiple"}};
    if (key == "New") {
        main_.NewOrOpenPlayfile(false, true);
    } else if (auto it = asMenu.find(key); it != asMenu.end()) {
        (void)Route(it->second);
    } else if (key == "Wizard") {
        // A named variable is needed because SetWizardMode takes a reference and writes the mode
        // it settled on back into it.
        bool wizard = !main_.AppSettings().WizardMode();
        SetWizardMode(wizard);
    } else if (key == "Preview") {
        // The toolbar starts the preview at frame 1, while the popup's entry passes -1 and leaves
        // the choice of frame to the document.
        PreviewActiveDocument(1);
    } else if (key == "Display") {
        (void)main_.displayChoice().ChangeDisplay();
    } else {
        // A new toolbar command needs a branch or a table entry above, or its key is handed to the
        // plug-in host as a ProgID.
        RunPlugin(key);
    }
}

// Finds out whether the plug-in edited the playfile through the frame information's changed flag:
// cleared before the run, read after it, and turned into the document's own changed state if set.
void CommandRouter::RunPlugin(const std::string& sKey) {
    IPlayfileDocument* doc = main_.window().activeDocument();
    // Cleared first, so that a flag left from earlier work is not taken for an edit by the
    // plug-in.
    if (doc) doc->PlayfileFrameInformation().PlayFileHasChanged(false);
    if (doc) doc->CheckForChange();
    // The plug-in starts even with no document open; doc is then null. After this call doc may
    // point to a closed window and must not be used again.
    main_.host().ExecuteMainStart(sKey, doc);
    // The plug-in may have closed windows: look again.
    if (IPlayfileDocument* now = main_.window().activeDocument();
        now && now->PlayfileFrameInformation().PlayFileHasChanged())
        now->SetPFtoChanged();
}

// The file dialog opens only once a display is current. RequireCurrentDisplay runs the chooser if
// needed and shows its own message on failure, so nothing is reported here.
void CommandRouter::OpenFromMenu() {
    if (main_.displayChoice().RequireCurrentDisplay(false)) main_.OpenPlayfileFromDialog();
}

void CommandRouter::Transmit() {
    IMainWindow& w = main_.window();
    // Declared before the chooser, so its scope covers both choosing the display and sending the
    // playfile.
    const ScopedDisable off([&w](bool on) { w.setEnabled(on); });
    // With the "choose display" setting off, the || stops at its first operand and the playfile
    // goes out at once. With it on, the chooser runs, and sending follows only if it returned a
    // display.
    if (!main_.AppSettings().ChooseDispTransmit() || main_.displayChoice().ChangeDisplay())
        TransmitActivePlayfile();
}

void CommandRouter::TransmitActivePlayfile() {
    IPlayfileDocument* doc = main_.window().activeDocument();
    if (!doc) {
        MsgBox(kNoPlayfileText, vbInformation, kNoPlayfileTitle);
        return;
    }
    // Same protocol as in RunPlugin: with the flag cleared here, a set flag after TransmitFile
    // means that the transmission changed the playfile.
    doc->PlayfileFrameInformation().PlayFileHasChanged(false);
    doc->TransmitFile();
    if (doc->PlayfileFrameInformation().PlayFileHasChanged()) doc->SetPFtoChanged();
    main_.window().bringToFront(*doc);
}

void CommandRouter::MultipleTransmit() {
    // The privilege is checked before the document, so a refused user never gets the "no playfile"
    // message.
    if (main_.check(PrivTransmit, true)) MultipleTransmitActive();
}

void CommandRouter::MultipleTransmitActive() {
    if (IPlayfileDocument* doc = main_.window().activeDocument())
        doc->MultipleTransmitFile();
    else
        MsgBox(kNoPlayfileText, vbInformation, kNoPlayfileTitle);
}

void CommandRouter::GetInfo() {
    if (!main_.check(PrivGetInfo, true)) return;
    // The order of the operands matters: the chooser runs only when the setting asks for it, and
    // leaving it without a display ends the command.
    if (main_.AppSettings().ChooseDispGetInfo() && !main_.displayChoice().ChangeDisplay()) return;
    main_.displayChoice().GetInfoFromDisplay();
}

// Needs a current display that still has a record on disk, then the privilege check, before the
// options dialog opens. Pending edits of the active document are picked up first through
// CheckForChange.
void CommandRouter::Options() {
    IMainWindow& w = main_.window();
    if (IPlayfileDocument* doc = w.activeDocument()) doc->CheckForChange();
    const CurrentDisplayState& state = main_.display();
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    // -1 stands for "no display chosen" and matches the negative result tested below for a name
    // that isn't found, so one test serves both. The database is read just before, as a new object
    // has to be filled for the lookup.
    const int16_t number =
        state.bDisplayChosen ? displays.FindDisplayByName(state.sCurrentDisplay) : int16_t(-1);
    // A current display that has left the display file counts as none.
    if (!state.bDisplayChosen || number < 0) {
        MsgBox("You must choose a display first!", vbOKOnly);
        return;
    }
    if (!main_.check(PrivNone, true)) return;
    (void)main_.AppSettings().SaveSettingsAndTell("LumicueLite.ini");
    // Selects the record the dialog is to work on; the number is valid only for this freshly read
    // database.
    displays.CurrentDisplayNumber(number);
    const ScopedDisable off([&w](bool on) { w.setEnabled(on); });
    main_.dialogs().DispOptions(displays);
    // The settings were saved before the dialog and are read back after it, so changes written to
    // the file meanwhile reach memory. Wizard mode is switched off after the load because the file
    // may hold another value.
    main_.AppSettings().GetSettingsFromDisk("LumicueLite.ini");
    main_.AppSettings().WizardMode(false);
    RefreshActiveDocument();
}

// Hands the manual to the opener callback if the file exists and the callback is set. A failed
// opener and a missing file have separate messages, and both show the full path so the user can
// look for it.
void CommandRouter::HelpContents() {
    const std::string path = joinPath(GetAppPath(), "doc/Lumicue User Manual.pdf");
    if (fileExists(path) && main_.actions().openDocumentFile) {
        if (!main_.actions().openDocumentFile(path))
            MsgBox("No program was found to show the manual. Open it with a PDF reader:\r\n" + path,
                   vbExclamation);
        return;
    }
    if (!fileExists(path)) MsgBox("Unable to locate help file:\r\n" + path, vbOKOnly);
}

void CommandRouter::RefreshActiveDocument() {
    // Refreshing a document may lead back here; the nested call returns at once and leaves the
    // refresh to the outer one.
    if (refreshing_) return;
    // The callback's argument has the same sense as in setEnabled, hence the negation: false marks
    // a refresh as running, true clears the mark.
    const ScopedDisable once([this](bool idle) { refreshing_ = !idle; });
    if (IPlayfileDocument* doc = main_.window().activeDocument()) {
        IMainWindow& w = main_.window();
        const ScopedDisable off([&w](bool on) { w.setEnabled(on); });
        doc->RefreshMe();
    }
}

// Saves each open document in turn. Those without a playfile name are first brought to the front,
// so the user can see which one a save prompt belongs to.
void CommandRouter::SaveAllPlayfiles() {
    if (savingAll_) return;
    const ScopedDisable once([this](bool idle) { savingAll_ = !idle; });
    IMainWindow& w = main_.window();
    int remembered = -1;
    for (IPlayfileDocument* doc : w.documents()) {
        // Saving and letEventsRun both give windows a chance to close, so a pointer from the list
        // is checked before it is used.
        if (!w.isOpen(doc)) continue;
        const std::string name = doc->CurrentFileName();
        // A name counts as a playfile's only if it has more than three characters and ends in
        // capital "LQ3": "show.LQ3" passes, while "LQ3" alone and "show.lq3" are treated as
        // unnamed. The length test comes first and keeps the substr offset from wrapping below
        // zero.
        const bool unnamed = name.size() <= 3 || name.substr(name.size() - 3) != "LQ3";
        if (unnamed) {
            // Only the first unnamed document has its window state remembered and replaced by 2;
            // -1 means none was met.
            if (remembered < 0) {
                remembered = doc->WindowState();
                doc->WindowState(2);
            }
            w.bringToFront(*doc);
        }
        doc->SavePlayfile();
        w.letEventsRun();
    }
    // The remembered state is given to all open documents, not just to the one it came from. If
    // every document had a name, no window state is touched.
    if (remembered >= 0) SetAllDocumentsWindowState(remembered);
}

void CommandRouter::SetAllDocumentsWindowState(int iState) {
    for (IPlayfileDocument* doc : main_.window().documents()) {
        if (!main_.window().isOpen(doc)) continue;
        doc->WindowState(iState);
        main_.window().letEventsRun();
    }
}

// Whatever the caller passes, the result is list view: the argument is overwritten with false, so
// the caller sees the mode in force.
void CommandRouter::SetWizardMode(bool& bWizard) {
    bWizard = false;  // the list view is the only view
    main_.AppSettings().WizardMode(false);
    Toolbar& hidden = main_.toolbars().hidden();
    // A find result of 0 means that the hidden toolbar has no such button, and the description is
    // then left alone.
    if (int p = hidden.find("Wizard")) hidden.button(p).Description = "Change to Tiles Mode";
    (void)main_.AppSettings().SaveSettingsAndTell("LumicueLite.ini");
    // The active document is redrawn first, under the guard and with the window disabled; the loop
    // then refreshes every open document, letting events run between them.
    RefreshActiveDocument();
    for (IPlayfileDocument* doc : main_.window().documents()) {
        if (!main_.window().isOpen(doc)) continue;
        doc->RefreshMe();
        main_.window().letEventsRun();
    }
}

void CommandRouter::PreviewActiveDocument(int iStartFrame) {
    if (IPlayfileDocument* doc = main_.window().activeDocument()) doc->ShowPreview(iStartFrame);
}

void CommandRouter::SetCurrentColumnSizeAsDefault() {
    IPlayfileDocument* doc = main_.window().activeDocument();
    if (!doc) {
        MsgBox("Please make the playfile you wish to set as default size is active!", vbInformation,
               "No Playfile to Set as Default Size!");
        return;
    }
    // Writes the widths of all five columns under the same "Columns0" to "Columns4" keys that
    // SizeGridColumns reads, so both must keep the same names.
    for (int c = 0; c <= 4; ++c)
        SetRegValue("Lumicue3", "Size", "Columns" + std::to_string(c),
                    std::to_string(doc->ColWidth(c)));
}

}  // namespace lumi::editor
