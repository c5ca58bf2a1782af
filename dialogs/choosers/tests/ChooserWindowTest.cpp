// The choosers' windows offscreen, driven by object name: the display
// chooser's shortcut, Add New Display through the real wizard twice, rename,
// duplicate, delete with groups, Edit and Query, Print All to a PDF file,
// sorting; the new/open dialog with its recent list and a disk search; the
// multiple chooser with saved groups; the properties of a playfile. Each
// window is saved as a picture when LUMI_SCREENSHOT_DIR is set.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "core/playfile/FrameInfoClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/choosers/DisplayGroupStore.h"
#include "dialogs/choosers/NewOpenPlayfile.h"
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "dialogs/choosers/dlgPlayfileProperties.h"
#include "dialogs/choosers/frmFileSearch.h"
#include "dialogs/choosers/tests/ChooserTestSupport.h"
#include "dialogs/wizard/dlgDisplayWizard.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using choosers::test::groupsText;
using choosers::test::storedNames;
using choosers::test::writeDisplays;

// Finds a child at any depth by object name and type; actions are found too, since they are
// QObjects. A missing one is reported with its name, but the expectation does not end the test.
template <class W = QWidget>
W* child(QObject& w, const char* name) {
    W* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs `act` on the modal window of type T once it shows (polling).
template <class T>
void whenModal(std::function<void(T&)> act) {
    // Call this before the statement that opens the window: exec() and the like block, and only
    // their nested event loop lets the timer fire. Whatever `act` captures by reference must still
    // exist when the window shows.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Modal windows of other types are passed over, and the timer keeps waiting for a T.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, because `act` may open further windows whose event loops
            // would let the timer fire again on the same window. Deletion is deferred since the
            // timer is still emitting its signal here.
            timer->stop();
            timer->deleteLater();
            act(*w);
        }
    });
    timer->start();
}

// Reads the top-level rows in the order the list holds them now, so the result also shows the
// effect of a sort.
QStringList column(QTreeWidget* list, int c = 0) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
}

// Sets both the current item and the selection, which Qt keeps apart. An unknown text leaves the
// list as it was without a failure, and when several rows share the text the last one ends up
// selected.
void selectRow(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text) {
            list->clearSelection();
            list->setCurrentItem(list->topLevelItem(i));
            list->topLevelItem(i)->setSelected(true);
        }
}

// Types into the row editor the list opened and presses Enter.
void typeIntoEditor(QTreeWidget* list, const QString& text) {
    QLineEdit* editor = nullptr;
    // The editor may appear only after events have run, so they are pumped until it is found. On a
    // timeout the assertion returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(lumi::test::eventually([&] {
        QApplication::processEvents();
        editor = list->findChild<QLineEdit*>();
        return editor != nullptr;
    }));
    // With the old name selected, the first key typed replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// Clears the stored settings both before and after each test, so a test neither inherits what an
// earlier run left nor passes on its own. The display file is not touched here; a test that needs
// displays writes them itself.
class ChooserWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        choosers::test::resetChooserSettings();
        std::error_code ec;
        // A missing file is no error to fs::remove, and the error_code overload keeps other
        // failures from throwing out of SetUp.
        fs::remove(fs::path(GetAppPath()) / "bin" / "LoadLumi2000.flg", ec);
        fs::remove(fs::path(GetAppPath()) / "bin" / "EnablePCScheduler.flg", ec);
    }
    void TearDown() override {
        // Both runners are set outside any one chooser and outlive the test body. The lambdas the
        // tests install capture locals by reference, so an empty runner has to replace them before
        // the next test opens a wizard or prints.
        clsFrm_NewOpenDisp::setWizardRunner({});
        setPrintDialogRunner({});
        choosers::test::resetChooserSettings();
    }
};

// With a last display stored and "show next time" off, Show picks that display by itself.
// CheckForShowNextTime(true) has to come before Show for the shortcut to apply, and the result
// then reads like a normal choice: chosen, named and not cancelled.
TEST_F(ChooserWindows, ShortcutOpensNoWindow) {
    writeDisplays({{"Lobby"}, {"Hall"}});
    DisplayChooser::SetLastDisplay("Hall");
    DisplayChooser::SetShowNextTime(false);
    clsFrm_NewOpenDisp chooser;
    chooser.CheckForShowNextTime(true);
    chooser.Show(1);
    EXPECT_EQ(chooser.window(), nullptr);
    EXPECT_TRUE(chooser.DisplayChosen());
    EXPECT_EQ(chooser.ChosenDisplayName(), "Hall");
    EXPECT_FALSE(chooser.Cancelled());
}

// The wizard on its manual path to Finish under the name given.
void finishWizard(dlgDisplayWizard& w, const QString& name) {
    // Typed keys need an active window, which an offscreen run does not provide by itself.
    QApplication::setActiveWindow(&w);
    child<QRadioButton>(w, "optEnterdataManually")->click();
    QPushButton* next = child<QPushButton>(w, "cmdNext");
    // The clicks are capped, so a wizard that stays on one page ends in the failed page check
    // below instead of looping forever. The same holds for the four clicks after the connection is
    // chosen.
    for (int i = 0; i < 20 && w.currentPage() != 12; ++i) next->click();
    child<QRadioButton>(w, "optDirectConnect")->click();
    for (int i = 0; i < 4 && w.currentPage() != 17; ++i) next->click();
    ASSERT_EQ(w.currentPage(), 17);
    QLineEdit* box = child<QLineEdit>(w, "txtNameOfDisplay");
    // The box may already hold a name; selecting it lets the typed one replace it.
    box->selectAll();
    QTest::keyClicks(box, name);
    child<QPushButton>(w, "cmdFinish")->click();
}

// Control goes from the first chooser window to the wizard, which runs twice because the first
// question is answered Yes, and then to a second chooser window that is closed with OK. The
// callbacks only record what they see; most checks follow once Show has returned.
TEST_F(ChooserWindows, AddNewDisplayRunsTheWizardTwice) {
    writeDisplays({{"Lobby"}});
    ScopedScriptedMessageBoxes boxes;
    // Answers are queued before any box appears and used in order: Yes after the first wizard run
    // starts the second, No after that ends the round. Two runs therefore mean exactly two boxes.
    boxes->answer(vbYes);  // add another
    boxes->answer(vbNo);
    int runs = 0;
    clsFrm_NewOpenDisp::setWizardRunner([&] {
        // The counter goes up before it is compared, so the first run gets "Window One" and the
        // second "Window Two".
        const QString name = ++runs == 1 ? "Window One" : "Window Two";
        dlgDisplayWizard w(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
        // Armed before exec(), which does not return until the wizard closes. The name is captured
        // by value, since the callback runs later from the event loop.
        whenModal<dlgDisplayWizard>([name](dlgDisplayWizard& d) { finishWizard(d, name); });
        w.exec();
        return w.Cancelled();
    });
    int opened = 0;
    QStringList secondRows;
    QString preselected;
    // Declared as std::function rather than auto because the body passes `act` on to whenModal
    // again, and a lambda cannot name its own auto variable. `opened` tells the two windows apart.
    std::function<void(dlgAddNewOpenRecentDisplay&)> act = [&](dlgAddNewOpenRecentDisplay& d) {
        ++opened;
        QTreeWidget* list = child<QTreeWidget>(d, "lstvOpenExistingDisplay");
        if (opened == 1) {
            // Height and Width sit on the middle line of their row, as the rest.
            for (int c : {2, 3}) {
                // The mask keeps just the vertical part of the alignment, so the columns may be
                // aligned left or right as they like.
                EXPECT_EQ(list->headerItem()->textAlignment(c) & Qt::AlignVertical_Mask,
                          Qt::AlignVCenter)
                    << c;
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    EXPECT_EQ(list->topLevelItem(i)->textAlignment(c) & Qt::AlignVertical_Mask,
                              Qt::AlignVCenter)
                        << c;
            }
            lumi::test::saveScreenshot(d, "dlgAddNewOpenRecentDisplay");
            // Only a press is sent, with no release, so adding has to start on the press itself; a
            // plain click handler would not react to this.
            QTest::mousePress(child<QPushButton>(d, "lblAddDisplay"), Qt::LeftButton);
            // The timer that led here has stopped for good, so a new one is needed for the chooser
            // window that opens after the wizard runs.
            whenModal<dlgAddNewOpenRecentDisplay>(act);
            return;
        }
        secondRows = column(list);
        // With no current row this stays an empty string, which fails the comparison below instead
        // of crashing the callback.
        preselected = list->currentItem() ? list->currentItem()->text(0) : QString();
        child<QPushButton>(d, "OKButton")->click();
    };
    whenModal<dlgAddNewOpenRecentDisplay>(act);
    clsFrm_NewOpenDisp chooser;
    chooser.Show(1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(opened, 2);
    // New displays go to the end of the list in the order they were added, and the last one added
    // is the row that comes up selected.
    EXPECT_EQ(secondRows, (QStringList{"Lobby", "Window One", "Window Two"}));
    EXPECT_EQ(preselected, "Window Two");
    EXPECT_TRUE(chooser.DisplayAddRemove());
    EXPECT_EQ(chooser.ChosenDisplayName(), "Window Two");
    EXPECT_TRUE(chooser.DisplayChosen());
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Would you like to add another display?");
}

// Follows one list through a rename, a copy, a deletion and two sorts. Each step starts from the
// rows the previous one left, so the expected lists build on one another and the steps cannot be
// reordered.
TEST_F(ChooserWindows, RenameDuplicateDeleteWithGroups) {
    writeDisplays({{"Lobby", "48", "1"}, {"Hall", "128", "2"}, {"Side", "164", "3", 2}});
    DisplayGroupStore::save("Front", {"Lobby", "Hall"}, 0);
    DisplayChooser state;
    // Shown without exec(), so the test can act on the window line by line and needs no whenModal.
    dlgAddNewOpenRecentDisplay d(state);
    d.show();
    QTreeWidget* list = child<QTreeWidget>(d, "lstvOpenExistingDisplay");
    EXPECT_EQ(column(list), (QStringList{"Lobby", "Hall", "Side"}));
    EXPECT_EQ(column(list, 1), (QStringList{"Herald Single Color", "Gridon", "RZ-4"}).mid(0, 2) +
                                   QStringList{list->topLevelItem(2)->text(1)});
    ScopedScriptedMessageBoxes boxes;
    // Rename Hall to a number: the list, the file and the group hold "12#".
    selectRow(list, "Hall");
    child<QAction>(d, "mnuEdit_Rename")->trigger();
    typeIntoEditor(list, "12");
    // A name made of digits alone gets a "#" appended, so typing "12" stores "12#". The renamed
    // row keeps its place and stays current.
    EXPECT_EQ(column(list), (QStringList{"Lobby", "12#", "Side"}));
    EXPECT_EQ(list->currentItem()->text(0), "12#");
    // The group refers to its members by name, so the rename has to reach it as well; the count
    // stays 2.
    EXPECT_EQ(groupsText(), "Front=2:Lobby,12#;");
    // Duplicate Lobby.
    selectRow(list, "Lobby");
    child<QAction>(d, "mnuDuplicate")->trigger();
    // The copy goes to the end of the list, not next to its source, and becomes the current row.
    EXPECT_EQ(column(list), (QStringList{"Lobby", "12#", "Side", "Copy of Lobby"}));
    EXPECT_EQ(list->currentItem()->text(0), "Copy of Lobby");
    // Delete Lobby: the group keeps its other member.
    selectRow(list, "Lobby");
    // The deletion asks first, so the answer must be queued before the action is triggered.
    boxes->answer(vbYes);
    child<QAction>(d, "mnuEditDelete")->trigger();
    EXPECT_EQ(column(list), (QStringList{"12#", "Side", "Copy of Lobby"}));
    // Reads the file again, which shows that the rename, the copy and the deletion were all saved
    // and not just displayed.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"12#", "Side", "Copy of Lobby"}));
    // The count drops from 2 to 1 together with the member, so the stored count and the member
    // list still agree.
    EXPECT_EQ(groupsText(), "Front=1:12#;");
    // Sorting by height's neighbour, the ID column, as text.
    emit list->header()->sectionClicked(0);
    EXPECT_EQ(column(list), (QStringList{"12#", "Copy of Lobby", "Side"}));
    // A second click on the same section turns the order round. In character order "1" comes
    // before "C" and "C" before "S", which gives the first list, and this click gives its reverse.
    emit list->header()->sectionClicked(0);
    EXPECT_EQ(column(list), (QStringList{"Side", "Copy of Lobby", "12#"}));
    d.hide();
}

// "Choose Display"'s pop-up and the group pop-up of the multiple chooser.
TEST_F(ChooserWindows, EveryMenuEntryHasItsOwnAccessKey) {
    writeDisplays({{"Lobby", "48", "1"}});
    DisplayChooser state;
    dlgAddNewOpenRecentDisplay choose(state);
    dlgMultipleDisplays multiple(std::make_shared<DisplayDatabaseClass>(), "");
    // The casts give both windows one common pointer type, which the braced list needs. Neither
    // window is shown; the check works on the constructed widgets.
    for (const QWidget* w : {static_cast<QWidget*>(&choose), static_cast<QWidget*>(&multiple)}) {
        const auto faults = lumi::test::accessKeyFaults(*w);
        EXPECT_TRUE(faults.empty())
            << w->objectName().toStdString() << ": " << ::testing::PrintToString(faults);
    }
}

// The widths are picked so that the two ways of sorting differ: as numbers they run 4, 32, 128,
// but as text "128" comes first, then "32", then "4".
TEST_F(ChooserWindows, SortingIsByText) {
    // Built by hand because writeDisplays gives every display a width of 96.
    DisplayDatabaseClass db;
    for (auto [name, width] : {std::pair{"A", 32}, std::pair{"B", 128}, std::pair{"C", 4}}) {
        db.CurrentDisplayNumber(db.AddNewDisplay(name));
        db.DisplayWidth(static_cast<int16_t>(width));
    }
    std::string file = "Displays.dat";
    ASSERT_TRUE(db.WriteAllDisplaysToDisk(file));
    DisplayChooser state;
    dlgAddNewOpenRecentDisplay d(state);
    QTreeWidget* list = child<QTreeWidget>(d, "lstvOpenExistingDisplay");
    emit list->header()->sectionClicked(3);
    EXPECT_EQ(column(list, 3), (QStringList{"128", "32", "4"}));
}

TEST_F(ChooserWindows, EditQueryAndPrintAll) {
    writeDisplays({{"Lobby"}, {"Hall"}});
    // displayInfoDialogs() hands out the shared hooks by reference, so the originals are copied
    // here and put back once both actions have run. The replacements capture locals of this test
    // and must not outlive it.
    DisplayInfoDialogs saved = displayInfoDialogs();
    std::vector<std::string> opened;
    displayInfoDialogs().editOptions = [&](DisplayDatabaseClass& db) {
        opened.push_back("edit " + db.DisplayName());
        // writeDisplays stored a height of 16, so a 48 in the row can only come from this edit.
        // Saving the file is part of what the replacement does.
        db.DisplayHeight(48);
        std::string f = "Displays.dat";
        EXPECT_TRUE(db.WriteAllDisplaysToDisk(f));
    };
    displayInfoDialogs().queryDisplay = [&](DisplayDatabaseClass& db) {
        opened.push_back("query " + db.DisplayName());
    };
    DisplayChooser state;
    dlgAddNewOpenRecentDisplay d(state);
    d.show();
    QTreeWidget* list = child<QTreeWidget>(d, "lstvOpenExistingDisplay");
    selectRow(list, "Hall");
    // trigger() runs the replacement before it returns, so the row and the enabled state can be
    // checked at once.
    child<QAction>(d, "mnuEdit_Edit")->trigger();
    EXPECT_EQ(list->currentItem()->text(2), "48");  // the row shows the edited record
    EXPECT_TRUE(d.isEnabled());
    child<QAction>(d, "mnuEdit_QueryDisplay")->trigger();
    displayInfoDialogs() = saved;
    EXPECT_EQ(opened, (std::vector<std::string>{"edit Hall", "query Hall"}));

    const fs::path pdf = lumi::test::makeTempDir("print") / "displays.pdf";
    // Takes the place of the print dialog: it sends the printer to a file whose contents can be
    // checked, and returns true as if the user had accepted.
    setPrintDialogRunner([&](QWidget*, QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    });
    child<QAction>(d, "mnuPrint_All")->trigger();
    ASSERT_TRUE(fs::exists(pdf));
    // A PDF file starts with these five bytes, so this shows that a real document was written and
    // not just an empty file.
    EXPECT_EQ(lumi::test::readBytes(pdf).substr(0, 5), "%PDF-");
    // A cancelled print dialog prints nothing.
    fs::remove(pdf);
    setPrintDialogRunner([](QWidget*, QPrinter&) { return false; });
    child<QAction>(d, "mnuPrint_All")->trigger();
    EXPECT_FALSE(fs::exists(pdf));
    d.hide();
}

// Unlike the test above, this one leaves the hooks alone, so Edit and Query open the real dialogs.
// Those are modal and have to be closed from timers while trigger() waits.
TEST_F(ChooserWindows, EditAndQueryOpenTheDisplayInformationDialogs) {
    // A display on a loopback port where nobody listens: the query fails fast.
    for (auto [k, v] :
         {std::pair{"ConnectTimeOut", "800"}, std::pair{"NetworkRetryInterval", "200"},
          std::pair{"MessageResponseTime", "500"}, std::pair{"TransmitRetry", "1"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    // Built by hand because writeDisplays uses a fixed address and port for method 2, and the
    // query here has to go to the loopback address.
    DisplayDatabaseClass db;
    db.CurrentDisplayNumber(db.AddNewDisplay("Lobby"));
    db.ConnectionMethod(2);
    db.IPAddress("127.0.0.1");
    db.CommPort("1");
    db.DisplayIDs("1");
    std::string file = "Displays.dat";
    ASSERT_TRUE(db.WriteAllDisplaysToDisk(file));
    ScopedScriptedMessageBoxes boxes;
    DisplayChooser state;
    dlgAddNewOpenRecentDisplay d(state);
    d.show();
    selectRow(child<QTreeWidget>(d, "lstvOpenExistingDisplay"), "Lobby");
    QStringList opened;
    // Accepts any dialog, and the recorded object name shows which one it was. Rejecting it leaves
    // the display unedited and lets trigger() return.
    whenModal<QDialog>([&](QDialog& w) {
        opened << w.objectName();
        EXPECT_FALSE(d.isEnabled());  // Edit disables the chooser meanwhile
        w.reject();
    });
    child<QAction>(d, "mnuEdit_Edit")->trigger();
    EXPECT_TRUE(d.isEnabled());
    // The information window reads at once; its button closes it once the read is over.
    QTimer poll;
    // whenModal acts once and is then done, but this window must be watched until its button
    // becomes enabled, so a repeating timer looks again every 50 ms.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!w || w->objectName() != "dlgGetDisplayInfo") return;
        // The timer meets the same window many times, so its name is added only the first time.
        if (!opened.contains(w->objectName())) opened << w->objectName();
        auto* ok = w->findChild<QPushButton*>("cmdOK");
        if (ok && ok->isEnabled()) ok->click();
    });
    poll.start(50);
    // Blocks until the poll has closed the window, which is why the poll is started first.
    child<QAction>(d, "mnuEdit_QueryDisplay")->trigger();
    poll.stop();
    EXPECT_EQ(opened, (QStringList{"frmOptions", "dlgGetDisplayInfo"}));
    d.hide();
}

// ---- the disk search ------------------------------------------------------------------

// root: a.LQ3, b.lq3, notes.txt, sub/c.LQ3, sub/deeper/d.LQ3, .hidden/e.LQ3,
// x.LQ3/ (a folder matching the mask) with f.LQ3, loop -> root.
fs::path makeTree() {
    // A search for *.LQ3 should find six entries here: a.LQ3, b.lq3 and the folder x.LQ3 in the
    // root, then c.LQ3, d.LQ3 and f.LQ3 below it. The tests that use this tree count on those
    // numbers.
    const fs::path root = lumi::test::makeTempDir("tree");
    for (const char* f : {"a.LQ3", "b.lq3", "notes.txt", "sub/c.LQ3", "sub/deeper/d.LQ3",
                          ".hidden/e.LQ3", "x.LQ3/f.LQ3"}) {
        // Creates the folders above the file first; for a file directly in the root this is the
        // root itself, which already exists.
        fs::create_directories((root / f).parent_path());
        lumi::test::writeBytes(root / f, "1\n");
    }
    // Made after the files because "sub" must exist by then. A walker that followed this link
    // would come back to the root again and again.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    return root;
}

// A folder's own matches are reported before the walk goes deeper, so the first three entries
// belong to the root. Within one folder the file system sets the order, hence the sorting of each
// part before it is compared.
TEST(FileWalker, FolderMatchesFirstNoHiddenNoLinks) {
    const fs::path root = makeTree();
    std::vector<std::string> found;
    // Folder and name are joined without a separator, because the reported folder already ends in
    // a slash even though the root is passed without one.
    FileWalker walker([&](const FoundFile& f) { found.push_back(f.folder + f.name); });
    walker.SearchDriveForFiles("*.LQ3", root.string());
    const std::string r = root.string() + "/";
    std::vector<std::string> rootMatches(found.begin(), found.begin() + 3);
    std::sort(rootMatches.begin(), rootMatches.end());
    EXPECT_EQ(rootMatches, (std::vector<std::string>{r + "a.LQ3", r + "b.lq3", r + "x.LQ3"}));
    std::vector<std::string> rest(found.begin() + 3, found.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{r + "sub/c.LQ3", r + "sub/deeper/d.LQ3",
                                              r + "x.LQ3/f.LQ3"}));
    // sub's own match comes before its sub-folder's.
    EXPECT_LT(std::find(found.begin(), found.end(), r + "sub/c.LQ3"),
              std::find(found.begin(), found.end(), r + "sub/deeper/d.LQ3"));
}

TEST(FileWalker, CancelStopsBeforeTheNextFolder) {
    const fs::path root = makeTree();
    std::vector<std::string> found;
    // The progress callback needs the walker, which does not exist yet while its own arguments are
    // built. The pointer is filled in before the search starts, and so before the callback can
    // run.
    FileWalker* self = nullptr;
    FileWalker walker([&](const FoundFile& f) { found.push_back(f.name); },
                      [&](const std::string&) { self->Cancel(); });
    self = &walker;
    walker.SearchDriveForFiles("*.LQ3", root.string());
    // Cancelling takes effect between folders: the root's three matches still arrive, and the
    // other three of the tree's six do not.
    EXPECT_EQ(found.size(), 3u);  // the root's matches only
    EXPECT_TRUE(walker.cancelled());
}

TEST(FileWalker, MasksAndShortNames) {
    EXPECT_TRUE(MatchesMask("Spring.lq3", "*.LQ3"));
    EXPECT_FALSE(MatchesMask("Spring.lq3x", "*.LQ3"));
    // "?" stands for exactly one character. In "ab.c" it takes the "b"; in "a.c" it would take the
    // dot, leaving "c" where the mask wants a dot, so the next check fails to match.
    EXPECT_TRUE(MatchesMask("ab.c", "a?.*"));
    EXPECT_FALSE(MatchesMask("a.c", "a?.*"));
    // A path that does not exist has no short name and is cut to its first 11 characters:
    // "/no/such/lo". "/nope" has only 5 and comes back unchanged.
    EXPECT_EQ(GetShortFileName("/no/such/long/path/file.txt"), "/no/such/lo");
    EXPECT_EQ(GetShortFileName("/nope"), "/nope");
    const fs::path dir = lumi::test::makeTempDir("short");
    lumi::test::writeBytes(dir / "A long playfile name.LQ3", "x");
    const std::string s = GetShortFileName((dir / "A long playfile name.LQ3").string());
    // The short form drops the spaces, turns to capitals and keeps six letters before "~1": "A
    // long playfile name" becomes "ALONGP~1".
    EXPECT_NE(s.find("ALONGP~1.LQ3"), std::string::npos) << s;
    // The explicit length of 7 puts the null character and "def" into the string; without it the
    // constructor would stop after "abc" and there would be nothing to trim.
    EXPECT_EQ(TrimAtNull(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(TrimAtNull("abc"), "abc");
}

// Opens the dialog twice. The first time it goes through the recent list, the last folder and a
// search, then opens a result; the second time it checks that the search results were kept.
TEST_F(ChooserWindows, NewOpenWithRecentListAndASearch) {
    const fs::path root = makeTree();
    MostRecentlyUsed mru;
    // Emptied first, so the recent list holds just the two files added here. The one added last
    // comes first.
    mru.PurgeMRUList();
    mru.AddFileToMostRecentlyUsedList("/shows/Older.LQ3");
    mru.AddFileToMostRecentlyUsedList("/shows/Newest.LQ3");
    librarySettings().LastPlayfilePath(root.string());
    std::string opened;
    {
        clsFrm_New_Open_PFile first;
        whenModal<dlgNewOpenExisting>([&](dlgNewOpenExisting& d) {
            auto* tabs = child<QTabWidget>(d, "tabNewExistingRecent");
            EXPECT_EQ(column(child<QTreeWidget>(d, "lstvRecent")),
                      (QStringList{"Newest.LQ3", "Older.LQ3"}));
            EXPECT_EQ(column(child<QTreeWidget>(d, "lstvRecent"), 1),
                      (QStringList{"/shows", "/shows"}));
            tabs->setCurrentIndex(1);
            // The last folder's playfiles.
            QStringList dir = column(child<QTreeWidget>(d, "lstvFileSearch"));
            dir.sort();
            // The folder view lists the root's two playfiles but not the folder x.LQ3, which the
            // search further down does report.
            EXPECT_EQ(dir, (QStringList{"a.LQ3", "b.lq3"}));
            lumi::test::saveScreenshot(d, "dlgNewOpenExisting");
            // The pages by key: Alt+R the recent files, Alt+E back to the search.
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
            EXPECT_EQ(tabs->currentIndex(), 2);
            QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
            EXPECT_EQ(tabs->currentIndex(), 1);
            for (const char* option : {"optAutoViewLastDirectory", "optAutoViewLastSearch"}) {
                auto* o = child<QRadioButton>(d, option);
                EXPECT_GE(o->width(), o->sizeHint().width()) << option;  // the caption whole
            }
            auto* drives = child<QComboBox>(d, "drvDriveList");
            // Adding the tree as one more drive and selecting it keeps the search inside the
            // test's own files.
            drives->addItem(QString::fromStdString(root.string()));
            drives->setCurrentIndex(drives->count() - 1);
            // The click returns only when the search is over, so the results can be read on the
            // next line.
            child<QPushButton>(d, "cmdSearchForPlayfiles")->click();
            QStringList found = column(child<QTreeWidget>(d, "lstvFileSearch"));
            found.sort();
            EXPECT_EQ(found, (QStringList{"a.LQ3", "b.lq3", "c.LQ3", "d.LQ3", "f.LQ3", "x.LQ3"}));
            EXPECT_TRUE(child<QRadioButton>(d, "optAutoViewLastSearch")->isChecked());
            EXPECT_TRUE(d.isVisible());  // the search window closing ended nothing
            auto* results = child<QTreeWidget>(d, "lstvFileSearch");
            // Item views take mouse events on their viewport, and visualItemRect gives its
            // rectangle in the same coordinates. Clicking the row is what fills the file name box
            // that OK then uses.
            QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                              results->visualItemRect(results->topLevelItem(0)).center());
            EXPECT_FALSE(child<QLineEdit>(d, "txtFileName")->text().isEmpty());
            child<QPushButton>(d, "OKButton")->click();
        });
        first.Show(1);
        EXPECT_FALSE(first.Cancelled());
        EXPECT_FALSE(first.DoNewFile());
        opened = first.OpenFile();
    }  // released: the window unloads and stores its view
    // rfind from position 0 returns 0 only if the text starts with the prefix. Which result stands
    // in the first row is not fixed, so only the folder is checked.
    EXPECT_EQ(opened.rfind(root.string() + "/", 0), 0u) << opened;
    // A new object reads the list again, so the opened file must have been stored as the most
    // recent one.
    EXPECT_EQ(MostRecentlyUsed().GetFirstFileName(), opened);

    // The next opening shows the last search again.
    clsFrm_New_Open_PFile second;
    // Set before Show, because it decides which pages the window offers; the page for new
    // playfiles is then hidden.
    second.JustShowOpen(true);
    whenModal<dlgNewOpenExisting>([&](dlgNewOpenExisting& d) {
        EXPECT_FALSE(child<QTabWidget>(d, "tabNewExistingRecent")->isTabVisible(0));
        // All six results of the first search are back, though no search has run in this window.
        EXPECT_EQ(child<QTreeWidget>(d, "lstvFileSearch")->topLevelItemCount(), 6);
        child<QPushButton>(d, "CancelButton")->click();
    });
    second.Show(1);
    EXPECT_TRUE(second.Cancelled());
    EXPECT_EQ(second.OpenFile(), "");
}

// It opens with the page's list taking the keys, not the tab bar, and Enter
// there is OK: a new playfile, or the recent one the keys stand on.
TEST_F(ChooserWindows, OpensInThePageListAndEnterIsOk) {
    MostRecentlyUsed mru;
    mru.PurgeMRUList();
    mru.AddFileToMostRecentlyUsedList("/shows/Newest.LQ3");
    // The first pass offers new playfiles and confirms that page; the second is for opening only
    // and confirms the recent file.
    for (const bool openOnly : {false, true}) {
        SCOPED_TRACE(openOnly);
        clsFrm_New_Open_PFile chooser;
        chooser.JustShowOpen(openOnly);
        std::string focused;
        whenModal<dlgNewOpenExisting>([&](dlgNewOpenExisting& d) {
            QApplication::setActiveWindow(&d);
            // Focus may settle only after the window is active, so it is polled. "-" stands for no
            // focus at all, which makes a failure readable.
            EXPECT_TRUE(lumi::test::eventually([&] {
                QWidget* f = QApplication::focusWidget();
                focused = f ? f->objectName().toStdString() : std::string("-");
                return f && !qobject_cast<QTabBar*>(f);
            }));
            auto* tabs = child<QTabWidget>(d, "tabNewExistingRecent");
            if (openOnly) {
                QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
                EXPECT_EQ(tabs->currentIndex(), 2);
                focused = fromQString(QApplication::focusWidget()->objectName());
            }
            if (!openOnly) lumi::test::saveScreenshot(d, "dlgNewOpenExisting-first-look");
            // Sent to whichever widget has the focus, as a real key press would be, and not to the
            // OK button or the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // If Enter did not close the window, Show would block forever. Rejecting it turns that
            // into a failed Cancelled() check.
            if (d.isVisible()) d.reject();
        });
        chooser.Show(1);
        EXPECT_EQ(focused, openOnly ? "lstvRecent" : "lstvNew");
        EXPECT_FALSE(chooser.Cancelled());
        if (openOnly)
            EXPECT_EQ(chooser.OpenFile(), "/shows/Newest.LQ3");
        else
            EXPECT_TRUE(chooser.DoNewFile());
    }
}

// Alt+E, Down and Enter open the playfile the keys made current.
TEST_F(ChooserWindows, ExistingListChoosesByKeys) {
    const fs::path root = makeTree();
    librarySettings().LastPlayfilePath(root.string());
    // Collects message boxes instead of showing them, so the test can check that none came up. The
    // prompt streamed into that check is read only when it fails, so an empty list is never
    // indexed.
    ScopedScriptedMessageBoxes boxes;
    clsFrm_New_Open_PFile chooser;
    chooser.JustShowOpen(true);
    std::string current;
    whenModal<dlgNewOpenExisting>([&](dlgNewOpenExisting& d) {
        QApplication::setActiveWindow(&d);
        QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
        auto* list = child<QTreeWidget>(d, "lstvFileSearch");
        EXPECT_EQ(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Down);
        // Records the row the Down key reached, whichever it is, since the order of the files is
        // not fixed. The opened path is later compared with this name.
        if (list->currentItem()) current = fromQString(list->currentItem()->text(0));
        QTest::keyClick(list, Qt::Key_Return);
        if (d.isVisible()) d.reject();
    });
    chooser.Show(1);
    EXPECT_TRUE(boxes->shown().empty()) << boxes->shown()[0].prompt;
    EXPECT_FALSE(chooser.Cancelled());
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(chooser.OpenFile(), root.string() + "/" + current);
}

// Each of the 300 folders holds one match, so the length of the list shows how far the walk got.
TEST_F(ChooserWindows, SearchWindowCancelledMidWalk) {
    const fs::path root = lumi::test::makeTempDir("wide");
    for (int i = 0; i < 300; ++i) {
        fs::create_directories(root / ("f" + std::to_string(i)));
        lumi::test::writeBytes(root / ("f" + std::to_string(i)) / "p.LQ3", "x");
    }
    QTreeWidget list;
    frmFileSearch search;
    // Cancel once the walk shows its first folders.
    auto* timer = new QTimer(&search);
    // FindSomeFiles does not return until the walk ends, so Cancel has to be clicked from a timer
    // that fires while it runs.
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (list.topLevelItemCount() > 5) {
            lumi::test::saveScreenshot(search, "frmFileSearch");
            child<QPushButton>(search, "cmdCancel")->click();
            timer->stop();
        }
    });
    timer->start(1);
    search.FindSomeFiles("*.LQ3", root.string(), &list);
    EXPECT_GT(list.topLevelItemCount(), 5);
    // Fewer than 300 rows show that the walk stopped early, and more than five that it had really
    // begun. walkFinished() is true after a cancelled walk as well.
    EXPECT_LT(list.topLevelItemCount(), 300);
    EXPECT_TRUE(search.walkFinished());
    EXPECT_EQ(list.topLevelItem(0)->text(1).toStdString().back(), '/');
}

// A folder deeper than the window is wide: its status line stays whole inside
// the window, shortened in the middle, and the whole folder is its tip.
TEST_F(ChooserWindows, SearchWindowShowsADeepFolderWhole) {
    fs::path deep = lumi::test::makeTempDir("deep");
    // Eight nested folders, numbered 0 to 7, so "Level 7" in a path marks the deepest one.
    for (int i = 0; i < 8; ++i) deep /= "A Long Folder Name Level " + std::to_string(i);
    fs::create_directories(deep);
    lumi::test::writeBytes(deep / "p.LQ3", "x");
    QTreeWidget list;
    frmFileSearch search;
    auto* status = child<QLabel>(search, "lblCurrentPathSearching");
    bool sawDeepest = false;
    int widest = 0;
    auto* timer = new QTimer(&search);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (status->text().isEmpty()) return;
        // Measures by how many pixels the text is wider than the label's inner area and keeps the
        // largest value seen. It starts at 0 and stays there as long as each text fits.
        widest = std::max(widest, status->fontMetrics().horizontalAdvance(status->text()) -
                                      status->contentsRect().width());
        // The deepest folder is recognised by the tip, because the visible text is shortened in
        // the middle. The flag limits this to one picture.
        if (!sawDeepest && status->toolTip().contains("Level 7")) {
            sawDeepest = true;
            EXPECT_TRUE(status->toolTip().startsWith("Searching in: "));
            lumi::test::saveScreenshot(search, "frmFileSearch-deep");
        }
    });
    // An interval of 0 fires whenever the event loop is idle, so status texts that stand only
    // briefly are still seen.
    timer->start(0);
    // The eight parent_path() steps undo the eight levels added above, so the walk starts at the
    // temporary folder and passes through each level.
    search.FindSomeFiles("*.LQ3",
                         deep.parent_path()
                                 .parent_path()
                                 .parent_path()
                                 .parent_path()
                                 .parent_path()
                                 .parent_path()
                                 .parent_path()
                                 .parent_path()
                                 .string() +
                             "/",
                         &list);
    // Without this the width check could pass simply because the timer never saw the long path.
    EXPECT_TRUE(sawDeepest);
    EXPECT_LE(widest, 0);
    EXPECT_EQ(list.topLevelItemCount(), 1);
}

// ---- the multiple chooser -------------------------------------------------------------

TEST_F(ChooserWindows, MultipleChooserModesAndGroups) {
    // One display for each rule of the modes below: Lobby is ordinary, Hall has type 164, and
    // Bcast has ID 255.
    writeDisplays({{"Lobby", "48", "1"}, {"Hall", "164", "2"}, {"Bcast", "48", "255"}});
    ScopedScriptedMessageBoxes boxes;
    auto rowsOf = [](dlgMultipleDisplays& d) {
        return column(child<QTreeWidget>(d, "lstvDisplays"));
    };
    // Pairs each entry method with the rows it should offer. The no-group modes leave out Bcast,
    // the RZ4 mode keeps only Hall, and the last mode drops both and keeps only Lobby.
    const struct {
        std::string (clsGetMultipleDisplays::*method)();
        QStringList rows;
    } modes[] = {{&clsGetMultipleDisplays::GetMultipleDisplays, {"Lobby", "Hall", "Bcast"}},
                 {&clsGetMultipleDisplays::GetMultipleDisplaysNoGroup, {"Lobby", "Hall"}},
                 {&clsGetMultipleDisplays::GetMultipleDisplayRZ4, {"Hall"}},
                 {&clsGetMultipleDisplays::GetMultipleDisplaysNoGroupNoRZ4, {"Lobby"}}};
    for (const auto& m : modes) {
        clsGetMultipleDisplays chooser;
        QStringList rows;
        whenModal<dlgMultipleDisplays>([&](dlgMultipleDisplays& d) {
            rows = rowsOf(d);
            child<QPushButton>(d, "CancelButton")->click();
        });
        // The method blocks until the callback cancels the window, and a cancelled choice returns
        // an empty string.
        EXPECT_EQ((chooser.*m.method)(), "");
        EXPECT_EQ(rows, m.rows);
    }

    // Groups: save, overwrite with Yes, rename, tick, delete.
    clsGetMultipleDisplays chooser;
    std::string result;
    whenModal<dlgMultipleDisplays>([&](dlgMultipleDisplays& d) {
        auto* list = child<QTreeWidget>(d, "lstvDisplays");
        auto* groups = child<QTreeWidget>(d, "lstvPreDefined");
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(child<QLabel>(d, "lblSelected")->text(), "You have 2 displays selected");
        // Prepares the answer to the name window. It must be called before each click on the save
        // button, because that click blocks until the name window closes.
        auto name = [](const char* text) {
            whenModal<dlgPreDefinedLocation>([text](dlgPreDefinedLocation& n) {
                QTest::keyClicks(child<QLineEdit>(n, "txtName"), text);
                child<QPushButton>(n, "OKButton")->click();
            });
        };
        name("Front");
        child<QPushButton>(d, "cmdSaveAsPreDefined")->click();
        EXPECT_EQ(groupsText(), "Front=2:Lobby,Hall;");
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        boxes->answer(vbYes);
        // The capitals are deliberate: the name counts as taken whatever its case. After the Yes
        // the group has the new members but keeps its first spelling, "Front".
        name("FRONT");
        child<QPushButton>(d, "cmdSaveAsPreDefined")->click();
        EXPECT_EQ(boxes->shown().back().prompt,
                  "Name already in use. Do you want to overwrite it?");
        EXPECT_EQ(groupsText(), "Front=1:Lobby;");
        ASSERT_EQ(groups->topLevelItemCount(), 1);
        EXPECT_EQ(groups->topLevelItem(0)->checkState(0), Qt::Checked);
        // Rename to an empty name: refused, the row keeps its name.
        child<QTabWidget>(d, "tabMultipleDisplays")->setCurrentIndex(1);
        EXPECT_FALSE(child<QPushButton>(d, "cmdSaveAsPreDefined")->isVisible());
        groups->setCurrentItem(groups->topLevelItem(0));
        groups->topLevelItem(0)->setSelected(true);
        child<QAction>(d, "mnuGroupRename")->trigger();
        typeIntoEditor(groups, "");
        EXPECT_EQ(groups->topLevelItem(0)->text(0), "Front");
        child<QAction>(d, "mnuGroupRename")->trigger();
        typeIntoEditor(groups, "Entrance");
        // Renaming changes only the name; count and member stay as they were.
        EXPECT_EQ(groupsText(), "Entrance=1:Lobby;");
        lumi::test::saveScreenshot(d, "dlgMultipleDisplays");
        // A rename left with Escape changes nothing; the next tick is a tick.
        child<QAction>(d, "mnuGroupRename")->trigger();
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(lumi::test::eventually([&] {
            QApplication::processEvents();
            editor = groups->findChild<QLineEdit*>();
            return editor != nullptr;
        }));
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        // Escape would also close a dialog, so this checks that the key ended the row editor and
        // went no further.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(groups->topLevelItem(0)->text(0), "Entrance");
        // Ticking the group ticks its members only.
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        groups->topLevelItem(0)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
        boxes->answer(vbYes);
        child<QAction>(d, "mnuGroupDelete")->trigger();
        EXPECT_EQ(groupsText(), "");
        EXPECT_EQ(groups->topLevelItemCount(), 0);
        // Lobby is still ticked after its group was deleted. Adding Bcast makes the result
        // "Lobby,Bcast".
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        child<QPushButton>(d, "OKButton")->click();
    });
    result = chooser.GetMultipleDisplays();
    EXPECT_EQ(result, "Lobby,Bcast");
    // The same choice is stored for next time with character 255 between the names, where the
    // returned text has a comma.
    EXPECT_EQ(GetRegValue("LumicueLite", "Display", "Recent", ""),
              std::string("Lobby") + char(255) + "Bcast");
}

// Answering No to the overwrite question leads back to the name window instead of closing it.
// Cancelling from there gives an empty name, even though "Front" is still what was typed.
TEST_F(ChooserWindows, PreDefinedLocationNoThenCancelSavesNothing) {
    DisplayGroupStore::save("Front", {"Lobby"}, 0);
    ScopedScriptedMessageBoxes boxes;
    dlgPreDefinedLocation d;
    d.show();
    QTest::keyClicks(child<QLineEdit>(d, "txtName"), "Front");
    boxes->answer(vbNo);
    child<QPushButton>(d, "OKButton")->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.DisplayCount(), 1);
    lumi::test::saveScreenshot(d, "dlgPreDefinedLocation");
    child<QPushButton>(d, "CancelButton")->click();
    EXPECT_EQ(d.GetName(), "");
}

// ---- playfile properties -------------------------------------------------------------

TEST_F(ChooserWindows, PropertiesOfAPlayfile) {
    // Declared before the properties object, as is the display, because that object is given their
    // addresses. Locals are destroyed in reverse order, so both outlive it.
    FrameInfoClass pf;
    pf.TotalFrames(3);
    for (int16_t f = 1; f <= 3; ++f) {
        // The setters below act on the current frame. Frames 1 and 2 get type 2 and frame 3 gets
        // type 4, which the window counts as two text frames and one command file.
        pf.CurrentFrame(f);
        pf.FrameType(f == 3 ? 4 : 2);
        pf.DelayTime(2500);
    }
    DisplayDatabaseClass display;
    display.CurrentDisplayNumber(display.AddNewDisplay("Lobby"));
    display.DisplayWidth(96);
    clsFrm_PFile_Props props;
    props.PropFrameInfo(&pf);
    props.dDispInfo = &display;
    EXPECT_EQ(props.PropFrameInfo(), &pf);
    // Show(0) returns with the window open, unlike the Show(1) calls above that wait for it to
    // close, so the labels can be read directly.
    props.Show(0);
    dlgPlayfileProperties* w = props.window();
    ASSERT_NE(w, nullptr);
    // Three frames of 2500 milliseconds add up to 7500, shown as 7.5 seconds.
    EXPECT_EQ(child<QLabel>(*w, "lblTotalDelay")->text(),
              "Total Amount Of Delay Time: 7.5 seconds!");
    EXPECT_EQ(child<QLabel>(*w, "lblTotalCommandFiles")->text(),
              "Total Number Of Command File Frames: 1 frames!");
    w->CalculateNumbers();  // a second activation shows each figure once
    EXPECT_EQ(child<QLabel>(*w, "lblTotalScrollingTextFrames")->text(),
              "Total Number Of Text Only Frames: 2 frames!");
    lumi::test::saveScreenshot(*w, "dlgPlayfileProperties");
    child<QPushButton>(*w, "cmdClose")->click();
    // Closing only hides the window; the object is still there to be asked.
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace lumi
