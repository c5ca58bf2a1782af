/*
 * Drives the OnBoard Scheduler window from plug-in start to upload, using real widgets over a
 * throwaway schedule database. The fixture writes four entries, and start() launches the plug-in
 * through the host, catches the modal window with onModal and hands it to the test body. Handlers
 * and scripted answers have to be in place before the call that opens a dialog, because that call
 * comes back after the dialog has closed. The service hooks, the file chooser and the registry
 * values outlive a single test, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "OnBoardFixtures.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/shared/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/widgets/frmAbout.h"
#include "pluginhost/nyxPluginMaster.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/ScheduleWindowModel.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/dlgOptions.h"
#include "scheduling/onboard/dlgTaskSchedule.h"
#include "scheduling/onboard/frmCurrentSchedule.h"
#include "scheduling/onboard/frmPlayfileDetail.h"
#include "scheduling/onboard/frmTransmissionUpdate.h"
#include "scheduling/onboard/nyxOnBoardSched.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::onboard;
using namespace lumi::onboard::test;

namespace {

// Stands in for the editor's playfile document.
class LowerCaseDocument : public QObject {
    Q_OBJECT

  public:
    // Answers in lower case although the display is called "Lobby's Sign"; the first test expects
    // the window to open on that display all the same. Q_INVOKABLE makes the method callable by
    // name through the meta-object, so a caller holding a plain QObject can reach it.
    Q_INVOKABLE QString CurrentDisplay() const { return QStringLiteral("lobby's sign"); }
};

const char* const kProgId = "nyxOnBoardScheduler.nyxOnBoardSched";

// Gives each test its own folder, playfile and database. A test has to call useDatabase() before
// start() to see the four entries; without it the window opens on the shipped database and lists
// nothing.
class ScheduleWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = dir.path().toStdString();
        installFixtureDisplays();
        database = freshScheduleDatabase(folder);
        playfile = joinPath(folder, "Show.LQ3");
        writePlayfile(playfile, {"HELLO", "", "WORLD"});
        // Local to SetUp, so the window reads the entries back from the database file and not from
        // this object.
        clsScheduleAccess store;
        store.DisplayDatabaseLocation(database);
        // The order of these four calls matters: with all displays chosen, rows 1 and 2 belong to
        // Lobby's Sign, row 3 to Lobby and row 4 to the joined target "Lobby;Annex". The closing 7
        // is the status, which column 5 shows as "7-" because it has no text.
        addEntry(store, {"Lobby's Sign", playfile, makeDate(2006, 1, 5, 8, 0),
                         makeDate(2006, 1, 31, 17, 30), kPatternDaily, 0, 7});
        // Weekdays are a bit mask with Sunday as bit 0, so 62 = 2+4+8+16+32 means Monday to
        // Friday. The closing 1 is the status shown as "1-Loaded".
        addEntry(store, {"Lobby's Sign", playfile, makeDate(2027, 3, 1, 8, 0),
                         makeDate(2027, 3, 31, 17, 0), kPatternWeekly, 62, 1});
        addEntry(store, {"Lobby", playfile, makeDate(2027, 3, 1, 8, 0),
                         makeDate(2027, 3, 31, 17, 0), kPatternWeekly, 127});
        addEntry(store, {"Lobby;Annex", playfile, makeDate(2027, 3, 1, 8, 0),
                         makeDate(2027, 3, 31, 17, 0), kPatternMonthly, 1});
        // Answers the playfile chooser without opening it. The lambda holds the fixture's address,
        // so it has to be gone before the fixture is; resetServices() in TearDown sees to that.
        services().choosePlayfile = [this](QWidget*) { return std::optional(playfile); };
    }
    void TearDown() override {
        resetServices();
        setFileChooser({});
        // An emptied entry makes the next test begin as a first start again, unless it calls
        // useDatabase().
        SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "");
        SetRegValue("LumicueLite", "Preview", "DisplayDataFile", "");
    }
    // Has to run before start(), since the window takes its database from this registry value as
    // it opens.
    void useDatabase() { SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", database); }
    // Starts the plug-in through the host with the fixture document and runs
    // `act` on its window, then closes it.
    void start(std::function<void(frmCurrentSchedule&)> act) {
        // Proves that the window appeared. If the host opened nothing, `act` and the checks in it
        // would be skipped and the test would pass without having tested anything. A failed ASSERT
        // inside `act` leaves just that lambda, so the window is still closed.
        bool ran = false;
        onModal<frmCurrentSchedule>([&](frmCurrentSchedule& w) {
            act(w);
            ran = true;
            w.close();
        });
        // Declared before the host so that it is destroyed after it; the host is given its bare
        // address.
        LowerCaseDocument document;
        nyxPluginMaster host;
        host.ExecuteMainStart(kProgId, &document);
        EXPECT_TRUE(ran);
    }
    static QTreeWidget* list(frmCurrentSchedule& w) {
        return w.findChild<QTreeWidget*>("lstScheduleData");
    }

    // Declared first and so destroyed last: the folder is removed after the other members are
    // gone.
    QTemporaryDir dir;
    std::string folder, database, playfile;
    ScopedScriptedMessageBoxes boxes;
};

}  // namespace

TEST_F(ScheduleWindowTest, FirstStartUsesTheShippedDatabaseThenOptionsPicksOne) {
    start([&](frmCurrentSchedule& w) {
        EXPECT_TRUE(boxes->shown().empty()) << "a first start works on the shipped database";
        EXPECT_EQ(list(w)->topLevelItemCount(), 0);
        EXPECT_TRUE(w.findChild<QLabel*>("txtNoDisplaysHere")->isVisible());
        EXPECT_FALSE(w.findChild<QToolButton*>("cmdEditEntry")->isEnabled());
        // The shipped database has no rows, but the chooser is filled from the fixture displays,
        // so it is populated even on a first start. The text is trimmed because the comparison is
        // about the name and not about padding around it.
        auto* chooser = w.findChild<QComboBox*>("cmbDisplayList");
        ASSERT_EQ(chooser->count(), 4);  // all, Lobby, Lobby's Sign, Annex
        EXPECT_EQ(chooser->currentText().trimmed(), "Lobby's Sign");

        setFileChooser([&](QWidget*, const FileDialogRequest& r) {
            EXPECT_EQ(r.filter, "Schedule Database(*.mdb)|*schedule*.mdb");
            return std::optional(database);
        });
        // Registered ahead of ShowOptions(). cmdChange runs the file chooser set above, which
        // returns the fixture database, and cmdDone closes the dialog; the window then has to
        // reload by itself and show the two Lobby's Sign rows.
        onModal<dlgOptions>([](dlgOptions& d) {
            d.findChild<QPushButton*>("cmdChange")->click();
            d.findChild<QPushButton*>("cmdDone")->click();
        });
        boxes->clear();
        w.ShowOptions();
        EXPECT_TRUE(boxes->shown().empty());
        EXPECT_EQ(list(w)->topLevelItemCount(), 2);
        // The choice is also stored, so the next start opens the same database.
        EXPECT_EQ(GetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", ""), database);
    });
}

TEST_F(ScheduleWindowTest, RowsSelectionAndPopup) {
    useDatabase();
    start([&](frmCurrentSchedule& w) {
        EXPECT_TRUE(boxes->shown().empty());
        QTreeWidget* rows = list(w);
        ASSERT_EQ(rows->topLevelItemCount(), 2);
        QTreeWidgetItem* first = rows->topLevelItem(0);
        EXPECT_EQ(first->text(1).toStdString(), "Lobby's Sign");
        EXPECT_EQ(first->text(2).toStdString(), "Show.LQ3");
        // A daily entry ties each time to its date, while the weekly one below gives the daily
        // hours first and then the date range. The doubled spaces are part of the expected text.
        EXPECT_EQ(first->text(3).toStdString(),
                  "from 08:00 AM on Jan-05-2006 to 05:30 PM  on Jan-31-2006");
        EXPECT_EQ(first->text(5).toStdString(), "7-");
        EXPECT_EQ(first->text(6).toStdString(), folder);
        EXPECT_EQ(rows->topLevelItem(1)->text(3).toStdString(),
                  "from 08:00 AM  to 05:00 PM  from Mar-01-2027 until Mar-31-2027");
        EXPECT_EQ(rows->topLevelItem(1)->text(5).toStdString(), "1-Loaded");
        // The model counts rows from 1 and the tree from 0, so selectedRow() 1 is topLevelItem(0).
        // The same shift applies throughout these tests.
        EXPECT_EQ(w.model()->selectedRow(), 1);
        EXPECT_TRUE(w.findChild<QToolButton*>("cmdUploadCF")->isEnabled());
        lumi::test::saveScreenshot(w, "onboard-schedule-window");

        // Right click below the rows: the last row, every item enabled.
        QMenu* popup = w.preparePopup(0);
        EXPECT_EQ(w.model()->selectedRow(), 2);
        for (QAction* a : popup->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

        // Deleting the last row selects the new last one; No deletes nothing.
        boxes->answer(vbNo);
        w.DeleteEntry();
        EXPECT_EQ(rows->topLevelItemCount(), 2);
        boxes->answer(vbYes);
        w.DeleteEntry();
        EXPECT_EQ(boxes->shown().back().title, "Confirm Entry Deletion");
        // An ASSERT, because the lines below dereference topLevelItem(0), which is null in an
        // empty tree.
        ASSERT_EQ(rows->topLevelItemCount(), 1);
        EXPECT_EQ(w.model()->selectedRow(), 1);
        EXPECT_TRUE(rows->topLevelItem(0)->isSelected());

        // Cancel writes status 2 at once.
        w.CancelEntry();
        EXPECT_EQ(rows->topLevelItem(0)->text(5).toStdString(), "2-Cancel Req. by User");

        // All displays: every row, no card upload; a display without rows.
        auto* chooser = w.findChild<QComboBox*>("cmbDisplayList");
        chooser->setCurrentIndex(0);
        // Four entries less the deleted one. The joined "Lobby;Annex" entry counts as one row
        // here.
        EXPECT_EQ(rows->topLevelItemCount(), 3);
        EXPECT_FALSE(w.findChild<QToolButton*>("cmdUploadCF")->isEnabled());
        // Annex is named in the target "Lobby;Annex", yet choosing it lists nothing: a joined
        // target is not matched by one of its parts.
        chooser->setCurrentIndex(3);
        EXPECT_EQ(rows->topLevelItemCount(), 0);
        // The enabled states are worked out in preparePopup(), so it has to be called again after
        // the list has changed. Without a row, the items that need an entry are off, while adding,
        // cancelling and previewing at a time stay on.
        popup = w.preparePopup(0);
        for (const char* item : {"popDelete", "popEdit", "popDetails", "popPreview"})
            EXPECT_FALSE(popup->findChild<QAction*>(item)->isEnabled()) << item;
        for (const char* item : {"popAdd", "popCancel", "popPreviewAtTime"})
            EXPECT_TRUE(popup->findChild<QAction*>(item)->isEnabled()) << item;

        // The about box of the library.
        bool about = false;
        onModal<QDialog>([&](QDialog& box) {
            about = box.windowTitle() == "About OnBoard Scheduler";
            box.close();
        });
        w.findChild<QAction*>("mnuAbout")->trigger();
        EXPECT_TRUE(about);
    });
}

TEST_F(ScheduleWindowTest, EveryMenuEntryHasItsOwnAccessKey) {
    // The windows are built directly, with neither host nor database, as captions and access keys
    // exist once the constructor has run.
    frmCurrentSchedule w;
    const auto faults = lumi::test::accessKeyFaults(w);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // The "&" of the caption shows as itself.
    EXPECT_EQ(w.findChild<QAction*>("mnuPreviewAtTime")->text(), "Preview @ &Time && Date");
    frmTransmissionUpdate upload;
    const auto uploadFaults = lumi::test::accessKeyFaults(upload);
    EXPECT_TRUE(uploadFaults.empty()) << ::testing::PrintToString(uploadFaults);
}

TEST_F(ScheduleWindowTest, DoubleClickOnAnotherRowOpensItsEntry) {
    useDatabase();
    start([&](frmCurrentSchedule& w) {
        w.findChild<QComboBox*>("cmbDisplayList")->setCurrentIndex(0);
        QTreeWidget* rows = list(w);
        const int shown = rows->topLevelItemCount();
        // Guards topLevelItem(2) below and makes sure that the target differs from row 1, which is
        // selected at the start.
        ASSERT_GE(shown, 3);
        ASSERT_EQ(w.model()->selectedRow(), 1);
        QTreeWidgetItem* target = rows->topLevelItem(2);
        // Text and position are copied before the clicks, and the row is fetched anew afterwards.
        // A reload of the list during the clicks would delete the item behind `target`.
        const std::string destination = target->text(1).toStdString();
        const QPoint at = rows->visualItemRect(target).center();
        std::vector<std::string> opened;
        onModal<dlgTaskSchedule>([&](dlgTaskSchedule& d) {
            opened = d.editor().destinations();
            d.close();
        });
        // A double click as a widget receives it: press, release, double click, release.
        int doubleClicks = 0;
        QObject::connect(rows, &QTreeWidget::itemDoubleClicked, [&] { ++doubleClicks; });
        // The events go to the viewport, because that is where an item view receives its mouse
        // input and what visualItemRect() is measured against.
        QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(doubleClicks, 1);
        EXPECT_EQ(w.model()->selectedRow(), 3);
        ASSERT_FALSE(opened.empty()) << "the double click opened no entry";
        // A search and not an equality check, since a row may hold a joined target: for
        // "Lobby;Annex" the first destination, Lobby, is just a part of the text.
        EXPECT_NE(destination.find(opened.front()), std::string::npos) << destination;
        EXPECT_EQ(rows->topLevelItemCount(), shown);
        EXPECT_TRUE(rows->topLevelItem(2)->isSelected());
    });
}

TEST_F(ScheduleWindowTest, EntriesAddedEditedAndLeft) {
    useDatabase();
    const int before = countRows(database);
    start([&](frmCurrentSchedule& w) {
        // A new entry for three destinations writes three rows.
        services().chooseDisplaysRZ4 = [](QWidget*, DisplayDatabaseClass&, const std::string&) {
            return std::string("Lobby,Annex,Lobby's Sign");
        };
        onModal<dlgTaskSchedule>([](dlgTaskSchedule& d) {
            // The new entry starts with the display chosen in the window. Both buttons below are
            // answered by services, the playfile by the one from SetUp.
            EXPECT_EQ(d.editor().destinations(), std::vector<std::string>{"Lobby's Sign"});
            d.findChild<QPushButton*>("cmdChoosePlayfile")->click();
            d.findChild<QPushButton*>("cmdEditDestination")->click();
            d.findChild<QAction*>("mnuFileSave")->trigger();
        });
        w.AddNewEntry();
        EXPECT_EQ(countRows(database), before + 3);
        // Of the three new rows one is for Lobby's Sign, so its list grows from two to three.
        EXPECT_EQ(list(w)->topLevelItemCount(), 3);

        // A new entry closed unsaved, and one deleted, leave the store as it was.
        onModal<dlgTaskSchedule>([](dlgTaskSchedule& d) { d.close(); });
        w.AddNewEntry();
        boxes->answer(vbYes);
        onModal<dlgTaskSchedule>(
            [](dlgTaskSchedule& d) { d.findChild<QAction*>("DELETE")->trigger(); });
        w.AddNewEntry();
        EXPECT_EQ(countRows(database), before + 3);

        // A ";"-joined target opens as two destinations.
        w.findChild<QComboBox*>("cmbDisplayList")->setCurrentIndex(0);
        // Row 4 is the joined entry from SetUp; the three new rows come after it.
        w.model()->clickRow(4);
        onModal<dlgTaskSchedule>([](dlgTaskSchedule& d) {
            EXPECT_EQ(d.findChild<QTreeWidget*>("lstvDestination")->topLevelItemCount(), 2);
            d.close();
        });
        w.EditEntry();
        EXPECT_EQ(countRows(database), before + 3);

        // Details of the selected entry's playfile.
        onModal<frmPlayfileDetail>([](frmPlayfileDetail& d) {
            EXPECT_TRUE(d.findChild<QTextEdit*>("rtxtDetails")->toPlainText().contains("HELLO"));
            lumi::test::saveScreenshot(d, "onboard-playfile-detail");
            d.findChild<QPushButton*>("cmdOK")->click();
        });
        w.ShowPlayfileDetails();
    });
}

TEST_F(ScheduleWindowTest, UploadNamesForNoOneAndSeveralDisplays) {
    useDatabase();
    std::vector<UploadRequest> uploads;
    int asked = 0;
    // Records the request in place of an upload. The hook refers to locals of this test, which is
    // harmless as long as TearDown resets it before anything else uploads.
    services().upload = [&](QWidget*, const UploadRequest& r) { uploads.push_back(r); };
    services().chooseDisplaysRZ4 = [&](QWidget*, DisplayDatabaseClass&, const std::string&) {
        ++asked;
        // The first call acts as a cancelled chooser and later ones pick two displays.
        return asked == 1 ? std::string() : std::string("Lobby,Annex");
    };
    start([&](frmCurrentSchedule& w) {
        w.UploadToDisplay();  // Lobby's Sign is chosen
        auto* chooser = w.findChild<QComboBox*>("cmbDisplayList");
        chooser->setCurrentIndex(0);
        w.UploadToDisplay();  // cancelled chooser: no upload
        w.UploadToDisplay();
        w.UploadToCompactFlash();  // nothing with all displays
        chooser->setCurrentIndex(1);
        w.findChild<QAction*>("mnuUploadCF")->trigger();
    });
    // Five requests lead to three uploads: Lobby's Sign directly, the second chooser answer, and
    // the card upload for Lobby. The cancelled chooser and the card upload with all displays add
    // none. The ASSERT guards the indexing below.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(uploads[0].obChosenDisplays, "Lobby's Sign");
    EXPECT_EQ(uploads[1].obChosenDisplays, "Lobby,Annex");
    EXPECT_FALSE(uploads[1].SendToCF);
    EXPECT_EQ(uploads[2].obChosenDisplays, "Lobby");
    EXPECT_TRUE(uploads[2].SendToCF);

    // One RZ4 display: straight to it; none: nothing.
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(database);
    for (int count : {1, 0}) {
        DisplayDatabaseClass displays;
        // AddNewDisplay() returns the number of the new display, and making it current directs the
        // DisplayType() call that follows to it. Office is there to be passed over: it must
        // neither receive an upload nor cause a question.
        displays.CurrentDisplayNumber(displays.AddNewDisplay("Office"));
        displays.DisplayType("12");
        if (count == 1) {
            displays.CurrentDisplayNumber(displays.AddNewDisplay("Solo"));
            displays.DisplayType("160");
        }
        frmCurrentSchedule w;
        // The window is given bare pointers; `store` and `displays` are declared before it and so
        // outlive it.
        w.obMasterSchedule = &store;
        w.obDisplays = &displays;
        w.show();
        uploads.clear();
        w.UploadToDisplay();
        EXPECT_EQ(uploads.size(), static_cast<size_t>(count));
        if (count == 1) {
            EXPECT_EQ(uploads[0].obChosenDisplays, "Solo");
        }
    }
    // Still the two questions from the first part: with one suitable display or none, the chooser
    // is not opened.
    EXPECT_EQ(asked, 2);
}

#include "ScheduleWindowTest.moc"
