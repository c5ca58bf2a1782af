/*
 * Drives PlayfileDocument without real windows: the fixture hands it ports whose callbacks record
 * what the document asks for and return scripted answers. A test makes a document, edits its
 * frames through PlayfileFrameInformation and runs the pending refresh with tick, which draws
 * stale thumbnails through the drawer and fills the grid. Frame properties are read and written
 * through a current-frame cursor, so CurrentFrame has to be set first. Documents share the
 * fixture's display, settings and cache folder as well as one frame clipboard. A derived fixture
 * adds a display database on disk and the ports for transmission.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/LegacyPlayfile.h"
#include "core/settings/SettingsInfoClass.h"
#include "editor/MovieThumbnail.h"
#include "editor/PlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace lumi::editor;
namespace fs = std::filesystem;

namespace {

// The hidden preview control: records the draws and writes a small bitmap
// for every frame it draws, as the thumbnail mode does.
class RecordingDrawer : public IThumbnailDrawer {
  public:
    std::vector<int> draws;
    std::vector<int> magnifications;
    std::string folder;
    // Borrowed from the document. PlayFromFrame dereferences it, so FileNameObject has to be
    // called before a draw.
    FrameInfoClass* playfile = nullptr;
    int16_t display = 0;
    void Reset() override {}
    void FileNameObject(FrameInfoClass* p) override { playfile = p; }
    int16_t DisplayNum() const override { return display; }
    void DisplayNum(int16_t d) override { display = d; }
    void Magnification(int32_t m) override { magnifications.push_back(m); }
    // A start of -9999 draws every frame and -n draws frame n alone: with 12 frames, -3 gives just
    // lumicue3.bmp. A positive start is recorded but draws nothing.
    void PlayFromFrame(int16_t start) override {
        draws.push_back(start);
        const int total = playfile->TotalFrames();
        for (int n = 1; n <= total; ++n)
            if (start == -9999 || start == -n) {
                QImage img(8, 4, QImage::Format_ARGB32);
                img.fill(Qt::red);
                // One dot that depends on the frame number makes the pictures distinguishable:
                // frame 3 has the colour (0, 0, 3) at x = 3. Without it a thumbnail in the wrong
                // row would go unnoticed.
                img.setPixel(n % 8, 1, qRgb(0, 0, n % 256));
                if (writeFiles)
                    img.save(
                        QString::fromStdString(folder + "lumicue" + std::to_string(n) + ".bmp"));
                if (sink) sink(n, img);
            }
    }
    void WhenDrawn(std::function<void(int, const QImage&)> s) override {
        // An empty function is accepted even with handOver off, so that the document can let go of
        // the drawer. A real one is ignored then, which leaves the bitmap files as the only source
        // of pictures.
        if (handOver || !s) sink = std::move(s);
    }
    bool handOver = true;
    bool writeFiles = true;
    std::function<void(int, const QImage&)> sink;
};

// Common ground for the document tests. The ports point to members of this fixture, so a test can
// change the display, the settings or the queued answers after a document is made and the document
// sees the change.
class DocumentTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        // The trailing slash is needed because the drawer joins folder and file name by plain
        // concatenation.
        cache = lumi::test::makeTempDir("cache").string() + "/";
        drawer.folder = cache;
        display.sCurrentDisplay = "Front";
        display.bDisplayChosen = true;
        // The sizes expected below come from these 16 x 96 dots: at panel size 2 and 15 units a
        // dot, the Frame Info column is 96 * 15 * 2 = 2880 wide.
        display.iDisplayHeight = 16;
        display.iDisplayWidth = 96;
        display.iDisplayNumber = 1;
        settings.DefaultDelay(3);
        // The clipboard is shared by all documents and would carry frames over from the test
        // before.
        FrameClipboard().reset();
    }
    void TearDown() override {
        FrameClipboard().reset();
        // Undone before the base class is torn down, the reverse of the order in SetUp.
        boxes.reset();
        EditorTest::TearDown();
    }

    // Returns a fresh set by value, so a test can replace single callbacks before it constructs a
    // document of its own.
    DocumentPorts ports() {
        DocumentPorts p;
        p.AppSettings = &settings;
        p.display = &display;
        p.panel = &panel;
        p.tempFolder = cache;
        p.SetPanelSize = [this](int s) { panelSet.push_back(s); };
        p.refreshTimer = [this](bool on) {
            // Only the change from off to on counts. A request made while the timer already runs
            // leaves the number as it is, which is how merged refresh requests are recognised.
            if (on && !timerOn) ++timerStarts;
            timerOn = on;
        };
        p.refreshTimerOn = [this] { return timerOn; };
        p.setCaption = [this](const std::string& c) { caption = c; };
        p.fileDialog = [this](const FileRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            // With no answer queued the dialog counts as cancelled, so a test that expects a
            // cancel has nothing to prepare.
            if (fileAnswers.empty()) return std::nullopt;
            auto a = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            return a;
        };
        p.frameEditor = [this](DisplayDatabaseClass&, int16_t first, FrameInfoClass&) {
            editorsOpened.push_back(first);
        };
        p.closeWindow = [this] { closed = true; };
        p.thumbnails = &drawer;
        return p;
    }
    // Makes an untitled document with its columns sized and its first refresh still pending. Tests
    // that need the refreshed state call tick afterwards.
    std::unique_ptr<PlayfileDocument> make() {
        auto d = std::make_unique<PlayfileDocument>(ports());
        d->CurrentFileName = "Document 1";
        d->Load();
        // Set before SizeColumns, which derives the column widths from it.
        d->grid().Width = 6400;
        (void)d->SizeColumns();
        return d;
    }
    // The pending refresh runs now (the timer's tick).
    void tick(PlayfileDocument& d) {
        // A real timer fires only while it is on. Ticking regardless would run refreshes nobody
        // asked for and spoil the refresh count.
        if (timerOn) d.RefreshTimerTick();
    }
    // Sets the number of frames directly, without going through the insert commands. A new
    // document starts with 20.
    static void frames(PlayfileDocument& d, int count) {
        d.PlayfileFrameInformation().TotalFrames(static_cast<int16_t>(count));
    }
    // Turns frame n into a text frame with the line "Frame n", by which tests recognise it after
    // copying or moving. It leaves n as the current frame. The cursor is set first because the
    // other setters act on the current frame and line.
    static void textFrame(FrameInfoClass& pf, int n) {
        pf.CurrentFrame(static_cast<int16_t>(n));
        pf.FrameType(2);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText("Frame " + std::to_string(n));
    }

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    std::string cache;
    RecordingDrawer drawer;
    SettingsInfoClass settings;
    CurrentDisplayState display;
    PanelState panel;
    std::vector<int> panelSet;
    bool timerOn = false;
    int timerStarts = 0;
    std::string caption;
    std::vector<FileRequest> requests;
    // Used up from the front, one for each file dialog; an entry without a value is a cancel.
    std::vector<std::optional<std::string>> fileAnswers;
    std::vector<int> editorsOpened;
    bool closed = false;
};

// ---- Grid geometry --------------------------------------------------------------

TEST_F(DocumentTest, RowsAndFrameInfoFollowTheDisplayAndPanelSize) {
    SetRegValue("Lumicue3", "PanelSize", "PanelSize", "1");
    auto d = make();
    EXPECT_EQ(panel.lPanelSize, 2);  // a display 16 dots high uses at least 2
    tick(*d);
    // 16 dots * 15 units * panel size 2, plus 8, is 488.
    EXPECT_EQ(d->grid().RowHeight(1), 488);
    EXPECT_EQ(d->grid().RowHeight(20), 488);
    EXPECT_EQ(d->grid().ColWidth(2), 2880);
    EXPECT_EQ(d->grid().RowHeight(0), 240);

    display.iDisplayHeight = 32;
    auto tall = make();
    // At 32 dots the stored panel size 1 is taken as it is.
    EXPECT_EQ(panel.lPanelSize, 1);
}

TEST_F(DocumentTest, ColumnWidthsFromTheUnitAndTheStoredDefaults) {
    struct Case {
        int gridWidth;
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<int> widths;  // columns 0..4
    };
    // The expected widths follow a unit u of a sixteenth of the grid width, but at least 300:
    // columns 1 and 4 get 4.5 u and column 3 gets 2 u. For 6400, u is 400, giving 1800 and 800;
    // for 4000, a sixteenth is only 250, so u = 300 gives 1350 and 600. Stored widths for columns
    // 0 and 2 have no effect.
    const std::vector<Case> cases = {
        {6400, {}, {500, 1800, 2880, 800, 1800}},
        {4000, {}, {500, 1350, 2880, 600, 1350}},
        {6400, {{"Columns0", "900"}, {"Columns2", "3000"}}, {500, 1800, 2880, 800, 1800}},
        // An unreadable width ends the sizing: columns 3, 1 and 4 keep theirs.
        {6400, {{"Columns3", "abc"}}, {500, 111, 2880, 333, 444}},
        {4816, {}, {500, 1354, 2880, 602, 1354}},  // u = 301: 1354.5 rounds to even
    };
    for (const Case& c : cases) {
        // Drops the widths stored by the case before. The "abc" would otherwise end the sizing of
        // the last case too.
        reset();
        for (const auto& [k, v] : c.stored) SetRegValue("Lumicue3", "Size", k, v);
        GridModel g;
        g.Cols(5);
        // Marker values no case calculates: a column that still shows one was not reached by the
        // sizing.
        g.ColWidth(1, 111);
        g.ColWidth(3, 333);
        g.ColWidth(4, 444);
        g.Width = c.gridWidth;
        // Expected to succeed in each case, also when an unreadable stored width ends the sizing
        // early.
        ASSERT_TRUE(SizeGridColumns(g, 15, 96, 2));
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(g.ColWidth(col), c.widths[static_cast<size_t>(col)])
                << "grid " << c.gridWidth << " column " << col;
    }
}

TEST_F(DocumentTest, LargeDisplaysAreDrawnAt64By256) {
    display.iDisplayHeight = 128;
    display.iDisplayWidth = 512;
    auto d = make();
    tick(*d);
    // The limit is written back to the display state that the ports share, not just applied to the
    // grid.
    EXPECT_EQ(display.iDisplayHeight, 64);
    EXPECT_EQ(display.iDisplayWidth, 256);
}

// ---- Cell texts -------------------------------------------------------------------

TEST_F(DocumentTest, CellTextsOfLoopsDelaysAndSoundLines) {
    auto d = make();
    tick(*d);
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    pf.CurrentFrame(1);
    // A loop start is stored as 20000 plus its count, so 20003 reads as three times.
    pf.PrefixCode(20003);
    pf.DelayTime(2500);
    pf.CurrentFrame(2);
    pf.SuffixCode(20001);
    pf.AudioFile("/sounds/bell.wav");
    textFrame(pf, 3);
    // Filling again must give the same texts, and the fills after the Clear at i = 4 have to build
    // them anew.
    for (int i = 0; i < 10; ++i) {
        d->FillGrid(true, false);
        if (i == 4) d->grid().Clear();
    }
    EXPECT_EQ(d->grid().TextMatrix(1, 1), "Start Loop [3] times");
    // Delays are kept in milliseconds and shown in seconds: 2500 becomes 2.5.
    EXPECT_EQ(d->grid().TextMatrix(1, 3), "2.5");
    EXPECT_EQ(d->grid().TextMatrix(2, 4), "End Loop");
    EXPECT_EQ(d->grid().TextMatrix(2, 2), "\nbell.wav");
    EXPECT_EQ(d->grid().TextMatrix(3, 2), "");  // a text frame shows only its thumbnail
    // With the second argument true the cell shows the whole path instead of the file name.
    d->FillGrid(true, true);
    EXPECT_EQ(d->grid().TextMatrix(2, 2), "\n/sounds/bell.wav");
    EXPECT_EQ(d->grid().TextMatrix(0, 2), "Frame Info");
}

TEST_F(DocumentTest, BlankFramesGetTheDefaultDelayOnTheFirstRefresh) {
    // 40 s is the interesting value: 40000 ms lies above 32767, the largest int16_t, although the
    // setting itself is an int16_t.
    for (int seconds : {3, 40}) {
        settings.DefaultDelay(static_cast<int16_t>(seconds));
        auto d = make();
        tick(*d);
        FrameInfoClass& pf = d->PlayfileFrameInformation();
        pf.CurrentFrame(1);
        EXPECT_EQ(pf.DelayTime(), seconds * 1000.0);  // 40 s gives 40000 ms
    }
}

TEST_F(DocumentTest, ANewDocumentsFirstFillShowsTheDefaultDelayBeforeAnyRefresh) {
    auto d = make();  // the refresh waits (a dialog open at the start): no tick
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    ASSERT_GT(d->grid().Rows(), 1);
    // Row 0 holds the headings, so row r shows frame r.
    for (int r = 1; r < d->grid().Rows(); ++r) {
        EXPECT_EQ(d->grid().TextMatrix(r, 3), "3") << r;
        pf.CurrentFrame(static_cast<int16_t>(r));
        EXPECT_EQ(pf.DelayTime(), 3000.0) << r;
    }
}

TEST_F(DocumentTest, OpeningKeepsEveryDelayAndANewDocumentShowsTheDefaultAtOnce) {
    const fs::path dir = lumi::test::makeTempDir("delays");
    const std::string path = (dir / "Blank.LQ3").string();
    {
        // A separate model writes the file, in a scope of its own, so that the document can get
        // the delays from nowhere but the disk.
        FrameInfoClass pf;
        pf.TotalFrames(3);
        textFrame(pf, 1);
        pf.CurrentFrame(2);  // a blank frame with a delay of its own
        pf.DelayTime(7000);
        // A blank frame can carry an effect code as well; it has to survive opening and saving
        // like the delay.
        pf.PrefixCode(20003);
        pf.CurrentFrame(3);  // a blank frame without one
        pf.DelayTime(0);
        ASSERT_TRUE(pf.WritePlayfileToDisk(path));
    }
    auto d = make();
    d->OpenExistingFile(path);
    tick(*d);
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.DelayTime(), 7000.0);
    pf.CurrentFrame(3);
    // Zero stays zero: the default delay is given to the blank frames of a new document, not to
    // those read from a file.
    EXPECT_EQ(pf.DelayTime(), 0.0);
    EXPECT_EQ(d->grid().TextMatrix(2, 3), "7");
    // Neither opening nor the first refresh may count as an edit, or closing an untouched file
    // would ask to save it.
    EXPECT_FALSE(d->bChanged);
    // With a playfile's name the document is saved in place, so the next lines read the same file
    // back.
    d->CurrentFileName = path;
    d->SavePlayfile();
    FrameInfoClass saved;
    ASSERT_TRUE(saved.GetPlayfileFromDisk(path));
    saved.CurrentFrame(2);
    EXPECT_EQ(saved.DelayTime(), 7000.0);
    EXPECT_EQ(saved.PrefixCode(), 20003);
    saved.CurrentFrame(3);
    EXPECT_EQ(saved.DelayTime(), 0.0);

    // A new document: the default shows from the first refresh on.
    auto fresh = make();
    tick(*fresh);
    for (int r = 1; r < fresh->grid().Rows(); ++r) EXPECT_EQ(fresh->grid().TextMatrix(r, 3), "3");
}

// ---- Refresh and thumbnails -------------------------------------------------------

TEST_F(DocumentTest, TheRefreshWaitsForACurrentDisplay) {
    SetRegValue("Lumicue3", "PanelSize", "PanelSize", "1");
    // Replaces the fixture's display by one without a name. It has to happen before make(), as the
    // document reads the state while it loads.
    display = CurrentDisplayState{};  // opened before a display is chosen
    auto d = make();
    textFrame(d->PlayfileFrameInformation(), 1);
    tick(*d);
    EXPECT_FALSE(timerOn);
    EXPECT_TRUE(drawer.draws.empty());
    // Still true, so the sizing and drawing of the first refresh are made up for once a display is
    // there.
    EXPECT_TRUE(d->firstRefresh());
    EXPECT_FALSE(d->refreshing());
    // The direct call has to respect the missing display just as the timer's tick does.
    d->RefreshNow();
    EXPECT_TRUE(drawer.draws.empty());

    display.sCurrentDisplay = "Front";  // chosen now
    display.bDisplayChosen = true;
    display.iDisplayHeight = 16;
    display.iDisplayWidth = 96;
    display.iDisplayNumber = 1;
    // The display state is plain data and notifies nobody, so the refresh has to be requested
    // after the choice.
    d->RefreshMe();
    tick(*d);
    EXPECT_FALSE(d->firstRefresh());
    EXPECT_EQ(drawer.display, 1);
    EXPECT_FALSE(drawer.draws.empty());
    EXPECT_EQ(panel.lPanelSize, 2);  // a display 16 dots high uses at least 2
    EXPECT_EQ(d->grid().ColWidth(2), 96 * 15 * 2);
    // The same rule as in the geometry test: 16 * 15 * 2 + 8 = 488.
    EXPECT_EQ(d->grid().RowHeight(1), SizedRowHeight(16, 15, 2));
}

TEST_F(DocumentTest, AFailingRefreshOrWindowLeavesTheDocumentAndMainWindowEnabled) {
    // Throws before the call is recorded, so draws stays empty until fail is switched off.
    struct ThrowingDrawer : RecordingDrawer {
        bool fail = true;
        void PlayFromFrame(int16_t start) override {
            if (fail) throw std::runtime_error("Subscript out of range");
            RecordingDrawer::PlayFromFrame(start);
        }
    } throwing;
    throwing.folder = cache;
    std::vector<std::string> states;
    // The ports are changed before the document is built, so make(), which uses the standard set,
    // can't be used here.
    DocumentPorts p = ports();
    p.thumbnails = &throwing;
    p.setWindowEnabled = [&](bool on) { states.push_back(on ? "window on" : "window off"); };
    p.setMainEnabled = [&](bool on) { states.push_back(on ? "main on" : "main off"); };
    p.hourglass = [&](bool busy) { states.push_back(busy ? "busy" : "idle"); };
    p.frameEditor = [](DisplayDatabaseClass&, int16_t, FrameInfoClass&) {
        throw std::runtime_error("editor failed");
    };
    p.preview = [](const std::string&, FrameInfoClass&, int16_t) {
        throw std::runtime_error("preview failed");
    };
    PlayfileDocument d(p);
    d.CurrentFileName = "Document 1";
    d.Load();
    textFrame(d.PlayfileFrameInformation(), 1);
    // The exception has to reach the caller, but only after the refresh has reset its flag, the
    // hourglass and the window.
    EXPECT_THROW(d.RefreshTimerTick(), std::runtime_error);
    EXPECT_FALSE(d.refreshing());
    ASSERT_FALSE(states.empty());
    // The last recorded state counts: a window left disabled after the exception could no longer
    // be used.
    EXPECT_EQ(states.back(), "window on");
    EXPECT_NE(std::find(states.begin(), states.end(), "idle"), states.end());
    throwing.fail = false;  // the next refresh runs in full
    d.RefreshMe();
    tick(d);
    EXPECT_FALSE(d.firstRefresh());
    EXPECT_FALSE(throwing.draws.empty());

    // First the frame editor, then the preview. Both disable the main window before they open and
    // have to enable it again when the callback throws.
    for (int which = 0; which < 2; ++which) {
        states.clear();
        int16_t start = 1;
        if (which == 0)
            EXPECT_THROW(d.EditFrame(false), std::runtime_error);
        else
            EXPECT_THROW(d.ShowPreview(start), std::runtime_error);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.front(), "main off");
        EXPECT_EQ(states.back(), "main on");
    }
}

TEST_F(DocumentTest, TenRefreshRequestsGiveOneRefresh) {
    auto d = make();
    tick(*d);
    // Forgets the starts made while the document was loading and refreshing for the first time.
    timerStarts = 0;
    const int before = d->lRefreshCount();
    for (int i = 0; i < 10; ++i) d->RefreshMe();
    EXPECT_EQ(timerStarts, 1);
    tick(*d);
    tick(*d);
    // The second tick finds the timer off and adds nothing.
    EXPECT_EQ(d->lRefreshCount(), before + 1);
}

TEST_F(DocumentTest, StaleThumbnailsEightSingleDrawsNineOneWholeDraw) {
    // Eight is the most that is drawn frame by frame; from nine on, one pass over the whole
    // playfile replaces the single draws.
    for (int stale : {8, 9}) {
        auto d = make();
        // The refresh left pending by make() has not run yet, so all the text frames set here are
        // without a thumbnail when it does.
        FrameInfoClass& pf = d->PlayfileFrameInformation();
        frames(*d, 12);
        for (int n = 1; n <= stale; ++n) textFrame(pf, n);
        drawer.draws.clear();
        d->RefreshMe();
        tick(*d);
        if (stale == 8)
            EXPECT_EQ(drawer.draws, (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8}));
        else
            EXPECT_EQ(drawer.draws, (std::vector<int>{-9999}));
        // Rows stay marked dirty after the refresh that drew them; CheckForChange below brings the
        // marks up to date.
        for (int n = 1; n <= stale; ++n) EXPECT_TRUE(d->rowDirty(n)) << n;
        EXPECT_FALSE(d->rowDirty(stale + 1));
        EXPECT_FALSE(d->grid().CellPicture(1).isNull());
        EXPECT_TRUE(d->grid().CellPicture(stale + 1).isNull());  // blank frames get none
        // Kept thumbnails: nothing is redrawn.
        drawer.draws.clear();
        // Compares again before the second refresh. With unchanged frames no row is dirty, so the
        // cached thumbnails are used.
        d->CheckForChange();
        d->RefreshNow();
        EXPECT_TRUE(drawer.draws.empty());
    }
}

TEST_F(DocumentTest, DrawnPicturesHandedOverMatchTheCacheFiles) {
    // Files only; files and pictures handed over; pictures handed over only
    // (the grid needs no file then).
    std::vector<QImage> cells[3];
    for (int round : {0, 1, 2}) {
        // Round 0 has files only, round 1 both ways, round 2 pictures handed over only.
        drawer.handOver = round > 0;
        drawer.writeFiles = round < 2;
        auto d = make();
        FrameInfoClass& pf = d->PlayfileFrameInformation();
        frames(*d, 12);
        for (int n = 1; n <= 12; ++n) textFrame(pf, n);
        tick(*d);
        // A callback left in the drawer could be called after the document it belongs to is gone.
        EXPECT_FALSE(drawer.sink) << "the drawer is let go after the refresh";
        for (int n = 1; n <= 12; ++n) cells[round].push_back(d->grid().CellPicture(n));
    }
    drawer.writeFiles = true;
    for (int round : {1, 2})
        for (size_t i = 0; i < 12; ++i) {
            ASSERT_FALSE(cells[0][i].isNull()) << i;
            EXPECT_EQ(cells[0][i].format(), cells[round][i].format()) << i;
            EXPECT_EQ(cells[0][i], cells[round][i]) << round << " " << i;
        }
    // Guards the comparison above: if all frames had the same picture, thumbnails in the wrong
    // rows would still match.
    EXPECT_NE(cells[1][0], cells[1][1]);
}

TEST_F(DocumentTest, PanelChangeRedrawsEveryThumbnailAndKeepsTheFrames) {
    auto d = make();
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    frames(*d, 4);
    textFrame(pf, 1);
    textFrame(pf, 3);
    // Frame 3 becomes a graphic-and-text frame (type 3), the kind that gets an extra draw after a
    // panel change.
    pf.CurrentFrame(3);
    pf.FrameType(3);
    pf.PicturefileName("/pics/a.bmp");
    // Brings the thumbnails up to date, so that the draws recorded below come from the panel
    // change alone.
    tick(*d);
    drawer.draws.clear();
    drawer.magnifications.clear();
    // Refreshes at once: the draws are checked without a tick.
    d->ChangePanelSize(3);
    EXPECT_EQ(panelSet.back(), 3);
    // The graphic-and-text frame once as text, then both stale frames.
    ASSERT_GE(drawer.draws.size(), 3u);
    EXPECT_EQ(drawer.draws[0], -3);
    EXPECT_EQ(drawer.draws[1], -1);
    EXPECT_EQ(drawer.draws[2], -3);
    EXPECT_EQ(drawer.magnifications.back(), 3);
    pf.CurrentFrame(3);
    // The frame is drawn as text for a moment, so its type and picture name have to be put back
    // afterwards.
    EXPECT_EQ(pf.FrameType(), 3);
    EXPECT_EQ(pf.PicturefileName(), "/pics/a.bmp");
    // 16 * 15 * 3 + 8 = 728, where panel size 2 gave 488.
    EXPECT_EQ(d->grid().RowHeight(1), 16 * 15 * 3 + 8);
    EXPECT_EQ(d->grid().ColWidth(2), 96 * 15 * 3);
}

// An 8 x 6 movie of `frames` frames: frame i is stripes of red, green, blue
// and white moved i dots to the left.
std::string makeMovie(const std::string& folder, int count) {
    static const char kStripes[4][3] = {
        {'\xff', 0, 0}, {0, '\xff', 0}, {0, 0, '\xff'}, {'\xff', '\xff', '\xff'}};
    // Three bytes a dot in the order red, green, blue, row after row: 8 * 6 * 3 = 144 bytes a
    // frame. The zero bytes are why each append names its length.
    std::string raw;
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) raw.append(kStripes[(x + i) % 4], 3);
    const std::string avi = folder + "clip.avi";
    EXPECT_TRUE(lumi::test::writeRawMovie(avi, raw, 8, 6));
    return avi;
}

TEST(MovieThumbnail, FirstPictureEnlargedAndFittedToTheCell) {
    const std::string dir = lumi::test::makeTempDir("movie").string() + "/";
    const std::string avi = makeMovie(dir, 3);
    // The 8 x 6 picture is enlarged by the factor and then reduced to fit, keeping its
    // proportions. Factor 2 gives 16 x 12, which fits in 192 x 33. Factor 4 gives 32 x 24, which a
    // 20 x 20 cell reduces to 20 x 15. Factor 1 in a height of 3 gives 4 x 3.
    struct Case {
        int factor, w, h, width, height;
    } cases[] = {{2, 192, 33, 16, 12}, {4, 20, 20, 20, 15}, {1, 100, 3, 4, 3}};
    for (const Case& c : cases) {
        const std::string bmp = dir + "thumb.bmp";
        ASSERT_TRUE(MakeMovieThumbnail(avi, bmp, c.factor, c.w, c.h)) << c.factor;
        const QImage img(QString::fromStdString(bmp), "BMP");
        EXPECT_EQ(img.size(), QSize(c.width, c.height)) << c.factor;
        if (c.factor == 2) {
            // Each dot of the first picture is a 2 x 2 square.
            EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
            // Green belongs to the second dot of the first frame. The second frame starts with
            // green, so its picture would have blue here.
            EXPECT_EQ(img.pixel(2, 0), qRgb(0, 255, 0));
            EXPECT_EQ(img.pixel(7, 11), qRgb(255, 255, 255));
        }
    }
    // A failure must leave an existing bitmap as it was, both for a missing movie and for a file
    // that is no movie, even if that file is also the target.
    lumi::test::writeBytes(dir + "kept.bmp", "x");
    EXPECT_FALSE(MakeMovieThumbnail(dir + "missing.avi", dir + "kept.bmp", 2, 10, 10));
    EXPECT_FALSE(MakeMovieThumbnail(dir + "kept.bmp", dir + "kept.bmp", 2, 10, 10));
    EXPECT_EQ(lumi::test::readBytes(dir + "kept.bmp"), "x");
}

// A movie of large pictures costs about one decoded frame for its thumbnail:
// the frame is fitted to the cell while it is converted, never copied whole
// or enlarged.
TEST(MovieThumbnail, ALargeFrameIsFittedWhileItIsConverted) {
    const std::string dir = lumi::test::makeTempDir("large-movie").string() + "/";
    const std::string avi = dir + "large.avi";
    // Needs the ffmpeg program on the path. The mjpeg codec with yuvj420p stores colour at a
    // quarter of the resolution, from which the 1.5 bytes a dot below follow.
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "color=c=blue:s=4096x4096:r=10 -frames:v 2 -c:v mjpeg -pix_fmt "
        "yuvj420p '" +
        avi + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string bmp = dir + "thumb.bmp";
    const auto peak =
        lumi::test::heapPeakInChild([&] { return MakeMovieThumbnail(avi, bmp, 4, 80, 40); });
    ASSERT_TRUE(peak.has_value());
    // One decoded frame: 4096 x 4096 dots of 1.5 bytes.
    constexpr int64_t kDecodedFrame = 4096LL * 4096 * 3 / 2;
    // One decoded frame is 25,165,824 bytes and the limit is half as much again, 37,748,736. A
    // full copy at three bytes a dot would need over 50 million on its own.
    EXPECT_LT(*peak, kDecodedFrame * 3 / 2) << "one decoded frame is " << kDecodedFrame;
    const QImage img(QString::fromStdString(bmp), "BMP");
    // The square picture is bound by the cell's height of 40, not its width of 80.
    ASSERT_EQ(img.size(), QSize(40, 40));
    // JPEG coding is lossy, so blue is tested with some tolerance.
    EXPECT_LT(qRed(img.pixel(20, 20)), 16);
    EXPECT_GT(qBlue(img.pixel(20, 20)), 240);
}

TEST_F(DocumentTest, FillMakesMovieThumbnailsWhenImagesAreOn) {
    const std::string avi = makeMovie(cache, 2);
    for (bool images : {true, false}) {
        settings.ShowImages(images);
        auto d = make();
        FrameInfoClass& pf = d->PlayfileFrameInformation();
        frames(*d, 3);
        for (int n : {1, 2}) {
            pf.CurrentFrame(static_cast<int16_t>(n));
            // Frame 1 is a graphic, frame 2 a graphic with text. Both can name a movie and have to
            // be treated alike.
            pf.FrameType(n == 1 ? 1 : 3);
            pf.PicturefileName(avi);
        }
        pf.CurrentFrame(3);
        pf.FrameType(1);
        // A still picture, for which no movie thumbnail may be made; its row keeps what the drawer
        // drew.
        pf.PicturefileName(cache + "still.bmp");
        std::vector<std::string> made;
        // Set before the first tick, since the thumbnails are made during the refresh. The
        // expected factor is the panel size, and 192 is the display width of 96 dots times 2.
        d->ports().movieThumbnail = [&](const std::string& movie, const std::string& bitmap,
                                        int factor, int w, int h) {
            made.push_back(bitmap);
            EXPECT_EQ(factor, 2);
            EXPECT_EQ(w, 192);
            EXPECT_EQ(h, 33);
            return MakeMovieThumbnail(movie, bitmap, factor, w, h);
        };
        tick(*d);
        if (images) {
            // The movie's picture replaces what the preview drew, for both types.
            EXPECT_EQ(made, (std::vector<std::string>{d->ThumbnailFile(1), d->ThumbnailFile(2)}));
            for (int n : {1, 2}) {
                EXPECT_EQ(d->grid().CellPicture(n).size(), QSize(16, 12)) << n;
                // Green can only come from the movie: the drawer paints this dot red.
                EXPECT_EQ(d->grid().CellPicture(n).pixel(2, 0), qRgb(0, 255, 0)) << n;
            }
            // Rows not dirty keep their pictures: nothing is made again.
            made.clear();
            d->CheckForChange();
            d->RefreshNow();
            EXPECT_TRUE(made.empty());
        } else {
            EXPECT_TRUE(made.empty());
            // 8 x 4 is the size of the drawer's own bitmap, so with images off the movie was left
            // alone.
            EXPECT_EQ(d->grid().CellPicture(1).size(), QSize(8, 4));
        }
        EXPECT_EQ(d->grid().CellPicture(3).pixel(0, 0), qRgb(255, 0, 0));
    }
}

TEST_F(DocumentTest, SetDirtyDeletesOneThumbnailWithinTheRows) {
    auto d = make();
    // Files at both ends of the range. Frame 2000 is valid here although the document has just 20
    // frames.
    for (int n : {1, 2000}) lumi::test::writeBytes(d->ThumbnailFile(n), "x");
    d->setdirty(2000);
    EXPECT_FALSE(fs::exists(d->ThumbnailFile(2000)));
    // 0 and 2001 lie just outside the rows 1 to 2000. They have to be ignored, so the file of
    // frame 1 stays.
    d->setdirty(0);
    d->setdirty(2001);
    EXPECT_TRUE(fs::exists(d->ThumbnailFile(1)));
    // Loading another document deletes every cached thumbnail.
    auto other = make();
    EXPECT_FALSE(fs::exists(d->ThumbnailFile(1)));
}

// ---- Input routing -----------------------------------------------------------------

TEST_F(DocumentTest, ClickAndEnterRoutingByColumn) {
    auto d = make();
    tick(*d);
    GridModel& g = d->grid();
    const int x0 = g.ColPos(0) + 10;
    struct Case {
        int col;
        bool movieText;
        bool enter;
        EditorList list;
        int editors;  // frame editors opened
    };
    // On a row that shows a movie, a click on the effect columns 1 and 4 opens no list, while the
    // Enter key still does. Column 2 opens the frame editor either way and column 0 does nothing.
    const std::vector<Case> cases = {
        {0, false, false, EditorList::None, 0},  {1, false, false, EditorList::Prefix, 0},
        {1, true, false, EditorList::None, 0},   {1, true, true, EditorList::Prefix, 0},
        {2, false, false, EditorList::None, 1},  {2, false, true, EditorList::None, 1},
        {3, false, false, EditorList::Delay, 0}, {4, false, false, EditorList::Suffix, 0},
        {4, true, false, EditorList::None, 0},   {4, true, true, EditorList::Suffix, 0},
    };
    for (const Case& c : cases) {
        editorsOpened.clear();
        g.Row(2);
        g.Col(c.col);
        // The file name in the Frame Info cell is what marks the row as a movie for the routing.
        g.TextMatrix(2, 2, c.movieText ? "\nclip.avi" : "");
        // Both the grid's column and the mouse position are set, because a click is judged by
        // where the pointer is as well.
        d->MouseMove(c.col == 0 ? x0 : g.ColPos(c.col) + 10, 500);
        // 8000 is a window height with ample room below the row, so the lists have no reason to
        // open upwards.
        const EditorPlace p = c.enter ? d->EnterKey(8000) : d->Click(8000);
        EXPECT_EQ(p.list, c.list) << "column " << c.col << " enter " << c.enter;
        EXPECT_EQ(editorsOpened.size(), static_cast<size_t>(c.editors));
    }
    // Right of the last column: nothing.
    g.Col(1);
    // The grid's current column is still 1, which would open a list; the pointer outside the
    // columns prevents it.
    d->MouseMove(g.ColPos(4) + g.ColWidth(4) + 5, 500);
    EXPECT_EQ(d->Click(8000).list, EditorList::None);
}

TEST_F(DocumentTest, ShiftOnFrameInfoOpensTheQuickFileChoice) {
    auto d = make();
    tick(*d);
    GridModel& g = d->grid();
    g.Row(1);
    g.Col(2);
    d->MouseMove(g.ColPos(2) + 10, 300);
    // Key code 16 is the Shift key, and 1 is the state with Shift held down.
    d->KeyDown(16, 1);
    fileAnswers.push_back(std::string("/pics/sun.bmp"));
    (void)d->Click(8000);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Choose Graphic file:");
    EXPECT_TRUE(editorsOpened.empty());
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    pf.CurrentFrame(1);
    EXPECT_EQ(pf.FrameType(), 1);
    EXPECT_EQ(pf.PicturefileName(), "/pics/sun.bmp");
    // The folder of the chosen file is kept in the settings, without the file name.
    EXPECT_EQ(settings.LastGraphicFilePath(), "/pics");
    // Without a modifier the frame editor opens again.
    (void)d->Click(8000);
    // No key-up was sent in between, so the quick choice itself has used up the modifier. The one
    // entry also shows that the first click opened no editor.
    EXPECT_EQ(editorsOpened, (std::vector<int>{1}));
}

TEST_F(DocumentTest, FrameEditorRefusedWithoutDisplayStillMarksChanged) {
    auto d = make();
    tick(*d);
    // Only the name is cleared; an empty name is enough for the document to have no active
    // display.
    display.sCurrentDisplay.clear();
    d->grid().Col(2);
    d->MouseMove(d->grid().ColPos(2) + 10, 300);
    (void)d->Click(8000);
    EXPECT_TRUE(editorsOpened.empty());
    // The mark is set by the click on the column and doesn't depend on the editor having opened.
    EXPECT_TRUE(d->bChanged);
    ASSERT_FALSE((*boxes)->shown().empty());
    EXPECT_EQ((*boxes)->shown().back().prompt,
              "You may not work with playfiles unless you have an active display!");
}

// ---- Drops ---------------------------------------------------------------------------

TEST_F(DocumentTest, DropsInsertFramesAtTheDropRow) {
    const fs::path dir = lumi::test::makeTempDir("drop");
    // The one-byte content is no valid picture. The drop goes by the file's ending, and "a.BMP"
    // shows that its case doesn't matter.
    auto file = [&](const char* name) {
        lumi::test::writeBytes(dir / name, "x");
        return (dir / name).string();
    };
    const std::string bmp = file("a.BMP"), jpg = file("b.jpg"), cmd = file("c.cmd"),
                      txt = file("d.txt");
    auto d = make();
    tick(*d);
    frames(*d, 5);
    // Rebuilds the rows for the five frames before positions are taken from the grid.
    d->RefreshNow();
    const GridModel& g = d->grid();
    // A point inside row 3. It is used for all the drops, as the rows keep their height when
    // frames are inserted.
    const double rowY3 = g.RowPos(3) + 10, x = g.ColPos(2) + 10;
    FrameInfoClass& pf = d->PlayfileFrameInformation();

    d->DropFiles({bmp}, x, rowY3);
    pf.CurrentFrame(3);
    EXPECT_EQ(pf.TotalFrames(), 6);
    EXPECT_EQ(pf.FrameType(), 1);
    EXPECT_EQ(pf.DelayTime(), 3000.0);
    EXPECT_EQ(pf.PicturefileName(), bmp);

    d->DropFiles({cmd}, x, rowY3);
    pf.CurrentFrame(3);
    EXPECT_EQ(pf.FrameType(), 4);
    // A command file gets no delay, while a dropped picture gets the default of 3000 ms.
    EXPECT_EQ(pf.DelayTime(), 0.0);
    EXPECT_EQ(pf.TotalDisplayFramesUsedForThisFrame(), 1);
    EXPECT_TRUE(pf.SendCommandFileAsIs());

    // Each file is inserted at row 3 and pushes the one before it down, so the last file ends up
    // first. The count goes from 7 to 9.
    d->DropFiles({bmp, jpg}, x, rowY3);  // both at row 3: reverse order
    pf.CurrentFrame(3);
    EXPECT_EQ(pf.PicturefileName(), jpg);
    pf.CurrentFrame(4);
    EXPECT_EQ(pf.PicturefileName(), bmp);
    EXPECT_EQ(pf.TotalFrames(), 9);

    d->bChanged = false;
    // A text file, a folder and a missing picture add no frame, yet the drop still marks the
    // document as changed.
    d->DropFiles({txt, dir.string(), (dir / "gone.bmp").string()}, x, rowY3);
    EXPECT_EQ(pf.TotalFrames(), 9);
    EXPECT_TRUE(d->bChanged);
}

TEST_F(DocumentTest, DropStopsAt2000FramesWithTheLimitMessage) {
    const fs::path dir = lumi::test::makeTempDir("drop2");
    lumi::test::writeBytes(dir / "a.bmp", "x");
    lumi::test::writeBytes(dir / "b.bmp", "x");
    auto d = make();
    // Leaves room for one frame: the first file goes in, the second meets the limit and brings up
    // the message.
    frames(*d, 1999);
    d->DropFiles({(dir / "a.bmp").string(), (dir / "b.bmp").string()}, 600, 300);
    EXPECT_EQ(d->PlayfileFrameInformation().TotalFrames(), 2000);
    ASSERT_FALSE((*boxes)->shown().empty());
    EXPECT_EQ((*boxes)->shown().back().title, "Playfile Frame Limit Notification");
}

// ---- In-place editors ------------------------------------------------------------------

TEST_F(DocumentTest, LoopCountAnswers) {
    // The code is 20000 plus the count, limited to 1 to 99, so "150" gives 20099. A cancel, an
    // empty answer or a negative number counts as 1. Text after the number is dropped, and halves
    // round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 0.4 becomes 0 and then 1.
    const std::vector<std::pair<std::optional<std::string>, int>> cases = {
        {"3", 20003},  {"0", 20001},   {"", 20001},    {std::nullopt, 20001}, {"150", 20099},
        {"7x", 20007}, {"2.5", 20002}, {"3.5", 20004}, {"-4", 20001},         {"0.4", 20001}};
    for (const auto& [answer, code] : cases)
        EXPECT_EQ(PlayfileDocument::LoopCodeFromAnswer(answer), code)
            << answer.value_or("<cancel>");
}

TEST_F(DocumentTest, InPlaceCommitsChangeOnlyTheEditedFrame) {
    auto d = make();
    tick(*d);
    GridModel& g = d->grid();
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    // Start Loop through the entry list with the loop-count question.
    g.Select(3, 1, 6, 1);
    // Makes row 3 the edited one. The selection reaches down to row 6, but the commit may change
    // frame 3 alone, which the check of frame 4 confirms.
    d->EnterCell(3);
    EXPECT_EQ(d->OpenEntryEffectEditor(8000).list, EditorList::Prefix);
    // Start Loop is the last entry of the list, and its data 20000 is the base to which the count
    // is added.
    const int startLoop = d->lstPrefix.ListCount() - 1;
    ASSERT_EQ(d->lstPrefix.ItemData(startLoop), 20000);
    (*boxes)->answerInput(std::string("12"));
    d->CommitEntry(EditorList::Prefix, startLoop);
    pf.CurrentFrame(3);
    EXPECT_EQ(pf.PrefixCode(), 20012);
    pf.CurrentFrame(4);
    EXPECT_EQ(pf.PrefixCode(), 0);
    // A loop start offers no End Loop.
    EXPECT_EQ(d->OpenExitEffectEditor(8000).list, EditorList::SuffixNoLoop);

    // Typed delays.
    g.Row(2);
    g.Col(3);
    // The order matters: a minus sign is dropped, so "-4" gives 4 s, and "12" then sets 12000. The
    // remaining inputs are no usable number or far too large, and have to leave that value in
    // place.
    for (const auto& [typed, ms] : std::vector<std::pair<std::string, double>>{
             {"-4", 4000}, {"12", 12000}, {"abc", 12000}, {"1e306", 12000}, {"-1e306", 12000}}) {
        (void)d->OpenDelayEditor(8000);
        // Typed after the editor is opened, because opening fills the box from the frame's delay.
        d->txtDelay = typed;
        d->CommitDelayText(true);
        pf.CurrentFrame(2);
        EXPECT_EQ(pf.DelayTime(), ms) << typed;
    }
    // A delay of 2300 ms matches no entry: the box shows 2.3.
    pf.CurrentFrame(2);
    pf.DelayTime(2300);
    (void)d->OpenDelayEditor(8000);
    EXPECT_EQ(d->txtDelay, "2.3");
}

TEST_F(DocumentTest, ListsOpenUpwardsInALowWindow) {
    auto d = make();
    tick(*d);
    d->grid().Row(1);
    d->grid().Col(1);
    const int top = d->grid().RowPos(1);
    // 2240 below the top of the row is just enough for the entry list to open at the row. One unit
    // less moves it up by 1540, and the delay list by 1820.
    EXPECT_EQ(d->OpenEntryEffectEditor(top + 2240).top, top);
    EXPECT_EQ(d->OpenEntryEffectEditor(top + 2239).top, top - 1540);
    d->grid().Col(3);
    EXPECT_EQ(d->OpenDelayEditor(top + 2239).top, top - 1820);
}

// ---- Rows and clipboard -------------------------------------------------------------------

TEST_F(DocumentTest, InsertsStopAt2000Frames) {
    auto d = make();
    frames(*d, 1999);
    d->iCurrentRow = 5;
    d->InsertRow();
    EXPECT_EQ(d->PlayfileFrameInformation().TotalFrames(), 2000);
    // Both insert commands check the limit for themselves, which gives two messages and no new
    // frame.
    d->InsertRow();
    d->InsertRowAfter();
    EXPECT_EQ(d->PlayfileFrameInformation().TotalFrames(), 2000);
    EXPECT_EQ((*boxes)->shown().size(), 2u);
    EXPECT_EQ((*boxes)->shown()[0].prompt, "You can not have more than 2000 frames in a playfile!");
}

TEST_F(DocumentTest, InsertAfterTheLastFrameAppendsWithTheDefaultDelay) {
    auto d = make();
    tick(*d);
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    const int total = pf.TotalFrames();
    // The last frame is the edge case: there is no frame behind it to move, so the new one is
    // appended as number 21.
    d->iCurrentRow = static_cast<int16_t>(total);
    d->InsertRowAfter();
    EXPECT_EQ(pf.TotalFrames(), total + 1);
    pf.CurrentFrame(static_cast<int16_t>(total + 1));
    EXPECT_EQ(pf.DelayTime(), 3000.0);
}

TEST_F(DocumentTest, UpwardSelectionsActOnTheSameFrames) {
    for (bool upward : {false, true}) {
        auto d = make();
        tick(*d);
        FrameInfoClass& pf = d->PlayfileFrameInformation();
        for (int n = 1; n <= 6; ++n) textFrame(pf, n);
        // The same rows 3 to 5, selected once from the bottom up and once from the top down.
        upward ? d->grid().Select(5, 1, 3, 4) : d->grid().Select(3, 1, 5, 4);
        d->CopySelection();
        ASSERT_TRUE(FrameClipboard());
        EXPECT_EQ(FrameClipboard()->TotalFrames(), 3);
        FrameClipboard()->CurrentFrame(1);
        FrameClipboard()->CurrentLineNumber(1);
        // Even an upward selection is copied from its top row, so frame 3 comes first.
        EXPECT_EQ(FrameClipboard()->CurrentLineText(), "Frame 3");
        d->ClearCells();
        pf.CurrentFrame(4);
        EXPECT_EQ(pf.FrameType(), 0);
        pf.CurrentFrame(6);
        EXPECT_EQ(pf.FrameType(), 2);
        // One thumbnail file for each selected row, and one for row 6 to show that removal stops
        // at the end of the selection.
        for (int n : {3, 4, 5, 6}) lumi::test::writeBytes(d->ThumbnailFile(n), "x");
        d->iCurrentRow = 3;
        d->RemoveRow();
        // 20 frames less the 3 selected.
        EXPECT_EQ(pf.TotalFrames(), 17);
        for (int n : {3, 4, 5}) EXPECT_FALSE(fs::exists(d->ThumbnailFile(n)));
        EXPECT_TRUE(fs::exists(d->ThumbnailFile(6)));
    }
}

TEST_F(DocumentTest, CutAllLeavesOneBlankFrameAndPasteFillsUpTo2000) {
    auto a = make();
    auto b = make();
    FrameInfoClass& pa = a->PlayfileFrameInformation();
    textFrame(pa, 1);
    // Selects all rows below the headings, which is every frame of the document.
    a->grid().Select(1, 1, a->grid().Rows() - 1, 4);
    a->CutSelection();
    // A document keeps at least one frame, so cutting everything leaves a blank one, while the
    // clipboard still holds all 20.
    EXPECT_EQ(pa.TotalFrames(), 1);
    pa.CurrentFrame(1);
    EXPECT_EQ(pa.FrameType(), 0);
    ASSERT_EQ(FrameClipboard()->TotalFrames(), 20);
    // Paste into the other document twice.
    b->grid().Row(1);
    // The clipboard is not emptied by pasting and works across documents: 20 + 20 + 20 = 60
    // frames.
    b->PasteSelection();
    b->PasteSelection();
    EXPECT_EQ(b->PlayfileFrameInformation().TotalFrames(), 60);
    // Paste that would pass 2000: only what fits, nothing overwritten.
    frames(*b, 1990);
    // A text frame at the old end serves as a marker. Only 10 of the 20 frames fit, so it has to
    // move from 1990 to 2000 instead of being overwritten.
    b->PlayfileFrameInformation().CurrentFrame(1990);
    b->PlayfileFrameInformation().FrameType(2);
    b->PasteSelection();
    EXPECT_EQ(b->PlayfileFrameInformation().TotalFrames(), 2000);
    b->PlayfileFrameInformation().CurrentFrame(2000);
    EXPECT_EQ(b->PlayfileFrameInformation().FrameType(), 2);
}

TEST_F(DocumentTest, QuickDelays) {
    auto d = make();
    tick(*d);
    std::optional<std::string> answer = std::string("0.5");
    // Captured by reference, so resetting the answer further down makes the same port report a
    // cancel.
    d->ports().quickDelay = [&] { return answer; };
    d->grid().Select(5, 1, 2, 1);
    d->iCurrentRow = 5;
    d->QuickSetDelays();
    FrameInfoClass& pf = d->PlayfileFrameInformation();
    // Walking through the selected frames moves the cursor, which has to be back on the current
    // row afterwards.
    EXPECT_EQ(pf.CurrentFrame(), 5);
    for (int n = 2; n <= 5; ++n) {
        pf.CurrentFrame(static_cast<int16_t>(n));
        EXPECT_EQ(pf.DelayTime(), 500.0);
    }
    pf.CurrentFrame(6);
    EXPECT_EQ(pf.DelayTime(), 3000.0);
    // Cancel (or the close box) changes nothing.
    d->bChanged = false;
    answer.reset();
    d->QuickSetDelays();
    EXPECT_FALSE(d->bChanged);

    // Limits are in milliseconds, the text in seconds. A number that is too small becomes the
    // minimum with a message, one that is too large becomes the maximum without one, and a word
    // becomes the minimum.
    const auto low = CheckQuickDelayText("0.1", 500, 10000);
    EXPECT_EQ(low.text, "0.5");
    EXPECT_EQ(low.message.value_or(""), "Value must be in acceptable range: 0.5 - 10");
    EXPECT_EQ(CheckQuickDelayText("99", 500, 10000).text, "10");
    EXPECT_FALSE(CheckQuickDelayText("99", 500, 10000).message);
    EXPECT_EQ(CheckQuickDelayText("word", 500, 10000).text, "0.5");
    EXPECT_EQ(CheckQuickDelayText("2", 500, 10000).text, "2");
}

// ---- Saving -----------------------------------------------------------------------------

TEST_F(DocumentTest, SavingNamesAndTheEmptyFileQuestion) {
    const fs::path dir = lumi::test::makeTempDir("save");
    auto d = make();
    // Empty new document: the question twice, then Save As.
    (*boxes)->answer(vbYes);
    (*boxes)->answer(vbYes);
    // Used only after both questions are answered with Yes.
    fileAnswers.push_back((dir / "first.LQ3").string());
    d->bChanged = true;
    d->SavePlayfile();
    ASSERT_EQ((*boxes)->shown().size(), 2u);
    EXPECT_EQ((*boxes)->shown()[1].title, "Empty File Warning");
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Save As");
    EXPECT_FALSE(d->bChanged);
    EXPECT_TRUE(fs::exists(dir / "first.LQ3"));
    EXPECT_EQ(caption, "List View of " + (dir / "first.LQ3").string());

    // With one text frame the playfile is no longer empty, so the saves below ask no question
    // about it.
    textFrame(d->PlayfileFrameInformation(), 1);
    // None of these counts as a playfile name to save under: an untitled document, an ending in
    // lower case and a name without an ending.
    for (const std::string& name :
         {std::string("Document 2"), (dir / "lower.lq3").string(), (dir / "typed").string()}) {
        requests.clear();
        d->CurrentFileName = name;
        fileAnswers.push_back((dir / "typed").string());
        d->SavePlayfile();
        EXPECT_EQ(requests.size(), 1u) << name;  // each goes through Save As
    }
    // A name typed without an ending gets the playfile's.
    EXPECT_TRUE(fs::exists(dir / "typed.LQ3"));
    EXPECT_FALSE(fs::exists(dir / "typed"));
    EXPECT_EQ(d->CurrentFileName, (dir / "typed.LQ3").string());
    // The dot in the folder name is not an ending, so one is added. An existing ending stays,
    // whatever its case or kind.
    EXPECT_EQ(PlayfileDocument::WithPlayfileEnding("/a.b/show"), "/a.b/show.LQ3");
    EXPECT_EQ(PlayfileDocument::WithPlayfileEnding("C:\\Shows\\show.lq3"), "C:\\Shows\\show.lq3");
    EXPECT_EQ(PlayfileDocument::WithPlayfileEnding("show.txt"), "show.txt");
    // A playfile name saves in place.
    requests.clear();
    d->CurrentFileName = (dir / "first.LQ3").string();
    d->SavePlayfile();
    EXPECT_TRUE(requests.empty());
}

TEST_F(DocumentTest, AFailedWriteKeepsTheDocumentChanged) {
    // Failures that no rights can pass: a missing folder, a file where the
    // folder should be.
    const fs::path dir = lumi::test::makeTempDir("nowrite");
    lumi::test::writeBytes(dir / "plain", "x");
    for (const fs::path& target : {dir / "missing" / "x.LQ3", dir / "plain" / "x.LQ3"}) {
        (*boxes)->clear();
        auto d = make();
        // Keeps the question about an empty file out of the recorded boxes.
        textFrame(d->PlayfileFrameInformation(), 1);
        d->bChanged = true;
        fileAnswers.push_back(target.string());
        d->SaveAsPlayfile();
        EXPECT_FALSE(fs::exists(target)) << target;
        // If the mark were cleared after a failed write, the window could close without a question
        // and the edits would be lost.
        EXPECT_TRUE(d->bChanged) << target;
        ASSERT_FALSE((*boxes)->shown().empty()) << target;
        EXPECT_EQ((*boxes)->shown().back().prompt, "Unable to save file! I/O Error");
        EXPECT_EQ((*boxes)->shown().back().title, "File Save Error!");
        // Save keeps asking: the document is still unsaved.
        (*boxes)->answer(vbCancel);
        EXPECT_FALSE(d->QueryUnload()) << target;
    }
}

TEST_F(DocumentTest, YesThenACancelledSaveAsKeepsTheWindowOpen) {
    auto d = make();
    textFrame(d->PlayfileFrameInformation(), 1);
    d->bChanged = true;
    (*boxes)->answer(vbYes);
    // Yes leads to Save As for the untitled document. No file answer is queued, so that dialog is
    // cancelled and the window has to stay.
    EXPECT_FALSE(d->QueryUnload());
    EXPECT_TRUE(d->bChanged);
    EXPECT_EQ((*boxes)->shown()[0].title, "Save Changes Reminder!");
    (*boxes)->answer(vbNo);
    // No lets the window close without saving. The document remains changed, so the call after it
    // asks again.
    EXPECT_TRUE(d->QueryUnload());
    (*boxes)->answer(vbCancel);
    EXPECT_FALSE(d->QueryUnload());
    d->bChanged = false;
    const size_t shown = (*boxes)->shown().size();
    // An unchanged document may close without a question, so the number of boxes stays the same.
    EXPECT_TRUE(d->QueryUnload());
    EXPECT_EQ((*boxes)->shown().size(), shown);
}

TEST_F(DocumentTest, ALegacyImportIsMarkedAndSavedThroughSaveAs) {
    // One text record of the legacy format.
    std::string bytes = "PLWREV 1.50";
    std::string rec(LegacyPlayfile::kRecordSize, '\0');
    rec[0] = 1;
    // The length of the text that starts at the next byte: "Hello" has 5 characters.
    rec[148] = 5;
    rec.replace(149, 5, "Hello");
    bytes += rec;
    const fs::path dir = lumi::test::makeTempDir("legacy");
    const std::string path = (dir / "old.PL2").string();
    lumi::test::writeBytes(path, bytes);

    auto d = make();
    (*boxes)->answer(vbYes);  // the model's own legacy warning
    d->OpenExistingFile(path);
    EXPECT_FALSE(closed);
    // An imported file exists only in the old format, so the document counts as unsaved from the
    // start.
    EXPECT_TRUE(d->bChanged);
    EXPECT_EQ(caption, "Legacy file - " + path);
    EXPECT_EQ(d->ViewCaption(), "List View of LEGACY FILE : " + path);
    requests.clear();
    // No file answer is queued, so Save As ends in a cancel; what matters is that it was asked
    // for.
    d->SavePlayfile();
    EXPECT_EQ(requests.size(), 1u);  // not a playfile name: Save As

    // Declined at the model's warning: closed without the file error.
    auto e = make();
    (*boxes)->clear();
    (*boxes)->answer(vbNo);
    e->OpenExistingFile(path);
    EXPECT_TRUE(closed);
    // Declining is the user's choice and no failure, so closing must not report an error.
    for (const auto& b : (*boxes)->shown()) EXPECT_NE(b.title, "File Error!");
}

TEST_F(DocumentTest, OpeningAMissingFileClosesWithTheFileError) {
    auto d = make();
    d->OpenExistingFile("/nowhere/x.LQ3");
    EXPECT_TRUE(closed);
    ASSERT_FALSE((*boxes)->shown().empty());
    EXPECT_EQ((*boxes)->shown().back().title, "File Error!");
}

// ---- Transmission -----------------------------------------------------------------------

class TransmitTest : public DocumentTest {
  protected:
    // Writes the display "Front" with its connection data to disk, makes a document and replaces
    // its transmission ports by recorders. The display has to be written first, because the
    // document gets its connection data through readDisplays, which reads the file anew at each
    // call.
    std::unique_ptr<PlayfileDocument> transmitting() {
        writeDisplays({"Front"});
        DisplayDatabaseClass db;
        (void)db.RetrieveAllDisplayInfoFromDisk();
        // Selects the record that the setters below change.
        db.CurrentDisplayNumber(1);
        db.DisplayIDs("3,5,7");
        db.ConnectionMethod(2);
        db.IPAddress("127.0.0.1");
        EXPECT_TRUE(db.WriteAllDisplaysToDisk());
        auto d = make();
        d->ports().readDisplays = [] {
            auto l = std::make_unique<DisplayDatabaseClass>();
            (void)l->RetrieveAllDisplayInfoFromDisk();
            return l;
        };
        d->ports().transmit = [this](FrameInfoClass&, DisplayDatabaseClass&,
                                     const ConnectionFields& c) { sent.push_back(c); };
        d->ports().login = [this](int privilege, bool) {
            logins.push_back(privilege);
            // Read at the time of the call, so a test can withdraw the right between two commands.
            return granted;
        };
        d->ports().isPluginLoaded = [this](const std::string&) { return schedulerLoaded; };
        d->ports().confirmTransmit = [this](const std::string&, int flags, FrameInfoClass&) {
            confirmFlags.push_back(flags);
            return confirmAnswer;
        };
        d->ports().executePluginMethod = [this](const std::string& prog, const std::string& m,
                                                const std::string& p1, const std::string&) {
            pluginCalls.push_back(prog + " " + m + " " + p1);
        };
        d->ports().chooseDisplays = [] { return std::string("Front,Back"); };
        d->ports().multipleTransmit = [this](FrameInfoClass&, const std::string& list) {
            multiple.push_back(list);
        };
        tick(*d);
        return d;
    }
    std::vector<ConnectionFields> sent;
    std::vector<int> logins;
    std::vector<int> confirmFlags;
    std::vector<std::string> pluginCalls;
    std::vector<std::string> multiple;
    bool granted = true;
    bool schedulerLoaded = false;
    // Follows the usual message box results: 6 is Yes, 7 is No and 2 is Cancel.
    int confirmAnswer = 6;
};

TEST_F(TransmitTest, SendsToTheFirstNodeOfTheCurrentDisplay) {
    auto d = transmitting();
    d->TransmitFile();
    ASSERT_EQ(sent.size(), 1u);
    // The first number of the list "3,5,7".
    EXPECT_EQ(sent[0].dispID, 3);
    EXPECT_EQ(sent[0].HowToConnect, 2);
    EXPECT_EQ(sent[0].IPAddress, "127.0.0.1");
    EXPECT_EQ(logins, (std::vector<int>{10}));
    EXPECT_TRUE(confirmFlags.empty());  // scheduler plug-in not loaded: no confirmation
}

TEST_F(TransmitTest, SchedulerAnswersAndRefusals) {
    auto d = transmitting();
    schedulerLoaded = true;
    // No means not now: nothing is sent, and the scheduler plug-in is asked to add a schedule for
    // the current display instead.
    confirmAnswer = 7;
    d->TransmitFile();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(pluginCalls,
              (std::vector<std::string>{"nyxScheduler.nyxSchedulerPlg AddNewSchedule Front"}));
    EXPECT_EQ(confirmFlags, (std::vector<int>{5}));  // "Document 1" is not named
    // Cancel neither sends nor schedules.
    confirmAnswer = 2;
    d->TransmitFile();
    EXPECT_TRUE(sent.empty());
    confirmAnswer = 0;  // the lookup gave up: transmit
    d->TransmitFile();
    EXPECT_EQ(sent.size(), 1u);
    // A group without the transmit right is refused by both commands.
    granted = false;
    // Back to Yes, so that the refused login is the only thing left that can stop the
    // transmission.
    confirmAnswer = 6;
    d->TransmitFile();
    d->MultipleTransmitFile();
    // Still the one transmission from before the right was withdrawn.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(multiple.empty());
    granted = true;
    d->MultipleTransmitFile();
    EXPECT_EQ(multiple, (std::vector<std::string>{"Front,Back"}));
}

TEST_F(TransmitTest, NoCurrentDisplayOrOneNoLongerInTheFile) {
    auto d = transmitting();
    // A name is set but has no record in the display file, which gets the same message as having
    // no display.
    display.sCurrentDisplay = "Gone";
    d->TransmitFile();
    EXPECT_TRUE(sent.empty());
    ASSERT_FALSE((*boxes)->shown().empty());
    EXPECT_EQ((*boxes)->shown().back().prompt, "You must Choose a Display To Transmit To!");
    display.sCurrentDisplay.clear();
    (*boxes)->clear();
    d->TransmitFile();
    // ShowPreview is given a variable here; its value doesn't matter, since the missing display
    // stops the preview first.
    int16_t start = 0;
    d->ShowPreview(start);
    // One box from the transmission, one from the preview.
    ASSERT_EQ((*boxes)->shown().size(), 2u);
    EXPECT_EQ((*boxes)->shown()[1].prompt,
              "You must have an active display chosen before you can preview!");
}

}  // namespace
