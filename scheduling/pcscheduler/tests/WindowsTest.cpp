/*
 * Drives the scheduler editor's windows through their widget names and compares what they show,
 * ask and store. The MainWindowTest cases run against a scheduler database on two engines, while
 * the plain tests stand apart from that choice. Message boxes are scripted and recorded, and
 * printer, playfile and file choosers are replaced by callbacks that the tests clear again after
 * use. Where a window opens a modal dialog, the callback that operates it has to be registered
 * before the click or key that opens it, because that call does not return until the dialog
 * closes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/com/Dispatch.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/EditorSeams.h"
#include "scheduling/pcscheduler/MainSchedulerModel.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"
#include "scheduling/pcscheduler/dlgDisplayManagementInterface.h"
#include "scheduling/pcscheduler/dlgMainScheduler.h"
#include "scheduling/pcscheduler/dlgOptions.h"
#include "scheduling/pcscheduler/dlgTaskSchedule.h"
#include "scheduling/pcscheduler/frmMasterSchedule.h"
#include "scheduling/pcscheduler/tests/PcSchedulerTestSupport.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace lumi::pcsched;
using namespace lumi::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Keeps the first 40 characters of each prompt, in the order shown. That is enough to tell the
// messages apart while their variable ends, such as a path, stay out of the comparison.
std::vector<std::string> prompts(const ScriptedMessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const auto& s : boxes.shown()) out.push_back(s.prompt.substr(0, 40));
    return out;
}

// Prints through the toolbar's "Print Overview" into a PDF file; its size,
// 0 when nothing was printed. The file is kept beside the screenshots.
qint64 printToPdf(dlgTaskSchedule& dlg, const std::filesystem::path& dir, const QString& name) {
    const QString folder =
        screenshotFolder().isEmpty() ? QString::fromStdString(dir.string()) : screenshotFolder();
    const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    // A PDF left by an earlier run would otherwise be measured and hide that nothing was printed.
    QFile::remove(pdf);
    // The callback takes the place of the printer dialog, and returning true accepts it. It
    // captures the local pdf by reference, so it must be cleared before this function returns.
    seams().choosePrinter = [&](QWidget*, QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    dlg.findChild<QAction*>(QStringLiteral("Print"))->trigger();
    seams().choosePrinter = nullptr;
    // QFile reports size 0 for a file that does not exist, which gives the "nothing printed"
    // result without a separate check.
    return QFile(pdf).size();
}

// These three are cut at exactly 40 characters to match what prompts() returns. A longer or
// shorter text here would never compare equal.
const char* const kInvalid = "Invalid Display Database! Please make su";
const char* const kNoDisplays = "There are no displays set to work on Sch";
const char* const kQuitting = "No Display was setup to work in Schedule";

class MainWindowTest : public EditorDbTest {
  protected:
    // Lives as long as one test, so the number of boxes shown starts at zero in each.
    ScopedScriptedMessageBoxes boxes;
};

}  // namespace

// A first start without a database of its own: the default one is made where
// every component looks, no file is asked for.
TEST(PcSchedulerFirstStart, OpensWithTheDefaultDatabase) {
    // Both places that can name a database are emptied, the stored value and the settings in
    // memory; either one left filled would count as a configured database.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    settings().AdminPath.clear();
    const fs::path admin = fs::path(DatabaseLocation::defaultLocation());
    fs::remove(admin);
    ScopedScriptedMessageBoxes boxes;
    int chooser = 0, table = 0;
    // The callbacks are, in order, the database chooser, the display table and the entry dialog.
    // Here they only count, so the table step changes nothing and the model still finds no enabled
    // display afterwards.
    MainSchedulerModel empty({[&] { ++chooser; }, [&] { ++table; }, [] {}});
    EXPECT_FALSE(empty.firstActivation());
    EXPECT_EQ(chooser, 0);
    EXPECT_EQ(table, 1);
    EXPECT_EQ(prompts(*boxes), (std::vector<std::string>{kNoDisplays, kQuitting}));
    EXPECT_EQ(boxes->shown().back().title, "No Display Set");
    EXPECT_TRUE(empty.firstActivation());  // a second activation repeats nothing
    EXPECT_EQ(boxes->shown().size(), 2u);
    ASSERT_TRUE(fs::exists(admin));

    // A display enabled for scheduling, as the display wizard enters it: the
    // main window opens without a word.
    {
        // The inner scope closes this connection before the next model opens the same database.
        SchedulerDatabase shared;
        ASSERT_TRUE(shared.openShared().ok());
        SchedulerDisplayRecord r;
        r.name = "Lobby";
        ASSERT_TRUE(shared.registerDisplay(r, true).ok());
    }
    // A new model is needed, since the first one has already used up its first activation and
    // would return true without looking.
    MainSchedulerModel ready({[&] { ++chooser; }, [&] { ++table; }, [] {}});
    EXPECT_TRUE(ready.firstActivation());
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(chooser, 0);
    // Removes the default database again, so that a later test does not find a display enabled in
    // it.
    fs::remove(admin);
}

TEST_P(MainWindowTest, ConfiguredDatabaseThatIsMissingIsAnErrorNeverReplaced) {
    // The folder exists and the file does not, so the failure is about the database itself.
    const std::string missing = (lumi::test::makeTempDir("gone") / "admin.mdb").string();
    settings().AdminPath = missing;
    int chooser = 0, table = 0;
    MainSchedulerModel m({[&] { ++chooser; }, [&] { ++table; }, [] {}});
    EXPECT_FALSE(m.firstActivation());
    EXPECT_EQ(chooser, 0);
    // The displays are looked up before and after the table step, and each attempt reports the
    // database as invalid. That gives kInvalid twice, each followed by the message that belongs to
    // its stage.
    EXPECT_EQ(prompts(*boxes),
              (std::vector<std::string>{kInvalid, kNoDisplays, kInvalid, kQuitting}));
    // prompts() has cut off the path, so the full text of the first box is searched here.
    EXPECT_NE(boxes->shown().front().prompt.find(missing), std::string::npos)
        << "the message names the missing database";
    EXPECT_FALSE(fs::exists(missing));
}

TEST_P(MainWindowTest, DisplaysButNoneEnabledThenOneEnabledInTheTable) {
    addSign("Lobby", false);
    int chooser = 0, table = 0, scheduled = 0;
    MainSchedulerModel none({[&] { ++chooser; }, [&] { ++table; }, [&] { ++scheduled; }});
    EXPECT_FALSE(none.firstActivation());
    EXPECT_EQ(chooser, 0);
    EXPECT_EQ(prompts(*boxes), (std::vector<std::string>{kNoDisplays, kQuitting}));
    // Asking to schedule without an enabled display adds one more box to the two from the
    // activation and leaves the callback uncalled.
    none.scheduleAPlayfile();  // none enabled in the table either: nothing opens
    EXPECT_EQ(scheduled, 0);
    EXPECT_EQ(boxes->shown().size(), 3u);

    // The table callback enables the display directly in the database, as a user would in the
    // table. The activation then succeeds, which shows that the model reads the displays again
    // after the callback. A failed ASSERT in the lambda leaves only the lambda, not the test.
    MainSchedulerModel enabling(
        {[&] {}, [&] { ASSERT_TRUE(scratch->exec("UPDATE SignList SET Enabled = 'Enabled'")); },
         [&] { ++scheduled; }});
    EXPECT_TRUE(enabling.firstActivation());
    enabling.scheduleAPlayfile();
    EXPECT_EQ(scheduled, 1);
}

TEST_P(MainWindowTest, OptionsStoreThePathEvenWhenOnlyOpened) {
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    {
        // The scope ends the dialog before the stored value is read. No button is pressed, so the
        // path must have been written by opening and closing alone.
        dlgOptions options;
        EXPECT_EQ(findNamed<QLineEdit>(&options, "txtSchedulerDatabase")->text().toStdString(),
                  scratch->location());
        saveScreenshot(options, "pcscheduler-options");
    }
    EXPECT_EQ(GetRegValue("LumicueLite", "Database", "AdminLocation", ""), scratch->location());
    // Returning nullopt is the cancelled file dialog; the path in use has to survive it.
    setFileChooser([](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.filter, "Admin Database (*.MDB)|Admin.mdb|All Database (*.MDB)|*.mdb");
        return std::nullopt;
    });
    dlgOptions options;
    QTest::mouseClick(findNamed<QPushButton>(&options, "cmdChange"), Qt::LeftButton);
    EXPECT_EQ(settings().AdminPath, scratch->location());
    setFileChooser({});
}

TEST(PcSchedulerMembers, RecordsAndEntryDialogReachableByName) {
    using lumi::com::GetProperty;
    using lumi::com::LetProperty;
    clsHeaderType header;
    // Runs on across both records, so no two numeric members get the same value and a name bound
    // to the wrong field shows up. Dummy1 to Dummy5 take 1 to 5, Prefix to MainEffect take 6 to
    // 12.
    int n = 0;
    for (const char* m : {"Dummy1", "Dummy2", "Dummy3", "Dummy4", "Dummy5"}) {
        ASSERT_TRUE(LetProperty(&header, QString::fromLatin1(m), ++n).ok()) << m;
        EXPECT_EQ(GetProperty(&header, QString::fromLatin1(m)).value.toInt(), n) << m;
    }
    // Reads the C++ field directly: the two calls by name could agree with each other and still
    // miss the field that the other code uses.
    EXPECT_EQ(header.Dummy3, 3);
    clsPlayfileSavedInfo item;
    for (const char* m : {"Prefix", "Suffix", "FontSize", "FontStyle", "TextJustification", "Spell",
                          "MainEffect"}) {
        ASSERT_TRUE(LetProperty(&item, QString::fromLatin1(m), ++n).ok()) << m;
        EXPECT_EQ(GetProperty(&item, QString::fromLatin1(m)).value.toInt(), n) << m;
    }
    EXPECT_EQ(item.MainEffect, n);
    for (const char* m : {"Spare1", "Spare2", "Spare3", "Spare4", "Spare5"}) {
        ASSERT_TRUE(LetProperty(&item, QString::fromLatin1(m), QString::fromLatin1(m)).ok()) << m;
        EXPECT_EQ(GetProperty(&item, QString::fromLatin1(m)).value.toString(), m);
    }
    EXPECT_EQ(item.Spare5, "Spare5");

    dlgTaskSchedule dlg(false);
    // The header is handed over before load, and PlayfileHeader then returns the same address, so
    // the dialog works on the caller's object and not on a copy.
    ASSERT_TRUE(LetProperty(&dlg, u"obTaskSchedule", QVariant::fromValue<QObject*>(&header)).ok());
    dlg.load();
    EXPECT_EQ(GetProperty(&dlg, u"PlayfileHeader").value.value<QObject*>(), &header);
    // True already after loading, so a dialog that is left without saving counts as cancelled.
    EXPECT_TRUE(GetProperty(&dlg, u"m_bCancelled").value.toBool());
    EXPECT_TRUE(lumi::com::HasMember(&dlg, u"SetCode"));
    QVariantList args{QString("Lobby,Hall")};
    ASSERT_TRUE(lumi::com::CallByName(&dlg, u"SetCurrentDisplays", args).ok());
    EXPECT_EQ(dlg.destinations(), (std::vector<std::string>{"Lobby", "Hall"}));

    // The mouse over the window's background focuses the playfile box.
    dlg.show();
    auto* playfile = findNamed<QLineEdit>(&dlg, "txtPlayfileName");
    // The keys start on the first page's first control, not on its tab bar.
    EXPECT_EQ(dlg.focusWidget(), playfile);
    // Moves the focus away first; otherwise the check after the mouse move would pass without the
    // move doing anything.
    findNamed<QTreeWidget>(&dlg, "lstvDestination")->setFocus();
    ASSERT_NE(dlg.focusWidget(), playfile);
    QPoint corner(-1, -1);
    // Looks for a point that no child widget covers, from the bottom edge upwards in steps of two
    // pixels. The outer loop stops at the first hit, and a negative x afterwards means there was
    // none.
    for (int y = dlg.height() - 1; y >= 0 && corner.x() < 0; y -= 2)
        for (int x = 0; x < dlg.width(); x += 2)
            if (!dlg.childAt(x, y)) {
                corner = QPoint(x, y);
                break;
            }
    ASSERT_GE(corner.x(), 0) << "no point of the background";
    // The event is built by hand and delivered at once with sendEvent, so neither the real pointer
    // nor mouse tracking plays a part.
    QMouseEvent move(QEvent::MouseMove, QPointF(corner), dlg.mapToGlobal(QPointF(corner)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    EXPECT_EQ(dlg.focusWidget(), playfile);
}

// A key pressed and released where the window system sends it: to the
// widget with the focus.
static void pressKey(Qt::Key key) {
    QWidget* to = QApplication::focusWidget();
    // A failed ASSERT returns from this helper only; the calling test goes on and has to notice by
    // its own checks.
    ASSERT_NE(to, nullptr) << "nobody has the focus";
    QTest::keyClick(to, key);
}

static QString focusedName() {
    QWidget* w = QApplication::focusWidget();
    // Gives a readable name instead of a null pointer, so it can be polled while the focus is
    // between two windows.
    return w ? w->objectName() : QStringLiteral("<no focus>");
}

// "Select Sign" by keys alone: Tab reaches the button, Space opens the
// chooser with its list focused, Space ticks and unticks the focused row,
// Enter takes the ticked displays; the focus comes back to the button.
TEST_P(MainWindowTest, SelectSignByKeys) {
    addSign("Lobby", true);
    addSign("Hall", true);
    writeDisplayFile({{"Lobby", 1, "101"}, {"Hall", 2, "165"}});
    clsHeaderType header;
    header.Start_Time = "12/16/2026 10:00 AM";
    header.Stop_Time = "12/17/2026 11:00 AM";
    clsPlayfileSavedInfo item;
    item.FrameFile = "/data/Menu.LQ3";
    dlgTaskSchedule dlg(false);
    dlg.obTaskItem = &item;
    dlg.obTaskSchedule = &header;
    dlg.load();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Key events go to the focus widget of the active window, so nothing may be pressed before the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // The limit keeps the loop finite when the button cannot be reached; the check below then
    // names the widget where it stopped.
    for (int i = 0; i < 40 && focusedName() != "cmdEditDestination"; ++i) pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "cmdEditDestination");
    std::vector<std::string> ticks;
    QString listFocus;
    whenModalShows("dlgMultipleDisplays", [&](QDialog& d) {
        EXPECT_TRUE(eventually([&] { return d.isActiveWindow() && d.focusWidget(); }, 60s));
        // Taken before any Tab is pressed, so it records where the chooser itself puts the focus.
        listFocus = focusedName();
        auto* list = findNamed<QTreeWidget>(&d, "lstvDisplays");
        // One character per row, x for ticked, so a whole list state compares as a short string.
        const auto state = [list] {
            std::string s;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                s += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 'x' : '-';
            return s;
        };
        for (int i = 0; i < 12 && focusedName() != "lstvDisplays"; ++i) pressKey(Qt::Key_Tab);
        // A plain condition and not an assertion: leaving the callback early would skip the
        // closing of the dialog below.
        if (focusedName() == "lstvDisplays") {
            pressKey(Qt::Key_Space);
            ticks.push_back(state());
            pressKey(Qt::Key_Down);
            pressKey(Qt::Key_Space);
            ticks.push_back(state());
            pressKey(Qt::Key_Space);
            ticks.push_back(state());
        }
        saveScreenshot(d, "pcscheduler-select-sign-keys");
        pressKey(Qt::Key_Return);
        // If Return did not close the chooser, this does. The key press that opened it would
        // otherwise never return and the test would hang.
        if (d.isVisible()) d.reject();
    });
    // Hides the fixture's member of the same name and records just the boxes shown from here on.
    ScopedScriptedMessageBoxes boxes;
    pressKey(Qt::Key_Space);
    EXPECT_EQ(listFocus, "lstvDisplays");
    // Space ticks the first row, Down and Space add the second, and another Space takes the second
    // off again, which leaves Lobby as the one destination.
    EXPECT_EQ(ticks, (std::vector<std::string>{"x-", "xx", "x-"}));
    EXPECT_TRUE(boxes->shown().empty()) << boxes->shown().front().prompt;
    EXPECT_EQ(dlg.destinations(), (std::vector<std::string>{"Lobby"}));
    // The focus returns once the main window is active again, which may take some turns of the
    // event loop, so it is waited for.
    EXPECT_TRUE(eventually([] { return focusedName() == "cmdEditDestination"; }, 60s))
        << focusedName().toStdString();
}

// Every menu of the scheduler editor's windows, its pop-ups too: each title
// and entry has an access key of its own in its menu.
TEST_P(MainWindowTest, EveryMenuEntryHasItsOwnAccessKey) {
    addSign("Lobby", true);
    writeDisplayFile({{"Lobby", 1, "101"}});
    dlgMainScheduler main;
    // The faults are compared with an empty list instead of being counted, so a failure prints
    // which entries are affected.
    EXPECT_EQ(accessKeyFaults(main), std::vector<std::string>{});
    dlgDisplayManagementInterface table;
    EXPECT_EQ(accessKeyFaults(table), std::vector<std::string>{});
    frmMasterSchedule master;
    EXPECT_EQ(accessKeyFaults(master), std::vector<std::string>{});
    dlgTaskSchedule task(false);
    EXPECT_EQ(accessKeyFaults(task), std::vector<std::string>{});
}

// The keys Alt reaches in the entry dialog are each its own, on every pattern
// and page; "Re&cur every Week on:" takes the user to the first day. The
// window names no default button: Enter presses none.
TEST(TaskWindow, AccessKeysAreEachTheirOwn) {
    clsHeaderType header;
    header.Start_Time = "12/16/2026 10:00 AM";
    header.Stop_Time = "12/17/2026 11:00 AM";
    clsPlayfileSavedInfo item;
    item.FrameFile = "/data/Menu.LQ3";
    item.FrameText = "Lobby";
    dlgTaskSchedule dlg(false);
    dlg.obTaskItem = &item;
    dlg.obTaskSchedule = &header;
    dlg.load();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(defaultButtonOf(dlg), "");
    // Each click brings another set of controls into view, so the keys are checked once per
    // pattern and then again on the details page.
    for (const char* pattern :
         {"optContinuous", "optDaily", "optWeekly", "optMonthly", "optYearly"}) {
        findNamed<QRadioButton>(&dlg, pattern)->click();
        EXPECT_EQ(accessKeyClashes(dlg), std::vector<std::string>{}) << pattern;
    }
    findNamed<QTabWidget>(&dlg, "sstabTaskHolder")->setCurrentIndex(1);
    EXPECT_EQ(accessKeyClashes(dlg), std::vector<std::string>{}) << "details";
    findNamed<QTabWidget>(&dlg, "sstabTaskHolder")->setCurrentIndex(0);
    findNamed<QRadioButton>(&dlg, "optWeekly")->click();
    const QLabel* recur = nullptr;
    // The label is found by its text, including the ampersand that makes C its access key.
    for (const QLabel* l : dlg.findChildren<QLabel*>())
        if (l->text() == "Re&cur every Week on:") recur = l;
    ASSERT_NE(recur, nullptr);
    EXPECT_EQ(recur->buddy(), findNamed<QCheckBox>(&dlg, "chkWeekly0"));
    // A label passes its access key on to its buddy. Alt+C therefore has to land on the first
    // day's box, which is on screen because the weekly pattern was chosen just before.
    QTest::keyClick(&dlg, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), findNamed<QCheckBox>(&dlg, "chkWeekly0"));
}

TEST(TaskWindow, EscapeAsksWhatTheCloseBoxAsks) {
    struct Task {
        clsHeaderType header;
        clsPlayfileSavedInfo item;
    };
    // The dialog holds plain pointers to the header and the item, so both must outlive it. The
    // factory may run once per way of closing and then puts a fresh task in the shared holder; the
    // shared pointer also keeps the lambda copyable.
    auto task = std::make_shared<std::unique_ptr<Task>>();
    test::CloseCase c{"dlgTaskSchedule",
                      [task]() -> std::unique_ptr<QDialog> {
                          *task = std::make_unique<Task>();
                          Task& t = **task;
                          t.header.Start_Time = "12/16/2026 10:00 AM";
                          t.header.Stop_Time = "12/17/2026 11:00 AM";
                          t.item.FrameFile = "/data/Menu.LQ3";
                          t.item.FrameText = "Lobby";
                          auto dlg = std::make_unique<dlgTaskSchedule>(false);
                          dlg->obTaskItem = &t.item;
                          dlg->obTaskSchedule = &t.header;
                          dlg->load();
                          return dlg;
                      },
                      [](QDialog& d) {
                          return std::string(
                              static_cast<dlgTaskSchedule&>(d).m_bCancelled ? "cancelled" : "kept");
                      },
                      "", "cancelled"};
    // Makes sure that the close box really asks one question. Without this, Escape and the close
    // box could agree by both asking nothing.
    ASSERT_EQ(test::closeBy(c, test::CloseWay::CloseBox).questions.size(), 1u);
    test::expectOneWayOut(c);
}

TEST_P(MainWindowTest, EntryDialogPagesDrivenByName) {
    clsHeaderType header;
    header.Start_Time = "12/16/2026 10:00 AM";
    header.Stop_Time = "12/17/2026 11:00 AM";
    header.Reoccurrence_Code = 0;
    clsPlayfileSavedInfo item;
    item.FrameFile = "/data/Menu.LQ3";
    // The item's display list is separated by semicolons, whereas SetCurrentDisplays takes commas.
    item.FrameText = "Lobby;Hall";
    dlgTaskSchedule dlg(false);
    dlg.obTaskItem = &item;
    dlg.obTaskSchedule = &header;
    dlg.load();
    dlg.show();
    auto* pages = findNamed<QStackedWidget>(&dlg, "SSTab1");
    EXPECT_EQ(dlg.destinations(), (std::vector<std::string>{"Lobby", "Hall"}));
    // The daily pattern is offered only in a dialog opened with true, as the second dialog further
    // down shows.
    EXPECT_FALSE(findNamed<QRadioButton>(&dlg, "optDaily")->isVisible());
    saveScreenshot(dlg, "pcscheduler-task-continuous");
    findNamed<QRadioButton>(&dlg, "optWeekly")->click();
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_TRUE(findNamed<QCheckBox>(&dlg, "chkWeekly3")->isChecked());  // Wednesday
    // December 19 is the first Saturday from the start date on, two days past the stop date, so
    // checking the box moves the stop date there.
    findNamed<QCheckBox>(&dlg, "chkWeekly6")->click();
    EXPECT_EQ(dlg.model().stopDate(), QDate(2026, 12, 19));
    saveScreenshot(dlg, "pcscheduler-task-weekly");
    findNamed<QRadioButton>(&dlg, "optMonthly")->click();
    EXPECT_EQ(findNamed<QLabel>(&dlg, "lblMonthlydayEnding")->text(), "th of every month.");
    saveScreenshot(dlg, "pcscheduler-task-monthly");
    findNamed<QRadioButton>(&dlg, "optYearly")->click();
    saveScreenshot(dlg, "pcscheduler-task-yearly");
    // "Print Overview" on a pattern page prints the overview; a cancelled
    // printer dialog prints nothing.
    QTextDocument printout;
    dlg.composePrintout(printout);
    EXPECT_EQ(printout.toPlainText().toStdString(),
              "Task Schedule - Overview\n" + std::string(55, '_') +
                  "\n\u2022 Playfile Name: \n  /data/Menu.LQ3\n"
                  "\u2022 Displays to schedule for:\n    -*-Lobby\n    -*-Hall\n");
    const auto printDir = makeTempDir("print");
    // The size limit only tells a page with content from an empty or missing file; the text itself
    // is checked above through composePrintout.
    EXPECT_GT(printToPdf(dlg, printDir, "pcscheduler-print-overview"), 1000);
    bool asked = false;
    // Notes that it was called and returns false in the same expression, which is the answer of a
    // cancelled printer dialog.
    seams().choosePrinter = [&](QWidget*, QPrinter&) { return !(asked = true); };
    dlg.findChild<QAction*>(QStringLiteral("Print"))->trigger();
    seams().choosePrinter = nullptr;
    EXPECT_TRUE(asked);
    dlgTaskSchedule old(true);
    clsHeaderType daily;
    daily.Reoccurrence_Code = 1;
    old.obTaskSchedule = &daily;
    old.load();
    old.show();
    EXPECT_TRUE(findNamed<QRadioButton>(&old, "optDaily")->isVisible());
    EXPECT_EQ(findNamed<QStackedWidget>(&old, "SSTab1")->currentIndex(), 1);
    saveScreenshot(old, "pcscheduler-task-daily");
    // A playfile chosen in the dialog fills the details page; a bad one is refused.
    const auto dir = makeTempDir("playfile");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    for (int f = 1; f <= 2; ++f) {
        RichText r;
        r.text = f == 1 ? "HELLO" : "BYE";
        r.colors.assign(r.text.size(), 0x0000FF);
        r.alignments.push_back(RtfAlign::Left);
        // Selects the frame that the following setters write to, so it has to come first in each
        // round. The line number plays the same part for the line text.
        pf.CurrentFrame(static_cast<int16_t>(f));
        pf.FrameType(2);
        pf.DelayTime(1000);
        pf.CurrentLineNumber(1);
        pf.CurrentLineText(writeRtf(r));
    }
    const std::string good = (dir / "Lunch.LQ3").string();
    ASSERT_TRUE(pf.WritePlayfileToDisk(good));
    writeBytes(dir / "Bad.LQ3", "not a playfile");
    ScopedScriptedMessageBoxes boxes;
    // The bad file comes first. One box in total and the good name in the field then show that the
    // refused file did not block the next choice and that the good one raised no message.
    for (const std::string& file : {(dir / "Bad.LQ3").string(), good}) {
        // The path is captured by value, so the callback stays valid on its own after the loop
        // variable has gone.
        seams().openPlayfile = [file](QWidget*) { return std::optional<std::string>(file); };
        findNamed<QPushButton>(&dlg, "cmdChoosePlayfile")->click();
    }
    seams().openPlayfile = nullptr;
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Invalid or Corrupt playfile!");
    EXPECT_EQ(findNamed<QLineEdit>(&dlg, "txtPlayfileName")->text().toStdString(), good);
    EXPECT_FALSE(findNamed<QTextEdit>(&dlg, "rtxtDetails")->toPlainText().isEmpty());
    findNamed<QTabWidget>(&dlg, "sstabTaskHolder")->setCurrentIndex(1);
    saveScreenshot(dlg, "pcscheduler-task-details");
    // On the details tab the details text is printed.
    QTextDocument details;
    // The same call as on the pattern page; which text it composes depends on the tab that is
    // current, set a few lines above.
    dlg.composePrintout(details);
    EXPECT_EQ(details.toPlainText(), findNamed<QTextEdit>(&dlg, "rtxtDetails")->toPlainText());
    EXPECT_GT(printToPdf(dlg, printDir, "pcscheduler-print-details"), 1000);
}

TEST_P(MainWindowTest, MasterScheduleAndDisplayTableWindows) {
    addSign("Lobby", true);
    addSign("Hall", false);
    NewScheduleEntry e;
    e.fileName = "/data/Chef's Menu.LQ3";
    e.displayName = "Lobby";
    // Running from now for 30 hours puts the entry inside its period while the test looks at it,
    // which is what the "Processing..." state in the grid relies on.
    e.startTime = std::chrono::system_clock::now();
    e.stopTime = e.startTime + std::chrono::hours(30);
    e.reoccuranceCode = 508;
    ASSERT_TRUE(db.queueEntry(e, QueueMode::OverwriteAll).ok());
    e.fileName = "/data/Lunch.LQ3";
    e.reoccuranceCode = 512;
    // The second entry has another playfile, so even with OverwriteAll it is added beside the
    // first. The grid then has three rows, the heading and two entries.
    ASSERT_TRUE(db.queueEntry(e, QueueMode::OverwriteAll).ok());
    {
        frmMasterSchedule master;
        master.show();
        auto* grid = findNamed<QTableWidget>(&master, "MSFlexGrid1");
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(1, 7)->text(), "Processing...");
        // Row 0 is the heading, where there is no entry to activate.
        grid->setCurrentCell(0, 2);
        EXPECT_FALSE(master.popupState().activateEnabled);
        grid->setCurrentCell(2, 2);
        EXPECT_TRUE(master.popupState().deleteEnabled);
        saveScreenshot(master, "pcscheduler-master-schedule");
        // The hidden column, "Display" and "ID" scroll as one block.
        QScrollBar* bar = grid->horizontalScrollBar();
        // The steps below go up to position 3, so the grid must be narrow enough for the bar to
        // reach it; otherwise the values would be clamped and the checks would mean nothing.
        ASSERT_GT(bar->maximum(), 3);
        EXPECT_EQ(master.leftCol(), 0);
        bar->setValue(1);  // "ID" first: on past the block
        EXPECT_EQ(master.leftCol(), 3);
        EXPECT_EQ(grid->horizontalHeader()->logicalIndexAt(0), 3);
        EXPECT_EQ(master.model().lastLeftCol(), 3);
        saveScreenshot(master, "pcscheduler-master-schedule-scrolled");
        bar->setValue(1);  // back into the block: to its start
        EXPECT_EQ(master.leftCol(), 0);
        EXPECT_EQ(bar->value(), 0);
        // The bar leaves out the hidden column, so beyond the block its position is one less than
        // the column: 3 shows column 4, and 2 shows column 3.
        bar->setValue(3);
        EXPECT_EQ(master.leftCol(), 4);
        bar->setValue(2);  // past the block stays as scrolled
        EXPECT_EQ(master.leftCol(), 3);
        bar->setValue(0);
        EXPECT_EQ(master.model().lastLeftCol(), 0);
        // A refill (here at activation) keeps the selected row.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&master, &activate);
        EXPECT_EQ(grid->currentRow(), 2);
        // Edit opens the entry dialog on the current row; saving asks to overwrite.
        boxes->answer(vbYes);
        std::string shownFile;
        int16_t code = 0;
        whenModalShows("dlgTaskSchedule", [&](QDialog& d) {
            auto& task = static_cast<dlgTaskSchedule&>(d);
            shownFile = task.model().playfile();
            code = task.model().buildCode();
            task.findChild<QAction*>(QStringLiteral("SaveAndClose"))->trigger();
        });
        // Returns only after the entry dialog has been saved and closed, so the values captured in
        // the callback are set when they are compared.
        master.popupMenu()->findChild<QAction*>(QStringLiteral("mnuEdit"))->trigger();
        EXPECT_EQ(shownFile, "/data/Lunch.LQ3");
        EXPECT_EQ(code, 512);
        EXPECT_EQ(master.timer()->interval(), 500);
        // Still one entry with code 512 and two in all: the edited entry was replaced and not
        // stored a second time.
        EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry WHERE Reoccurance_Code = 512"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PlayFileRegistry"), 2);
    }
    writeDisplayFile({{"Lobby", 1, "101"}, {"Hall", 2, "165"}});
    dlgDisplayManagementInterface table;
    table.show();
    table.firstActivation();
    auto* grid = findNamed<QTableWidget>(&table, "gridDisplays");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->isColumnHidden(8));
    EXPECT_FALSE(table.showingUpdating());
    saveScreenshot(table, "pcscheduler-display-table");
    table.setWaiting(true);
    auto* panel = table.findChild<UpdatePanel*>(QStringLiteral("picUpdate"));
    ASSERT_NE(panel, nullptr);
    // Steps the animation by hand instead of waiting for a timer, so the screenshot does not
    // depend on elapsed time.
    for (int i = 0; i < 120; ++i) panel->step();
    EXPECT_FALSE(grid->isEnabled());
    saveScreenshot(table, "pcscheduler-display-table-waiting");
    table.setWaiting(false);
    EXPECT_TRUE(grid->isEnabled());
    // The second argument is the present state, and the box starts on it.
    dlgDisplayEnableDisable sw("Hall", false);
    EXPECT_EQ(findNamed<QComboBox>(&sw, "cmbEnableDisable")->currentText(), "Disabled");
    saveScreenshot(sw, "pcscheduler-display-switch");
    dlgMainScheduler main;
    saveScreenshot(main, "pcscheduler-main");
}

// Every window of the scheduler editor: Escape and the close box leave what
// its Cancel (or its one closing button) leaves, in the database and the
// settings.
TEST_P(MainWindowTest, EscapeAndTheCloseBoxDoWhatTheButtonDoes) {
    addSign("Lobby", true);
    addSign("Hall", false);
    NewScheduleEntry e;
    e.fileName = "/data/Lunch.LQ3";
    e.displayName = "Lobby";
    e.startTime = std::chrono::system_clock::now();
    e.stopTime = e.startTime + std::chrono::hours(30);
    e.reoccuranceCode = 512;
    ASSERT_TRUE(db.queueEntry(e, QueueMode::OverwriteAll).ok());
    writeDisplayFile({{"Lobby", 1, "101"}, {"Hall", 2, "165"}});
    // Ignores the dialog and reads what is stored, so windows without a result of their own are
    // judged by the entries and the path they leave behind.
    const auto stored = [this](QDialog&) {
        return "entries=" + std::to_string(count("SELECT COUNT(*) FROM PlayFileRegistry")) +
               " admin=" + GetRegValue("LumicueLite", "Database", "AdminLocation", "");
    };
    const std::vector<test::CloseCase> windows{
        // "Enabled" chosen, then left: nothing chosen.
        {"dlgDisplayEnableDisable",
         [] {
             auto w = std::make_unique<dlgDisplayEnableDisable>("Hall", false);
             // Changes the choice before the window is left. If leaving kept the choice,
             // bCancelled would differ between the ways out or from the expected value.
             findNamed<QComboBox>(w.get(), "cmbEnableDisable")->setCurrentIndex(0);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             return "cancelled=" +
                    std::to_string(static_cast<dlgDisplayEnableDisable&>(w).bCancelled);
         },
         "cmdCancel", "cancelled=1"},
        {"frmMasterSchedule", [] { return std::unique_ptr<QDialog>(new frmMasterSchedule); },
         stored, "cmdOK"},
        {"dlgDisplayManagementInterface",
         [] { return std::unique_ptr<QDialog>(new dlgDisplayManagementInterface); }, stored, ""},
        {"dlgOptions", [] { return std::unique_ptr<QDialog>(new dlgOptions); }, stored, "cmdDone"},
    };
    for (const test::CloseCase& c : windows) test::expectOneWayOut(c);
}

// The display table by keys: the grid has them after the first activation;
// Enter or Space on a display's row switches it as a double-click does; a key
// on the heading row switches nothing.
TEST_P(MainWindowTest, EnterOrSpaceOnADisplayRowSwitchesIt) {
    addSign("Hall", false);
    writeDisplayFile({{"Hall", 2, "165"}});
    struct Case {
        Qt::Key key;
        int row;
        long long enabledAfter;
    };
    // The last column is the number of enabled displays afterwards. It also tells whether the
    // switch question is expected: Return, keypad Enter and Space on row 1 ask for Hall, while
    // Return on the heading and Tab ask nothing.
    const Case cases[] = {{Qt::Key_Return, 1, 1},
                          {Qt::Key_Enter, 1, 1},
                          {Qt::Key_Space, 1, 1},
                          {Qt::Key_Return, 0, 0},
                          {Qt::Key_Tab, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " row " << c.row);
        // Needed for every case, because the one before may have left the display enabled and the
        // count would then be right without any key.
        ASSERT_TRUE(scratch->exec("UPDATE SignList SET Enabled = 'Disabled'", {}))
            << scratch->lastError();
        dlgDisplayManagementInterface table;
        std::vector<std::string> asked;
        // Takes the place of the switch dialog and answers with the opposite state, as a user who
        // picks the other choice.
        table.setSwitchDialog([&](const std::string& name, bool enabled) -> std::optional<bool> {
            asked.push_back(name);
            return !enabled;
        });
        table.show();
        table.firstActivation();
        auto* grid = findNamed<QTableWidget>(&table, "gridDisplays");
        ASSERT_EQ(grid->rowCount(), 2);
        // The waiting panel of the first activation gives the keys back to the grid.
        EXPECT_TRUE(eventually([&] { return grid->hasFocus(); }, 60s))
            << focusedName().toStdString();
        grid->setCurrentCell(c.row, 1);
        // Qt reports the Enter key of the number pad with the keypad modifier, so the event is
        // sent in the form a real keyboard produces.
        QTest::keyClick(grid, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SignList WHERE Enabled = 'Enabled'"), c.enabledAfter);
        EXPECT_EQ(asked,
                  c.enabledAfter ? std::vector<std::string>{"Hall"} : std::vector<std::string>{});
    }
}

// Tab leaves the master schedule's grid for the next control and moves no
// cell in the display table's, the window's one control (the arrows move
// between cells).
TEST_P(MainWindowTest, TabLeavesTheMasterScheduleAndTheDisplayTableGrids) {
    addSign("Hall", true);
    writeDisplayFile({{"Hall", 2, "165"}});
    const auto tab = [](QWidget& window, QTableWidget* grid, Qt::Key key) {
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Asks for the focus again on each try, since a single request can come to nothing while
        // the window is still being activated.
        EXPECT_TRUE(eventually([&] {
            grid->setFocus(Qt::TabFocusReason);
            return grid->hasFocus();
        }));
        grid->setCurrentCell(0, 1);
        // Shift+Tab reaches a widget as Backtab with the shift modifier set, so both are given.
        QTest::keyClick(grid, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_TRUE(window.isAncestorOf(QApplication::focusWidget()));
    };
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // A new window for each direction, so the second key does not start from where the first
        // left the focus.
        frmMasterSchedule master;
        auto* grid = findNamed<QTableWidget>(&master, "MSFlexGrid1");
        tab(master, grid, key);
        EXPECT_NE(QApplication::focusWidget(), grid) << key;
    }
    dlgDisplayManagementInterface table;
    table.show();
    table.firstActivation();
    auto* grid = findNamed<QTableWidget>(&table, "gridDisplays");
    // A disabled widget cannot take the focus, so the waiting state of the first activation has to
    // be over before the keys are tried.
    EXPECT_TRUE(eventually([&] { return grid->isEnabled(); }, 60s));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        tab(table, grid, key);
        // Row 0 and column 1 are where the helper put the current cell; a grid using Tab for its
        // own navigation would have moved on to a neighbouring cell.
        EXPECT_EQ(grid->currentColumn(), 1) << key;
        EXPECT_EQ(grid->currentRow(), 0) << key;
    }
}

// Runs every TEST_P of the fixture once per engine, with engineName supplying the readable suffix
// of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
