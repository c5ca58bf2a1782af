// The replacer's model: display-frame counts, like-for-like replacement,
// revert, a replacement that fails to load, saving; the window and the
// module through the host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxPFGraphicRep/ReplacerModel.h"
#include "plugins/nyxPFGraphicRep/dlgReplacer.h"
#include "plugins/nyxPFGraphicRep/tests/ReplacerFixtures.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
using graphicrep::ReplacerModel;

// The columns are the picture's own frames, the prefix code, the suffix code and the expected
// count. A 9999 in either code multiplies the frames by eight, so 1 becomes 8 and 8 becomes 64,
// while codes 3 and 4 leave 22 as it is.
TEST(FrameCount, Table) {
    struct Case {
        int frames;
        int16_t prefix, suffix;
        int want;
    } cases[] = {{1, 0, 0, 1}, {22, 3, 4, 22}, {1, 9999, 0, 8}, {1, 0, 9999, 8}, {8, 9999, 0, 64}};
    // value_or(-1) makes a missing result fail as a plain mismatch instead of reading an empty
    // optional.
    for (const auto& c : cases)
        EXPECT_EQ(graphicrep::DisplayFrameCount(c.frames, c.prefix, c.suffix).value_or(-1), c.want);
    // 5000 frames under 9999 would come to 40000, more than an int16_t can hold; the answer is no
    // value rather than a wrapped one.
    EXPECT_FALSE(graphicrep::DisplayFrameCount(5000, 9999, 0));
}

// Builds a fresh folder and playfile for each test. m22 and m22b are separate movies of equal
// length, which lets a test swap like for like; m8 differs in length so that it can be refused.
class Replacer : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = makeTempDir("replacer");
        a = makePicture(dir / "a.bmp", 10);
        b = makePicture(dir / "b.bmp", 20);
        c = makePicture(dir / "c.bmp", 30);
        m22 = makeMovie(22);
        m22b = makeMovie(22);
        m8 = makeMovie(8);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a playfile
        // whose third frame has an empty path.
        ASSERT_FALSE(m22.empty());
        playfile = dir / "show.lpf";
        // Frame 2 alone gets effect 9999, since the flag list is shorter than the picture list and
        // the rest stay plain. Frame 4 names a picture that is never created.
        writeGraphicPlayfile(playfile, {a, b, m22, (dir / "gone.bmp").string()}, {false, true});
    }
    // Reads the path from the revised playfile itself, not from the model's list texts. It moves
    // that playfile's current frame, which counts from 1.
    std::string revisedPicture(int16_t frame) {
        model.revisedPlayfile().CurrentFrame(frame);
        return model.revisedPlayfile().PicturefileName();
    }
    fs::path dir, playfile;
    std::string a, b, c, m22, m22b, m8;
    ReplacerModel model;
};

TEST_F(Replacer, ListsCountsAndLabels) {
    ASSERT_TRUE(model.LoadPlayfile(playfile.string()));
    // Four frames give three items: frame 4, whose picture does not exist, gets none, though the
    // labels below still count it in "of 4".
    ASSERT_EQ(model.originalItems().size(), 3u);
    EXPECT_EQ(model.originalItems()[0].text, "a.bmp using 1frames");
    // b.bmp is one picture, but under 9999 it counts as 8.
    EXPECT_EQ(model.originalItems()[1].text, "b.bmp using 8frames");
    EXPECT_EQ(model.originalItems()[2].text, "clip.avi using 22frames");
    // Items are indexed from 0 and frames from 1, so item 2 carries frame 3.
    EXPECT_EQ(model.originalItems()[2].frame, 3);
    EXPECT_EQ(model.state().currentLabel, "Original Playfile: Frame 1 of 4");
    EXPECT_EQ(model.state().revisedLabel, "Revised Playfile: Frame 1 of 4");
    EXPECT_TRUE(model.state().sendEnabled);
    EXPECT_EQ(model.state().changeCaption, "Change");
    model.revisedPlayfile().CurrentFrame(3);
    EXPECT_EQ(model.revisedPlayfile().TotalDisplayFramesUsedForThisFrame(), 22);
    EXPECT_EQ(model.revisedPlayfile().PictureFileType(), 1);
    EXPECT_FALSE(model.NeedsSaveQuestion());
}

// One model goes through the whole sequence, so each step starts from what the step before left.
// Accepted changes alter the revised playfile; refused ones must leave it as it was.
TEST_F(Replacer, LikeForLikeRefusedMovieRevertAndFailedLoad) {
    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(model.LoadPlayfile(playfile.string()));
    model.SetCurrent(2);  // b.bmp under 9999: 8 display frames
    // c.bmp is a single picture like b.bmp, so under the same 9999 it also counts 8 and is
    // accepted.
    model.ChangeRevert(c);
    EXPECT_EQ(model.revisedItems()[1].text, "c.bmp using 8frames");
    EXPECT_EQ(model.state().changeCaption, "Revert");
    EXPECT_EQ(revisedPicture(2), c);
    // An empty path asks for the original picture back; both the stored path and the list text
    // must return.
    model.ChangeRevert("");  // revert
    EXPECT_EQ(model.state().changeCaption, "Change");
    EXPECT_EQ(revisedPicture(2), b);
    EXPECT_EQ(model.revisedItems()[1].text, "b.bmp using 8frames");

    model.ChangeRevert(m8);  // 8 frames under 9999 count 64
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().title, "Logistics Error");
    EXPECT_NE(
        boxes->shown().back().prompt.find("takes up 64 frames and the current frame is 8 frames"),
        std::string::npos);
    // The refusal leaves b.bmp in place: 64 frames would not fit where 8 were.
    EXPECT_EQ(revisedPicture(2), b);

    model.SetCurrent(3);
    // Both movies show as clip.avi with 22 frames, so the list text is the same before and after.
    // Only the stored path proves that the swap took place.
    model.ChangeRevert(m22b);
    EXPECT_EQ(model.revisedItems()[2].text, "clip.avi using 22frames");
    EXPECT_EQ(revisedPicture(3), m22b);
    model.SetCurrent(1);
    model.ChangeRevert(m22);  // a movie for a still: refused
    EXPECT_EQ(boxes->shown().back().title, "Logistics Error");
    // The name says bitmap but the content is plain text, so this replacement fails on loading and
    // not on its frame count, as the different box title shows.
    writeBytes(dir / "broken.bmp", "not a picture");
    model.ChangeRevert((dir / "broken.bmp").string());
    EXPECT_EQ(boxes->shown().back().title, "File Load Error");
    EXPECT_EQ(revisedPicture(1), a) << "the revised frame keeps the picture it showed";

    // Frame 3 is the one change still standing: frame 2 was reverted and frame 1 was refused
    // twice.
    EXPECT_TRUE(model.NeedsSaveQuestion());
    ASSERT_TRUE(model.SaveRevised());
    // Reads the saved file into a new object, so the checks see what reached the disk and not what
    // the model holds in memory. The save goes to the path the playfile was loaded from.
    FrameInfoClass back;
    ASSERT_TRUE(back.GetPlayfileFromDisk(playfile.string()));
    back.CurrentFrame(3);
    EXPECT_EQ(back.PicturefileName(), m22b);
    back.CurrentFrame(1);
    EXPECT_EQ(back.PicturefileName(), a);
}

TEST_F(Replacer, UnreadablePlayfileChangesNothing) {
    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(model.LoadPlayfile(playfile.string()));
    writeBytes(dir / "bad.lpf", "\x01\x02garbage");
    EXPECT_FALSE(model.LoadPlayfile((dir / "bad.lpf").string()));
    EXPECT_EQ(boxes->shown().back().prompt,
              "Invalid or Corrupt file! Please choose a valid Playfile!");
    // A failed load must not half replace the loaded playfile: both the path and the items still
    // belong to the earlier one.
    EXPECT_EQ(model.playfilePath(), playfile.string());
    EXPECT_EQ(model.originalItems().size(), 3u);
}

TEST_F(Replacer, EscapeAsksTheSaveQuestionAsTheCloseBoxDoes) {
    const std::vector<std::string> pictures{a, b, m22, (dir / "gone.bmp").string()};
    test::CloseCase changed{"dlgReplacerWithAChange",
                            [&]() -> std::unique_ptr<QDialog> {
                                // Each closing attempt gets a new window with one unsaved change,
                                // so the save question is due every time.
                                auto w = std::make_unique<graphicrep::dlgReplacer>();
                                EXPECT_TRUE(w->model().LoadPlayfile(playfile.string()));
                                w->model().SetCurrent(2);
                                w->model().ChangeRevert(c);
                                // The change was made on the model directly, not through the
                                // controls, so the window has to be brought into line with it.
                                w->refresh();
                                return w;
                            },
                            [&](QDialog&) {
                                // Reads the outcome from disk: frame 2 names c.bmp if the change
                                // was saved and b.bmp if it was not.
                                FrameInfoClass back;
                                if (!back.GetPlayfileFromDisk(playfile.string()))
                                    return std::string("unreadable");
                                back.CurrentFrame(2);
                                return fs::path(back.PicturefileName()).filename().string();
                            },
                            "", ""};
    // An attempt that saves leaves c.bmp in the file, so the starting playfile is written again
    // and the next attempt has a real change to make.
    changed.cleanUp = [&] { writeGraphicPlayfile(playfile, pictures, {false, true}); };
    const test::CloseOutcome closeBox = test::closeBy(changed, test::CloseWay::CloseBox);
    // Checked first, because comparing the ways of closing proves little unless the close box asks
    // its one question.
    ASSERT_EQ(closeBox.questions.size(), 1u);
    test::expectOneWayOut(changed);
}

// The transfer window closes by Escape, the close box or Close once its run
// has ended; while a display is being updated Close is disabled and neither
// Escape nor the close box hides the window.
TEST_F(Replacer, TransferWindowClosesOnlyWhenIdle) {
    ASSERT_TRUE(model.LoadPlayfile(playfile.string()));
    const auto open = [&]() -> std::unique_ptr<QDialog> {
        auto w = std::make_unique<graphicrep::dlgReplaceTransfer>();
        // The window gets plain pointers into the fixture's model, which outlives every window
        // opened here.
        w->FrameFile = &model.revisedPlayfile();
        w->OrigFile = &model.originalPlayfile();
        return w;
    };
    // Joins the rows into one string such as "Nowhere=FAILED ", with a space after each row, which
    // is why the expected texts end in one.
    const auto statuses = [](QDialog& w) {
        QTreeWidget* list = static_cast<graphicrep::dlgReplaceTransfer&>(w).statusList();
        std::string text;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            text += list->topLevelItem(row)->text(0).toStdString() + "=" +
                    list->topLevelItem(row)->text(1).toStdString() + " ";
        return text;
    };
    test::CloseCase idle{"dlgReplaceTransferAfterItsRun",
                         [&]() -> std::unique_ptr<QDialog> {
                             // The run is over before the closing attempt begins, so its failed
                             // status must remain and the window must close.
                             auto w = open();
                             static_cast<graphicrep::dlgReplaceTransfer&>(*w).Run("Nowhere");
                             return w;
                         },
                         statuses, "cmdClose", "Nowhere=FAILED "};
    test::expectOneWayOut(idle);
    EXPECT_FALSE(test::closeBy(idle, test::CloseWay::Escape).stillOpen);

    test::CloseCase running{"dlgReplaceTransferWhileUpdating", open, statuses, "cmdClose",
                            "Nowhere=FAILED "};
    running.whileRunning = [](QDialog& w, const std::function<void()>& closeNow) {
        auto& t = static_cast<graphicrep::dlgReplaceTransfer&>(w);
        w.show();
        // Calls closeNow from inside Run, at the moment the first row turns to "Updating". Closing
        // before or after Run would only test the idle window again.
        const auto updating = QObject::connect(
            t.statusList()->model(), &QAbstractItemModel::dataChanged, &w, [&t, &closeNow] {
                QTreeWidgetItem* row = t.statusList()->topLevelItem(0);
                if (row && row->text(1) == "Updating") closeNow();
            });
        t.Run("Nowhere");
        // The lambda holds closeNow by reference, so the connection must not outlast this call.
        QObject::disconnect(updating);
    };
    test::expectOneWayOut(running);
    EXPECT_TRUE(test::closeBy(running, test::CloseWay::Escape).stillOpen);
}

TEST_F(Replacer, WindowAndModule) {
    graphicrep::dlgReplacer window;
    ASSERT_TRUE(window.model().LoadPlayfile(playfile.string()));
    window.refresh();
    window.show();
    EXPECT_EQ(findNamed<QLabel>(&window, "lblCurrentPlayfile")->text(),
              "Original Playfile: Frame 1 of 4");
    saveScreenshot(window, "graphicrep-replacer");
    window.close();

    nyxPluginMaster host;
    bool shown = false;
    // Set up before the module starts, so that the click on OK is ready when its window appears;
    // the flag then proves that the window was shown at all.
    whenShown("dlgReplacer", [&](QWidget* w) {
        shown = true;
        QTest::mouseClick(findNamed<QPushButton>(w, "OKButton"), Qt::LeftButton);
    });
    host.ExecuteMainStart("nyxPFGraphicRep.nyxGraphicRep", nullptr);
    EXPECT_TRUE(shown);
    // Creates the module by its registered name and calls it by method name, as a host without its
    // C++ type would.
    auto plugin = com::CreateObject("nyxPFGraphicRep.nyxGraphicRep");
    ASSERT_TRUE(plugin);
    EXPECT_FALSE(com::CallByName(plugin.get(), u"DoesFrameEdit").value.toBool());
    EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyDescriptiveName").value.toString(),
              "Graphic Frame Replacer");
}

}  // namespace
}  // namespace lumi::test
