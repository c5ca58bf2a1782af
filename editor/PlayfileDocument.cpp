/*
 * Runs one playfile document: a grid with one row per frame, the lists that open over its cells,
 * and the file, clipboard and transmit commands. Row n of the grid is frame n of the playfile, row
 * 0 the headings. Most edits change the playfile and then call RefreshMe, which just starts a
 * timer; its tick runs RefreshNow, which draws thumbnails first and fills the grid from them
 * second. Many playfile calls act on its current frame, so methods set that before reading or
 * writing. Window, dialogs, timers and transmission are reached through the functions in ports_.
 */
#include "editor/PlayfileDocument.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/controldata/DelayList.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "core/settings/SettingsInfoClass.h"
#include "editor/PickLists.h"
#include "editor/ScopedDisable.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace lumi::editor {
namespace {

constexpr const char* kLimitText = "You can not have more than 2000 frames in a playfile!";
constexpr const char* kLimitTitle = "Playfile Frame Limit Notification";
constexpr const char* kEmptyText = "This playfile is empty, are you sure you want to save?";
constexpr const char* kEmptyTitle = "Empty File Warning";
constexpr const char* kNoDisplayTransmit = "You must Choose a Display To Transmit To!";

// The ending must be given in capitals, as just the name is raised: "clip.avi" matches "AVI", but
// no name would match "avi". The dot is not checked.
bool endsWithNoCase(const std::string& name, const char* ending) {
    const std::string e = ending;
    return name.size() >= e.size() && toUpper(name.substr(name.size() - e.size())) == e;
}

// False for an empty path and for a folder. The error code forms of the calls keep a bad path from
// throwing.
bool fileThere(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

}  // namespace

// One clipboard for the whole program, so frames copied in one document can be pasted in another.
// It is null until something is stored, which PasteSelection tests.
std::shared_ptr<FrameInfoClass>& FrameClipboard() {
    static std::shared_ptr<FrameInfoClass> clipboard;
    return clipboard;
}

ConnectionFields ConnectionFromRecord(const DisplayDatabaseClass& displays) {
    ConnectionFields c;
    c.HowToConnect = displays.ConnectionMethod();
    c.CommPort = displays.CommPort();
    c.BaudRate = displays.BaudRate();
    c.PhoneNumber = displays.PhoneNumber();
    c.IPAddress = displays.IPAddress();
    const double id = roundHalfEven(Val(displays.DisplayIDs()));
    // The range is checked before the cast, because converting a double that int16_t cannot hold
    // is undefined. An ID of 40000 becomes 0; "2.5" has already been rounded to the even 2.
    c.dispID = id >= -32768 && id <= 32767 ? static_cast<int16_t>(id) : 0;
    return c;
}

PlayfileDocument::PlayfileDocument(DocumentPorts ports)
    : ports_(std::move(ports)), playfile_(std::make_unique<FrameInfoClass>()) {
    // The callback holds `this`, so the document must stay at its address for as long as the grid
    // can call it.
    grid_.onEnterCell = [this](int row) { EnterCell(row); };
}

PlayfileDocument::~PlayfileDocument() = default;

// A row number outside the table counts as not dirty, so callers may pass grid rows unchecked.
bool PlayfileDocument::rowDirty(int n) const {
    return n >= 0 && n <= kMaxDocumentFrames && lRowDirty_[static_cast<size_t>(n)] == 1;
}

void PlayfileDocument::timer(bool on) const {
    if (ports_.refreshTimer) ports_.refreshTimer(on);
}

void PlayfileDocument::letEventsRun() const {
    if (ports_.letEventsRun) ports_.letEventsRun();
}

// Files are named by frame number: frame 7 has lumicue7.bmp. After rows are inserted or removed a
// file may therefore show another frame's picture, which is why such edits clear bKeepThumbnails_.
// The folder must end with its separator, as none is added here.
std::string PlayfileDocument::ThumbnailFile(int n) const {
    return ports_.tempFolder + "lumicue" + std::to_string(n) + ".bmp";
}

void PlayfileDocument::deleteThumbnail(int n) const {
    std::error_code ec;
    fs::remove(ThumbnailFile(n), ec);  // a missing file is no failure here
}

bool PlayfileDocument::displayReady() const {
    return !disp().sCurrentDisplay.empty() && disp().bDisplayChosen;
}

// Settings hold the default in seconds, frames in milliseconds: 3 becomes 3000.
double PlayfileDocument::DefaultDelayMs() const {
    // Formed in 32 bits: a default above 32 seconds is kept, not lost.
    return static_cast<double>(static_cast<int32_t>(settings().DefaultDelay()) * 1000);
}

// ---- Window life ----------------------------------------------------------

void PlayfileDocument::Load() {
    DetectNewEffectsFile();
    // Stays off until RefreshNow has filled the grid and switches it on again.
    if (ports_.gridTimer) ports_.gridTimer(false);
    // A missing, unreadable or out-of-range value ends up as panel size 1, the accepted range
    // being 1 to 4. Displays 8 or 16 dots high then get at least 2.
    int size = static_cast<int>(Val(GetRegValue("Lumicue3", "PanelSize", "Panelsize", "1")));
    if (size < 1 || size > 4) size = 1;
    lRefreshCount_ = 0;
    if ((disp().iDisplayHeight == 8 || disp().iDisplayHeight == 16) && size < 2) size = 2;
    panel().lPanelSize = size;
    if (ports_.SetPanelSize) ports_.SetPanelSize(size);
    if (ports_.RefreshPluginHost) ports_.RefreshPluginHost();
    disp().lGridDisplayCount = 0;
    // Equal to the current size, so that the first RefreshThumbnails does not see a change of
    // panel size.
    panel().lLastPanelSize = size;
    // Clears files left from before for each possible frame number, not just the frames in use:
    // RefreshThumbnails may accept a file that exists as that frame's finished thumbnail.
    for (int n = 1; n <= kMaxDocumentFrames; ++n) deleteThumbnail(n);
    playfile_ = std::make_unique<FrameInfoClass>();
    // The new playfile's blank frames take the default delay now, so that the
    // first fill shows what the playfile holds while the first refresh waits
    // (a modal dialog open at the start).
    for (int16_t n = 1; n <= playfile_->TotalFrames(); ++n) {
        playfile_->CurrentFrame(n);
        if (playfile_->FrameType() == 0 && playfile_->DelayTime() == 0)
            playfile_->DelayTime(DefaultDelayMs());
    }
    // Quick first fill without movie pictures or full paths, so that the rows show before the
    // first timed refresh.
    FillGrid(false, false);
    FillDocumentPickLists(&lstPrefix, &lstSuffix, &lstPrefixNoLoop, &lstSuffixNoLoop, lstDelay,
                          settings());
    playfile_->CurrentFileName(CurrentFileName);
    playfile_->CurrentFrame(iCurrentRow);
    // FillGrid leaves iCurrentRow on the last frame it wrote, so the start row is set after it.
    iCurrentRow = 1;
    // Set before the refresh is asked for and cleared by the timer tick after drawing. While it is
    // set, FillGrid sizes the rows and the picture column from the display.
    bFirstRefresh_ = 1;
    RefreshMe();
    // From here on StoreGridRowHeights may write; before this the grid's heights are not worth
    // keeping.
    bSaveRowSizesNOW = true;
}

void PlayfileDocument::Activate() {
    settings().WizardMode(false);
    settings().ShowImages(true);
}

// A legacy playfile named old.LQ3 gives "List View of LEGACY FILE : old.LQ3".
std::string PlayfileDocument::ViewCaption() const {
    return std::string("List View of ") + (playfile_->IsLegacy() ? "LEGACY FILE : " : "") +
           CurrentFileName;
}

void PlayfileDocument::ShowViewMode() {
    if (ports_.setCaption) ports_.setCaption(ViewCaption());
}

bool PlayfileDocument::SizeColumns() {
    if (SizeGridColumns(grid_, ports_.twipsPerPixelX, disp().iDisplayWidth, panel().lPanelSize))
        return true;
    MsgBox("Grid Problems");
    return false;
}

// ---- Refresh --------------------------------------------------------------

void PlayfileDocument::RefreshMe() {
    // Asks for a refresh without doing one. Several calls before the next tick end in a single
    // redraw, since a timer that is already running is left alone.
    const bool running = ports_.refreshTimerOn && ports_.refreshTimerOn();
    if (!running) timer(true);
}

void PlayfileDocument::RefreshTimerTick() {
    // Without a current display there is nothing to draw with: the refresh
    // (the first one included) waits for the display's choice.
    if (bRefreshing_ || !displayReady()) {
        // A tick during a running refresh is dropped. One without a display leaves a note, so that
        // the panel rule is applied once a display has been chosen. Either way the timer stops,
        // and a later RefreshMe has to start it again.
        if (!bRefreshing_) waitedForDisplay_ = true;
        timer(false);
        return;
    }
    if (waitedForDisplay_) {
        // The panel rule of the load, now that the display is known.
        waitedForDisplay_ = false;
        if ((disp().iDisplayHeight == 8 || disp().iDisplayHeight == 16) && panel().lPanelSize < 2) {
            // This now differs from lLastPanelSize, so RefreshThumbnails drops thumbnails made at
            // the smaller size.
            panel().lPanelSize = 2;
            if (ports_.SetPanelSize) ports_.SetPanelSize(2);
        }
    }
    const ScopedDisable window(ports_.setWindowEnabled);
    // One tick, one refresh: stopped before the work, so that a RefreshMe called meanwhile can
    // start it anew.
    timer(false);
    ++lRefreshCount_;
    bTimerRefresh_ = 1;
    const ScopedDisable timerRun([this](bool done) {
        if (done) bTimerRefresh_ = 0;
    });
    RefreshNow();
    // Cleared after RefreshNow, because FillGrid reads it for each row.
    bFirstRefresh_ = 0;
}

void PlayfileDocument::RefreshNow() {
    if (!displayReady()) return;
    // Marks the refresh as running until the method is left, whichever way. FillGrid lets events
    // run, and this flag turns away the timer ticks and row commands that may arrive then.
    const ScopedDisable busy([this](bool idle) {
        bRefreshing_ = !idle;
        if (ports_.hourglass) ports_.hourglass(!idle);
    });
    // Must come before FillGrid, which takes its dirty marks and pictures from lRowDirty_ and
    // drawn_.
    RefreshThumbnails();
    if (ports_.hourglass) ports_.hourglass(true);
    HideInPlaceEditors();
    // Rebuilt at each refresh, so that a changed minimum, maximum or step in the settings shows
    // up.
    FillDelayList(lstDelay, settings());
    ShowViewMode();
    // The first time, the grid's selection is set from iCurrentRow; after that iCurrentRow follows
    // the selection.
    if (!bLastViewWasList_) grid_.RowSel(iCurrentRow);
    iCurrentRow = static_cast<int16_t>(grid_.RowSel());
    bLastViewWasList_ = true;
    // The first refresh after the load just arms the storing, as the grid has not had its
    // display-based heights yet. Later ones save the heights before FillGrid runs, so that rows
    // sized by the user are kept in the playfile.
    if (bRowHeightsArmed_)
        StoreGridRowHeights();
    else if (bSaveRowSizesNOW)
        bRowHeightsArmed_ = true;
    // The selection is read before FillGrid, which moves the grid's row and column while it
    // writes.
    const int row = iCurrentRow;
    const int col = grid_.Col();
    const int colSel = grid_.ColSel();
    const int rowSel = grid_.RowSel();
    FillGrid(settings().ShowImages(), settings().ShowFullPath());
    // The playfile may have shrunk. With row 10 selected and 7 frames left, Rows() is 8, and 7 <
    // 10 selects row 7, the last one.
    if (grid_.Rows() - 1 < row) {
        iCurrentRow = static_cast<int16_t>(grid_.Rows() - 1);
        grid_.Row(grid_.Rows() - 1);
    } else {
        grid_.Row(row);
        grid_.Col(col);
        iCurrentRow = static_cast<int16_t>(row);
    }
    if (grid_.Rows() - 1 >= rowSel) {
        grid_.RowSel(rowSel);
        grid_.ColSel(colSel);
    }
    // FillGrid walked the playfile to its last frame; this brings it back to the selected row.
    playfile_->CurrentFrame(iCurrentRow);
    if (ports_.gridTimer) ports_.gridTimer(true);
}

// Redraws at once through RefreshNow and also leaves a timed refresh pending. bPanelChanging_
// makes FillGrid give the rows and the picture column new sizes, even where the user had set them.
void PlayfileDocument::ChangePanelSize(int newsize) {
    bPanelChanging_ = 1;
    if ((disp().iDisplayHeight == 8 || disp().iDisplayHeight == 16) && newsize < 2) newsize = 2;
    panel().lPanelSize = newsize;
    bKeepThumbnails_ = 0;
    for (int c = 0; c < kGridColumns; ++c)
        lLastColWidth_[static_cast<size_t>(c)] = grid_.ColWidth(c);
    if (ports_.SetPanelSize) ports_.SetPanelSize(newsize);
    RefreshMe();
    RefreshNow();
    // FillGrid clears this too, but RefreshNow returns before reaching it when no display is
    // ready.
    bPanelChanging_ = 0;
}

void PlayfileDocument::RandomizeAndValidate() {
    playfile_->RandomizeFXAndValidateFrames();
    RefreshMe();
    bChanged = true;
}

std::string PlayfileDocument::CurrentDisplay() const { return disp().sCurrentDisplay; }

// Deleting the file is what carries over to the next refresh: RefreshThumbnails wipes the marks
// first and then marks a frame that is not blank when its file is missing. Row 0, the headings, is
// ignored.
void PlayfileDocument::setdirty(int index) {
    if (index < 1 || index > kMaxDocumentFrames) return;
    deleteThumbnail(index);
    lRowDirty_[static_cast<size_t>(index)] = 1;
}

// ---- Grid display ------------------------------------------------------------

void PlayfileDocument::RefreshThumbnails() {
    // Works in three steps: mark the frames that need a picture, prepare the drawer when display
    // or panel size has changed, then draw the marked frames. Pictures arrive in drawn_ through a
    // callback, and FillGrid collects them.
    disp().lGridDisplayCount = disp().lDisplayCount;
    const int16_t remembered = playfile_->CurrentFrame();
    lRowDirty_.fill(0);
    drawn_.clear();
    IThumbnailDrawer* kvP = ports_.thumbnails;
    // Thumbnails made for another panel size or another display cannot be reused.
    if (panel().lLastPanelSize != panel().lPanelSize ||
        (kvP && kvP->DisplayNum() != disp().iDisplayNumber))
        bKeepThumbnails_ = 0;
    int count = 0;
    int lastGraphicText = 0;
    const int total = playfile_->TotalFrames();
    for (int n = 1; n <= total && n <= kMaxDocumentFrames; ++n) {
        playfile_->CurrentFrame(static_cast<int16_t>(n));
        const int32_t type = playfile_->FrameType();
        // Type 3 is a frame with both text and picture; the last one found is used below to
        // prepare the drawer.
        if (type == 3) lastGraphicText = n;
        std::error_code ec;
        const std::string f = ThumbnailFile(n);
        // A file that exists is kept or dropped according to bKeepThumbnails_, whatever the
        // frame's type. Without a file, a frame is marked unless it is blank (type 0).
        if (fs::exists(f, ec)) {
            if (!bKeepThumbnails_) {
                fs::remove(f, ec);
                lRowDirty_[static_cast<size_t>(n)] = 1;
                ++count;
            }
        } else if (type != 0) {
            lRowDirty_[static_cast<size_t>(n)] = 1;
            ++count;
        }
    }
    // With no drawer the marks still stand, and FillGrid uses the thumbnail files it can load.
    if (!kvP) {
        playfile_->CurrentFrame(remembered);
        return;
    }
    kvP->Reset();
    kvP->FileNameObject(playfile_.get());
    // One slot per frame number, with slot 0 unused, so that frame n is found at index n.
    drawn_.assign(static_cast<size_t>(kMaxDocumentFrames + 1), QImage());
    kvP->WhenDrawn([this](int frame, const QImage& picture) {
        if (frame >= 1 && frame <= kMaxDocumentFrames)
            drawn_[static_cast<size_t>(frame)] = picture.convertToFormat(QImage::Format_RGB32);
    });
    if (ports_.hourglass) ports_.hourglass(true);
    // A new display takes the same path as a new panel size; -1 matches no real size. This has to
    // be tested before the next line makes the numbers equal.
    if (kvP->DisplayNum() != disp().iDisplayNumber) panel().lLastPanelSize = -1;
    kvP->DisplayNum(disp().iDisplayNumber);
    if (panel().lLastPanelSize != panel().lPanelSize) {
        if (lastGraphicText > 0) {
            // Drawn once as text only, then given back its picture.
            kvP->Reset();
            kvP->Magnification(panel().lPanelSize);
            // The frame is changed in place for this one drawing: type 2 and no picture name. Both
            // must be put back afterwards, or the playfile would lose its picture.
            playfile_->CurrentFrame(static_cast<int16_t>(lastGraphicText));
            playfile_->FrameType(2);
            const std::string picture = playfile_->PicturefileName();
            playfile_->PicturefileName("");
            kvP->PlayFromFrame(static_cast<int16_t>(-lastGraphicText));
            // Selected again, since drawing may have moved the current frame, and the two
            // restoring calls act on whichever frame is current.
            playfile_->CurrentFrame(static_cast<int16_t>(lastGraphicText));
            playfile_->PicturefileName(picture);
            playfile_->FrameType(3);
        }
        panel().lLastPanelSize = panel().lPanelSize;
    }
    playfile_->CurrentFrame(remembered);
    kvP->Reset();
    kvP->Magnification(panel().lPanelSize);
    // Up to 8 marked frames are drawn one by one, each asked for by its negated number; from 9 on,
    // a single call with -9999 takes their place.
    if (count <= 8) {
        for (int n = 1; n <= total && n <= kMaxDocumentFrames; ++n)
            if (lRowDirty_[static_cast<size_t>(n)] == 1)
                kvP->PlayFromFrame(static_cast<int16_t>(-n));
    } else {
        kvP->PlayFromFrame(-9999);
    }
    // The callback holds `this` and writes to drawn_, so it is removed as soon as drawing is over.
    kvP->WhenDrawn(nullptr);
    playfile_->CurrentFrame(remembered);
}

void PlayfileDocument::FillGrid(bool bShowImages, bool bShowFullPath) {
    // No repainting until all rows are written; switched on again at the end.
    grid_.Redraw = false;
    // One more row than frames, for the headings.
    grid_.Rows(playfile_->TotalFrames() + 1);
    if (!bKeepThumbnails_) grid_.Clear();
    const int p = ports_.twipsPerPixelX;
    const int q = ports_.twipsPerPixelY;
    // Read after the row count was set, and checked against the grid's size again before it is put
    // back.
    const int rememberedRow = grid_.Row();
    const int rememberedCol = grid_.Col();
    grid_.Cols(kGridColumns);
    static const char* const kHeaders[] = {"*", "Appear Mode", "Frame Info", "Delay",
                                           "Disappear Mode"};
    for (int c = 0; c < kGridColumns; ++c) grid_.TextMatrix(0, c, kHeaders[c]);
    // A function and not a fixed value: the loop below may lower iDisplayHeight to 64, and later
    // calls must use the lowered height.
    auto heightNow = [&] { return SizedRowHeight(disp().iDisplayHeight, q, panel().lPanelSize); };
    const int H = heightNow();
    const int total = playfile_->TotalFrames();
    for (int n = 1; n <= total; ++n) {
        playfile_->CurrentFrame(static_cast<int16_t>(n));
        letEventsRun();
        grid_.TextMatrix(n, 0, std::to_string(n));
        grid_.Row(n);
        // Just rows without a size get the default, so heights dragged by the user stay.
        if (grid_.RowHeight(n) == kUnsizedRowHeight) grid_.RowHeight(n, H);
        // Capped at 32000 because the playfile stores the height in 16 bits, which end at 32767.
        if (playfile_->RowHeightForGrid() == 0)
            playfile_->RowHeightForGrid(static_cast<int16_t>(std::min(grid_.RowHeight(n), 32000)));
        grid_.TextMatrix(n, 1, FrameInfoClass::ConvertPrefixCodeToString(playfile_->PrefixCode()));
        grid_.TextMatrix(n, 4, FrameInfoClass::ConvertSuffixCodeToString(playfile_->SuffixCode()));
        const int32_t type = playfile_->FrameType();
        // A new document's blank frames start with the default delay; a
        // playfile read from disk keeps every delay it holds.
        if (bFirstRefresh_ && type == 0 && !openedFromFile_ && playfile_->DelayTime() == 0)
            playfile_->DelayTime(DefaultDelayMs());
        grid_.TextMatrix(n, 3, DelayCellText(playfile_->DelayTime()));
        playfile_->CurrentFileName(CurrentFileName);
        const bool inTables = n <= kMaxDocumentFrames;
        const size_t k = static_cast<size_t>(n);
        if (inTables) {
            // Remembered per row, so that GridTimerTick can show the tip and test the type without
            // moving the playfile's current frame.
            sRowTip_[k] = type == 4 ? playfile_->commandfile() : playfile_->PicturefileName();
            iRowType_[k] = static_cast<int16_t>(type);
        }
        grid_.TextMatrix(n, 2, "");
        const bool dirty = inTables && lRowDirty_[k] == 1;
        QImage drawn;
        // Takes the picture over by swapping, which leaves the slot empty and copies no pixels.
        if (dirty && k < drawn_.size()) drawn.swap(drawn_[k]);
        // A marked movie frame gets its thumbnail from the movie itself, written over the frame's
        // thumbnail file. The cell's size is turned from twips into pixels for it: 3840 twips at
        // 15 per pixel make 256.
        if (bShowImages && (type == 1 || type == 3) && IsMovieFile(playfile_->PicturefileName()) &&
            dirty && ports_.movieThumbnail) {
            drawn = QImage();  // the file now holds the movie's picture
            // Set before h is computed, so that the picture is fitted to the row's new height.
            if (bFirstRefresh_ || bPanelChanging_) grid_.RowHeight(n, heightNow());
            const int w = static_cast<int>(std::lround(grid_.ColWidth(2) / static_cast<double>(p)));
            const int h =
                static_cast<int>(std::lround(grid_.RowHeight(n) / static_cast<double>(q)));
            (void)ports_.movieThumbnail(playfile_->PicturefileName(), ThumbnailFile(n),
                                        panel().lPanelSize, w, h);
        }
        grid_.TextMatrix(n, 2, SoundLine(playfile_->AudioFile(), bShowFullPath));
        if (type == 0) {
            grid_.CellPicture(n, QImage());
        } else if (dirty) {
            // A picture from the drawer comes first; without one the thumbnail file is read. If
            // neither gives a picture the cell is left as it is, and rows that are not dirty are
            // not touched at all.
            const QImage picture =
                drawn.isNull() ? QImage(QString::fromStdString(ThumbnailFile(n)), "BMP") : drawn;
            if (!picture.isNull()) grid_.CellPicture(n, picture);
        }
        if (lRefreshCount_ < 22222) {
            // The limit of 64 by 256 dots is written into the shared display data itself, so code
            // that runs later sees the limited size too.
            if (disp().iDisplayHeight > 64) disp().iDisplayHeight = 64;
            if (disp().iDisplayWidth > 256) disp().iDisplayWidth = 256;
            grid_.Col(2);
            // The first refresh sizes each row. Later ones size a row just when it has no height
            // yet or the panel size is changing. The column's width is in twips: 128 dots at 15
            // twips and panel size 2 make 3840.
            if (bFirstRefresh_) {
                grid_.RowHeight(n, heightNow());
                // Recorded at once, or GridTimerTick would take the new height for a drag by the
                // user.
                if (inTables) lRowHeight_[k] = grid_.RowHeight(n);
                grid_.ColWidth(2, disp().iDisplayWidth * p * panel().lPanelSize);
            } else if (grid_.RowHeight(n) == kUnsizedRowHeight || bPanelChanging_) {
                grid_.RowHeight(n, heightNow());
                if (inTables) lRowHeight_[k] = grid_.RowHeight(n);
                if (bPanelChanging_)
                    grid_.ColWidth(2, disp().iDisplayWidth * p * panel().lPanelSize);
            }
        }
        // Ends on the last frame. Callers that care about the selected row must set iCurrentRow
        // again after the fill.
        iCurrentRow = static_cast<int16_t>(n);
        grid_.Col(2);
    }
    // A remembered place that no longer exists, or that was a heading, becomes row 1 and column 2.
    grid_.Row(rememberedRow > 0 && rememberedRow < grid_.Rows() ? rememberedRow : 1);
    grid_.Col(rememberedCol > 0 && rememberedCol < grid_.Cols() ? rememberedCol : 2);
    drawn_.clear();
    grid_.Redraw = true;
    bPanelChanging_ = 0;
    bStructureChanged_ = 0;
    grid_.touch();
}

void PlayfileDocument::GridTimerTick() {
    bool marked = false;
    const int rows = std::min(grid_.Rows(), kMaxDocumentFrames + 1);
    // Notices rows and columns dragged by the user by comparing their sizes with those of the last
    // tick. Picture rows (type 1) whose cell changed are marked to be drawn again. Skipped during
    // a panel change, when the sizes move without the user.
    if (!bPanelChanging_) {
        for (int r = 0; r < rows; ++r) {
            const size_t k = static_cast<size_t>(r);
            // A recorded height of 0 means nothing has been recorded yet, so it is no sign of a
            // change.
            if (grid_.RowHeight(r) != lRowHeight_[k] && lRowHeight_[k] != 0 && iRowType_[k] == 1) {
                setdirty(r);
                marked = true;
            }
        }
        if (grid_.ColWidth(2) != lLastColWidth_[2] && lLastColWidth_[2] != 0) {
            for (int r = 0; r < rows; ++r)
                if (iRowType_[static_cast<size_t>(r)] == 1) {
                    setdirty(r);
                    marked = true;
                }
        }
    }
    if (marked) RefreshMe();
    // Run after the comparison above; recording first would hide each change.
    auto recordHeights = [&] {
        for (int r = 0; r < rows; ++r) lRowHeight_[static_cast<size_t>(r)] = grid_.RowHeight(r);
    };
    bool widthsMoved = false;
    for (int c = 0; c < kGridColumns; ++c)
        if (grid_.ColWidth(c) != lLastColWidth_[static_cast<size_t>(c)]) widthsMoved = true;
    // While a width is changing, the new sizes are recorded and the tool tip is left for a later
    // tick.
    if (widthsMoved) {
        for (int c = 0; c < kGridColumns; ++c)
            lLastColWidth_[static_cast<size_t>(c)] = grid_.ColWidth(c);
        recordHeights();
        return;
    }
    recordHeights();
    const int w0 = grid_.ColWidth(0), w1 = grid_.ColWidth(1), w2 = grid_.ColWidth(2);
    // The tip belongs to the Frame Info column, so the pointer must lie between the right edge of
    // column 1 and that of column 2.
    if (sngGridMouseX_ < w0 + w1 || sngGridMouseX_ > w0 + w1 + w2) {
        toolTip_.clear();
        return;
    }
    // Adds up row heights from TopRow, starting below a heading row counted as kUnsizedRowHeight
    // high. With a start of 300 and rows of 500, a pointer at 900 lies between 800 and 1300, in
    // the second row shown. A pointer exactly on a border matches no row.
    int top = kUnsizedRowHeight;
    int found = -1;
    for (int r = grid_.TopRow(); r < grid_.Rows(); ++r) {
        const int bottom = top + grid_.RowHeight(r);
        if (top < sngGridMouseY_ && sngGridMouseY_ < bottom) {
            found = r;
            break;
        }
        top = bottom;
    }
    // The tip tables end at kMaxDocumentFrames.
    if (found < 0 || found > kMaxDocumentFrames) {
        toolTip_.clear();
        return;
    }
    const int type = iRowType_[static_cast<size_t>(found)];
    // Blank frames and text frames name no file, so they have no tip.
    if (type == 0 || type == 2)
        toolTip_.clear();
    else
        toolTip_ = sRowTip_[static_cast<size_t>(found)];
}

// ---- Files -----------------------------------------------------------------

std::string PlayfileDocument::WithPlayfileEnding(const std::string& name) {
    // Looks for a dot in the file's own name and not in its folders: "Show" becomes "Show.LQ3",
    // while "Show.old" stays as typed. A path without a file name is returned unchanged.
    const std::string base = GetFileNameFromString(name);
    if (base.empty() || base.find('.') != std::string::npos) return name;
    return name + ".LQ3";
}

bool PlayfileDocument::IsPlayfileName(const std::string& name) {
    // Compares exactly, so "show.lq3" is not accepted and SavePlayfile sends it to Save As. The
    // bare name "LQ3" fails on its length.
    return name.size() > 3 && name.substr(name.size() - 3) == "LQ3";
}

// Reads a new list on each call and hands it to the caller, already set to the current display's
// record. `found` is optional and tells whether that display is in the list.
std::unique_ptr<DisplayDatabaseClass> PlayfileDocument::currentDisplayList(bool* found) const {
    std::unique_ptr<DisplayDatabaseClass> list =
        ports_.readDisplays ? ports_.readDisplays() : std::make_unique<DisplayDatabaseClass>();
    const int16_t n = list->FindDisplayByName(disp().sCurrentDisplay);
    list->CurrentDisplayNumber(n);
    if (found) *found = n > 0;
    return list;
}

void PlayfileDocument::ShowProperties() {
    std::unique_ptr<DisplayDatabaseClass> list = currentDisplayList();
    if (ports_.properties) ports_.properties(*playfile_, *list);
}

void PlayfileDocument::PrintPreview() {
    if (ports_.printPreview && ports_.printPreview(*playfile_)) DoPrintFile();
}

void PlayfileDocument::DoPrintFile() {
    if (ports_.print) (void)ports_.print(*playfile_);
}

bool PlayfileDocument::LoadFile(const std::string& sFileName) {
    const bool ok = playfile_->GetPlayfileFromDisk(sFileName);
    if (ok) {
        // Tells FillGrid that a delay of 0 came from the file and must not be replaced by the
        // default.
        openedFromFile_ = true;
        RefreshMe();
    }
    return ok;
}

// With the flag set, the window is minimized while the user chooses and is then shown on success
// or closed on failure. Without it the window is left alone and no failure is reported.
void PlayfileDocument::OpenPlayfile(bool closeOrShowDependingOnSuccess) {
    if (closeOrShowDependingOnSuccess && ports_.minimizeWindow) ports_.minimizeWindow();
    FileRequest r;
    r.title = "Open";
    r.filter = "LumiCue Lite Files (*.LQ3)|*.LQ3";
    std::optional<std::string> name = ports_.fileDialog ? ports_.fileDialog(r) : std::nullopt;
    // A cancelled dialog goes on as an empty name, for which openFailureText has its own
    // explanation.
    const std::string file = name ? *name : std::string();
    const bool ok = LoadFile(file);
    CurrentFileName = file;
    if (ports_.setCaption) ports_.setCaption(file);
    if (!closeOrShowDependingOnSuccess) return;
    if (ok) {
        if (ports_.restoreWindow) ports_.restoreWindow();
        if (ports_.showWindow) ports_.showWindow();
    } else {
        if (ports_.closeWindow) ports_.closeWindow();
        MsgBox(openFailureText(file), vbCritical, "File Error!");
    }
}

std::string PlayfileDocument::openFailureText(const std::string& file) const {
    std::string text = "Invalid file or corrupt file!";
    const std::string why =
        file.empty() ? std::string("No playfile was chosen.") : playfile_->LastFileError();
    if (!why.empty()) text += "\r\n\r\n" + why;
    return text;
}

void PlayfileDocument::OpenExistingFile(const std::string& theFileName) {
    const bool ok = LoadFile(theFileName);
    CurrentFileName = theFileName;
    if (ok) {
        if (playfile_->IsLegacy()) {
            // Counts as changed from the start, so that closing the window offers to save it.
            bChanged = true;
            if (ports_.setCaption) ports_.setCaption("Legacy file - " + theFileName);
        } else if (ports_.setCaption) {
            ports_.setCaption(theFileName);
        }
        if (ports_.showWindow) ports_.showWindow();
        return;
    }
    const bool legacy = playfile_->IsLegacy();
    if (ports_.closeWindow) ports_.closeWindow();
    // A legacy file that fails to load closes the window without this message.
    if (!legacy) MsgBox(openFailureText(theFileName), vbCritical, "File Error!");
}

void PlayfileDocument::SaveXML() {
    // Does nothing for a document that has no playfile name yet.
    if (IsPlayfileName(CurrentFileName)) (void)playfile_->WriteXMLToDisk(CurrentFileName);
}

void PlayfileDocument::SavePlayfile() {
    if (playfile_->HowManyUsedFramesAreThere() == 0 &&
        MsgBox(kEmptyText, vbYesNo, kEmptyTitle) == vbNo)
        return;
    // A document that has not been saved under a playfile name yet goes through the dialog.
    if (!IsPlayfileName(CurrentFileName)) {
        SaveAsPlayfile();
        return;
    }
    // Cleared after a successful write alone; AskToSaveDocument reads it to learn whether the save
    // took place.
    if (WritePlayfile(CurrentFileName)) bChanged = false;
}

void PlayfileDocument::SaveAsPlayfile() {
    if (playfile_->HowManyUsedFramesAreThere() == 0 &&
        MsgBox(kEmptyText, vbYesNo, kEmptyTitle) == vbNo)
        return;
    FileRequest r;
    r.save = true;
    r.title = "Save As";
    r.initialDir = settings().LastPlayfilePath();
    r.filter = "LumiCue Files (*.LQ3)|*.LQ3";
    const std::optional<std::string> name = ports_.fileDialog ? ports_.fileDialog(r) : std::nullopt;
    // Cancelling leaves name, path and changed state as they were.
    if (!name || name->empty()) return;
    // A name typed without an ending gets the playfile's, so that the open
    // dialog, the command line and drops find the file again.
    const std::string file = WithPlayfileEnding(*name);
    settings().LastPlayfilePath(GetPathFromString(file));
    CurrentFileName = file;
    ShowViewMode();
    if (!WritePlayfile(file)) return;
    // Reached after a successful write, so a file that could not be written does not enter the
    // list.
    MostRecentlyUsed().AddFileToMostRecentlyUsedList(file);
    bChanged = false;
}

bool PlayfileDocument::WritePlayfile(const std::string& sFileName) {
    // Before the write, so that the heights now on screen go into the file.
    StoreGridRowHeights();
    if (!playfile_->WritePlayfileToDisk(sFileName)) {
        MsgBox("Unable to save file! I/O Error", vbCritical, "File Save Error!");
        return false;
    }
    RefreshMe();
    return true;
}

// ---- Grid input --------------------------------------------------------------

void PlayfileDocument::EnterCell(int row) {
    // Keeps iCurrentRow and the playfile's current frame together; code that changes one without
    // the other would edit the wrong frame.
    iCurrentRow = static_cast<int16_t>(row);
    playfile_->CurrentFrame(iCurrentRow);
}

// Returns where an in-place list belongs, or an empty place when the click opens none.
EditorPlace PlayfileDocument::Click(int windowHeight) {
    HideInPlaceEditors();
    int sum = 0;
    for (int c = 0; c < kGridColumns; ++c) sum += grid_.ColWidth(c);
    // Clicks on the row numbers and to the right of the last column open nothing.
    if (sngGridMouseX_ < grid_.ColWidth(0) || sngGridMouseX_ > sum) return {};
    EnterCell(grid_.Row());
    const bool movie = endsWithNoCase(grid_.TextMatrix(grid_.Row(), 2), "AVI");
    switch (grid_.Col()) {
        case 1:
            return movie ? EditorPlace{} : OpenEntryEffectEditor(windowHeight);
        case 2:
            if (bShiftDown_)
                QuickSelectFile();
            else
                EditFrame(false);
            CheckForChange();
            RefreshMe();
            if (ports_.focusDocument) ports_.focusDocument();
            return {};
        case 3:
            return OpenDelayEditor(windowHeight);
        case 4:
            return movie ? EditorPlace{} : OpenExitEffectEditor(windowHeight);
        default:
            return {};
    }
}

EditorPlace PlayfileDocument::EnterKey(int windowHeight) {
    HideInPlaceEditors();
    EnterCell(grid_.Row());
    switch (grid_.Col()) {
        case 1:
            return OpenEntryEffectEditor(windowHeight);
        case 2:
            if (bShiftDown_)
                QuickSelectFile();
            else
                EditFrame(false);
            RefreshMe();
            if (ports_.focusDocument) ports_.focusDocument();
            return {};
        case 3:
            return OpenDelayEditor(windowHeight);
        case 4:
            return OpenExitEffectEditor(windowHeight);
        default:
            return {};
    }
}

void PlayfileDocument::KeyDown(int keyCode, int shift) {
    // Taken from the grid first, because InsertRow and RemoveRow work from iCurrentRow.
    iCurrentRow = static_cast<int16_t>(grid_.Row());
    // 45 and 46 are the Windows key codes for Insert and Delete.
    if (keyCode == 45) InsertRow();
    if (keyCode == 46) RemoveRow();
    if (shift != 0) bShiftDown_ = true;
}

void PlayfileDocument::MouseMove(double x, double y) {
    // Kept for Click, which tests the column area, and for the tool tip in GridTimerTick.
    sngGridMouseX_ = x;
    sngGridMouseY_ = y;
}

void PlayfileDocument::RightButton(double x, double y) {
    HideInPlaceEditors();
    PickCellUnderPointer(2, x, y);
}

void PlayfileDocument::DropFiles(const std::vector<std::string>& files, double x, double y) {
    bChanged = true;
    for (const std::string& file : files) {
        if (!fileThere(file)) continue;
        PickCellUnderPointer(2, x, y);
        EnterCell(grid_.Row());
        if (endsWithNoCase(file, "LQY") || endsWithNoCase(file, "LQ3") ||
            endsWithNoCase(file, "PL2")) {
            // A copy, since the call takes a name it may change.
            std::string name = file;
            InsertPlayfileAtCurrentPosition(name);
            continue;
        }
        const bool command = endsWithNoCase(file, "CMD");
        const bool movie = endsWithNoCase(file, "AVI");
        const bool picture = movie || endsWithNoCase(file, "BMP") || endsWithNoCase(file, "JPG");
        if (!command && !picture) continue;
        // Tested for each file, so a large drop fills the playfile up to the limit and then stops.
        // The frames already added stay.
        if (playfile_->TotalFrames() >= kMaxDocumentFrames) {
            MsgBox(kLimitText, vbInformation, kLimitTitle);
            break;
        }
        playfile_->CurrentFrame(iCurrentRow);
        // The insertion comes first; the calls that follow fill in the current frame.
        playfile_->InsertFrame(false);
        if (command) {
            playfile_->commandfile(file);
            playfile_->FrameType(4);
            playfile_->TotalDisplayFramesUsedForThisFrame(1);
            playfile_->SendCommandFileAsIs(true);
        } else {
            playfile_->PicturefileName(file);
            playfile_->FrameType(1);
            playfile_->PictureFileType(movie ? 1 : 0);
            playfile_->DelayTime(DefaultDelayMs());
            if (movie) {
                playfile_->PictureFileDisplay(settings().AVICrop() ? 1 : 0);
            } else {
                playfile_->TotalDisplayFramesUsedForThisFrame(1);
                playfile_->PictureFileDisplay(settings().BMPCrop() ? 1 : 0);
            }
        }
        // Frames behind the new one have moved, so thumbnails numbered by the old order no longer
        // fit.
        bKeepThumbnails_ = 0;
    }
    RefreshMe();
}

void PlayfileDocument::EditFrame(bool frameEffects) {
    (void)frameEffects;
    bChanged = true;
    if (!displayReady()) {
        MsgBox("You may not work with playfiles unless you have an active display!");
        return;
    }
    // The main window stays disabled until this method is left, so nothing else can change the
    // playfile while the frame editor works on it.
    const ScopedDisable main(ports_.setMainEnabled);
    if (ports_.hourglass) ports_.hourglass(true);
    std::unique_ptr<DisplayDatabaseClass> list = currentDisplayList();
    if (ports_.frameEditor) ports_.frameEditor(*list, iCurrentRow, *playfile_);
    RefreshMe();
}

void PlayfileDocument::QuickSelectFile() {
    // Cleared before the dialog opens; if it stayed set, the next plain click on the column would
    // bring up this dialog instead of the frame editor.
    bShiftDown_ = false;
    FileRequest r;
    r.title = "Choose Graphic file:";
    r.initialDir = settings().LastGraphicFilePath().empty()
                       ? joinPath(GetAppPath(), "../Vornex Graphics")
                       : settings().LastGraphicFilePath();
    r.filter =
        "All Supported Files|*.CMD;*.BMP;*.JPG;*.AVI|Command Files|*.cmd|Picture Files "
        "(*.BMP,*.JPG)|*.BMP;*.JPG|Movie Files (*.AVI)|*.AVI";
    const std::optional<std::string> chosen =
        ports_.fileDialog ? ports_.fileDialog(r) : std::nullopt;
    const std::string name = chosen ? *chosen : std::string();
    if (!name.empty()) {
        playfile_->CurrentFrame(iCurrentRow);
        bool changed = false;
        if (endsWithNoCase(name, "CMD")) {
            const int32_t type = playfile_->FrameType();
            bool take = true;
            // Blank frames and command frames are replaced without asking. Other types hold text
            // or a picture, which choosing a command file would lose.
            if (type != 0 && type != 4)
                take = MsgBox(
                           "This frame has text and/ or a Graphic file. Choosing a command "
                           "file will remove this information. Do you want to choose this "
                           "command file instead?",
                           vbYesNo, "Frame Change Confirmation") == vbYes;
            if (take) {
                playfile_->commandfile(name);
                playfile_->PicturefileName("");
                playfile_->FrameType(4);
                changed = true;
            }
        } else {
            const int32_t type = playfile_->FrameType();
            // Text in the frame is kept: types 2 and 3 become 3 (text with picture), while a
            // blank, picture or command frame becomes 1.
            playfile_->FrameType(type == 2 || type == 3 ? 3 : 1);
            playfile_->PictureFileType(IsMovieFile(name) ? 1 : 0);
            playfile_->PicturefileName(name);
            changed = true;
        }
        if (changed) {
            bChanged = true;
            // The old thumbnail file would otherwise pass for the new picture's.
            setdirty(iCurrentRow);
        }
        settings().LastGraphicFilePath(GetPathFromString(name));
    }
    RefreshMe();
}

// ---- In-place editors --------------------------------------------------------

void PlayfileDocument::HideInPlaceEditors() {
    // After the delay editor just the list is dropped, and the delay box keeps its place. A second
    // call finds no list open and clears the rest.
    if (editor_.list != EditorList::Delay)
        editor_ = EditorPlace{};
    else
        editor_.list = EditorList::None;
}

// The default covers Delay and None alike, so None also yields the delay list.
ListBoxData& PlayfileDocument::listOf(EditorList list) {
    switch (list) {
        case EditorList::Prefix:
            return lstPrefix;
        case EditorList::PrefixNoLoop:
            return lstPrefixNoLoop;
        case EditorList::Suffix:
            return lstSuffix;
        case EditorList::SuffixNoLoop:
            return lstSuffixNoLoop;
        default:
            return lstDelay;
    }
}

const ListBoxData& PlayfileDocument::listOf(EditorList list) const {
    // Shares the choice with the form above, which changes nothing itself, so dropping const here
    // does no harm.
    return const_cast<PlayfileDocument*>(this)->listOf(list);
}

int PlayfileDocument::selectedIndex(EditorList list) const {
    return listSelection_[static_cast<size_t>(list)];
}

void PlayfileDocument::selectIndex(EditorList list, int index) {
    listSelection_[static_cast<size_t>(list)] = index;
}

void PlayfileDocument::PickCellUnderPointer(int button, double x, double y) {
    if (button != 2) return;
    int row = -1;
    // The first row whose span holds the pointer wins, both edges included, so a point on a shared
    // border belongs to the upper row. Columns work the same way.
    for (int r = 0; r < grid_.Rows(); ++r) {
        const int top = grid_.RowPos(r);
        if (top <= y && y <= top + grid_.RowHeight(r)) {
            row = r;
            break;
        }
    }
    int col = -1;
    for (int c = 0; c < grid_.Cols(); ++c) {
        const int left = grid_.ColPos(c);
        if (left <= x && x <= left + grid_.ColWidth(c)) {
            col = c;
            break;
        }
    }
    // The selection may have been dragged upwards or to the left, so the two ends come in either
    // order.
    const auto inside = [](int v, int a, int b) {
        return v >= std::min(a, b) && v <= std::max(a, b);
    };
    // A right click inside the selection leaves it as it is, so that a command can act on all the
    // selected rows.
    if (row >= 0 && col >= 0 && inside(row, grid_.Row(), grid_.RowSel()) &&
        inside(col, grid_.Col(), grid_.ColSel()))
        return;
    // A pointer outside the cells picks the last row or column. Headings and row numbers are
    // replaced by row 1 and column 1.
    if (row < 0) row = grid_.Rows() - 1;
    if (col < 0) col = grid_.Cols() - 1;
    grid_.Row(row == 0 ? 1 : row);
    grid_.Col(col == 0 ? 1 : col);
}

EditorPlace PlayfileDocument::placeListOverCell(EditorList list, int rowsDown,
                                                int windowHeight) const {
    EditorPlace p;
    p.list = list;
    const int cellTop = grid_.RowPos(grid_.Row());
    p.left = grid_.ColPos(grid_.Col());
    p.width = grid_.ColWidth(grid_.Col());
    p.height = 1960;
    // Opens downwards when 2240 units fit below the cell's top, otherwise upwards. With cellTop
    // 3000 and rowsDown 1, a window of 6000 puts the list at 3280, and one of 5000 puts it at 3000
    // - 1540 - 280 = 1180.
    p.top =
        windowHeight >= cellTop + 2240 ? cellTop + rowsDown * 280 : cellTop - 1540 - rowsDown * 280;
    return p;
}

void PlayfileDocument::selectListEntryByCode(EditorList list, int code) {
    const ListBoxData& l = listOf(list);
    // The first entry with the code is selected. Without a match the list keeps its earlier
    // selection.
    for (int i = 0; i < l.ListCount(); ++i)
        if (l.ItemData(i) == code) {
            bIgnoreListClick_ = true;
            selectIndex(list, i);
            bIgnoreListClick_ = false;
            return;
        }
}

void PlayfileDocument::selectDelayEntry() {
    playfile_->CurrentFrame(iDelayEditRow_);
    // List entries are texts in seconds, the frame holds milliseconds: 2500 is looked up as 2.5. A
    // delay that is not in the list appears in the box as a number, and the list's selection stays
    // as it was.
    const double seconds = playfile_->DelayTime() / 1000.0;
    for (int i = 0; i < lstDelay.ListCount(); ++i)
        if (Val(lstDelay.List(i)) == seconds) {
            bIgnoreListClick_ = true;
            selectIndex(EditorList::Delay, i);
            txtDelay = lstDelay.List(i);
            bIgnoreListClick_ = false;
            return;
        }
    txtDelay = formatNumber(seconds);
}

EditorPlace PlayfileDocument::openEffectEditor(bool entry, int windowHeight) {
    // The new-effects file may have appeared since the document was loaded.
    editor::LoadNewEffects(&lstPrefix, &lstSuffix, &lstPrefixNoLoop, &lstSuffixNoLoop);
    playfile_->CurrentFrame(iCurrentRow);
    // A frame ends or starts a loop: the other side offers no loop entry.
    const bool noLoop = IsSignRZ4(disp().iDisplayType) || (entry ? playfile_->SuffixCode() == 20001
                                                                 : playfile_->PrefixCode() > 19999);
    // Entry codes above 19999 begin a loop, 20001 to 20099 once a count has been given, and exit
    // code 20001 ends one. The no-loop lists are used when the frame's other side already has such
    // a code, or when the display type calls for them.
    const EditorList list = entry ? (noLoop ? EditorList::PrefixNoLoop : EditorList::Prefix)
                                  : (noLoop ? EditorList::SuffixNoLoop : EditorList::Suffix);
    selectListEntryByCode(list, entry ? playfile_->PrefixCode() : playfile_->SuffixCode());
    editor_ = placeListOverCell(list, 0, windowHeight);
    return editor_;
}

EditorPlace PlayfileDocument::OpenEntryEffectEditor(int windowHeight) {
    return openEffectEditor(true, windowHeight);
}

EditorPlace PlayfileDocument::OpenExitEffectEditor(int windowHeight) {
    return openEffectEditor(false, windowHeight);
}

EditorPlace PlayfileDocument::OpenDelayEditor(int windowHeight) {
    // The row is fixed here, so that the commit reaches the frame the editor was opened on even if
    // the current row has moved since.
    iDelayEditRow_ = iCurrentRow;
    selectDelayEntry();
    // One row down, which keeps the cell itself free for the text box.
    editor_ = placeListOverCell(EditorList::Delay, 1, windowHeight);
    editor_.delayBox = true;
    editor_.boxLeft = grid_.ColPos(grid_.Col());
    editor_.boxTop = grid_.RowPos(grid_.Row());
    editor_.boxWidth = grid_.ColWidth(grid_.Col());
    return editor_;
}

int16_t PlayfileDocument::LoopCodeFromAnswer(const std::optional<std::string>& answer) {
    // The count is limited to 1 to 99 and added to 20000. "3" gives 20003 and "150" gives 20099;
    // no answer, "0" or plain text gives 20001. "0.4" rounds to 20000, and the last line raises it
    // to 20001.
    double v = answer ? Val(*answer) : 0.0;
    if (v == 0) v = 1;
    if (v > 99) v = 99;
    const double code = 20000 + roundHalfEven(v);
    // Answers below 1 start a single pass.
    return static_cast<int16_t>(code < 20001 ? 20001 : code);
}

void PlayfileDocument::CommitEntry(EditorList list, int index) {
    const ListBoxData& l = listOf(list);
    // Also turns away -1, a list without a selection.
    if (index < 0 || index >= l.ListCount()) return;
    selectIndex(list, index);
    if (list == EditorList::Prefix) {
        EnterCell(grid_.Row());
        int code = l.ItemData(index);
        // The list's plain 20000 stands for a loop whose count is still unknown. It is replaced by
        // the code with the user's count before it reaches the frame.
        if (code == 20000) {
            const std::optional<std::string> answer =
                messageBoxHandler().inputBox("How Many Times", "Start Loop", "3");
            code = LoopCodeFromAnswer(answer);
        }
        playfile_->PrefixCode(static_cast<int16_t>(code));
        bChanged = true;
        RefreshMe();
        editor_ = EditorPlace{};
        return;
    }
    playfile_->CurrentFrame(iCurrentRow);
    playfile_->PrefixCode(static_cast<int16_t>(l.ItemData(index)));
    // The no-loop list updates its one cell directly and needs no refresh.
    grid_.TextMatrix(iCurrentRow, 1,
                     FrameInfoClass::ConvertPrefixCodeToString(playfile_->PrefixCode()));
    bChanged = true;
    grid_.touch();
    editor_ = EditorPlace{};
}

void PlayfileDocument::CommitExit(EditorList list, int index) {
    const ListBoxData& l = listOf(list);
    if (index < 0 || index >= l.ListCount()) return;
    selectIndex(list, index);
    EnterCell(grid_.Row());
    playfile_->SuffixCode(static_cast<int16_t>(l.ItemData(index)));
    bChanged = true;
    // The loop list asks for a full refresh; the no-loop list rewrites just the frame's cell.
    if (list == EditorList::Suffix) {
        RefreshMe();
    } else {
        grid_.TextMatrix(iCurrentRow, 4,
                         FrameInfoClass::ConvertSuffixCodeToString(playfile_->SuffixCode()));
        grid_.touch();
    }
    editor_ = EditorPlace{};
}

void PlayfileDocument::CommitDelayFromList(int index) {
    if (index < 0 || index >= lstDelay.ListCount()) return;
    selectIndex(EditorList::Delay, index);
    txtDelay = lstDelay.List(index);
    playfile_->CurrentFrame(iDelayEditRow_);
    bChanged = true;
    // A text that gives no delay leaves the old one in place, and a minus sign is dropped. The
    // cell is then written from the frame and not from the text, so it shows what was really
    // stored.
    if (const std::optional<double> ms = FrameInfoClass::TypedDelayMs(txtDelay))
        playfile_->DelayTime(std::fabs(*ms));
    grid_.TextMatrix(iDelayEditRow_, 3, DelayCellText(playfile_->DelayTime()));
    grid_.touch();
    editor_ = EditorPlace{};
}

void PlayfileDocument::CommitDelayText(bool refresh) {
    // Works on the row the editor was opened on, like the commit from the list. Without `refresh`
    // the cell keeps its old text until something else redraws the grid.
    playfile_->CurrentFrame(iDelayEditRow_);
    bChanged = true;
    if (const std::optional<double> ms = FrameInfoClass::TypedDelayMs(txtDelay))
        playfile_->DelayTime(std::fabs(*ms));
    editor_ = EditorPlace{};
    if (refresh) RefreshMe();
}

// ---- Rows and clipboard --------------------------------------------------------

std::pair<int, int> PlayfileDocument::selectedRows() const {
    // Row() is where the selection began and RowSel() where it ended; a drag from 5 up to 2 gives
    // {2, 5}.
    return {std::min(grid_.Row(), grid_.RowSel()), std::max(grid_.Row(), grid_.RowSel())};
}

void PlayfileDocument::CopySelection() {
    // A refresh moves the playfile's current frame and the grid's row, so row commands are turned
    // away while one runs.
    if (bRefreshing_) return;
    timer(false);
    int16_t first = static_cast<int16_t>(grid_.Row());
    int16_t last = static_cast<int16_t>(grid_.RowSel());
    playfile_->CopyInfo(first, last, FrameClipboard());
}

void PlayfileDocument::CutSelection() {
    // A playfile keeps at least one frame, so its last one cannot be cut.
    if (playfile_->TotalFrames() < 2) {
        MsgBox("You must have at least on frame!");
        return;
    }
    if (bRefreshing_) return;
    timer(false);
    bChanged = true;
    int16_t first = static_cast<int16_t>(grid_.Row());
    int16_t last = static_cast<int16_t>(grid_.RowSel());
    playfile_->CutInfo(first, last, FrameClipboard());
    RefreshMe();
}

void PlayfileDocument::PasteSelection() {
    if (bRefreshing_) return;
    timer(false);
    // The limit is set before pasting, so that the playfile itself can hold to it.
    playfile_->TotalFramesAllowed(kMaxDocumentFrames);
    if (FrameClipboard())
        (void)playfile_->PasteInfo(static_cast<int16_t>(grid_.Row()), FrameClipboard().get());
    bKeepThumbnails_ = 0;
    bStructureChanged_ = 1;
    RefreshMe();
    bChanged = true;
}

void PlayfileDocument::insertAt(int16_t frame) {
    if (playfile_->TotalFrames() >= kMaxDocumentFrames) {
        MsgBox(kLimitText, vbInformation, kLimitTitle);
        return;
    }
    // A row of 0 or less means that no frame is selected.
    if (bRefreshing_ || iCurrentRow <= 0) return;
    timer(false);
    playfile_->CurrentFrame(frame);
    playfile_->InsertFrame(false);
    // The inserted frame starts with the default delay, like the blank frames of a new document.
    playfile_->DelayTime(DefaultDelayMs());
    bStructureChanged_ = 1;
    bKeepThumbnails_ = 0;
    RefreshMe();
    bChanged = true;
}

void PlayfileDocument::InsertRow() { insertAt(iCurrentRow); }

void PlayfileDocument::InsertRowAfter() { insertAt(static_cast<int16_t>(iCurrentRow + 1)); }

void PlayfileDocument::RemoveRow() {
    if (playfile_->TotalFrames() < 2) {
        MsgBox(
            " You must have at least one frame in this playfile! Clear the line if you wish to "
            "remove the data!",
            vbInformation, "Playfile Frame Removal Error Notification");
        return;
    }
    if (bRefreshing_ || iCurrentRow <= 0) return;
    timer(false);
    const auto [first, last] = selectedRows();
    for (int n = first; n <= last; ++n) deleteThumbnail(n);
    // Deletes the same position again and again, as the frames behind it move up: for rows 3 to 5,
    // frame 3 is deleted three times. Counting upwards would skip every other frame.
    for (int i = first; i <= last; ++i) {
        playfile_->CurrentFrame(static_cast<int16_t>(first));
        playfile_->DeleteCurrentFrame();
    }
    bKeepThumbnails_ = 0;
    bStructureChanged_ = 1;
    RefreshMe();
    bChanged = true;
}

void PlayfileDocument::ClearCells() {
    bChanged = true;
    const auto [first, last] = selectedRows();
    // Empties the selected frames but keeps them in place, so the number of rows stays the same.
    // The codes and the delay are set to 0 after InitFrame, whatever values it leaves there.
    for (int n = first; n <= last && n <= playfile_->TotalFrames(); ++n) {
        playfile_->InitFrame(static_cast<int16_t>(n));
        playfile_->CurrentFrame(static_cast<int16_t>(n));
        playfile_->PrefixCode(0);
        playfile_->SuffixCode(0);
        playfile_->DelayTime(0);
    }
    RefreshMe();
}

void PlayfileDocument::QuickSetDelays() {
    const std::optional<std::string> text = ports_.quickDelay ? ports_.quickDelay() : std::nullopt;
    if (!text) return;
    bChanged = true;
    // A text that is no delay sets 0 ms, while a cancelled dialog has already returned without a
    // change.
    const double ms = FrameInfoClass::TypedDelayMs(*text).value_or(0.0);
    const auto [first, last] = selectedRows();
    for (int n = first; n <= last && n <= playfile_->TotalFrames(); ++n) {
        playfile_->CurrentFrame(static_cast<int16_t>(n));
        playfile_->DelayTime(ms);
    }
    // The loop moved the playfile's current frame, so it is set back to the selected row.
    playfile_->CurrentFrame(iCurrentRow);
    RefreshMe();
}

void PlayfileDocument::InsertPlayfileAtCurrentPosition(std::string& sFileName) {
    if (sFileName.empty()) {
        const std::optional<std::string> chosen =
            ports_.choosePlayfile ? ports_.choosePlayfile() : std::nullopt;
        if (!chosen) return;
        // Handed back through the reference, so the caller learns which file was chosen.
        sFileName = *chosen;
    }
    FrameInfoClass other;
    if (other.GetPlayfileFromDisk(sFileName) && other.HowManyUsedFramesAreThere() > 0) {
        const int start = other.TotalFrames();
        // Removes the blank frames before pasting but leaves at least one frame. After a deletion
        // i stays, because the next frame has moved into its place: with A, blank, blank, B the
        // loop deletes twice at i = 2 and then keeps B.
        for (int i = 1; i <= start && i <= other.TotalFrames();) {
            other.CurrentFrame(static_cast<int16_t>(i));
            if (other.FrameType() == 0 && other.TotalFrames() > 1)
                other.DeleteCurrentFrame();
            else
                ++i;
        }
        (void)playfile_->PasteInfo(iCurrentRow, &other);
        bChanged = true;
    }
    bStructureChanged_ = 1;
    bKeepThumbnails_ = 0;
    RefreshMe();
}

void PlayfileDocument::StoreGridRowHeights() {
    if (!bSaveRowSizesNOW) return;
    for (int i = 1; i < grid_.Rows() && i <= playfile_->TotalFrames(); ++i) {
        playfile_->CurrentFrame(static_cast<int16_t>(i));
        // The grid's row is limited as well, so that screen and playfile agree on a height that
        // fits 16 bits.
        if (grid_.RowHeight(i) > 32000) grid_.RowHeight(i, 32000);
        playfile_->RowHeightForGrid(static_cast<int16_t>(grid_.RowHeight(i)));
    }
}

// Returns the text the box should hold and, where needed, a message. With limits of 500 and 60000
// ms, "abc" becomes 0.5 and "90" becomes 60, both silently; "0.2" becomes 0.5 with the range
// message; "3" stays as typed.
QuickDelayCheck CheckQuickDelayText(const std::string& text, double minimumMs, double maximumMs) {
    const double lo = minimumMs / 1000.0;
    const double hi = maximumMs / 1000.0;
    const std::optional<double> v = parseNumber(text);
    if (!v) return {formatNumber(lo), std::nullopt};
    if (*v < lo)
        return {formatNumber(lo), "Value must be in acceptable range: " + formatNumber(lo) + " - " +
                                      formatNumber(hi)};
    if (*v > hi) return {formatNumber(hi), std::nullopt};
    return {text, std::nullopt};
}

// ---- Preview, transmission, validation -------------------------------------------

bool PlayfileDocument::ValidatePlayfile() {
    // Reports problems but stops nothing: the callers here ignore the result and go on with the
    // preview or the transmission.
    const std::string problems = playfile_->FrameValidation();
    if (problems.empty()) return true;
    MsgBox(problems, vbExclamation, "LumiCue");
    return false;
}

void PlayfileDocument::ShowPreview(int16_t& startFrame) {
    if (!displayReady()) {
        MsgBox("You must have an active display chosen before you can preview!");
        return;
    }
    {
        // The inner block ends before the focus call, so the main window is enabled again by then.
        const ScopedDisable main(ports_.setMainEnabled);
        // A start frame of 0 or less means the current frame, and the caller gets the number used
        // back through the reference.
        if (startFrame <= 0) startFrame = playfile_->CurrentFrame();
        (void)ValidatePlayfile();
        if (ports_.preview) ports_.preview(disp().sCurrentDisplay, *playfile_, startFrame);
    }
    if (ports_.focusDocument) ports_.focusDocument();
}

void PlayfileDocument::TransmitFile() {
    if (!displayReady()) {
        MsgBox(kNoDisplayTransmit);
        return;
    }
    if (bRefreshing_) return;
    // 2 is added for a playfile that no longer has the first document's default name, making 7
    // instead of 5.
    const int flags = 5 + (playfile_->CurrentFileName() != "Document 1" ? 2 : 0);
    const auto loaded = [&] {
        return ports_.isPluginLoaded && ports_.isPluginLoaded(kSchedulerProgId);
    };
    // Stays 0 when there is no scheduler or no dialog, which leads straight to the transmission.
    int answer = 0;
    if (loaded() && ports_.confirmTransmit)
        answer = ports_.confirmTransmit(disp().sCurrentDisplay, flags, *playfile_);
    // Wrapped in a function so that each early return still reaches the lines below, which update
    // the file name, the caption and the focus.
    [&] {
        // The scheduler is checked again after the dialog. Answer 7 hands the playfile's name to
        // it instead of transmitting, and answer 2 cancels.
        if (answer == 7 && loaded()) {
            if (ports_.executePluginMethod)
                ports_.executePluginMethod(kSchedulerProgId, "AddNewSchedule",
                                           disp().sCurrentDisplay, playfile_->CurrentFileName());
            return;
        }
        if (answer == 2) return;
        if (ports_.login && !ports_.login(kPrivTransmit, true)) return;
        (void)ValidatePlayfile();
        bool found = false;
        std::unique_ptr<DisplayDatabaseClass> list = currentDisplayList(&found);
        if (!found) {
            // No record to fill the connection from.
            MsgBox(kNoDisplayTransmit);
            return;
        }
        const ConnectionFields fields = ConnectionFromRecord(*list);
        // Both timers are stopped first, so that no tick touches the playfile while it is being
        // sent.
        timer(false);
        if (ports_.gridTimer) ports_.gridTimer(false);
        if (ports_.transmit) ports_.transmit(*playfile_, *list, fields);
    }();
    CurrentFileName = playfile_->CurrentFileName();
    ShowViewMode();
    if (ports_.focusDocument) ports_.focusDocument();
}

void PlayfileDocument::MultipleTransmitFile() {
    // The login comes before the choice of displays, so a refused user gets no further.
    if (ports_.login && !ports_.login(kPrivTransmit, true)) return;
    const std::string displays = ports_.chooseDisplays ? ports_.chooseDisplays() : std::string();
    if (displays.empty()) return;
    (void)ValidatePlayfile();
    if (ports_.multipleTransmit) ports_.multipleTransmit(*playfile_, displays);
    if (ports_.focusDocument) ports_.focusDocument();
    // The playfile's own name is taken over, in case the transmission changed it.
    CurrentFileName = playfile_->CurrentFileName();
    ShowViewMode();
    RefreshMe();
}

// Returns 0 when the window may close and 1 when it must stay. No gives 0 and Cancel gives 1; Yes
// depends on whether the save cleared bChanged.
int PlayfileDocument::AskToSaveDocument() {
    const int answer =
        MsgBox("Would You Like To Save Your Playfile! - " + GetFileNameFromString(CurrentFileName),
               vbYesNoCancel, "Save Changes Reminder!");
    if (answer == vbYes) {
        SavePlayfile();
        // A save that did not happen keeps the window and its changes.
        return bChanged ? 1 : 0;
    }
    return answer == vbNo ? 0 : 1;
}

// True lets the window close; the question is asked just when there are changes.
bool PlayfileDocument::QueryUnload() { return !bChanged || AskToSaveDocument() == 0; }

}  // namespace lumi::editor
