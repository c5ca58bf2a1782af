/*
 * Checks how the editor state moves through, inserts and deletes frames without any window. The
 * tests fill a playfile whose frames read "F1", "F2" and so on, drive the state by toolbar
 * commands or direct calls, and then compare the view, the list selection and the playfile. Edits
 * are made straight in the view, so reading the playfile afterwards tells whether a command saved
 * or dropped them. Stub files in a temporary cache folder show which preview pictures a command
 * throws away.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/frameeditor/FrameEditorState.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "platform/MessageBox.h"
#include "preview/PreviewEngine.h"

namespace {

using namespace lumi;
namespace fs = std::filesystem;

// The state is initialised from `settings` and is given pointers to the display and the playfile,
// so those members must stay declared before it.
class FrameList : public ::testing::Test {
  protected:
    void SetUp() override {
        display = test::makeDisplay(16, 80);
        cache = test::makeTempDir("cache").string() + "/";
        state.CacheFolder(cache);
        state.DisplayDataBaseInfo(display.get());
        state.CurrentFrameInformation(&playfile);
    }
    // Labels the frames by their original number, so a test can tell after an insert or delete
    // which frame moved where. The start frame has to be set before Create and Prepare.
    void open(int16_t frames, int16_t first) {
        playfile.TotalFrames(frames);
        for (int16_t f = 1; f <= frames; ++f) {
            playfile.CurrentFrame(f);
            playfile.FrameType(2);
            playfile.DelayTime(1000);
            playfile.CurrentLineNumber(1);
            playfile.CurrentLineText(test::redLine("F" + std::to_string(f)));
        }
        state.FrameToBeginWith = first;
        state.Create();
        state.Prepare();
    }
    std::string line1() const { return state.view().lines.at(0).text; }
    std::string textOf(int16_t f) {
        playfile.CurrentFrame(f);
        playfile.CurrentLineNumber(1);
        return rtfToPlainText(playfile.CurrentLineText());
    }
    // Only the existence of these files is examined, so two bytes are enough. Call it after
    // open(), since showing a frame deletes its picture.
    void cacheAll(int n) {
        for (int i = 1; i <= n; ++i) test::writeBytes(previewCacheFileName(cache, i), "BM");
    }
    bool cached(int i) const { return fs::exists(previewCacheFileName(cache, i)); }

    SettingsInfoClass settings;
    std::unique_ptr<DisplayDatabaseClass> display;
    FrameInfoClass playfile;
    FrameEditorState state{settings};
    std::string cache;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(FrameList, OpensAtTheStartFrame) {
    open(6, 5);
    EXPECT_EQ(state.frameList().ListCount(), 6);
    // List entries count from 0 and frames from 1, so frame 5 is entry 4.
    EXPECT_EQ(state.frameList().ListIndex(), 4);
    EXPECT_EQ(line1(), "F5");
    state.FrameToBeginWith = 0;
}

TEST_F(FrameList, TheSelectedEntryIsTheFrameShownByName) {
    open(6, 5);
    int shown = 0;
    // Installed after opening, so only the three ShowFrame calls of the loop are counted.
    state.hooks.frameListChanged = [&] { ++shown; };
    for (int16_t f : {2, 6, 1}) {
        state.ShowFrame(f);
        EXPECT_EQ(state.frameList().ListIndex(), f - 1);
        EXPECT_EQ(line1(), "F" + std::to_string(f));
        EXPECT_EQ(playfile.CurrentFrame(), f);
    }
    EXPECT_EQ(shown, 3);
    // Back from the frame shown, not from the entry selected before.
    state.ShowFrame(3);
    state.FrameToolbarClick("Back");
    EXPECT_EQ(line1(), "F2");
}

TEST_F(FrameList, ShowingAFrameRunsTheTabHandlingAndThePaintModeOfLine1) {
    open(3, 1);
    std::vector<int> tabs;
    std::vector<bool> paint;
    state.hooks.TabHandling = [&](int tab) { tabs.push_back(tab); };
    state.hooks.SetPaintModeChecks = [&](bool merge) { paint.push_back(merge); };
    playfile.CurrentFrame(2);
    playfile.commandfile("C:\\Cmds\\Lights.CMD");
    playfile.FrameType(4);
    playfile.CurrentFrame(3);
    playfile.PicturefileName("sun.bmp");
    playfile.FrameType(3);
    playfile.CurrentLineNumber(1);
    playfile.Merge(true);
    state.SuppressSave = true;
    state.ShowFrame(2);  // a command file: tab 1
    state.ShowFrame(3);  // a picture while the paint menu is off: line 1's merge
    state.ShowFrame(3);  // the menu is on now: nothing more
    state.SuppressSave = false;
    // The tab is reported on each showing, even when the frame is already on screen, while the
    // paint mode is reported only when the menu switches on.
    EXPECT_EQ(tabs, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(paint, (std::vector<bool>{true}));
}

TEST_F(FrameList, BackAndForwardStopAtTheEnds) {
    open(3, 1);
    state.view().lines[0].text = "edited";  // not saved by a refused move
    state.FrameToolbarClick("Back");
    EXPECT_EQ(playfile.CurrentFrame(), 1);
    EXPECT_EQ(textOf(1), "F1");
    playfile.CurrentFrame(1);
    // Both the rich text and the plain text are replaced, as the playfile stores the rich form and
    // line1() reads the plain one.
    state.view().lines[0] = {test::redLine("one"), "one"};
    state.FrameToolbarClick("Forward");
    EXPECT_EQ(line1(), "F2");
    EXPECT_EQ(textOf(1), "one");
    // textOf(1) moved the playfile back to frame 1; without this, Forward would not start from
    // frame 2.
    playfile.CurrentFrame(2);
    state.FrameToolbarClick("Forward");
    playfile.CurrentFrame(3);
    state.view().lines[0] = {test::redLine("three"), "three"};
    state.FrameToolbarClick("Forward");
    // Forward on the last frame is refused: entry 2, which is frame 3, stays selected and the edit
    // stays on screen.
    EXPECT_EQ(state.frameList().ListIndex(), 2);
    EXPECT_EQ(line1(), "three");
}

TEST_F(FrameList, InsertAddsABlankFrameAfterTheCurrentOne) {
    open(5, 3);
    // Six pictures for five frames, so the number that exists only after the insertion is covered
    // too.
    cacheAll(6);
    state.view().lines[0] = {test::redLine("three"), "three"};
    state.FrameToolbarClick("InsertFrame");
    EXPECT_EQ(playfile.TotalFrames(), 6);
    EXPECT_EQ(playfile.CurrentFrame(), 4);
    EXPECT_EQ(state.frameList().ListIndex(), 3);
    EXPECT_EQ(line1(), "");
    // The edit was saved to frame 3 before the blank frame 4 went in, and the old frames 4 and 5
    // moved up to 5 and 6.
    EXPECT_EQ(textOf(3), "three");
    EXPECT_EQ(textOf(4), "");
    EXPECT_EQ(textOf(5), "F4");
    EXPECT_EQ(textOf(6), "F5");
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(cached(i)) << i;
}

TEST_F(FrameList, InsertAtTheLimitIsRefused) {
    open(1048, 1048);
    state.view().lines[0] = {test::redLine("last"), "last"};
    state.FrameToolbarClick("InsertFrame");
    // Asserted, not merely expected, because the next lines index the first box.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Frame Overload Alert!");
    EXPECT_EQ(boxes->shown()[0].prompt,
              "You may only have 1048 Frames! This should be ample for whatever use you have!");
    EXPECT_EQ(playfile.TotalFrames(), 1048);
    EXPECT_EQ(line1(), "last");
}

TEST_F(FrameList, DeletingTheOnlyFrameIsRefused) {
    open(1, 1);
    state.view().lines[0] = {test::redLine("keep"), "keep"};
    state.view().commandFile = "x.cmd";
    state.FrameToolbarClick("Delete");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You must have at least one frame!");
    EXPECT_EQ(boxes->shown()[0].title, "User Error Informational Message!");
    // The refusal must come before the view is cleared or reloaded, so both the text and the
    // command file survive.
    EXPECT_EQ(line1(), "keep");
    EXPECT_EQ(state.view().commandFile, "x.cmd");
    EXPECT_EQ(playfile.TotalFrames(), 1);
}

TEST_F(FrameList, DeleteShowsTheFollowingFrameWithoutSaving) {
    open(3, 2);
    cacheAll(3);
    state.view().lines[0] = {test::redLine("dropped"), "dropped"};
    state.FrameToolbarClick("Delete");
    EXPECT_EQ(playfile.TotalFrames(), 2);
    EXPECT_EQ(playfile.CurrentFrame(), 2);
    // Old frame 3 has become frame 2 and is shown. The edit "dropped" went with its frame and was
    // written neither to frame 1 nor to the one that moved up.
    EXPECT_EQ(line1(), "F3");
    EXPECT_EQ(textOf(1), "F1");
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(cached(i)) << i;
}

TEST_F(FrameList, DeletingTheLastFrameShowsTheNewLastFrame) {
    open(3, 3);
    state.FrameToolbarClick("Delete");
    EXPECT_EQ(playfile.TotalFrames(), 2);
    // No frame follows the deleted one, so the selection falls back from 3 to 2, the new end.
    EXPECT_EQ(playfile.CurrentFrame(), 2);
    EXPECT_EQ(state.frameList().ListIndex(), 1);
    EXPECT_EQ(line1(), "F2");
    state.view().lines[0] = {test::redLine("two"), "two"};
    // Closing saves the view. It must land in frame 2 without bringing the deleted third frame
    // back.
    state.Close();
    EXPECT_EQ(playfile.TotalFrames(), 2);
    EXPECT_EQ(textOf(2), "two");
}

TEST_F(FrameList, ShowingAFrameDeletesItsCachedPicture) {
    open(4, 1);
    cacheAll(4);
    // Selecting entry 2 shows frame 3, so only that picture goes and its neighbour's stays.
    state.frameList().ListIndex(2);
    EXPECT_FALSE(cached(3));
    EXPECT_TRUE(cached(2));
    state.killframe(99);  // a missing file is no error
    state.killallframes();
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(cached(i));
}

// `overlays` lists the frames flagged as overlays, `index` is the frame passed to killoverlays,
// and `first` to `last` is the inclusive range whose pictures must disappear.
struct OverlayCase {
    const char* name;
    std::vector<int16_t> overlays;
    int16_t index;
    int first, last;
};

class KillOverlays : public FrameList, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(KillOverlays, DeletesTheChain) {
    const auto& c = GetParam();
    open(8, 1);
    for (int16_t f : c.overlays) {
        playfile.CurrentFrame(f);
        playfile.OverlayFrame(true);
    }
    // The loop above moved the current frame; it is put back to 1 so the check below can show that
    // killoverlays restores the position.
    playfile.CurrentFrame(1);
    cacheAll(8);
    state.killoverlays(c.index);
    EXPECT_EQ(playfile.CurrentFrame(), 1);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(cached(i), i < c.first || i > c.last) << i;
}

// The range runs from the nearest non-overlay frame at or before the index to the first
// non-overlay frame after it, stopping at frames 1 and 8. With overlays 3 to 6 and index 5 that is
// 2 to 7; without overlays, index 2 gives 2 to 3.
INSTANTIATE_TEST_SUITE_P(Table, KillOverlays,
                         ::testing::Values(OverlayCase{"middleOfChain", {3, 4, 5, 6}, 5, 2, 7},
                                           OverlayCase{"noOverlays", {}, 2, 2, 3},
                                           OverlayCase{
                                               "allOverlays", {1, 2, 3, 4, 5, 6, 7, 8}, 4, 1, 8},
                                           OverlayCase{"chainToTheEnd", {7, 8}, 6, 6, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
