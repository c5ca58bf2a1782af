/*
 * The fixtures answer the editor's port interfaces from public fields and replaceable hooks, and
 * note much of what they are asked as plain strings. A test sets the answers first, drives
 * MainWindowLogic or the CommandRouter, and then compares the notes. EditorRig joins window,
 * dialogs and host to one MainWindowLogic and puts the router on top of it; the window owns the
 * documents the logic works on. EditorTest clears the registry keys and files around a test, so
 * state reaches the next one neither through the registry nor through the program folder.
 */
#pragma once

// Fixtures of the editor's logic tests: a playfile document that records
// what the main window asks of it, a main window of such documents, scripted
// dialogs and a plug-in host with a list of plug-ins.

#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "editor/CommandRouter.h"
#include "editor/EditorPorts.h"
#include "editor/MainWindowLogic.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::editor::fx {

class FixtureDocument : public IPlayfileDocument {
  public:
    // Commands are noted in the order they arrive, with an argument after a blank:
    // ChangePanelSize(3) leaves "ChangePanelSize 3". Plain getters and setters leave no note, so
    // reading state does not disturb a comparison of the whole list.
    std::vector<std::string> calls;
    std::string fileName;
    bool changed = false;
    int state = 0;
    bool validates = true;
    // What the document's own closing question answers: true closes.
    std::function<bool(FixtureDocument&)> onQueryClose = [](FixtureDocument& d) {
        // By default an unchanged document agrees to close and a changed one refuses, without a
        // message box and without saving.
        return !d.changed;
    };
    // Clearing the flag makes a save count as done. A test that wants a failed or cancelled save
    // puts in a hook that leaves changed set.
    std::function<void(FixtureDocument&)> onSave = [](FixtureDocument& d) { d.changed = false; };
    // Empty by default; TransmitFile checks for that and then leaves just its note.
    std::function<void(FixtureDocument&)> onTransmit;
    FrameInfoClass playfile;
    QObject object;

    QObject* automationObject() override { return &object; }
    FrameInfoClass& PlayfileFrameInformation() override { return playfile; }
    std::string CurrentFileName() const override { return fileName; }
    void CurrentFileName(const std::string& n) override { fileName = n; }
    bool bChanged() const override { return changed; }
    void bChanged(bool c) override { changed = c; }
    // The width differs from column to column, 1000 for column 0 and 1030 for column 3, so a
    // mix-up of columns shows in the result.
    int ColWidth(int column) const override { return 1000 + column * 10; }
    int WindowState() const override { return state; }
    void WindowState(int s) override { state = s; }
    void ChangePanelSize(int n) override {
        calls.push_back("ChangePanelSize " + std::to_string(n));
    }
    void SaveCurrentPosition() override { calls.push_back("SaveCurrentPosition"); }
    void CheckForChange() override { calls.push_back("CheckForChange"); }
    void RefreshMe() override { calls.push_back("RefreshMe"); }
    void RefreshNow() override { calls.push_back("RefreshNow"); }
    void CopySelection() override { calls.push_back("CopySelection"); }
    void CutSelection() override { calls.push_back("CutSelection"); }
    void PasteSelection() override { calls.push_back("PasteSelection"); }
    void InsertRow() override { calls.push_back("InsertRow"); }
    void InsertRowAfter() override { calls.push_back("InsertRowAfter"); }
    void RemoveRow() override { calls.push_back("RemoveRow"); }
    void ClearCells() override { calls.push_back("ClearCells"); }
    void ShowProperties() override { calls.push_back("ShowProperties"); }
    void PrintPreview() override { calls.push_back("PrintPreview"); }
    void DoPrintFile() override { calls.push_back("DoPrintFile"); }
    // Takes over the name without touching the disk, so the file need not exist; the changed flag
    // stays as it was.
    void OpenExistingFile(const std::string& n) override {
        fileName = n;
        calls.push_back("OpenExistingFile " + n);
    }
    // The note is written before the hook runs, so a hook that looks at calls already finds this
    // save in it.
    void SavePlayfile() override {
        calls.push_back("SavePlayfile");
        if (onSave) onSave(*this);
    }
    // Leaves name and changed flag alone, unlike SavePlayfile, whose default hook clears the flag.
    void SaveAsPlayfile() override { calls.push_back("SaveAsPlayfile"); }
    void ShowPreview(int f) override { calls.push_back("ShowPreview " + std::to_string(f)); }
    void TransmitFile() override {
        calls.push_back("TransmitFile");
        if (onTransmit) onTransmit(*this);
    }
    void MultipleTransmitFile() override { calls.push_back("MultipleTransmitFile"); }
    bool ValidatePlayfile() override {
        calls.push_back("ValidatePlayfile");
        return validates;
    }
    void CloseWithOutSave() override { calls.push_back("CloseWithOutSave"); }
    void RandomizeAndValidate() override { calls.push_back("RandomizeAndValidate"); }
    void QuickSetDelays() override { calls.push_back("QuickSetDelays"); }
    void InsertPlayfileAtCurrentPosition(const std::string& n) override {
        calls.push_back("InsertPlayfileAtCurrentPosition " + n);
    }
    // Apart from its note this one really sets the flag, so a later QueryClose with the default
    // hook refuses.
    void SetPFtoChanged() override {
        calls.push_back("SetPFtoChanged");
        changed = true;
    }
    // The hook is called without a check for an empty function, so onQueryClose must always hold
    // something callable.
    bool QueryClose() override {
        calls.push_back("QueryClose");
        return onQueryClose(*this);
    }
};

class FixtureWindow : public IMainWindow {
  public:
    // The window owns its documents here; active and shown hold plain pointers into this list.
    // Closing a document destroys it, so such a pointer, or the reference add returned, may be
    // used only until then.
    std::vector<std::unique_ptr<FixtureDocument>> docs;
    std::vector<FixtureDocument*> shown;
    FixtureDocument* active = nullptr;
    int otherWindows = 1;  // the main window
    std::string caption;
    // Keeps the whole sequence and not just the last state: a dialog that disables the window and
    // enables it again shows as false, true.
    std::vector<bool> enabledChanges;
    std::vector<std::string> fronted;

    // The new document becomes the active one. The returned reference stays good when more
    // documents are added, because the vector moves the owning pointers and not the documents.
    FixtureDocument& add(const std::string& name, bool changed = false) {
        docs.push_back(std::make_unique<FixtureDocument>());
        docs.back()->fileName = name;
        docs.back()->changed = changed;
        active = docs.back().get();
        return *docs.back();
    }
    IPlayfileDocument* activeDocument() override { return active; }
    bool hasActiveChild() override { return active != nullptr; }
    // A fresh list in the order of adding. Closing a document takes it out of docs but not out of
    // a list handed out earlier.
    std::vector<IPlayfileDocument*> documents() override {
        std::vector<IPlayfileDocument*> out;
        for (auto& d : docs) out.push_back(d.get());
        return out;
    }
    // Counts the main window along with the documents: two documents give 1 + 2 = 3. A test raises
    // otherWindows to imitate further open windows.
    int loadedWindowCount() override { return otherWindows + static_cast<int>(docs.size()); }
    IPlayfileDocument* createDocument() override { return &add(""); }
    void showDocument(IPlayfileDocument& d) override {
        // The downcast relies on the document having been made by this window's add, which creates
        // nothing but FixtureDocument.
        shown.push_back(static_cast<FixtureDocument*>(&d));
    }
    void bringToFront(IPlayfileDocument& d) override {
        active = static_cast<FixtureDocument*>(&d);
        // The name is copied at this moment, so a later rename or close does not alter the record.
        fronted.push_back(d.CurrentFileName());
    }
    // Returns false both when there is no active document and when the document refuses; in either
    // case nothing is removed.
    bool closeActiveChild() override {
        if (!active) return false;
        if (!active->QueryClose()) return false;
        for (auto it = docs.begin(); it != docs.end(); ++it)
            if (it->get() == active) {
                // Erasing destroys the document and invalidates the iterator, so the loop has to
                // end here.
                docs.erase(it);
                break;
            }
        // The old pointer now refers to a destroyed document and must be replaced. The last one in
        // the list follows: with A, B and C open and B closed, C becomes active.
        active = docs.empty() ? nullptr : docs.back().get();
        return true;
    }
    void setCaption(const std::string& c) override { caption = c; }
    void setEnabled(bool e) override { enabledChanges.push_back(e); }
    // Does nothing, so no event is handled in the middle of a step of the logic.
    void letEventsRun() override {}
};

class FixtureDialogs : public IEditorDialogs {
  public:
    // Flags are written as digits without a gap: NewOpenDisp(true, false, "Lobby") leaves
    // "NewOpenDisp 10 Lobby". With no current display the blank at the end remains and belongs in
    // the expected string.
    std::vector<std::string> opened;
    std::function<DisplayChooserResult()> chooser = [] { return DisplayChooserResult{}; };
    std::function<void()> duringChooser;
    PlayfileChooserResult playfile{false, true, ""};
    std::function<void(DisplayDatabaseClass&)> getInfo;

    DisplayChooserResult NewOpenDisp(bool newDisplay, bool check,
                                     const std::string& current) override {
        opened.push_back("NewOpenDisp " + std::to_string(newDisplay) + std::to_string(check) + " " +
                         current);
        // Runs while the dialog counts as open, before its answer is made, so a test can change
        // the display file in between and have the chooser return the new display.
        if (duringChooser) duringChooser();
        return chooser();
    }
    PlayfileChooserResult NewOpenPFile(bool justNew, bool justOpen, bool check) override {
        opened.push_back("NewOpenPFile " + std::to_string(justNew) + std::to_string(justOpen) +
                         std::to_string(check));
        return playfile;
    }
    void DispOptions(DisplayDatabaseClass& d) override {
        opened.push_back("DispOptions " + d.DisplayName());
    }
    void GetDispInfo(DisplayDatabaseClass& d) override {
        opened.push_back("GetDispInfo " + d.DisplayName());
        // The hook gets the caller's own record by reference, so it can edit it as a user would in
        // the dialog.
        if (getInfo) getInfo(d);
    }

    static DisplayChooserResult chose(const std::string& name) { return {true, false, name}; }
};

class FixtureHost : public IPluginHost {
  public:
    // The one source for both queries, which return copies; setting loaded on an entry here
    // changes what the next query reports.
    std::vector<PluginFacts> plugins;
    std::vector<std::string> calls;
    std::function<void(IPlayfileDocument*)> onStart;

    std::vector<PluginFacts> GetAllPluginsInfo() override { return plugins; }
    std::vector<PluginFacts> GetLoadedPluginsInfo() override {
        std::vector<PluginFacts> out;
        for (const auto& p : plugins)
            if (p.loaded) out.push_back(p);
        return out;
    }
    void ExecutePlugInMethod(const std::string& id, const std::string& method) override {
        calls.push_back(method + " " + id);
    }
    void ExecuteMainStart(const std::string& id, IPlayfileDocument* active) override {
        // With a document the note reads like "StartPlugin id with Document 1"; without one the
        // part from " with" on is missing, and the hook below receives null.
        calls.push_back("StartPlugin " + id + (active ? " with " + active->CurrentFileName() : ""));
        if (onStart) onStart(active);
    }
    void ShowPluginForm() override { calls.push_back("ShowPluginForm"); }

    static PluginFacts plugin(const std::string& id, const std::string& name, bool loaded = true) {
        PluginFacts p;
        p.progId = id;
        p.descriptiveName = name;
        p.description = name + " description";
        p.loaded = loaded;
        return p;
    }
};

// Fresh registry keys and program-folder files of the editor for each test.
class EditorTest : public ::testing::Test {
  protected:
    // Clearing before as well as after the test removes what an aborted run left behind. A derived
    // SetUp has to call this one before it writes settings of its own.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        auto& s = RegistryStore::instance();
        (void)s.deleteKey(HKEY_CURRENT_USER, "Software\\Microsoft\\Lumicue3");
        (void)s.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex");
        (void)s.deleteKey(HKEY_LOCAL_MACHINE, "Software\\LumicueLite");
        // With an error code remove_all does not throw, and a missing entry is no error to it; it
        // also takes a directory together with its contents.
        std::error_code ec;
        const std::filesystem::path app(GetAppPath());
        for (const char* f :
             {"Displays.dat", "LumicueLite.ini", "NewEffects.ini", "TIPOFDAY.TXT", "doc"})
            std::filesystem::remove_all(app / f, ec);
    }

    // A display file with these displays (8 x 80 dots each).
    static void writeDisplays(const std::vector<std::string>& names) {
        // The stored displays are read first, so the new names join them: writing "Stage" after
        // "Lobby" keeps both.
        DisplayDatabaseClass db;
        (void)db.RetrieveAllDisplayInfoFromDisk();
        for (const auto& n : names) {
            const int16_t i = db.AddNewDisplay(n);
            ASSERT_GT(i, 0);
            // The setters below take no display number and act on the current display, so the new
            // one has to be made current first.
            db.CurrentDisplayNumber(i);
            db.DisplayWidth(80);
            db.DisplayType("12");
        }
        ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    }

    // "Lobby" (8 x 80 dots) current, as choosing it leaves the editor.
    static void chooseLobby(MainWindowLogic& logic) {
        // The fields are set by hand, without a dialog or a display file. A test that also reads
        // the record has to write "Lobby" as display 1 beforehand.
        CurrentDisplayState& d = logic.display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        d.iDisplayWidth = 80;
        d.iDisplayHeight = 8;
    }

    // A member, so the scripted boxes are in force from before SetUp until after TearDown.
    ScopedScriptedMessageBoxes boxes;
};

// The main window's logic over the fixtures, with a command router.
struct EditorRig {
    // Members are built in the order they are declared: main takes the three fixtures above it and
    // router takes main, so this order must stay. The callbacks capture this, so a rig has to
    // remain at the address where it was built.
    FixtureWindow window;
    FixtureDialogs dialogs;
    FixtureHost host;
    std::vector<std::string> actions;
    std::vector<int> denied;  // privileges the user lacks
    bool viewerFound = true;  // a program opens documents and web pages
    MainWindowLogic main;
    CommandRouter router;

    EditorRig()
        : main(
              window, dialogs, host,
              [this](int p, bool) {
                  // The list is read at each question, so a test can withdraw a privilege halfway
                  // through; an empty list grants everything. The callback's second argument plays
                  // no part.
                  for (int d : denied)
                      if (d == p) return false;
                  return true;
              },
              windowActions()),
          router(main) {
        main.companyName = [] { return std::string("Maker"); };
    }

    // Called while main is still being built. That works because it merely captures this in the
    // callbacks and reads no member yet.
    WindowActions windowActions() {
        WindowActions a;
        a.showMainWindow = [this] { actions.push_back("show"); };
        a.showTipOfDay = [this](bool s) { actions.push_back(s ? "tip at start" : "tip"); };
        a.setToolbarVisible = [this](bool v) {
            actions.push_back(v ? "toolbar on" : "toolbar off");
        };
        a.setStatusBarVisible = [this](bool v) {
            actions.push_back(v ? "status on" : "status off");
        };
        a.arrange = [this](int m) { actions.push_back("arrange " + std::to_string(m)); };
        a.showAbout = [this] { actions.push_back("about"); };
        a.customizeToolbars = [this] { actions.push_back("customize"); };
        a.panelTicks = [this](int n) { actions.push_back("ticks " + std::to_string(n)); };
        // The path is noted before viewerFound is returned, so an attempt that fails is on record
        // too.
        a.openDocumentFile = [this](const std::string& p) {
            actions.push_back("open " + p);
            return viewerFound;
        };
        a.openUrl = [this](const std::string& u) {
            actions.push_back("browse " + u);
            return viewerFound;
        };
        return a;
    }
};

}  // namespace lumi::editor::fx
