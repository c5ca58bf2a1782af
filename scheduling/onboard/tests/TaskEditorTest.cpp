/*
 * Tests the task editor twice: as the plain TaskEditor object, and through dlgTaskSchedule, the
 * dialog that wraps one. An editor gets its store and, for an existing entry, a row number, and
 * then load() is called; edits follow, and saving, deleting or closing ends the work. A new entry
 * has a provisional row in the database from load() on, and unload() removes it if it was not
 * saved. That is why the tests keep comparing the row count with the one taken in SetUp.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "OnBoardFixtures.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/TaskEditor.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/dlgTaskSchedule.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::onboard;
using namespace lumi::onboard::test;

namespace {

// Holds a database with one yearly entry whose target joins two displays. `before` is the row
// count with that entry in place.
class TaskEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = dir.path().toStdString();
        database = freshScheduleDatabase(folder);
        playfile = joinPath(folder, "Show.LQ3");
        writePlayfile(playfile, {"HELLO", "", "WORLD"});
        store.DisplayDatabaseLocation(database);
        // Yearly data is month * 256 + day, so 3 + 256 * 3 = 771 is 3 March. The start date is 1
        // March on purpose: the save test can tell which of the two days gets stored.
        addEntry(store, {"Lobby;Lobby's Sign", playfile, makeDate(2027, 3, 1, 8, 0),
                         makeDate(2027, 3, 31, 17, 0), kPatternYearly, 3 + 256 * 3});
        // With no display chosen, entry numbers run over the whole table, so number 1 is the
        // joined entry. Choosing a display makes the numbers relative to that display.
        store.CurrentDisplay("");
        before = countRows(database);
    }
    void TearDown() override {
        resetServices();
        // Registry values outlast the fixture, so the strobe setting is put back for the next
        // test.
        SetRegValue("LumicueLite", "Settings", "Strobe", "0");
    }

    // Members are destroyed in reverse order, so the store is gone before the folder with its
    // database is removed.
    QTemporaryDir dir;
    std::string folder, database, playfile;
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    int before = 0;
};

}  // namespace

TEST_F(TaskEditorTest, NewEntryDefaultsAndLeavingItUnsavedOrDeleted) {
    {
        TaskEditor editor;
        editor.obCurrSchedule = &store;
        editor.sDefaultDisplay = "Lobby";
        editor.load();
        EXPECT_EQ(countRows(database), before + 1);  // the provisional row
        EXPECT_TRUE(editor.playfile().empty());
        EXPECT_EQ(editor.destinations(), std::vector<std::string>{"Lobby"});
        EXPECT_EQ(editor.rules().pattern(), TaskScheduleRules::kWeekly);
        EXPECT_TRUE(editor.rules().everyday());
        EXPECT_FALSE(editor.rules().weekdaysEnabled());
        EXPECT_EQ(editor.priorityIndex(), 0);
        EXPECT_FALSE(editor.changed());
        // Nothing was edited, so closing is allowed without a question; the provisional row goes
        // away in unload() and not here.
        EXPECT_TRUE(editor.requestClose());
        EXPECT_TRUE(boxes->shown().empty());
        editor.unload();
    }
    EXPECT_EQ(countRows(database), before);
    {
        TaskEditor editor;
        editor.obCurrSchedule = &store;
        // Without sDefaultDisplay the new entry starts with no destination.
        editor.load();
        EXPECT_TRUE(editor.destinations().empty());
        boxes->answer(vbYes);
        EXPECT_TRUE(editor.DeleteTask());
        EXPECT_EQ(boxes->shown().back().title, "Task Deletion Confirmation");
        // unload() also follows a deletion, and together the two must remove the provisional row
        // and no other.
        editor.unload();
    }
    EXPECT_EQ(countRows(database), before);
}

TEST_F(TaskEditorTest, AnyEditAsksBeforeClosing) {
    // Priority, strobe and date edits count as changes as the choosers do.
    const std::vector<std::function<void(TaskEditor&)>> edits = {
        [](TaskEditor& e) { e.priorityChosen(4); },
        [](TaskEditor& e) { e.strobeClicked(true); },
        [](TaskEditor& e) {
            e.rules().patternChosen(TaskScheduleRules::kMonthly);
            // The pattern is changed on the rules object; datesEdited() then reports the edit to
            // the editor.
            e.datesEdited();
        },
        [](TaskEditor& e) { e.playfileChosen(std::nullopt); },
    };
    // Each edit gets a fresh editor on the stored entry, so one edit cannot hide that another
    // fails to mark a change. The last edit is a playfile chooser left without a choice, and it
    // counts as a change too.
    for (const auto& edit : edits) {
        // Cleared for each round, because exactly one question is expected below.
        boxes->clear();
        TaskEditor editor;
        editor.obCurrSchedule = &store;
        editor.iEntryToEdit = 1;
        editor.load();
        edit(editor);
        boxes->answer(vbNo);
        EXPECT_TRUE(editor.requestClose());
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].prompt, "Would you like to save this task?");
        EXPECT_EQ(boxes->shown()[0].title, "Close without save notification");
        editor.unload();
    }
    EXPECT_EQ(countRows(database), before);
    // The monthly pattern chosen in one round was dropped by the answer No.
    EXPECT_EQ(store.PatternType(1), kPatternYearly);
}

TEST_F(TaskEditorTest, JoinedTargetOpensAsTwoDestinationsAndSavesTwoRows) {
    TaskEditor editor;
    editor.obCurrSchedule = &store;
    editor.iEntryToEdit = 1;
    editor.load();
    EXPECT_EQ(editor.destinations(), (std::vector<std::string>{"Lobby", "Lobby's Sign"}));
    EXPECT_EQ(editor.rules().pattern(), TaskScheduleRules::kYearly);
    // The index counts from 0, so 2 stands for priority 3, the value read back from the store at
    // the end.
    EXPECT_EQ(editor.priorityIndex(), 2);
    EXPECT_FALSE(editor.details().empty());
    EXPECT_TRUE(editor.SaveTaskAndClose());
    EXPECT_FALSE(editor.m_bCancelled);
    // One joined row becomes two rows with one target each, a net gain of one.
    EXPECT_EQ(countRows(database), before + 1);
    // Looks the entry up by the single name. It is number 1 within this display, whatever its
    // place in the whole table.
    store.CurrentDisplay("Lobby's Sign");
    ASSERT_EQ(store.TotalScheduleEntries(), 1);
    EXPECT_EQ(store.PlayfileName(1), playfile);
    // 1 + 256 * 3 = 769 replaces the stored 771: saving derives the day from the start date, 1
    // March, and not from the old data.
    EXPECT_EQ(store.PatternData(1), 1 + 256 * 3);  // the start date's day and month
    EXPECT_EQ(store.Priority(1), 3);
}

TEST_F(TaskEditorTest, ValidationOrder) {
    TaskEditor editor;
    editor.obCurrSchedule = &store;
    editor.load();
    // ValidateTask() returns the first problem it meets: playfile, then destination, then
    // weekdays. Each step below cures one problem to bring up the next.
    EXPECT_EQ(editor.ValidateTask(), "You must choose a playfile for this task.");
    EXPECT_FALSE(editor.SaveTaskAndClose());
    EXPECT_EQ(boxes->shown().back().title, "Invalid Task Option");
    EXPECT_EQ(boxes->shown().back().style, vbCritical);
    editor.playfileChosen(playfile);
    EXPECT_EQ(editor.ValidateTask(), "You must choose at least one destination for this playfile.");
    editor.destinationsChosen("Lobby");
    // Every-day play has to be switched off first; while it is on, the rules count a weekday as
    // chosen whatever the boxes say.
    editor.rules().everydayClicked(false);
    for (int d = 1; d <= 7; ++d) editor.rules().weekdayClicked(d, false);
    EXPECT_EQ(editor.ValidateTask(),
              "You must choose at least one week day for this playfile to play.");
    // The refused save left the provisional row in place, and unload() clears it.
    editor.unload();
    EXPECT_EQ(countRows(database), before);
}

TEST_F(TaskEditorTest, FailingWriteKeepsTheTaskAndLeavesNoDefaultRows) {
    TaskEditor editor;
    editor.obCurrSchedule = &store;
    editor.sDefaultDisplay = "Lobby";
    editor.load();
    editor.playfileChosen(playfile);
    editor.destinationsChosen("Lobby,Annex,Lobby's Sign");
    // The third row cannot be written.
    ASSERT_TRUE(
        store.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Schedules WHEN NEW.Target_Display = "
                      "'Lobby''s Sign' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The trigger refuses updates for the third destination, so the save fails after work on the
    // first two. The extra rows have to be taken back, leaving the provisional one, and the editor
    // keeps its choices for another attempt.
    EXPECT_FALSE(editor.SaveTaskAndClose());
    EXPECT_NE(boxes->shown().back().prompt.find("disk full"), std::string::npos);
    EXPECT_TRUE(editor.m_bCancelled);
    EXPECT_EQ(editor.destinations().size(), 3u);
    EXPECT_EQ(editor.playfile(), playfile);
    EXPECT_EQ(countRows(database), before + 1);  // only the provisional row
    ASSERT_TRUE(store.Execute("DROP TRIGGER refuse"));
    EXPECT_TRUE(editor.SaveTaskAndClose());
    // The provisional row becomes one of the three, so the gain is three and not four.
    EXPECT_EQ(countRows(database), before + 3);
    editor.unload();
    // After a successful save, unload() must leave the rows alone.
    EXPECT_EQ(countRows(database), before + 3);
}

TEST_F(TaskEditorTest, WindowPagesScreenshotsAndPrintedOverview) {
    // Set before the dialog is built, so that the strobe group is there when the dialog is shown.
    SetRegValue("Lumicue3", "OnBoardScheduler", "StrobeEnabled", "1");
    dlgTaskSchedule dialog;
    dialog.editor().obCurrSchedule = &store;
    dialog.editor().iEntryToEdit = 1;
    dialog.showPriority();
    dialog.presetStrobe(true);
    dialog.show();
    EXPECT_TRUE(dialog.findChild<QGroupBox*>("frmPriority")->isVisible());
    EXPECT_TRUE(dialog.findChild<QGroupBox*>("fraStrobe")->isVisible());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("chkStrobe")->isChecked());
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("lstvDestination")->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbPriority")->currentText(), "3");
    const char* pages[4] = {"optDaily", "optWeekly", "optMonthly", "optYearly"};
    for (const char* page : pages) {
        // The round ends on optYearly, so the month list checked next belongs to the visible page;
        // it shows 3 for the March start date.
        dialog.findChild<QRadioButton*>(page)->click();
        lumi::test::saveScreenshot(dialog, QString("onboard-task-") + page);
    }
    EXPECT_EQ(dialog.findChild<QComboBox*>("cmbYearlyMonth")->currentText(), "3");

    const QString pdf = dir.filePath("overview.pdf");
    // Redirects the output to a PDF file, so no printer is needed, and returns true to let
    // printing go ahead. The size check below then tells a written page from an empty file.
    services().choosePrinter = [&](QWidget*, QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    dialog.PrintTask();
    EXPECT_GT(QFile(pdf).size(), 1000);
    dialog.findChild<QAction*>("mnuViewDetails")->trigger();
    EXPECT_EQ(dialog.findChild<QTabWidget*>("sstabTaskHolder")->currentIndex(), 1);
    lumi::test::saveScreenshot(dialog, "onboard-task-details");

    // Changing only the pattern asks before closing; No closes unsaved.
    boxes->answer(vbNo);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().prompt, "Would you like to save this task?");
    EXPECT_EQ(countRows(database), before);
    SetRegValue("Lumicue3", "OnBoardScheduler", "StrobeEnabled", "False");
}

// The entry opens on its first page's first control, not its tab bar; Enter
// there saves the entry and closes (it does not open "Select Playfile").
TEST_F(TaskEditorTest, OpensOnThePlayfileAndEnterSaves) {
    dlgTaskSchedule dialog;
    dialog.editor().obCurrSchedule = &store;
    dialog.editor().iEntryToEdit = 1;
    bool chooserOpened = false;
    services().choosePlayfile = [&](QWidget*) -> std::optional<std::string> {
        chooserOpened = true;
        return std::nullopt;
    };
    dialog.show();
    // focusWidget() is null while the application has no active window, so the dialog is activated
    // and waited for before the focus is checked.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtPlayfileName"));
    lumi::test::saveScreenshot(dialog, "onboard-task-first-look");
    // The key goes to the playfile field itself. If the dialog passed Enter to the chooser button,
    // the hook above would set chooserOpened and the dialog would stay open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(chooserOpened);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A changed entry left by Escape asks what the close box asks, and does what
// the answer says (saved, as Yes is the default).
TEST_F(TaskEditorTest, EscapeAsksWhatTheCloseBoxAsks) {
    // Bundles a factory for a changed dialog with a function that describes the outcome as text,
    // such as "rows=2 cancelled=0", so that different ways of closing can be compared. Clicking
    // optWeekly on the yearly entry is what makes it changed.
    const lumi::test::CloseCase changed{
        "onboard dlgTaskSchedule",
        [this] {
            auto w = std::make_unique<dlgTaskSchedule>();
            w->editor().obCurrSchedule = &store;
            w->editor().iEntryToEdit = 1;
            w->show();
            w->findChild<QRadioButton*>("optWeekly")->click();
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [this](QDialog& w) {
            return "rows=" + std::to_string(countRows(database)) + " cancelled=" +
                   std::to_string(static_cast<dlgTaskSchedule&>(w).editor().m_bCancelled);
        },
        ""};
    // First makes sure that the close box does ask; two ways out that both stayed silent would
    // also agree with each other.
    ASSERT_EQ(lumi::test::closeBy(changed, lumi::test::CloseWay::CloseBox).questions,
              std::vector<std::string>{"Would you like to save this task?"});
    lumi::test::expectOneWayOut(changed);
}
