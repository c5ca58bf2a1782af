// The frame editor's content commands on the editor state: picture, movie
// and background choice, paint mode, overlay and the line flags.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "core/settings/SettingsInfoClass.h"
#include "dialogs/frameeditor/BitmapTools.h"
#include "dialogs/frameeditor/tests/FrameEditorStateFixture.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Rtf.h"

namespace {

using namespace lumi;
using namespace lumi::frameeditor;
using lumi::test::FrameEditorStateTest;

// Keeps the settings file as it was before the test.
class KeepSettingsFile {
  public:
    // The path is looked up once and used again by the destructor, so the bytes go back to the
    // very file they were read from. A missing file is a normal case: nothing is read and had_
    // stays false.
    KeepSettingsFile() : path_(SettingsInfoClass::SettingsFilePath()) {
        had_ = std::filesystem::exists(path_);
        if (had_) bytes_ = lumi::test::readBytes(path_);
    }
    // Puts the file back as a destructor so that it also happens when a fatal assertion returns
    // from the test early. A file that did not exist before is removed again rather than written
    // empty, and the error_code form of remove reports a failure without throwing out of a
    // destructor.
    ~KeepSettingsFile() {
        std::error_code ec;
        if (had_)
            lumi::test::writeBytes(path_, bytes_);
        else
            std::filesystem::remove(path_, ec);
    }

  private:
    std::filesystem::path path_;
    // Tells a missing file from an empty one, since bytes_ is empty in both cases.
    bool had_ = false;
    std::string bytes_;
};

// Each row builds a new display and state, picks one file and compares three places: the returned
// PictureChange, the frame in the playfile, and the settings in memory and on disk. The returned
// change is what a window would need to show, while the frame and the folder are updated by the
// call itself.
TEST_F(FrameEditorStateTest, ChoosingAPictureOrMovieSetsTheFrameTheFitAndTheFolder) {
    // Declared first so that it is destroyed last, after the loop has made its final write to the
    // settings file.
    const KeepSettingsFile keep;
    const std::string folder = lumi::test::makeTempDir("art").string() + "/";
    struct Case {
        const char* name;
        const char* file;  // in `folder`
        // The first four picture and movie rows set these two to opposite values, so reading the
        // wrong one gives the wrong fit. "pictureStretch" has bmpCrop false and aviCrop true and
        // must come out as Stretch.
        bool bmpCrop, aviCrop;
        int16_t displayType;
        bool lineText;
        // Queued only in rows where `asked` is true; the 0 in the other rows is never used.
        int answer;  // to "Do you want to clear the Text?"
        // expected
        bool asked;
        bool cleared;
        bool pictureView, movieView;
        // Unchanged belongs to the refused movie: neither view is shown, so there is no fit to
        // apply, although the frame still takes the file.
        PictureFit fit;
        bool stretchEnabled;
        int16_t fileType;
    };
    // The extensions vary in letter case (BMP, avi, AVI, Avi) because the kind of file must be
    // recognised in any of them. Display types 160 and 165 show that a picture there still follows
    // its crop setting, whereas a movie is cropped with both settings false and stretching
    // disabled. The picture on type 160 also has text, and is taken without a question and without
    // losing "Hello".
    const Case cases[] = {
        {"pictureStretch", "logo.BMP", false, true, 0, false, 0, false, false, true, false,
         PictureFit::Stretch, true, 0},
        {"pictureCrop", "logo.jpg", true, false, 0, false, 0, false, false, true, false,
         PictureFit::Crop, true, 0},
        {"pictureOnRz4Stretches", "logo.bmp", false, true, 160, true, 0, false, false, true, false,
         PictureFit::Stretch, true, 0},
        {"movieStretch", "clip.avi", true, false, 0, false, 0, false, false, false, true,
         PictureFit::Stretch, true, 1},
        {"movieCrop", "clip.AVI", false, true, 0, false, 0, false, false, false, true,
         PictureFit::Crop, true, 1},
        {"movieOnRz4AlwaysCropped", "clip.Avi", false, false, 165, false, 0, false, false, false,
         true, PictureFit::Crop, false, 1},
        {"movieOverTextYes", "clip.avi", false, false, 0, true, vbYes, true, true, false, true,
         PictureFit::Stretch, true, 1},
        {"movieOverTextNoKeepsBoth", "clip.avi", false, true, 0, true, vbNo, true, false, false,
         false, PictureFit::Unchanged, true, 1},
    };
    for (const Case& c : cases) {
        boxes->clear();
        display = lumi::test::makeDisplay(32, 80, c.displayType);
        // A new state for each row keeps the file name, fonts and text of the previous row out of
        // this one. It is given its cache folder, display and playfile before open, and it holds
        // plain pointers to the last two, so both must stay alive while the state is in use.
        state = std::make_unique<FrameEditorState>(settings);
        state->CacheFolder(lumi::test::makeTempDir("cache").string() + "/");
        state->DisplayDataBaseInfo(display.get());
        state->CurrentFrameInformation(&playfile);
        open(1);
        settings.BMPCrop(c.bmpCrop);
        settings.AVICrop(c.aviCrop);
        settings.LastGraphicFilePath("");
        // A count other than 0, so that the 0 expected further down proves that choosing a file
        // resets it.
        playfile.AVIFrames(3);
        if (c.lineText) type(1, "Hello");
        // The answer must be waiting before ChoosePicture runs, because the question is put and
        // answered inside that call.
        if (c.asked) boxes->answer(c.answer);
        const std::string file = folder + c.file;

        const PictureChange got = state->ChoosePicture(file, c.lineText);

        EXPECT_TRUE(got.taken) << c.name;
        EXPECT_EQ(boxes->shown().size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(boxes->shown()[0].prompt,
                      "Text will not display with AVI\r\nDo you want to clear the Text?")
                << c.name;
        }
        EXPECT_EQ(got.clearText, c.cleared) << c.name;
        // The text in the state's own view has to agree with the clearText flag. Only
        // "movieOverTextYes" loses its "Hello"; with vbNo the line keeps its text and the frame
        // has the movie as well.
        EXPECT_EQ(state->view().lines[0].text, c.lineText && !c.cleared ? "Hello" : "") << c.name;
        EXPECT_EQ(got.pictureViewShown, c.pictureView) << c.name;
        EXPECT_EQ(got.movieViewShown, c.movieView) << c.name;
        EXPECT_EQ(got.fit, c.fit) << c.name;
        EXPECT_EQ(got.stretchEnabled, c.stretchEnabled) << c.name;
        // The frame takes the file whatever the answer.
        EXPECT_EQ(playfile.PicturefileName(), file) << c.name;
        EXPECT_EQ(playfile.PictureFileType(), c.fileType) << c.name;
        EXPECT_EQ(playfile.AVIFrames(), 0) << c.name;
        EXPECT_EQ(state->GraphicFileName, file) << c.name;
        // The folder is remembered and written to the settings file.
        EXPECT_EQ(settings.LastGraphicFilePath(), GetPathFromString(file)) << c.name;
        // A second settings object reads the file from disk, so a folder that was changed only in
        // memory would fail here.
        SettingsInfoClass reread;
        reread.GetSettingsFromDisk("LumicueLite.ini");
        EXPECT_EQ(reread.LastGraphicFilePath(), GetPathFromString(file)) << c.name;
    }
}

// An empty name stands for a file dialog left without a choice. The text flag is passed as true to
// show that even then no question appears, and the old values set first would reveal any field
// that was overwritten.
TEST_F(FrameEditorStateTest, NoFileChosenChangesNothing) {
    open(2);
    state->GraphicFileName = "old.bmp";
    playfile.PicturefileName("old.bmp");
    settings.LastGraphicFilePath("/keep/");
    const PictureChange got = state->ChoosePicture("", true);
    EXPECT_FALSE(got.taken);
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(state->GraphicFileName, "old.bmp");
    EXPECT_EQ(playfile.PicturefileName(), "old.bmp");
    EXPECT_EQ(settings.LastGraphicFilePath(), "/keep/");
}

// ChooseBackground turns a colour number into a bitmap file and gives that file to the frame as
// its picture. The fit follows BMPCrop as for a chosen picture, but the graphics folder in the
// settings is left alone, since the file is not one the user went looking for.
TEST_F(FrameEditorStateTest, BackgroundColourWritesItsBitmapAndMergesTheFrame) {
    open(2);
    // The bitmap takes its size from these two values of the playfile: 96 dots wide and 16 high,
    // checked on the written image below.
    playfile.DisplayHeight(16);
    playfile.DisplayWidth(96);
    settings.BMPCrop(true);
    settings.LastGraphicFilePath("/keep/");
    playfile.CurrentLineNumber(1);
    // Starts as false so that the true expected afterwards can only come from the command.
    playfile.Merge(false);
    EXPECT_TRUE(state->BackgroundAllowed());

    const PictureChange got = state->ChooseBackground(255);

    // The file is named after the decimal colour number, so colour 255 gives 255.bmp and choosing
    // the same colour again leads to the same file.
    const std::string expected =
        bitmaptools::GetSpecialFolderPath(5) + "/Lumicue Sign PlayFiles/255.bmp";
    ASSERT_TRUE(got.taken);
    // Compared as paths, element by element, so that a doubled separator in one of the two strings
    // does not matter.
    EXPECT_EQ(std::filesystem::path(playfile.PicturefileName()), std::filesystem::path(expected));
    EXPECT_EQ(state->GraphicFileName, playfile.PicturefileName());
    const QImage written(QString::fromStdString(playfile.PicturefileName()));
    EXPECT_EQ(written.width(), 96);
    EXPECT_EQ(written.height(), 16);
    // The colour number keeps red in its lowest byte, while QImage returns red in the third byte,
    // so 255 has to read back as 0xFF0000. The mask drops the alpha byte.
    EXPECT_EQ(written.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // red
    EXPECT_EQ(playfile.PictureFileType(), 0);
    EXPECT_TRUE(playfile.Merge());
    EXPECT_TRUE(got.pictureViewShown);
    EXPECT_EQ(got.fit, PictureFit::Crop);
    // Neither the folder nor the settings change.
    EXPECT_EQ(settings.LastGraphicFilePath(), "/keep/");
    // A background bitmap may be replaced by another colour.
    EXPECT_TRUE(state->BackgroundAllowed());
    std::error_code ec;
    std::filesystem::remove(expected, ec);
}

TEST_F(FrameEditorStateTest, PaintModeCommandsSetTheCaretLineAndLine1) {
    struct Case {
        const char* name;
        bool merge;      // true: the Merge command, false: Stamp
        bool viaButton;  // the tool-bar button with "Merge" checked = !merge
    };
    const Case cases[] = {{"merge", true, false},
                          {"stamp", false, false},
                          {"buttonWhileStampChecked", true, true},
                          {"buttonWhileMergeChecked", false, true}};
    for (const Case& c : cases) {
        playfile.CurrentFrame(2);
        playfile.TotalLinesAllowed(3);
        open(2);
        std::vector<bool> checks;
        // The hook refers to this round's `checks`, so it has to be set again in every round.
        // Recording each call, not just the last value, lets the test demand exactly one.
        state->hooks.SetPaintModeChecks = [&](bool m) { checks.push_back(m); };
        for (int16_t l = 1; l <= 3; ++l) {
            playfile.CurrentLineNumber(l);
            playfile.Merge(!c.merge);
        }
        state->CurrentRow = 2;
        playfile.CurrentLineNumber(2);  // as the caret line's tool update leaves it
        if (c.viaButton)
            state->MergeButton(!c.merge);
        else
            state->PaintMode(c.merge);
        EXPECT_EQ(checks, std::vector<bool>{c.merge}) << c.name;
        const int16_t after = playfile.CurrentLineNumber();
        EXPECT_EQ(after, c.viaButton ? 2 : 1) << c.name;
        for (int16_t l = 1; l <= 3; ++l) {
            playfile.CurrentLineNumber(l);
            EXPECT_EQ(playfile.Merge(), l == 3 ? !c.merge : c.merge) << c.name << " line " << l;
        }
    }
}

// The hooks write down what they see at the moment they are called. "mode:" with nothing after it
// proves that GraphicFileName was already empty when the content mode was updated, and "stamp"
// after it proves that the paint mode was switched last.
TEST_F(FrameEditorStateTest, ClearingThePictureUpdatesTheModeThenStamps) {
    open(2);
    state->GraphicFileName = "logo.bmp";
    playfile.PictureFileType(1);
    playfile.CurrentLineNumber(1);
    playfile.Merge(true);
    std::vector<std::string> order;
    state->hooks.UpdateContentMode = [&] { order.push_back("mode:" + state->GraphicFileName); };
    state->hooks.SetPaintModeChecks = [&](bool m) { order.push_back(m ? "merge" : "stamp"); };
    state->ClearPicture();
    EXPECT_EQ(order, (std::vector<std::string>{"mode:", "stamp"}));
    EXPECT_EQ(playfile.PictureFileType(), 0);
    playfile.CurrentLineNumber(1);
    EXPECT_FALSE(playfile.Merge());
}

// ToggleOverlay flips the flag of the current frame and returns the new value. When it turns the
// overlay on, it looks at the suffix of the frame before; a suffix brings a warning but does not
// undo the overlay.
TEST_F(FrameEditorStateTest, OverlayOfThePreviousFrame) {
    struct Case {
        const char* name;
        int16_t frame;
        bool before;
        int16_t previousSuffix;
        bool after;
        bool warned;
    };
    // The last two rows have the same suffix 5 on frame 2. Turning the overlay on for frame 3
    // warns, and turning it off does not.
    const Case cases[] = {
        {"frame1NoTest", 1, false, 0, true, false},
        {"previousWithoutExit", 3, false, 0, true, false},
        {"previousWithExitWarnsAndKeeps", 3, false, 5, true, true},
        {"turnedOff", 3, true, 5, false, false},
    };
    for (const Case& c : cases) {
        boxes->clear();
        open(c.frame);
        // Frame 1 has no frame before it, so there is no suffix to set.
        if (c.frame > 1) {
            playfile.CurrentFrame(static_cast<int16_t>(c.frame - 1));
            playfile.SuffixCode(c.previousSuffix);
        }
        // Back to the frame under test, because the toggle works on the playfile's current frame.
        // It has to look at the previous frame on the way, and the check on CurrentFrame below
        // makes sure that it returns.
        playfile.CurrentFrame(c.frame);
        playfile.OverlayFrame(c.before);
        EXPECT_EQ(state->ToggleOverlay(), c.after) << c.name;
        EXPECT_EQ(playfile.OverlayFrame(), c.after) << c.name;
        EXPECT_EQ(playfile.CurrentFrame(), c.frame) << c.name;
        ASSERT_EQ(boxes->shown().size(), c.warned ? 1u : 0u) << c.name;
        if (c.warned) {
            EXPECT_EQ(boxes->shown()[0].title, "Overlay Warning");
            EXPECT_EQ(boxes->shown()[0].prompt,
                      "Overlay Previous Frame with Text will not work when there is a Suffix Set "
                      "on Previous Frame \r\nRemove the Suffix on Previous Frame if you wish to "
                      "Overlay it.");
        }
        // Merge is usable with a picture or an overlay.
        state->GraphicFileName.clear();
        // With no picture the button follows the overlay flag passed in. With a picture it is
        // enabled even when that flag is false.
        EXPECT_EQ(state->MergeButtonEnabled(c.after), c.after) << c.name;
        state->GraphicFileName = "logo.bmp";
        EXPECT_TRUE(state->MergeButtonEnabled(false)) << c.name;
    }
}

// The argument selects the flag: true flips Blinking and false flips Inverse. Both act on the line
// in CurrentRow, whatever line the playfile had current.
TEST_F(FrameEditorStateTest, BlinkAndInverseFlipTheCaretLine) {
    playfile.CurrentFrame(1);
    playfile.TotalLinesAllowed(2);
    open(1);
    int updates = 0;
    state->hooks.UpdateLineState = [&] { ++updates; };
    state->CurrentRow = 2;
    state->ToggleLineFlag(true);
    // The line is selected again before each group of checks, so that the test does not depend on
    // which line ToggleLineFlag leaves current.
    playfile.CurrentLineNumber(2);
    EXPECT_TRUE(playfile.Blinking());
    EXPECT_FALSE(playfile.Inverse());
    state->ToggleLineFlag(false);
    playfile.CurrentLineNumber(2);
    EXPECT_TRUE(playfile.Inverse());
    // Twice leaves the flag as it was; line 1 never changes.
    state->ToggleLineFlag(true);
    playfile.CurrentLineNumber(2);
    EXPECT_FALSE(playfile.Blinking());
    playfile.CurrentLineNumber(1);
    EXPECT_FALSE(playfile.Blinking());
    EXPECT_FALSE(playfile.Inverse());
    // One update of the line state for each of the three toggles, including the one that only
    // turned blinking off again.
    EXPECT_EQ(updates, 3);
}

// ---- Fonts ----------------------------------------------------------------------

std::vector<std::string> builtInLabels(const std::vector<FontEntry>& entries) {
    // Keeps the order and the separator, whose number is -1, and drops only the custom fonts, so
    // that the expected lists can name built-in fonts alone.
    std::vector<std::string> labels;
    for (const auto& e : entries)
        if (e.number != kCustomFontNumber) labels.push_back(e.label);
    return labels;
}

// FontChoices does two things in one call: it lists the fonts that fit in the height left by the
// lines above, and it may change the font of the caret line. The rows therefore give the fonts
// before, the list offered, the caret line's font afterwards and the entry selected for it.
TEST_F(FrameEditorStateTest, TheFontBoxOffersTheFontsThatFitAndAnEmptyLineTakesTheOneAbove) {
    using Labels = std::vector<std::string>;
    struct Case {
        const char* name;
        int16_t height, type;
        std::vector<int16_t> fonts;  // lines 1.. before
        // A font is carried down only when the caret has come from another line. "sameLineAgain"
        // has 2 and 2 and keeps font 3, although the line is empty and remembering is on.
        int16_t row, oldRow;
        bool caretEmpty, remember;
        Labels offered;
        int16_t caretFont;  // after
        const char* selected;
    };
    const Case cases[] = {
        {"line1Of16",
         16,
         0,
         {0},
         1,
         0,
         true,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "--------"},
         0,
         "6x8 N"},
        {"line2Below6x8",
         16,
         0,
         {0, 3},
         2,
         1,
         false,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "--------"},
         3,
         "5x8 N"},
        {"lineMode",
         16,
         16,
         {0, 0},
         2,
         1,
         false,
         true,
         Labels{"6x8 N", "6x8 FB", "--------"},
         0,
         "6x8 N"},
        {"lineModeBigFonts",
         16,
         22,
         {0, 0},
         2,
         1,
         false,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "--------"},
         0,
         "6x8 N"},
        {"lineModeNoRoomLeft",
         12,
         16,
         {0, 0},
         2,
         1,
         false,
         true,
         Labels{"--------"},
         0,
         "--------"},
        {"emptyLineTakesTheFontAbove",
         32,
         0,
         {5, 0},
         2,
         1,
         true,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "24x24 N", "--------"},
         5,
         "6x8 FB"},
        {"fontAboveNoLongerFits",
         40,
         0,
         {6, 6, 10},
         3,
         1,
         true,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "--------"},
         0,
         "6x8 N"},
        {"lineWithTextKeepsItsFont",
         32,
         0,
         {5, 3},
         2,
         1,
         false,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "24x24 N", "--------"},
         3,
         "5x8 N"},
        {"sameLineAgain",
         32,
         0,
         {5, 3},
         2,
         2,
         true,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "24x24 N", "--------"},
         3,
         "5x8 N"},
        {"notRemembering",
         32,
         0,
         {5, 3},
         2,
         1,
         true,
         false,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "24x24 N", "--------"},
         3,
         "5x8 N"},
        {"line1NeverCarries",
         32,
         0,
         {3},
         1,
         2,
         true,
         true,
         Labels{"5x8 N", "6x8 N", "6x8 FB", "16x16 N", "24x24 N", "24x32 N", "--------"},
         3,
         "5x8 N"},
    };
    for (const Case& c : cases) {
        display = lumi::test::makeDisplay(c.height, 80, c.type);
        state = std::make_unique<FrameEditorState>(settings);
        state->CacheFolder(lumi::test::makeTempDir("cache").string() + "/");
        state->DisplayDataBaseInfo(display.get());
        state->CurrentFrameInformation(&playfile);
        open(1);
        for (size_t i = 0; i < c.fonts.size(); ++i)
            state->SetLineFont(static_cast<int>(i + 1), c.fonts[i]);
        state->CurrentRow = c.row;
        state->OldCurrentRow = c.oldRow;
        state->bRememberPriorLine = c.remember;

        // The caret line's font is read after this call and not before, because the call itself
        // may store the font taken from the line above.
        const auto box = state->FontChoices(c.row, c.caretEmpty);

        EXPECT_EQ(builtInLabels(box.entries), c.offered) << c.name;
        EXPECT_EQ(state->LineFontNum().at(static_cast<size_t>(c.row - 1)), c.caretFont) << c.name;
        // A negative index means that nothing is selected. It is turned into an empty label here,
        // since casting it to size_t would make at() throw.
        const std::string selected =
            box.selected < 0 ? "" : box.entries.at(static_cast<size_t>(box.selected)).label;
        EXPECT_EQ(selected, c.selected) << c.name;
    }
}

// A number alone finds its first entry. With a file, the label must match the file name without
// its folder and its .CFF ending.
TEST(FontBoxIndex, FirstEntryOfTheNumberAndTheFilesLabel) {
    const std::vector<FontEntry> entries = {{"5x8 N", 3}, {"6x8 N", 0}, {"--------", -1},
                                            {"ABC", 12},  {"SP1", 12},  {"A.C", 12}};
    struct Case {
        int number;
        const char* file;
        int index;
    };
    // Number 12 is shared by three entries, so "/f/SP1.CFF" has to pass "ABC" at 3 and stop at 4.
    // The label comparison minds letter case, which makes "sp1" give -1 and not fall back to the
    // first 12. "A.C" matches as a whole: a dot alone does not start an ending to be cut off.
    const Case cases[] = {{0, "", 1},
                          {3, "", 0},
                          {12, "", 3},
                          {12, "/f/SP1.CFF", 4},
                          {12, "/f/sp1.CFF", -1},
                          {12, "/f/NOPE.CFF", -1},
                          {7, "", -1},
                          {12, "A.C", 5},
                          {-1, "", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(FontBoxIndex(entries, c.number, c.file), c.index) << c.number << " " << c.file;
}

// The follower remembers the last file and returns a set only when the panel has to be rebuilt;
// nullopt means leave it as it is. A built-in font counts as an empty path.
TEST(SpecialCharFollower, BuiltInFontsAlwaysRebuildCustomFilesOnlyWhenAnother) {
    using Set = std::optional<SpecialSet>;
    struct Step {
        const char* path;  // "" = a built-in font
        bool has193, has255;
        Set expected;
    };
    // The order of the steps matters, because each result depends on the file before it.
    // SPlain.CFF gives a set the first time and nullopt straight after. SPanish.CFF gives its set
    // twice, because the built-in font in between replaced the remembered path with an empty one.
    const Step steps[] = {
        {"", true, false, SpecialSet::Spanish},
        {"", true, true, SpecialSet::Extended},
        {"", false, false, SpecialSet::None},
        {"/f/SPlain.CFF", false, false, SpecialSet::SP},
        {"/f/SPlain.CFF", false, false, std::nullopt},  // the same file: the panel stays
        {"/f/F24X1632.CFF", false, false, SpecialSet::F24X1632},
        {"/f/sp.CFF", false, false, SpecialSet::None},  // names are exact
        {"/f/SPanish.CFF", true, false, SpecialSet::Spanish},
        {"", false, false, SpecialSet::None},
        {"/f/SPanish.CFF", true, false,
         SpecialSet::Spanish},  // another file again after a built-in
    };
    // One follower for the whole list; a new one for each step would have no previous file to
    // compare with.
    SpecialCharFollower follower;
    int n = 0;
    for (const Step& s : steps) {
        const bool builtIn = std::string(s.path).empty();
        // A built-in font brings its set from the two character flags: 193 alone gives Spanish,
        // 193 with 255 gives Extended, neither gives None. A custom file passes None here, and its
        // set comes from the follower.
        const SpecialSet builtInSet =
            builtIn ? BuiltInSpecialSet(s.has193, s.has255) : SpecialSet::None;
        EXPECT_EQ(follower.follow(s.path, builtIn, builtInSet, s.has193, s.has255), s.expected)
            << "step " << n;
        EXPECT_EQ(follower.file(), s.path) << "step " << n;
        ++n;
    }
}

TEST_F(FrameEditorStateTest, TheLineSelectorGivesEachLineTheFontInTurn) {
    display = lumi::test::makeDisplay(24, 80);
    state->DisplayDataBaseInfo(display.get());
    playfile.CurrentFrame(1);
    playfile.TotalLinesAllowed(1);
    playfile.CurrentLineNumber(1);
    // Font 6 is not the one chosen, so the three zeros expected at the end prove that the existing
    // line was changed as well as the added ones.
    playfile.LineFontSize(6);
    open(1);
    state->bRememberPriorLine = true;
    state->CurrentRow = 2;
    // Entry 1 of the font box is "6x8 N": three lines of 8 dots.
    std::vector<int> asked;
    state->ApplyLineCount(3, 1, [&](int i) {
        asked.push_back(i);
        return true;
    });
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(state->LineFontNum(), (std::vector<int16_t>{0, 0, 0}));
    EXPECT_EQ(state->TotalLinesAllowed, 3);
    EXPECT_EQ(state->CurrentRow, 1);
}

TEST_F(FrameEditorStateTest, AFontEntryGoesToTheCaretLineAndTheSeparatorToNone) {
    playfile.CurrentFrame(1);
    playfile.TotalLinesAllowed(2);
    open(1);
    state->CurrentRow = 2;
    EXPECT_EQ(state->ApplyFontEntry({"--------", -1}), "");
    EXPECT_EQ(state->LineFontNum().at(1), 0);
    EXPECT_EQ(state->ApplyFontEntry({"6x8 FB", 5}), "");
    EXPECT_EQ(state->LineFontNum().at(1), 5);
    EXPECT_EQ(state->LineFontNum().at(0), 0);
    // A custom entry names its file in the program's font folder.
    const std::string path = state->ApplyFontEntry({"Tall", 12});
    // Compared as plain text, so the backslash in the stored name counts.
    EXPECT_EQ(path, state->ProgramFolder() + "CustomFonts\\Tall.CFF");
    EXPECT_EQ(state->LineFontNum().at(1), 12);
    EXPECT_EQ(state->LineCustomFontFile().at(1), path);
}

// The result pairs the index of an entry with the picture found for it. Entries without a picture
// are left out, so five entries give two pairs, with indexes 1 and 3.
TEST_F(FrameEditorStateTest, FontPreviewPicturesAreFoundInAnyLetterCase) {
    open(1);
    const std::filesystem::path folder =
        std::filesystem::path(state->ProgramFolder()) / "CustomFonts";
    // Only this test's pictures (the shipped ones may have been installed).
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Two bytes are enough because the pictures are looked up by name and not opened as images.
    // The returned path keeps the spelling on disk: "Big" finds BIG.BMP.
    lumi::test::writeBytes(folder / "BIG.BMP", "BM");
    lumi::test::writeBytes(folder / "6x8 fb.bmp", "BM");
    const std::vector<FontEntry> entries = {
        {"6x8 N", 0}, {"6x8 FB", 5}, {"--------", -1}, {"Big", 12}, {"Small", 12}};
    const auto got = state->FontPreviewPictures(entries);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[0].second.filename(), "6x8 fb.bmp");
    EXPECT_EQ(got[1].first, 3);
    EXPECT_EQ(got[1].second.filename(), "BIG.BMP");
    std::filesystem::remove(folder / "BIG.BMP");
    std::filesystem::remove(folder / "6x8 fb.bmp");
}

// ---- Colours, alignment, tabs, codes and insertion ---------------------------------

TEST(TextAttributes, ColoursAlignmentAndTheStatusPanel) {
    // Red is the lowest byte, then green, then blue. Blue alone is 255 x 65536 = 16711680, and the
    // grey is 128 x (1 + 256 + 65536) = 8421504.
    EXPECT_EQ(ColourOf(255, 0, 0), 255u);
    EXPECT_EQ(ColourOf(0, 255, 0), 65280u);
    EXPECT_EQ(ColourOf(0, 0, 255), 16711680u);
    EXPECT_EQ(ColourOf(128, 128, 128), 8421504u);  // mid grey
    struct Align {
        int alignment, minimum, maximum, position;
        const char* name;
    };
    // Centre is half of the range, with halves rounded to the even number: 0..5 gives 2.5 and so
    // 2, 0..7 gives 3.5 and so 4. The minimum is taken off but not added back, so 3..8 also gives
    // 2.
    const Align aligns[] = {{0, 0, 40, 0, "Left"},    {1, 0, 40, 40, "Right"},
                            {2, 0, 40, 20, "Center"}, {2, 0, 5, 2, "Center"},
                            {2, 0, 7, 4, "Center"},   {2, 3, 8, 2, "Center"}};
    for (const Align& a : aligns) {
        EXPECT_EQ(AlignmentScrollPosition(a.alignment, a.minimum, a.maximum), a.position)
            << a.alignment << " " << a.minimum << ".." << a.maximum;
        EXPECT_EQ(AlignmentName(a.alignment), a.name);
    }
    EXPECT_EQ(DisplaySizeText(16, 96, 2, 16),
              "Display Size: 16 x 96   ( Total Lines: 2 Max. Chars: 16 )");
}

TEST(TabChange, ToolsViewsAndTheTemplateWarning) {
    struct Case {
        int tab, lastTab;
        bool graphic, templ;
        bool relayout, clearViews, toolbar, warning;
    };
    // Relayout needs a move to tab 0 from another tab. The views are cleared on any tab but 0, the
    // tool bar needs tab 0 without the picture option, and the warning follows the template flag
    // alone, whichever tab is chosen.
    const Case cases[] = {
        {0, 1, false, false, true, false, true, false},   // back to text editing
        {0, 0, false, false, false, false, true, false},  // no relayout staying on tab 0
        {0, 2, true, false, true, false, false, false},   // the picture option keeps tools off
        {1, 0, false, false, false, true, false, false},
        {2, 0, false, true, false, true, false, true},
        {0, 1, false, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        const TabDecision d = DecideTab(c.tab, c.lastTab, c.graphic, c.templ);
        EXPECT_EQ(d.relayout, c.relayout) << c.tab << " from " << c.lastTab;
        EXPECT_EQ(d.clearViews, c.clearViews) << c.tab;
        EXPECT_EQ(d.toolbarEnabled, c.toolbar) << c.tab << " graphic " << c.graphic;
        EXPECT_EQ(d.warningVisible, c.warning) << c.tab << " template " << c.templ;
    }
    // The warning shows for 3000 ms and hides for 500 ms in turn.
    EXPECT_FALSE(FlashTick(false, true));
    const auto hidden = FlashTick(true, true);
    // Stops the test before an empty optional is dereferenced. An empty result, as in the check
    // above, means that the tick changes nothing.
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(hidden->intervalMs, 500);
    const auto shown = FlashTick(true, false);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->visible);
    EXPECT_EQ(shown->intervalMs, 3000);
}

// Every menu choice is kept as an index into EmbedCodes, one for each kind, and the button of that
// kind then gives the same index. Menu keys and button names are accepted in any letter case.
TEST_F(FrameEditorStateTest, CodeButtonsRepeatTheLastEntryOfTheirKind) {
    open(1);
    // At load: "|h:m|", "|m/dd/y|", "##F".
    EXPECT_EQ(EmbedCodes().at(static_cast<size_t>(state->EmbedButtonIndex("Time"))), "|h:m|");
    EXPECT_EQ(EmbedCodes().at(static_cast<size_t>(state->EmbedButtonIndex("Date"))), "|m/dd/y|");
    EXPECT_EQ(EmbedCodes().at(static_cast<size_t>(state->EmbedButtonIndex("Temp"))), "##F");
    struct Case {
        const char* key;
        const char* token;
        const char* button;
    };
    const Case cases[] = {{"date3", "|dddddddd_mmmmmmmm_dd,_yyy|", "Date"},
                          {"Time2", "|hm|", "Time"},
                          {"TEMP2", "##C", "Temp"},
                          {"date9", "|CDDDDDD|", "DATE"},
                          {"Date6", "|CMMMMMM_DD,_YYY|", "date"}};
    for (const Case& c : cases) {
        const int index = state->EmbedMenuChosen(c.key);
        // Must be fatal: a -1 for an unknown key would become a huge index in the cast below.
        ASSERT_GE(index, 0) << c.key;
        EXPECT_EQ(EmbedCodes().at(static_cast<size_t>(index)), c.token) << c.key;
        EXPECT_EQ(state->EmbedButtonIndex(c.button), index) << c.key;
    }
    // An unknown key returns -1 and leaves the last choice in place, so the Date button still
    // gives the entry from "Date6".
    EXPECT_EQ(state->EmbedMenuChosen("date10"), -1);
    EXPECT_EQ(EmbedCodes().at(static_cast<size_t>(state->EmbedButtonIndex("Date"))),
              "|CMMMMMM_DD,_YYY|");
}

TEST_F(FrameEditorStateTest, InsertionIsMeasuredOnStaticLinesAndLimitedOnOthers) {
    // Display 80 dots wide; line 1 in "6x8 N" (6-dot letters).
    open(1);
    struct Case {
        const char* name;
        bool scrolling, textOption;
        size_t current, added;
        bool taken;
        bool overflowMessage;
    };
    // Static text is measured in dots: 10 + 3 letters need 78 of the 80 dots, while 10 + 4 need 84
    // and bring the message. Scrolling lines and picture mode are limited by length instead: 949
    // characters pass and 950 are refused without a message. In picture mode 120 letters are
    // taken, though they would need 720 dots.
    const Case cases[] = {
        {"staticExactlyFull", false, true, 10, 3, true, false},  // 13 x 6 = 78
        {"staticOneLetterTooMany", false, true, 10, 4, false, true},
        {"scrollingBelowTheLimit", true, true, 940, 9, true, false},
        {"scrollingAtTheLimit", true, true, 940, 10, false, false},
        {"pictureModeNotMeasured", false, false, 100, 20, true, false},
        {"pictureModeAtTheLimit", false, false, 949, 1, false, false},
    };
    for (const Case& c : cases) {
        boxes->clear();
        playfile.CurrentLineNumber(1);
        playfile.Scrolling(c.scrolling);
        state->CurrentRow = 1;
        // Starts as true so that the false expected below proves that the call sets it.
        bool fellBack = true;
        EXPECT_EQ(state->MayInsert(std::string(c.current, 'A'), std::string(c.added, 'B'),
                                   c.textOption, fellBack),
                  c.taken)
            << c.name;
        EXPECT_FALSE(fellBack) << c.name;
        ASSERT_EQ(boxes->shown().size(), c.overflowMessage ? 1u : 0u) << c.name;
        if (c.overflowMessage) {
            EXPECT_EQ(boxes->shown()[0].title, "Display Line Overflow Error") << c.name;
        }
        // A whole line text: the same rules from an empty line.
        boxes->clear();
        // The whole text is judged by its full length, so the sum of both parts has to give the
        // same answer as inserting one into the other.
        EXPECT_EQ(
            state->MayReplaceLine(std::string(c.current + c.added, 'C'), c.textOption, fellBack),
            c.taken)
            << c.name;
    }
}

TEST_F(FrameEditorStateTest, AnEmptyLineNewlyReachedTakesTheAttributesAbove) {
    open(1);
    struct Case {
        bool remember, empty;
        int16_t row, oldRow;
        bool takes;
    };
    // The first row meets every condition, and each of the others breaks one of them.
    const Case cases[] = {{true, true, 3, 2, true},
                          {true, true, 2, 2, false},
                          {true, true, 1, 2, false},
                          {true, false, 3, 2, false},
                          {false, true, 3, 2, false}};
    for (const Case& c : cases) {
        state->bRememberPriorLine = c.remember;
        state->CurrentRow = c.row;
        state->OldCurrentRow = c.oldRow;
        EXPECT_EQ(state->TakesPriorLineAttributes(c.empty), c.takes)
            << c.remember << c.empty << c.row << c.oldRow;
    }
}

TEST_F(FrameEditorStateTest, TheCustomColourIsStoredAndReadBack) {
    // The colour is kept outside the program, so the value found here is remembered and put back
    // at the end.
    const std::string before = GetRegValue("LumicueLite", "Custom", "Color", "");
    open(1);
    state->DefineCustomColor(8421504);
    EXPECT_EQ(GetRegValue("LumicueLite", "Custom", "Color", ""), "8421504");
    // A second state has no colour of its own yet, so a correct value after LoadCustomColor must
    // have come from the stored one.
    FrameEditorState next(settings);
    next.LoadCustomColor();
    EXPECT_EQ(next.CustomColor(), 8421504);
    // An empty answer means that no colour was stored. The value is then deleted and not written
    // as empty text, which leaves the store as it was.
    if (before.empty())
        (void)RegistryStore::instance().deleteValue(
            HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Custom", "Color");
    else
        SetRegValue("LumicueLite", "Custom", "Color", before);
    // A third state checks the clean-up: it must load the earlier colour, or 0 when there was
    // none.
    FrameEditorState fresh(settings);
    fresh.LoadCustomColor();
    EXPECT_EQ(fresh.CustomColor(), before.empty() ? 0 : Val(before));
}

// ---- Load-time features and small commands -------------------------------------------

TEST_F(FrameEditorStateTest, WhatTheDisplayGivesTheWindowAtLoad) {
    struct Case {
        const char* name;
        int16_t height, width, type;
        const char* colours;
        int16_t pictureHeight, pictureWidth;
        const char* colourText;
        bool addBitmap, sound;
    };
    // Types 16 and 22 enlarge the picture area, 16 x 80 becoming 18 x 96 and 18 x 80, while the
    // size text keeps the display's own numbers. The colour setting is accepted as "True", "1" or
    // "YES". Type 160 answers No in spite of its "yes", and is the only row with the sound panel.
    const Case cases[] = {
        {"plain", 24, 80, 0, "True", 24, 80, "Display Supports Color: Yes ", true, false},
        {"lineMode", 16, 80, 16, "1", 18, 96, "Display Supports Color: Yes ", true, false},
        {"lineModeBigFonts", 16, 80, 22, "YES", 18, 80, "Display Supports Color: Yes ", true,
         false},
        {"rz4", 32, 160, 160, "yes", 32, 160, "Display Supports Color: No ", false, true},
        {"glidecast", 16, 96, 161, "0", 16, 96, "Display Supports Color: No ", false, false},
    };
    for (const Case& c : cases) {
        display = lumi::test::makeDisplay(c.height, c.width, c.type, c.colours);
        state = std::make_unique<FrameEditorState>(settings);
        state->CacheFolder(lumi::test::makeTempDir("cache").string() + "/");
        state->DisplayDataBaseInfo(display.get());
        state->CurrentFrameInformation(&playfile);
        open(1);
        const auto f = state->Features();
        EXPECT_EQ(f.pictureHeight, c.pictureHeight) << c.name;
        EXPECT_EQ(f.pictureWidth, c.pictureWidth) << c.name;
        EXPECT_EQ(f.sizeText,
                  "Display Size: " + std::to_string(c.height) + " X " + std::to_string(c.width))
            << c.name;
        EXPECT_EQ(f.colourText, c.colourText) << c.name;
        EXPECT_EQ(f.addBitmapEnabled, c.addBitmap) << c.name;
        EXPECT_EQ(f.soundPanelVisible, c.sound) << c.name;
        // The range includes both ends. Here it covers types 160 and 161 and leaves out 0, 16 and
        // 22.
        EXPECT_EQ(state->MovieAlwaysCropped(), c.type >= 160 && c.type <= 169) << c.name;
        const TextMenus t = TextMenuState(state->DoesDisplaySupportColor, c.type == 160);
        // The expected value comes from the colour text of the same row, so the menus and the text
        // cannot disagree about colour support.
        EXPECT_EQ(t.colourMenus, std::string(c.colourText).find("Yes") != std::string::npos)
            << c.name;
    }
    // Colour menus: the seven colours on colour displays, the custom colour on RZ-4 ones only.
    struct Menus {
        bool colour, rz4, menus, custom, define;
    };
    // The custom colour needs both flags. The third row shows that rz4 without colour support
    // enables nothing.
    const Menus menus[] = {{true, true, true, true, true},
                           {true, false, true, false, false},
                           {false, true, false, false, false},
                           {false, false, false, false, false}};
    for (const Menus& m : menus) {
        const TextMenus t = TextMenuState(m.colour, m.rz4);
        EXPECT_EQ(t.colourMenus, m.menus) << m.colour << m.rz4;
        EXPECT_EQ(t.customColour, m.custom) << m.colour << m.rz4;
        EXPECT_EQ(t.defineCustom, m.define) << m.colour << m.rz4;
    }
}

// The start folder for pictures is the remembered one, or a default beside the program folder when
// none is remembered. BitmapCode also stores the folder of its file, which is why the start folder
// changes after a call that seems only to build text.
TEST_F(FrameEditorStateTest, DialogFoldersAndTheBitmapCode) {
    open(1);
    settings.LastGraphicFilePath("");
    EXPECT_EQ(state->PictureStartFolder(), state->ProgramFolder() + "..\\Vornex Graphics");
    EXPECT_EQ(state->BitmapCode("/art/logo.bmp"), "{bmp=/art/logo.bmp}");
    EXPECT_EQ(settings.LastGraphicFilePath(), GetPathFromString("/art/logo.bmp"));
    EXPECT_EQ(state->PictureStartFolder(), settings.LastGraphicFilePath());
    state->RememberGraphicFolder("/sounds/bell.wav");
    EXPECT_EQ(state->PictureStartFolder(), GetPathFromString("/sounds/bell.wav"));
    settings.LastGraphicFilePath("");
}

// The preview playfile receives frame 3 as its own frame 1, so it plays without the frames around
// it. The return value says whether there is anything to show.
TEST_F(FrameEditorStateTest, TheQuickPreviewTakesTheFrameOnScreenAlone) {
    playfile.CurrentFrame(3);
    playfile.FrameType(2);
    playfile.TotalLinesAllowed(1);
    playfile.CurrentLineNumber(1);
    playfile.CurrentLineText(lumi::test::redLine("Three"));
    open(3);
    FrameInfoClass temporary;
    EXPECT_TRUE(state->QuickPreviewPlayfile(temporary));
    // Set because the preview opens a window of its own. LineFocusArrives reads and clears this
    // flag when the focus comes back.
    EXPECT_TRUE(state->bBackFromChildWindow);
    EXPECT_EQ(temporary.CurrentFrame(), 1);
    temporary.CurrentLineNumber(1);
    // The line is stored as RTF, so it is reduced to plain text before comparing.
    EXPECT_EQ(rtfToPlainText(temporary.CurrentLineText()), "Three");
    // An empty frame has nothing to show.
    open(4);
    type(1, "");
    FrameInfoClass empty;
    EXPECT_FALSE(state->QuickPreviewPlayfile(empty));
}

// ---- Effects, delay, content mode and activation ---------------------------------------

TEST_F(FrameEditorStateTest, EffectListsEndWithTheirLoopEntryTheNoLoopListsLackIt) {
    // The counts and positions below hold only without this file beside the program, so the test
    // stops here if it is present.
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(GetAppPath()) / "NewEffects.ini"));
    settings.DelayMaximum(2000);
    settings.DelayStep(500);
    open(1);
    FrameListBox prefix, suffix, prefixNoLoop, suffixNoLoop, delays;
    // The lists must be filled before the table below is built, because its rows refer to these
    // boxes and the checks read them directly.
    state->FillEffectAndDelayLists(prefix, suffix, prefixNoLoop, suffixNoLoop, delays);
    struct List {
        const char* name;
        FrameListBox& box;
        int count;
        const char* last;
        int32_t lastCode;
    };
    // The lists with loops have one entry more than their counterparts, 13 to 12 and 12 to 11, and
    // that extra entry stands last. The number beside each text is the code stored with it.
    const List lists[] = {{"entry", prefix, 13, "Start Loop", 20000},
                          {"exit", suffix, 12, "End Loop", 20001},
                          {"entryNoLoop", prefixNoLoop, 12, "Overlay Frame with Text", 15},
                          {"exitNoLoop", suffixNoLoop, 11, "Jump Off", 1000}};
    for (const List& l : lists) {
        ASSERT_EQ(l.box.ListCount(), l.count) << l.name;
        EXPECT_EQ(l.box.List(0), "No Effects") << l.name;
        EXPECT_EQ(l.box.ItemData(0), 0) << l.name;
        EXPECT_EQ(l.box.List(l.count - 1), l.last) << l.name;
        EXPECT_EQ(l.box.ItemData(l.count - 1), l.lastCode) << l.name;
    }
    // The overlay entry follows "Jump On" in both entry lists.
    for (FrameListBox* box : {&prefix, &prefixNoLoop}) {
        EXPECT_EQ(box->List(10), "Jump On");
        EXPECT_EQ(box->List(11), "Overlay Frame with Text");
        EXPECT_EQ(box->ItemData(11), 15);
    }
    // Delays in seconds from DelayMinimum to DelayMaximum by DelayStep.
    ASSERT_EQ(delays.ListCount(), 4);
    EXPECT_EQ(delays.List(0), "0.5");
    EXPECT_EQ(delays.List(1), "1");
    EXPECT_EQ(delays.List(3), "2");
}

// A number stays in the box and becomes the last delay. Anything else puts the minimum in the box
// and leaves the last delay as it was.
TEST_F(FrameEditorStateTest, TheDelayBoxKeepsANumberOrTheMinimum) {
    open(1);
    state->LastDelayText("2");
    struct Case {
        const char* typed;
        const char* kept;
        const char* last;
    };
    // The rows build on each other: after "1.5", both "abc" and the empty text show 0.5 while the
    // last delay remains 1.5. The box therefore falls back to the minimum and not to the delay
    // used before.
    const Case cases[] = {{"3", "3", "3"},
                          {"1.5", "1.5", "1.5"},
                          {"abc", "0.5", "1.5"},
                          {"", "0.5", "1.5"},
                          {"7", "7", "7"}};
    for (const Case& c : cases) {
        EXPECT_EQ(state->DelayBoxLeft(c.typed), c.kept) << c.typed;
        EXPECT_EQ(state->LastDelayText(), c.last) << c.typed;
    }
}

// This is the reverse of choosing a movie over text: here the text view is on and the answer
// decides about the movie. Yes empties the file name in the returned decision, and No keeps it.
TEST_F(FrameEditorStateTest, TheAviQuestionIsAskedForTextOverAMovie) {
    open(1);
    struct Case {
        const char* name;
        bool viewText;
        const char* file;
        int answer;
        bool asked;
        const char* fileAfter;
    };
    // The question needs both the text view and a movie. The last two rows each lack one of these,
    // so no answer is queued and their vbYes has no effect.
    const Case cases[] = {{"textOverMovieYes", true, "clip.avi", vbYes, true, ""},
                          {"textOverMovieNo", true, "clip.avi", vbNo, true, "clip.avi"},
                          {"textOverPicture", true, "logo.bmp", vbYes, false, "logo.bmp"},
                          {"graphicViewMovie", false, "clip.avi", vbYes, false, "clip.avi"}};
    for (const Case& c : cases) {
        boxes->clear();
        ContentInputs in;
        in.viewText = c.viewText;
        in.viewGraphic = !c.viewText;
        in.graphicFile = c.file;
        if (c.asked) boxes->answer(c.answer);
        const ContentDecision d = state->ContentMode(in);
        ASSERT_EQ(boxes->shown().size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(boxes->shown()[0].prompt,
                      "Text will not display with AVI\r\nDo you want to clear the AVI?")
                << c.name;
        }
        EXPECT_EQ(d.graphicFile, c.fileAfter) << c.name;
    }
}

TEST_F(FrameEditorStateTest, ActivationFocusesLine1OfATextFrame) {
    open(1);
    for (int16_t type : {0, 1, 2, 3, 4}) {
        playfile.CurrentFrame(1);
        playfile.FrameType(type);
        EXPECT_EQ(state->Line1TakesFocus(), type == 0 || type == 2 || type == 3) << type;
    }
    playfile.TotalLinesAllowed(2);
    playfile.CurrentLineNumber(2);
    playfile.Scrolling(true);
    state->CurrentRow = 2;
    EXPECT_TRUE(state->CaretLineScrolling());
    // Only the row changes here, so the answer has to follow CurrentRow and not the line that the
    // test last set to scrolling.
    state->CurrentRow = 1;
    EXPECT_FALSE(state->CaretLineScrolling());
}

// The call moves CurrentRow, picks a layout flag and says whether the caller may go on. Coming
// back from a child window stops only the last of these: the row still moves and the flag is
// worked out as usual.
TEST_F(FrameEditorStateTest, ALineGettingTheFocusLaysTheLinesOutUnlessBackFromAChild) {
    open(1);
    struct Case {
        bool visible, suppressResize, fontChoiceLeft, backFromChild;
        int flag;
        bool goOn;
    };
    // A hidden line or SuppressResize gives -1, even when FontChoiceLeft is set. Otherwise
    // FontChoiceLeft gives 0 and a plain arrival gives 1.
    const Case cases[] = {
        {true, false, false, false, 1, true},  {true, false, true, false, 0, true},
        {false, false, true, false, -1, true}, {true, true, false, false, -1, true},
        {true, false, false, true, 1, false},  {false, false, false, true, -1, false},
    };
    for (const Case& c : cases) {
        state->CurrentRow = 1;
        state->SuppressResize = c.suppressResize;
        state->FontChoiceLeft = c.fontChoiceLeft;
        state->bBackFromChildWindow = c.backFromChild;
        const auto a = state->LineFocusArrives(2, c.visible);
        EXPECT_EQ(state->CurrentRow, 2);
        EXPECT_EQ(a.relayoutFlag, c.flag) << c.visible << c.suppressResize << c.fontChoiceLeft;
        EXPECT_EQ(a.goOn, c.goOn) << c.backFromChild;
        // The flag is used up by one arrival, so the next line to get the focus is handled
        // normally.
        EXPECT_FALSE(state->bBackFromChildWindow);
    }
    state->SuppressResize = false;
}

TEST_F(FrameEditorStateTest, APluginsPictureGoesToTheFrameOnScreen) {
    open(2);
    // The frame's picture name itself is written back from GraphicFileName
    // when the frame is left.
    const char* const files[] = {"/art/logo.bmp", "/art/clip.AVI", ""};
    for (const char* file : files) {
        const bool none = std::string(file).empty();
        settings.LastGraphicFilePath("/keep/");
        state->GraphicFileName = "old.bmp";
        playfile.CurrentFrame(2);
        // A count other than 0 shows both outcomes: a new file resets it, and an empty name leaves
        // the 4.
        playfile.AVIFrames(4);
        state->SetGraphicByPlugin(file);
        // The name is replaced even when it is empty, so an empty name does remove "old.bmp" from
        // the state although the frame's count and the folder stay.
        EXPECT_EQ(state->GraphicFileName, file);
        // No picture: the frame and the folder stay as they are.
        EXPECT_EQ(playfile.AVIFrames(), none ? 4 : 0) << file;
        EXPECT_EQ(settings.LastGraphicFilePath(), none ? "/keep/" : GetPathFromString(file))
            << file;
    }
    settings.LastGraphicFilePath("");
}

}  // namespace
