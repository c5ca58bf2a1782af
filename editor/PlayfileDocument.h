#pragma once

// One playfile document without its window: the playfile, the frame grid in
// memory, the deferred refresh, the thumbnail cache, the grid's input rules,
// the in-place effect and delay editors, the row operations with the frame
// clipboard that all documents share, the quick delays, opening, saving and
// printing, preview, transmission and validation. The window
// (frmPlayfileDocument) shows the grid and the editors and hands the user's
// gestures here; everything else it needs reaches it through DocumentPorts.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"
#include "core/playfile/FrameInfoClass.h"
#include "editor/CurrentDisplayState.h"
#include "editor/DocumentGrid.h"

namespace lumi {
class DisplayDatabaseClass;
class SettingsInfoClass;
}  // namespace lumi

namespace lumi::editor {

inline constexpr int kMaxDocumentFrames = 2000;
inline constexpr const char* kSchedulerProgId = "nyxScheduler.nyxSchedulerPlg";
inline constexpr int kPrivTransmit = 10;

// The editor's one frame clipboard, shared by every document.
std::shared_ptr<FrameInfoClass>& FrameClipboard();

// The panel size that the main window keeps for every document grid.
struct PanelState {
    int lPanelSize = 1;
    int lLastPanelSize = 1;
};

// The single-display connection record filled from a display record.
struct ConnectionFields {
    int16_t HowToConnect = 0;
    std::string CommPort;
    std::string BaudRate;
    std::string PhoneNumber;
    std::string IPAddress;
    int16_t dispID = 0;
};
// Every field from the record at the list's cursor.
ConnectionFields ConnectionFromRecord(const DisplayDatabaseClass& displays);

// The hidden preview control that draws thumbnails into the cache files.
class IThumbnailDrawer {
  public:
    virtual ~IThumbnailDrawer() = default;
    virtual void Reset() = 0;
    virtual void FileNameObject(FrameInfoClass* playfile) = 0;
    virtual int16_t DisplayNum() const = 0;
    virtual void DisplayNum(int16_t record) = 0;
    virtual void Magnification(int32_t factor) = 0;
    // -n draws frame n alone, -9999 every frame, into the cache files.
    virtual void PlayFromFrame(int16_t start) = 0;
    // Hands each picture written to a cache file to `sink` as well (frame,
    // picture), so that the grid need not read the file back; an empty
    // function stops it. A drawer without it leaves the grid to the files.
    virtual void WhenDrawn(std::function<void(int frame, const QImage& picture)> sink) {
        (void)sink;
    }
};

// A common dialog request: title, first folder, filter ("Desc|*.X|...").
struct FileRequest {
    bool save = false;
    std::string title;
    std::string initialDir;
    std::string filter;
};

// What the document needs of the world around it. Empty functions do nothing.
struct DocumentPorts {
    // Shared state of the main window.
    SettingsInfoClass* AppSettings = nullptr;
    CurrentDisplayState* display = nullptr;
    PanelState* panel = nullptr;
    std::function<void(int size)> SetPanelSize;
    std::function<void()> RefreshPluginHost;
    // The cache folder of the thumbnails, with a trailing separator.
    std::string tempFolder;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;

    // The 300 ms refresh timer and the 50 ms grid timer.
    std::function<void(bool on)> refreshTimer;
    std::function<bool()> refreshTimerOn;
    std::function<void(bool on)> gridTimer;

    // The window.
    std::function<void(const std::string& caption)> setCaption;
    std::function<void()> showWindow;
    std::function<void()> closeWindow;  // unloads without asking again
    std::function<void()> minimizeWindow;
    std::function<void()> restoreWindow;
    std::function<void(bool enabled)> setWindowEnabled;
    std::function<void(bool enabled)> setMainEnabled;
    std::function<void(bool busy)> hourglass;
    std::function<void()> letEventsRun;
    std::function<void()> focusDocument;

    // Dialogs and other windows.
    std::function<std::optional<std::string>(const FileRequest&)> fileDialog;
    // The frame editor on the playfile, modally, from that frame.
    std::function<void(DisplayDatabaseClass& displays, int16_t firstFrame, FrameInfoClass&)>
        frameEditor;
    std::function<void(FrameInfoClass&, DisplayDatabaseClass&)> properties;
    // The listing preview window; true when the user pressed Print.
    std::function<bool(FrameInfoClass&)> printPreview;
    // The printer dialog and printing of the listing; false when cancelled.
    std::function<bool(FrameInfoClass&)> print;
    // The new/open playfile dialog with only its open pages; nullopt on cancel.
    std::function<std::optional<std::string>()> choosePlayfile;
    // dlgQuickDelay: the delay box's text, or nullopt when cancelled.
    std::function<std::optional<std::string>()> quickDelay;
    // The display emulator, modally.
    std::function<void(const std::string& display, FrameInfoClass&, int16_t start)> preview;
    // The single-display transmission window, modally.
    std::function<void(FrameInfoClass&, DisplayDatabaseClass&, const ConnectionFields&)> transmit;
    // The chooser of several displays: a comma-separated list, "" when none.
    std::function<std::string()> chooseDisplays;
    std::function<void(FrameInfoClass&, const std::string& displays)> multipleTransmit;
    // The scheduler-mode confirmation: 6, 7, 2 or 0.
    std::function<int(const std::string& display, int flags, FrameInfoClass&)> confirmTransmit;
    std::function<bool(const std::string& progId)> isPluginLoaded;
    std::function<void(const std::string& progId, const std::string& method, const std::string& p1,
                       const std::string& p2)>
        executePluginMethod;
    // The login family's privilege check; true when granted.
    std::function<bool(int privilege, bool showMessage)> login;
    // The display list read from the display file.
    std::function<std::unique_ptr<DisplayDatabaseClass>()> readDisplays;
    // One picture of a movie, enlarged by the factor and fitted to w x h
    // pixels, written as a bitmap; false when it could not be made.
    std::function<bool(const std::string& movie, const std::string& bitmap, int factor, int w,
                       int h)>
        movieThumbnail;
    // The hidden preview control (not owned).
    IThumbnailDrawer* thumbnails = nullptr;
};

// Which in-place editor is open and where (twips over the grid).
enum class EditorList { None, Prefix, PrefixNoLoop, Suffix, SuffixNoLoop, Delay };
struct EditorPlace {
    EditorList list = EditorList::None;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // The delay box over the cell (delay editor only).
    bool delayBox = false;
    int boxLeft = 0;
    int boxTop = 0;
    int boxWidth = 0;
};

class PlayfileDocument {
  public:
    explicit PlayfileDocument(DocumentPorts ports);
    ~PlayfileDocument();
    PlayfileDocument(const PlayfileDocument&) = delete;
    PlayfileDocument& operator=(const PlayfileDocument&) = delete;

    // ---- State -------------------------------------------------------------
    FrameInfoClass& PlayfileFrameInformation() { return *playfile_; }
    FrameInfoClass* playfilePointer() { return playfile_.get(); }
    std::string CurrentFileName;
    bool bChanged = false;
    bool bSaveRowSizesNOW = false;
    int16_t iCurrentRow = 0;
    GridModel& grid() { return grid_; }
    const GridModel& grid() const { return grid_; }
    ListBoxData lstPrefix, lstSuffix, lstPrefixNoLoop, lstSuffixNoLoop, lstDelay;
    std::string txtDelay;
    bool refreshing() const { return bRefreshing_; }
    bool keepThumbnails() const { return bKeepThumbnails_ != 0; }
    bool firstRefresh() const { return bFirstRefresh_ != 0; }
    bool structureChanged() const { return bStructureChanged_ != 0; }
    int lRefreshCount() const { return lRefreshCount_; }
    bool rowDirty(int n) const;
    int displayType() const { return displayType_; }
    const std::string& tempFolder() const { return ports_.tempFolder; }
    // The tool tip the grid shows now.
    const std::string& toolTip() const { return toolTip_; }
    bool shiftDown() const { return bShiftDown_; }
    const EditorPlace& openEditor() const { return editor_; }
    DocumentPorts& ports() { return ports_; }

    // ---- Window life -----------------------------------------------------
    // Form_Load: panel size, cache files, playfile, first fill, lists.
    void Load();
    // Form_Activate.
    void Activate();
    // The caption of the list view.
    std::string ViewCaption() const;
    void ShowViewMode();
    // The last step of the layout; false for "Grid Problems".
    [[nodiscard]] bool SizeColumns();
    // The thumbnail cache file of frame n.
    std::string ThumbnailFile(int n) const;

    // ---- Public members --------------------------------------------------
    void ChangePanelSize(int newsize);
    void CheckForChange() { bKeepThumbnails_ = 1; }
    void RefreshMe();
    void RefreshNow();
    // A tick of the refresh timer.
    void RefreshTimerTick();
    // A tick of the grid timer.
    void GridTimerTick();
    void RandomizeAndValidate();
    std::string CurrentDisplay() const;
    void setdirty(int index);
    void SetDisplayType(int type) { displayType_ = type; }
    void SetPFtoChanged() { bChanged = true; }

    // ---- Files (open, save, print) ---------------------------------------
    void ShowProperties();
    void PrintPreview();
    void DoPrintFile();
    void OpenPlayfile(bool closeOrShowDependingOnSuccess);
    void OpenExistingFile(const std::string& theFileName);
    void SaveXML();
    void SavePlayfile();
    void SaveAsPlayfile();
    [[nodiscard]] bool LoadFile(const std::string& sFileName);
    // False when the write failed (the document stays changed).
    [[nodiscard]] bool WritePlayfile(const std::string& sFileName);
    // A name that counts as a playfile name ("...LQ3", capitals, 4+ chars).
    static bool IsPlayfileName(const std::string& name);
    // `name` with ".LQ3" added when its file name has no ending.
    static std::string WithPlayfileEnding(const std::string& name);

    // ---- Grid display ------------------------------------------------------
    void FillGrid(bool bShowImages, bool bShowFullPath);
    void RefreshThumbnails();

    // ---- Grid input --------------------------------------------------------
    // The user moved the cursor (EnterCell).
    void EnterCell(int row);
    // Left click at the pointer position recorded by MouseMove, and the
    // Enter key: the list to show over the cell, if any (the frame editor and
    // the quick file choice run inside).
    EditorPlace Click(int windowHeight);
    EditorPlace EnterKey(int windowHeight);
    void KeyDown(int keyCode, int shift);
    void KeyUp() { bShiftDown_ = false; }
    // The modifier state at a click.
    void ModifierHeld(bool held) { bShiftDown_ = held; }
    void MouseMove(double x, double y);
    // Right button: the cursor moves unless inside the selection; the
    // popup then opens.
    void RightButton(double x, double y);
    // Files dropped at (x, y) over the grid.
    void DropFiles(const std::vector<std::string>& files, double x, double y);
    // The frame editor for the current row.
    void EditFrame(bool frameEffects);
    // A picture, movie or command file for the current frame.
    void QuickSelectFile();

    // ---- In-place editors --------------------------------------------------
    void HideInPlaceEditors();
    void PickCellUnderPointer(int button, double x, double y);
    // Each returns where the list opens (in a window `windowHeight` high).
    EditorPlace OpenEntryEffectEditor(int windowHeight);
    EditorPlace OpenExitEffectEditor(int windowHeight);
    EditorPlace OpenDelayEditor(int windowHeight);
    // The selected entry of each list (the list's selection index).
    int selectedIndex(EditorList list) const;
    void selectIndex(EditorList list, int index);
    // Commits of the user's choice at `index` of the list.
    void CommitEntry(EditorList list, int index);
    void CommitExit(EditorList list, int index);
    void CommitDelayFromList(int index);
    void CommitDelayText(bool refresh);
    // The loop-count answer to a code (20001..20099).
    static int16_t LoopCodeFromAnswer(const std::optional<std::string>& answer);

    // ---- Rows and clipboard -----------------------------------------------
    void CopySelection();
    void CutSelection();
    void PasteSelection();
    void InsertRow();
    void InsertRowAfter();
    void RemoveRow();
    void ClearCells();
    void QuickSetDelays();
    void InsertPlayfileAtCurrentPosition(std::string& sFileName);
    void StoreGridRowHeights();
    // Frame `n`'s delay for inserted and blank frames (seconds x 1000).
    double DefaultDelayMs() const;

    // ---- Preview, transmission, validation ---------------------------------
    [[nodiscard]] bool ValidatePlayfile();
    void ShowPreview(int16_t& startFrame);
    void TransmitFile();
    void MultipleTransmitFile();
    // 1 = keep the window open, 0 = close.
    int AskToSaveDocument();
    // Form_QueryUnload: false when the closing is cancelled.
    [[nodiscard]] bool QueryUnload();

  private:
    // "Invalid file or corrupt file!", then the file's name and why it failed.
    std::string openFailureText(const std::string& file) const;
    std::string caption() const;
    bool displayReady() const;
    SettingsInfoClass& settings() const { return *ports_.AppSettings; }
    CurrentDisplayState& disp() const { return *ports_.display; }
    PanelState& panel() const { return *ports_.panel; }
    void timer(bool on) const;
    void letEventsRun() const;
    void deleteThumbnail(int n) const;
    std::pair<int, int> selectedRows() const;
    ListBoxData& listOf(EditorList list);
    const ListBoxData& listOf(EditorList list) const;
    EditorPlace placeListOverCell(EditorList list, int rowsDown, int windowHeight) const;
    void selectListEntryByCode(EditorList list, int code);
    void selectDelayEntry();
    EditorPlace openEffectEditor(bool entry, int windowHeight);
    void insertAt(int16_t frame);
    std::unique_ptr<DisplayDatabaseClass> currentDisplayList(bool* found = nullptr) const;

    DocumentPorts ports_;
    std::unique_ptr<FrameInfoClass> playfile_;
    GridModel grid_;
    std::array<int32_t, kMaxDocumentFrames + 1> lRowDirty_{};
    // The pictures drawn into the cache files by the last thumbnail refresh,
    // taken by the next fill in place of the files.
    std::vector<QImage> drawn_;
    std::array<int32_t, kMaxDocumentFrames + 1> lRowHeight_{};
    std::array<int16_t, kMaxDocumentFrames + 1> iRowType_{};
    std::vector<std::string> sRowTip_ = std::vector<std::string>(kMaxDocumentFrames + 1);
    std::array<int32_t, kGridColumns> lLastColWidth_{};
    bool bRefreshing_ = false;
    bool openedFromFile_ = false;
    bool waitedForDisplay_ = false;
    int32_t lRefreshCount_ = 0;
    int32_t bFirstRefresh_ = 0;
    int32_t bTimerRefresh_ = 0;
    int32_t bKeepThumbnails_ = 0;
    int32_t bStructureChanged_ = 0;
    int32_t bPanelChanging_ = 0;
    bool bLastViewWasList_ = false;
    bool bRowHeightsArmed_ = false;
    bool bShiftDown_ = false;
    bool bIgnoreListClick_ = false;
    double sngGridMouseX_ = 0;
    double sngGridMouseY_ = 0;
    int16_t iDelayEditRow_ = 0;
    int displayType_ = 0;
    std::string toolTip_;
    EditorPlace editor_;
    std::array<int, 6> listSelection_{-1, -1, -1, -1, -1, -1};
};

// The quick delay window's check when the focus leaves its box: the text it
// then holds and the range message, if one shows.
struct QuickDelayCheck {
    std::string text;
    std::optional<std::string> message;
};
QuickDelayCheck CheckQuickDelayText(const std::string& text, double minimumMs, double maximumMs);

}  // namespace lumi::editor
