/*
 * Checks the preview of what a display plays at a chosen moment, first through PreviewAtPoint and
 * then through its window. The fixture creates a fresh database, playfiles and entries for two
 * displays, all around March 2027. A test chooses a display and a moment, then looks at the listed
 * playfiles and at the single playfile joined from them. PreviewAtPoint and the window use the
 * fixture's store and move its current display, so that is checked as well.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "OnBoardFixtures.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/PreviewAtPoint.h"
#include "scheduling/onboard/QtDates.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/dlgPreviewAtPoint.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::onboard;
using namespace lumi::onboard::test;

namespace {

class PreviewAtPointTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = dir.path().toStdString();
        // The database file has to exist before the store is pointed at it, and the store has to
        // be pointed at it before addEntry can save rows.
        database = freshScheduleDatabase(folder);
        addFixtureDisplays(displays);
        a = joinPath(folder, "A.LQ3");
        b = joinPath(folder, "B.LQ3");
        // The blank frames are there on purpose: joining has to drop them at the start, in the
        // middle and at the end of a playfile.
        writePlayfile(a, {"A1", "", "A2", ""});
        writePlayfile(b, {"", "B1", "B2"});
        store.DisplayDatabaseLocation(database);
        // Lobby: A and B from 8:00 to 17:00 every day of March 2027; a
        // cancelled entry of a third playfile at the same hours; Annex: B at night.
        const Date from = makeDate(2027, 3, 1, 8, 0), to = makeDate(2027, 3, 31, 17, 0);
        // 127 has its seven lowest bits set, which under the weekly pattern gives the daily run
        // described above.
        addEntry(store, {"Lobby", a, from, to, kPatternWeekly, 127, Status_Active});
        addEntry(store, {"Lobby", b, from, to, kPatternWeekly, 127, Status_Loaded});
        addEntry(store, {"Lobby", joinPath(folder, "Gone.LQ3"), from, to, kPatternWeekly, 127,
                         Status_Canceled});
        addEntry(store, {"Annex", b, makeDate(2027, 3, 1, 20, 0), makeDate(2027, 3, 31, 23, 0),
                         kPatternWeekly, 127});
    }
    // Tests put lambdas into the services that refer to their own locals, so these are taken out
    // before the next test.
    void TearDown() override { resetServices(); }

    QTemporaryDir dir;
    std::string folder, database, a, b;
    DisplayDatabaseClass displays;
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
};

}  // namespace

TEST_F(PreviewAtPointTest, ListsTheAcceptedEntriesOfTheChosenDisplay) {
    PreviewAtPoint preview(store, displays);
    // The lower-case name has no exact match, and the choice ends on the first display of the
    // list, "Lobby".
    preview.FillDisplayList("lobby");  // the exact name only
    // "Office" is left out because its type is of another family. The list therefore has three
    // names, and index 2 used below is "Annex".
    EXPECT_EQ(preview.displays(), (std::vector<std::string>{"Lobby", "Lobby's Sign", "Annex"}));
    EXPECT_EQ(preview.chosenName(), "Lobby");
    preview.moment(makeDate(2027, 3, 10, 12, 0));
    EXPECT_EQ(preview.lines(),
              (std::vector<std::string>{a, b, joinPath(folder, "Gone.LQ3")}));  // cancelled too
    EXPECT_TRUE(preview.previewEnabled());
    EXPECT_EQ(store.CurrentDisplay(), "Lobby");

    // A minute across the stop time empties the list.
    preview.moment(makeDate(2027, 3, 10, 17, 0));
    // The stop minute itself still counts: at 17:00 the entries are listed, at 17:01 the single
    // placeholder line replaces them.
    EXPECT_FALSE(preview.lines().empty());
    preview.moment(makeDate(2027, 3, 10, 17, 1));
    EXPECT_EQ(preview.lines(), (std::vector<std::string>{PreviewAtPoint::kNothingPlays}));
    EXPECT_FALSE(preview.previewEnabled());

    // Other displays' entries never show.
    preview.choose(2);
    EXPECT_EQ(store.CurrentDisplay(), "Annex");
    // Noon on 10 March lies between the entry's first and last dates, yet nothing plays: the hours
    // 20:00 to 23:00 apply to each day and do not form one long span. At 21:00 the entry shows.
    preview.moment(makeDate(2027, 3, 10, 12, 0));
    EXPECT_FALSE(preview.previewEnabled());
    preview.moment(makeDate(2027, 3, 10, 21, 0));
    EXPECT_EQ(preview.lines(), (std::vector<std::string>{b}));

    PreviewAtPoint named(store, displays);
    named.FillDisplayList("Annex");
    EXPECT_EQ(named.chosenName(), "Annex");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(PreviewAtPointTest, JoinsTheLastListedFirstWithoutBlankFrames) {
    PreviewAtPoint preview(store, displays);
    preview.FillDisplayList("Lobby");
    preview.moment(makeDate(2027, 3, 10, 12, 0));
    const std::unique_ptr<FrameInfoClass> joined = preview.joinedPlayfile();
    // The list reads A, B, Gone and is joined from its end. Gone.LQ3 was never written and adds
    // nothing, B gives B1 and B2, then A gives A1 and A2.
    std::vector<std::string> expected{"B1", "B2", "A1", "A2"};
    // Resizing appends 20 empty strings, so 4 joined frames make 24 expected ones.
    expected.resize(expected.size() + 20);  // the blank frames of a new playfile
    EXPECT_EQ(frameTexts(*joined), expected);

    preview.moment(makeDate(2027, 3, 10, 23, 0));
    // At 23:00 no Lobby entry plays, so the joined playfile holds just its 20 blank frames.
    EXPECT_EQ(frameTexts(*preview.joinedPlayfile()), std::vector<std::string>(20));
}

// The window has no closing button: Escape leaves what its close box leaves
// (nothing shown, the schedule as it was).
TEST_F(PreviewAtPointTest, EscapeDoesWhatTheCloseBoxDoes) {
    // The count is shared because the service lambda lives on until TearDown, after this
    // function's locals are gone.
    auto shown = std::make_shared<int>(0);
    services().previewPlayfile = [shown](const std::string&, FrameInfoClass&) { ++*shown; };
    const lumi::test::CloseCase window{"dlgPreviewAtPoint",
                                       [this] {
                                           // Builds a new window on each call. It borrows the
                                           // store and displays from the fixture, which outlives
                                           // it.
                                           auto w = std::make_unique<dlgPreviewAtPoint>();
                                           w->obCurrSched = &store;
                                           w->obDisplays = &displays;
                                           w->sDisplayToSelect = "Lobby";
                                           return std::unique_ptr<QDialog>(std::move(w));
                                       },
                                       [this, shown](QDialog&) {
                                           // Sums up what leaving the window may not change: a
                                           // preview shown or a row added or removed would alter
                                           // this text.
                                           return "shown=" + std::to_string(*shown) +
                                                  " rows=" + std::to_string(countRows(database));
                                       },
                                       ""};
    lumi::test::expectOneWayOut(window);
}

TEST_F(PreviewAtPointTest, WindowHandsTheJoinedPlayfileToTheEmulator) {
    std::string shownOn;
    std::vector<std::string> shown;
    // The texts are copied out during the call, so nothing here depends on how long the joined
    // playfile lives afterwards.
    services().previewPlayfile = [&](const std::string& display, FrameInfoClass& playfile) {
        shownOn = display;
        shown = frameTexts(playfile);
    };
    dlgPreviewAtPoint dialog;
    // Store, displays and name are handed over before show, so the window has them when it first
    // appears.
    dialog.obCurrSched = &store;
    dialog.obDisplays = &displays;
    dialog.sDisplayToSelect = "Lobby";
    dialog.show();
    auto* time = dialog.findChild<QDateTimeEdit*>("dtPreviewTime");
    auto* list = dialog.findChild<QListWidget*>("lstPlayfiles");
    auto* button = dialog.findChild<QPushButton*>("cmdPreview");
    // Setting the time is enough to refill the list; no button is pressed in between.
    time->setDateTime(toQDateTime(makeDate(2027, 3, 10, 12, 0)));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text().toStdString(), b);
    ASSERT_TRUE(button->isEnabled());
    lumi::test::saveScreenshot(dialog, "onboard-preview-at-point");
    button->click();
    EXPECT_EQ(shownOn, "Lobby");
    // Guards the indexing below. Blank frames may follow the four joined ones, so the size is a
    // lower bound.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "B1");
    EXPECT_EQ(shown[2], "A1");

    time->setDateTime(toQDateTime(makeDate(2027, 3, 10, 17, 1)));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), PreviewAtPoint::kNothingPlays);
    EXPECT_FALSE(button->isEnabled());
    // Index 2 is "Annex", since "Office" is not offered. Choosing it in the box must move the
    // store's current display too.
    dialog.findChild<QComboBox*>("cmbDisplayList")->setCurrentIndex(2);
    EXPECT_EQ(store.CurrentDisplay(), "Annex");
}
