#pragma once

// What the editor's logic needs of the world around it, as small interfaces:
// the active playfile documents, the plug-in host, the dialogs of the dialogs
// library, and the main window itself. The windows implement them; tests use
// fixtures.

#include <QImage>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

namespace lumi {
class DisplayDatabaseClass;
class FrameInfoClass;
}  // namespace lumi

namespace lumi::editor {

// A playfile document window, driven by the main window through these
// members only (the document's public members that the main window uses).
class IPlayfileDocument {
  public:
    virtual ~IPlayfileDocument() = default;

    // What plug-ins receive as the active document (reached by member name).
    virtual QObject* automationObject() = 0;

    virtual FrameInfoClass& PlayfileFrameInformation() = 0;
    virtual std::string CurrentFileName() const = 0;
    virtual void CurrentFileName(const std::string& name) = 0;
    virtual bool bChanged() const = 0;
    virtual void bChanged(bool changed) = 0;
    // Width of grid column 0 to 4 in twips.
    virtual int ColWidth(int column) const = 0;
    // 0 normal, 1 minimized, 2 maximized.
    virtual int WindowState() const = 0;
    virtual void WindowState(int state) = 0;

    virtual void ChangePanelSize(int newsize) = 0;
    virtual void SaveCurrentPosition() = 0;
    virtual void CheckForChange() = 0;
    virtual void RefreshMe() = 0;
    virtual void RefreshNow() = 0;
    virtual void CopySelection() = 0;
    virtual void CutSelection() = 0;
    virtual void PasteSelection() = 0;
    virtual void InsertRow() = 0;
    virtual void InsertRowAfter() = 0;
    virtual void RemoveRow() = 0;
    virtual void ClearCells() = 0;
    virtual void ShowProperties() = 0;
    virtual void PrintPreview() = 0;
    virtual void DoPrintFile() = 0;
    virtual void OpenExistingFile(const std::string& theFileName) = 0;
    virtual void SavePlayfile() = 0;
    virtual void SaveAsPlayfile() = 0;
    virtual void ShowPreview(int startFrame) = 0;
    virtual void TransmitFile() = 0;
    virtual void MultipleTransmitFile() = 0;
    [[nodiscard]] virtual bool ValidatePlayfile() = 0;
    virtual void CloseWithOutSave() = 0;
    virtual void RandomizeAndValidate() = 0;
    virtual void QuickSetDelays() = 0;
    virtual void InsertPlayfileAtCurrentPosition(const std::string& sFileName) = 0;
    virtual void SetPFtoChanged() = 0;
    // The document's own closing question ("Save Changes Reminder!" when it
    // has unsaved changes); false when the user cancelled.
    [[nodiscard]] virtual bool QueryClose() = 0;
};

// One installed plug-in as the host reports it.
struct PluginFacts {
    std::string progId;           // sPluginNames
    std::string descriptiveName;  // sDescriptiveName
    std::string description;      // sPluginDescriptions
    QImage picture;               // sPluginPicture
    bool loaded = false;          // bIsLoaded
};

class IPluginHost {
  public:
    virtual ~IPluginHost() = default;
    virtual std::vector<PluginFacts> GetAllPluginsInfo() = 0;
    virtual std::vector<PluginFacts> GetLoadedPluginsInfo() = 0;
    // The plug-in's named request with two empty texts and False.
    virtual void ExecutePlugInMethod(const std::string& progId, const std::string& method) = 0;
    // The plug-in's StartPlugin with the document's object (or none).
    virtual void ExecuteMainStart(const std::string& progId, IPlayfileDocument* active) = 0;
    // The privilege check, then the Plug-in Manager, modally.
    virtual void ShowPluginForm() = 0;
};

// What the display chooser reports.
struct DisplayChooserResult {
    bool DisplayChosen = false;
    bool Cancelled = true;
    std::string ChosenDisplayName;
};

// What the new/open playfile dialog reports.
struct PlayfileChooserResult {
    bool Cancelled = true;
    bool DoNewFile = false;
    std::string OpenFile;
};

// The dialogs of the dialogs library that the main window opens. Each member
// names the class it stands for.
class IEditorDialogs {
  public:
    virtual ~IEditorDialogs() = default;
    // clsFrm_NewOpenDisp, shown modally.
    virtual DisplayChooserResult NewOpenDisp(bool newDisplay, bool checkForShowNextTime,
                                             const std::string& currentDisplayName) = 0;
    // clsFrm_New_Open_PFile, shown modally.
    virtual PlayfileChooserResult NewOpenPFile(bool justShowNew, bool justShowOpen,
                                               bool checkForShowNextTime) = 0;
    // clsFrm_Disp_Options with the list positioned on the current display.
    virtual void DispOptions(DisplayDatabaseClass& dispData) = 0;
    // clsFrm_Get_Disp_Info with UpdateDisplayData set.
    virtual void GetDispInfo(DisplayDatabaseClass& dispData) = 0;
};

// The main window as its logic sees it: the multiple-document frame and the
// few window facts the commands change.
class IMainWindow {
  public:
    virtual ~IMainWindow() = default;
    // The active child window when it is a playfile document, else null.
    virtual IPlayfileDocument* activeDocument() = 0;
    virtual bool hasActiveChild() = 0;
    // Every open document window, in window order.
    virtual std::vector<IPlayfileDocument*> documents() = 0;
    // `doc` is still open: a loop over documents() that lets boxes or events
    // run between them asks before each one (one may have closed meanwhile).
    bool isOpen(const IPlayfileDocument* doc) {
        for (const IPlayfileDocument* d : documents())
            if (d == doc) return true;
        return false;
    }
    // Every loaded window of the editor: the main window, the documents and
    // any other window.
    virtual int loadedWindowCount() = 0;
    // A new document window, loaded and hidden; null when none can be made.
    virtual IPlayfileDocument* createDocument() = 0;
    virtual void showDocument(IPlayfileDocument& doc) = 0;
    virtual void bringToFront(IPlayfileDocument& doc) = 0;
    // Closes the active child window; false when it refused.
    virtual bool closeActiveChild() = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void letEventsRun() = 0;
};

}  // namespace lumi::editor
