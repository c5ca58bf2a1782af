// The display setup wizard's windows, offscreen and driven by object name:
// the node address list dialog, and the wizard on the manual path to Finish
// with the display file, the last display, the remembered answers and the
// scheduler database rows it writes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "controls/nyxInternetSuite/nyxSimplePhone.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/wizard/NewDisplayBuilder.h"
#include "dialogs/wizard/dlgAddMultipleIDs.h"
#include "dialogs/wizard/dlgDisplayWizard.h"
#include "dialogs/wizard/tests/WizardTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/database/tests/SchedulerTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Searches the whole tree below w by object name and type. It uses EXPECT because ASSERT needs a
// function that returns void, so a missing child is reported by name and null is handed back.
template <class W = QWidget>
W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// ---- node address list dialog ------------------------------------------------------

void typeAndEnter(dlgAddMultipleIDs& d, const char* text) {
    // Real key events pass through the filters of the box, which setText would go around. Return
    // then adds the entry, as it does for a user.
    QLineEdit* edit = child<QLineEdit>(d, "cmbMultipleIDs");
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Reads from top to bottom, so comparing the result checks the order as well as the content.
QStringList listed(dlgAddMultipleIDs& d) {
    QStringList items;
    QListWidget* l = child<QListWidget>(d, "cmbMultipleIDsList");
    for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
    return items;
}

// The steps build on one another. "007" is listed as 7, so the "7" after it is a duplicate: it
// brings no message, but it is not added and stays in the box. 0 and 201 lie just outside the
// range and are refused with a message.
TEST(AddMultipleIDs, AddRefuseAndOrder) {
    ScopedScriptedMessageBoxes boxes;
    dlgAddMultipleIDs d;
    d.load("");
    struct Step {
        const char* typed;
        bool refused;
        const char* editAfter;
    } steps[] = {{"1", false, ""},   {"200", false, ""}, {"0", true, ""},   {"201", true, ""},
                 {"007", false, ""}, {"7", false, "7"},  {"a2", false, ""}, {"10", false, ""}};
    for (const Step& s : steps) {
        boxes->clear();
        // A duplicate leaves its text behind. Without this the 7 would run together with the next
        // entry and "a2" would become 72.
        child<QLineEdit>(d, "cmbMultipleIDs")->clear();
        typeAndEnter(d, s.typed);
        ASSERT_EQ(boxes->shown().size(), s.refused ? 1u : 0u) << s.typed;
        if (s.refused) {
            EXPECT_EQ(boxes->shown()[0].prompt, "The Display ID must be 1..200");
            EXPECT_EQ(boxes->shown()[0].title, "Display ID Error Notification");
        }
        EXPECT_EQ(child<QLineEdit>(d, "cmbMultipleIDs")->text(), s.editAfter) << s.typed;
    }
    // "a2": the letter never reaches the box.
    EXPECT_EQ(listed(d), (QStringList{"1", "10", "2", "200", "7"}));
    // text() joins the entries in list order, so the order by text rather than by number goes out
    // to the caller: 10 stands before 2.
    EXPECT_EQ(d.text(), "1,10,2,200,7");
    child<QToolButton>(d, "imgRemove")->click();  // nothing selected
    EXPECT_EQ(listed(d).size(), 5);
    // Row 1 is the 10, since the list is ordered as text.
    child<QListWidget>(d, "cmbMultipleIDsList")->setCurrentRow(1);
    child<QToolButton>(d, "imgRemove")->click();
    EXPECT_EQ(d.text(), "1,2,200,7");
}

// "12" comes before "3" because the first characters are compared.
TEST(AddMultipleIDs, LoadsInTextOrder) {
    dlgAddMultipleIDs d;
    d.load("3,12");
    EXPECT_EQ(listed(d), (QStringList{"12", "3"}));
    // A single address is no list of several, so the dialog starts empty. The two entries of the
    // earlier load are gone too.
    d.load("5");
    EXPECT_TRUE(listed(d).isEmpty());
}

// Runs GetIDs and acts on the dialog once it shows.
std::string getIDs(std::string ids, const std::function<void(dlgAddMultipleIDs&)>& act) {
    // GetIDs does not return until the dialog closes, so the action has to be queued first. The
    // timer fires once the dialog's own event loop runs, when the dialog is the active modal
    // window.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<dlgAddMultipleIDs*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
    // GetIDs changes the text in place. Here that is this function's own copy, which is returned
    // so that the caller sees what was kept.
    dlgAddMultipleIDs::GetIDs(ids);
    return ids;
}

// Just the OK button takes over the edits, and the result is then in text order: 5 added to "3,12"
// gives "12,3,5". Cancel, the close box and Escape give back the text as it came, its order
// included.
TEST(AddMultipleIDs, DoneCancelAndCloseBox) {
    EXPECT_EQ(getIDs("3,12",
                     [](dlgAddMultipleIDs& d) {
                         typeAndEnter(d, "5");
                         child<QPushButton>(d, "OKButton")->click();
                     }),
              "12,3,5");
    EXPECT_EQ(getIDs("3,12",
                     [](dlgAddMultipleIDs& d) {
                         typeAndEnter(d, "5");
                         child<QPushButton>(d, "CancelButton")->click();
                     }),
              "3,12");
    EXPECT_EQ(getIDs("3,12",
                     [](dlgAddMultipleIDs& d) {
                         typeAndEnter(d, "5");
                         d.close();
                     }),
              "3,12");
    EXPECT_EQ(getIDs("4,9", [](dlgAddMultipleIDs& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
              "4,9");
    // OK on an empty list is valid and yields an empty text.
    EXPECT_EQ(getIDs("", [](dlgAddMultipleIDs& d) { child<QPushButton>(d, "OKButton")->click(); }),
              "");
}

// ---- the wizard on the manual path -------------------------------------------------------

class WizardWindow : public ::testing::Test {
  protected:
    void SetUp() override { wizard::test::resetWizardState(); }
    void TearDown() override {
        wizard::test::resetWizardState();
        // A test that takes the write right away from the folder may stop early. Giving it back
        // here keeps the tests that follow from failing.
        fs::permissions(GetAppPath(), fs::perms::owner_all, fs::perm_options::add);
    }

    // Opens the wizard and walks the manual path to page 17.
    std::unique_ptr<dlgDisplayWizard> walkManualPath(const std::string& name) {
        auto w =
            std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
        w->show();
        // Focus has to move between the boxes for the rules on leaving a field to run, and that
        // needs an active window.
        QApplication::setActiveWindow(w.get());
        EXPECT_EQ(w->currentPage(), 0);
        child<QRadioButton>(*w, "optEnterdataManually")->click();
        QLineEdit* width = child<QLineEdit>(*w, "txtWidth");
        width->setFocus();
        // Selecting the shown value first makes the typed digits replace it rather than join it.
        width->selectAll();
        QTest::keyClicks(width, "163");
        // The index equals the address, so this picks address 4.
        child<QComboBox>(*w, "cmbDisplayID")->setCurrentIndex(4);
        std::vector<int> visited{w->currentPage()};
        QPushButton* next = child<QPushButton>(*w, "cmdNext");
        // The bound on the pages visited ends the loop when Next gets stuck or goes around in
        // circles. The comparison below then shows where it went.
        while (w->currentPage() != 12 && visited.size() < 20) {
            next->click();
            visited.push_back(w->currentPage());
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 6, 7, 5, 8, 9, 12}));
        EXPECT_EQ(w->fields().width, "160");  // rounded when the box lost the focus
        // The direct link makes 15 the connection page, and on the manual path 17 follows it.
        child<QRadioButton>(*w, "optDirectConnect")->click();
        next->click();
        EXPECT_EQ(w->currentPage(), 15);
        next->click();
        EXPECT_EQ(w->currentPage(), 17);
        EXPECT_TRUE(child<QPushButton>(*w, "cmdFinish")->isEnabled());
        EXPECT_FALSE(next->isEnabled());
        QLineEdit* box = child<QLineEdit>(*w, "txtNameOfDisplay");
        // The proposed name stays selected when the name given is empty, so a caller may type its
        // own name over it afterwards.
        box->selectAll();
        QTest::keyClicks(box, QString::fromStdString(name));
        return w;
    }
};

// Checks each place that a good Finish writes to: the display file, the last display, the
// remembered answers and the window place. A name of "12" is stored as "12#", and the last display
// has to use that stored form so that it can be found again.
TEST_F(WizardWindow, FinishOnTheManualPathWritesTheDisplay) {
    ScopedScriptedMessageBoxes boxes;
    auto w = walkManualPath("12");
    // Offered (the default database serves when none is configured), not ticked.
    EXPECT_TRUE(child<QCheckBox>(*w, "chkPCScheduler")->isVisibleTo(w.get()));
    EXPECT_FALSE(child<QCheckBox>(*w, "chkPCScheduler")->isChecked());
    QTest::keyClick(child<QLineEdit>(*w, "txtNameOfDisplay"), Qt::Key_Return);  // Finish
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->Cancelled());

    // A new object read from disk shows what was really written, not what the wizard holds in
    // memory.
    DisplayDatabaseClass db;
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
    const std::int16_t n = db.FindDisplayByName("12#");
    // Numbers start at 1, and the number has to be valid before it is made the current display.
    ASSERT_GE(n, 1);
    db.CurrentDisplayNumber(n);
    EXPECT_EQ(db.DisplayWidth(), 160);
    EXPECT_EQ(db.DisplayIDs(), "4");
    EXPECT_EQ(db.ConnectionMethod(), 1);
    EXPECT_EQ(db.CommPort(), "/dev/ttyS0");
    EXPECT_EQ(db.BaudRate(), "19200");
    EXPECT_EQ(GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", ""), "12#");
    EXPECT_EQ(wizard::test::wizardAnswer("ManualRetrieve"), "True");
    EXPECT_EQ(wizard::test::wizardAnswer("UseDirect"), "True");
    EXPECT_EQ(wizard::test::wizardAnswer("DisplayWidth"), "160");
    EXPECT_TRUE(wizard::test::placeStored());

    // The next run starts where this one ended, with the next free name.
    auto again =
        std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
    again->show();
    EXPECT_TRUE(child<QRadioButton>(*again, "optEnterdataManually")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*again, "optDirectConnect")->isChecked());
    // The file holds just "12#", so number 1 is still free. The typed name is not among the
    // answers that come back.
    EXPECT_EQ(child<QLineEdit>(*again, "txtNameOfDisplay")->text(), "Display #1");
    again->reject();
}

// Names count as equal without regard to letter case, so LOBBY clashes with Lobby. The wizard
// stays on page 17 with its answers, where the user can change the name and press Finish again.
TEST_F(WizardWindow, DuplicateNameKeepsTheWizardOpen) {
    DisplayDatabaseClass db;
    (void)db.AddNewDisplay("Lobby");
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
    ScopedScriptedMessageBoxes boxes;
    auto w = walkManualPath("LOBBY");
    child<QPushButton>(*w, "cmdFinish")->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Error saving Data! Display Name must be unique!");
    EXPECT_EQ(boxes->shown()[0].title, "Display Wizard Add Display Error!");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentPage(), 17);
    // The answers are remembered after the display is stored, so a refused name leaves none
    // behind.
    EXPECT_EQ(wizard::test::wizardAnswer("ManualRetrieve"), "<absent>");
}

// Finish stops at the first failure. The damaged file has to keep its bytes exactly, and neither
// the last display nor the answers may be touched.
void expectNothingWrittenButTheFile(const std::string& fileBefore) {
    EXPECT_EQ(lumi::test::readBytes(wizard::test::displayFile()), fileBefore);
    EXPECT_EQ(GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "<absent>"), "<absent>");
    EXPECT_EQ(wizard::test::wizardAnswer("ManualRetrieve"), "<absent>");
}

TEST_F(WizardWindow, UnreadableDisplayFileStopsFinish) {
    // Planted before the wizard opens, so the file is met twice: when a name is proposed and again
    // when Finish wants to add to it.
    wizard::test::writeDisplayFileBytes("\x01\x02 not a display list");
    ScopedScriptedMessageBoxes boxes;
    auto w = walkManualPath("Hall");
    child<QPushButton>(*w, "cmdFinish")->click();
    EXPECT_FALSE(boxes->shown().empty());  // the display list said why
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentPage(), 17);
    expectNothingWrittenButTheFile("\x01\x02 not a display list");
}

TEST_F(WizardWindow, FolderThatCannotBeWrittenStopsFinish) {
    ScopedScriptedMessageBoxes boxes;
    // The walk happens while the folder can still be written, so Finish is the step that meets the
    // failure.
    auto w = walkManualPath("Hall");
    const std::string appPath = GetAppPath();
    // Remembered so that the setting can be put back whichever branch runs.
    const std::string appSetting = GetRegValue("Lumicue3", "Settings", "AppPath", "");
    if (geteuid() != 0) {
        fs::permissions(appPath,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    } else {  // root writes into a read-only folder: use a folder below a plain file
        // No folder can be made below a plain file, whatever rights the user has, so writing there
        // fails for root as well.
        const fs::path plain = lumi::test::makeTempDir("blocked") / "plain";
        lumi::test::writeBytes(plain, "x");
        SetRegValue("Lumicue3", "Settings", "AppPath", (plain / "app").string());
    }
    child<QPushButton>(*w, "cmdFinish")->click();
    // Both are put back before the checks, because the display file path and the later tests
    // depend on the real folder.
    fs::permissions(appPath, fs::perms::owner_all, fs::perm_options::add);
    SetRegValue("Lumicue3", "Settings", "AppPath", appSetting);
    EXPECT_FALSE(boxes->shown().empty());  // the display list said why
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentPage(), 17);
    EXPECT_FALSE(fs::exists(wizard::test::displayFile()));
    EXPECT_EQ(GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "<absent>"), "<absent>");
    EXPECT_EQ(wizard::test::wizardAnswer("ManualRetrieve"), "<absent>");
}

// Cancelling must leave no display and no answers, but the window place is kept so that the wizard
// opens there again.
TEST_F(WizardWindow, CancelWritesOnlyThePlace) {
    for (int page : {0, 9, 17}) {
        // The round before stored a place, which would spoil the check that none is there yet.
        wizard::test::resetWizardState();
        auto w = page == 17
                     ? walkManualPath("Hall")
                     : std::make_unique<dlgDisplayWizard>(std::vector<std::string>{}, nullptr);
        w->show();
        while (w->currentPage() < page && child<QPushButton>(*w, "cmdNext")->isEnabled())
            child<QPushButton>(*w, "cmdNext")->click();
        // The place is written on closing, not while the pages change.
        EXPECT_FALSE(wizard::test::placeStored());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_TRUE(w->Cancelled()) << page;
        EXPECT_FALSE(fs::exists(wizard::test::displayFile()));
        EXPECT_EQ(wizard::test::wizardAnswer("ManualRetrieve"), "<absent>");
        EXPECT_TRUE(wizard::test::placeStored());
    }
}

// Choosing addresses through the button moves between the two forms: several go into the list with
// the box on its entry for many, and one goes into the box with the list empty.
TEST_F(WizardWindow, MultipleIdButton) {
    ScopedScriptedMessageBoxes boxes;
    dlgDisplayWizard w(std::vector<std::string>{}, nullptr);
    w.show();
    QPushButton* button = child<QPushButton>(w, "cmdMultipleIDS");
    auto answer = [&](const std::vector<const char*>& typed) {
        // Queued before the click further down, which does not return until the dialog is closed.
        // typed is copied because this runs later, inside the dialog's event loop.
        QTimer::singleShot(0, [typed] {
            auto* d = qobject_cast<dlgAddMultipleIDs*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The dialog opens with the earlier addresses. Removing row 0 until the count is zero
            // works while the list shrinks, whereas a running index would skip entries.
            for (QListWidget* l = child<QListWidget>(*d, "cmbMultipleIDsList"); l->count() > 0;) {
                l->setCurrentRow(0);
                child<QToolButton>(*d, "imgRemove")->click();
            }
            for (const char* id : typed) typeAndEnter(*d, id);
            child<QPushButton>(*d, "OKButton")->click();
        });
        button->click();
    };
    answer({"3", "5", "9"});
    EXPECT_EQ(child<QComboBox>(w, "cmbDisplayID")->currentText(), "Use Multiple ID's");
    EXPECT_EQ(child<QListWidget>(w, "lstMultipleIDS")->count(), 3);
    EXPECT_EQ(wizard::NewDisplayBuilder::displayIds(w.fields()), "3,5,9");
    answer({"7"});
    EXPECT_EQ(child<QComboBox>(w, "cmbDisplayID")->currentText(), "7");
    EXPECT_EQ(child<QListWidget>(w, "lstMultipleIDS")->count(), 0);
    EXPECT_EQ(wizard::NewDisplayBuilder::displayIds(w.fields()), "7");
    // Going from three addresses to one through the dialog asks nothing, unlike choosing one in
    // the list of addresses, because here the user has just edited the list itself.
    EXPECT_TRUE(boxes->shown().empty());
    w.reject();
}

TEST_F(WizardWindow, TypedPhoneNumberSurvivesOtherChoices) {
    ScopedScriptedMessageBoxes boxes;
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
    w->show();
    child<QRadioButton>(*w, "optEnterdataManually")->click();
    // Jumps to the modem page without walking there. The manual choice above still counts, so Next
    // leads from 13 to 17 and skips 16.
    w->ShowFrame(13);
    // Sets the number in the control, so the test depends on the wizard taking it over from there
    // before anything else redraws the page.
    child<nyxSimplePhone>(*w, "nyxSimplePhone1")->SetPhoneNumber("555-2222");
    child<QCheckBox>(*w, "chkDisplaySupportShades")->click();  // any other answer
    child<QPushButton>(*w, "cmdNext")->click();
    ASSERT_EQ(w->currentPage(), 17);
    child<QPushButton>(*w, "cmdFinish")->click();
    DisplayDatabaseClass db;
    ASSERT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
    // The proposed name was left alone, so the record is found under it.
    db.CurrentDisplayNumber(db.FindDisplayByName("Display #1"));
    EXPECT_EQ(db.PhoneNumber(), "555-2222");
    EXPECT_EQ(db.ConnectionMethod(), 3);
    EXPECT_EQ(db.CommPort(), "/dev/ttyS0");
    // Follows from the shades box clicked above, which turns the type from 0 to 160.
    EXPECT_EQ(db.DisplayType(), "160");
    EXPECT_EQ(wizard::test::wizardAnswer("ModemPhoneNumber"), "555-2222");
}

// Keys typed with the caret inside a box land at the caret, and stay undoable.
struct TypedInside {
    const char* box;
    int page;
    const char* start;
    int caret;
    const char* typed;
    const char* result;
};

// gtest finds this through the namespace of the type and prints the box name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const TypedInside& c, std::ostream* out) { *out << c.box; }

// WizardWindow is already a gtest fixture, so just the parameter interface is added. TestWithParam
// would bring in a second Test base.
class WizardTyping : public WizardWindow, public ::testing::WithParamInterface<TypedInside> {};

// Guards against a filter that puts the text back with setText after a key. In Qt that sends the
// caret to the end and clears the undo history, so both are checked besides the text.
TEST_P(WizardTyping, KeysLandAtTheCaret) {
    const TypedInside& c = GetParam();
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    child<QRadioButton>(*w, "optEnterdataManually")->click();
    w->ShowFrame(c.page);
    QLineEdit* box = child<QLineEdit>(*w, c.box);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, c.start);
    // Moved away from the end, where a caret that jumps could not be told from one that stays.
    box->setCursorPosition(c.caret);
    QTest::keyClicks(box, c.typed);
    EXPECT_EQ(box->text(), c.result);
    // The caret must stand right behind the typed keys: 12 typed at position 1 of "80" gives 8120
    // with the caret at 3.
    EXPECT_EQ(box->cursorPosition(), c.caret + static_cast<int>(std::strlen(c.typed)));
    EXPECT_TRUE(box->isUndoAvailable());
    w->reject();
}

// The texts are what stands in the box while it still has the focus. 1126 is no multiple of 8 and
// is left alone, since the size rule runs on leaving the box.
const TypedInside kTypedInside[] = {
    {"txtNameOfDisplay", 17, "Display #1", 0, "AB", "ABDisplay #1"},
    {"txtWidth", 1, "80", 1, "12", "8120"},
    {"txtHeight", 1, "16", 1, "12", "1126"},
    {"txtSocketPort", 14, "301", 1, "12", "31201"},
    {"txtGetDispID", 16, "5", 0, "12", "125"},
};

// The box names have just letters and digits, as gtest demands of test names, and they tell the
// cases apart in the output.
INSTANTIATE_TEST_SUITE_P(Boxes, WizardTyping, ::testing::ValuesIn(kTypedInside),
                         [](const auto& info) { return std::string(info.param.box); });

// A page's first line of text takes the focus as Tab gives it, its text
// selected: what the user types replaces the shown value.
TEST_F(WizardWindow, APageStartsOnItsFirstFieldSelected) {
    ScopedScriptedMessageBoxes boxes;
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    // Without an active window Qt reports no focus widget, and the checks below would compare with
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    child<QRadioButton>(*w, "optEnterdataManually")->click();
    QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return (w->currentPage()) == (1); }))
        << "w->currentPage() == 1";
    QLineEdit* width = child<QLineEdit>(*w, "txtWidth");
    ASSERT_EQ(QApplication::focusWidget(), width);
    EXPECT_FALSE(width->text().isEmpty());
    EXPECT_EQ(width->selectedText(), width->text());
    // Sent to whatever has the focus rather than to the width box, so it follows the user's real
    // typing. The digits replace the old value because it was selected.
    QTest::keyClicks(QApplication::focusWidget(), "128");
    EXPECT_EQ(width->text(), "128");
    EXPECT_EQ(w->fields().width, "128");
    // So on every page Next reaches that starts in a line of text.
    QPushButton* next = child<QPushButton>(*w, "cmdNext");
    // Goes on until Next is disabled, at most 20 steps. Pages whose focus is on another kind of
    // control are passed over without a check.
    for (int steps = 0; steps < 20 && next->isEnabled(); ++steps) {
        next->click();
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            EXPECT_EQ(line->selectedText(), line->text())
                << "page " << w->currentPage() << ' ' << line->objectName().toStdString();
        }
    }
    w->reject();
}

// What typing refuses, a paste leaves out too.
struct PastedCase {
    const char* box;
    int page;
    const char* pasted;
    const char* kept;
};

void PrintTo(const PastedCase& c, std::ostream* out) { *out << c.box; }

class WizardPaste : public WizardWindow, public ::testing::WithParamInterface<PastedCase> {};

// The paste is filtered character by character, not refused as a whole: "1a2-8" in the width box
// leaves 128. All the old text is selected first, so nothing of it mixes with the result.
TEST_P(WizardPaste, KeepsWhatTypingLetsIn) {
    const PastedCase& c = GetParam();
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    child<QRadioButton>(*w, "optEnterdataManually")->click();
    w->ShowFrame(c.page);
    QLineEdit* box = child<QLineEdit>(*w, c.box);
    box->setFocus();
    box->selectAll();
    // Set just before the paste, because the clipboard is shared by the whole application and
    // keeps what an earlier case put there.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.kept));
    if (std::strcmp(c.box, "txtNameOfDisplay") == 0) {
        // The name has to reach the fields in its filtered form too, since the record is built
        // from them and not from the box.
        EXPECT_EQ(w->fields().name, c.kept);
    }
    w->reject();
}

// The port box keeps the point but not the letter, so "3.0x1" becomes 3.01. The name loses its
// quotes, comma, semicolon and bar but keeps its spaces.
const PastedCase kPasted[] = {
    {"txtNameOfDisplay", 17, "North, \"Gate\"; A|B", "North Gate AB"},
    {"txtWidth", 1, "1a2-8", "128"},
    {"txtHeight", 1, "1 6", "16"},
    {"txtSocketPort", 14, "3.0x1", "3.01"},
    {"txtGetDispID", 16, "4,2", "42"},
};

INSTANTIATE_TEST_SUITE_P(Boxes, WizardPaste, ::testing::ValuesIn(kPasted),
                         [](const auto& info) { return std::string(info.param.box); });

// The direct port is set to 38400 and its start value is 19200. The 9600 in the message can
// therefore have come from neither of them, and must be the modem's own.
TEST_F(WizardWindow, ConfigureShowsTheModemLineSpeedNotTheDirectPorts) {
    ScopedScriptedMessageBoxes boxes;
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
    w->show();
    child<QRadioButton>(*w, "optEnterdataManually")->click();
    w->ShowFrame(15);
    QComboBox* baud = child<QComboBox>(*w, "cmbDirectPortBaudRate");
    baud->setCurrentIndex(baud->findText("38400"));
    w->ShowFrame(13);
    child<QPushButton>(*w, "cmdConfigureModem")->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Modem: /dev/ttyS0\nLine: 9600,N,8,1");
    w->reject();
}

// Answers the port question from a queue and runs `atQuestion` while it is up
// (a window manager: no window has the focus, the pointer over the question).
class QuestionAtPress : public MessageBoxHandler {
  public:
    // Runs inside msgBox before the answer is returned, so it can change focus and pointer while
    // the caller is still waiting.
    std::function<void()> atQuestion;
    std::vector<int> answers;
    // Serves both as the count the test checks and as the index of the next answer.
    int asked = 0;
    int msgBox(const std::string&, int, const std::string&) override {
        if (atQuestion) atQuestion();
        // A question beyond the queue is answered No, so an unexpected one shows up in the count
        // rather than reading past the end.
        const int a = asked < static_cast<int>(answers.size()) ? answers[asked] : vbNo;
        ++asked;
        return a;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& defaultText) override {
        return defaultText;
    }
};

// The port question comes up while Next is pressed and takes the press's
// release: the page moves on once, whatever the answer (as Alt+N does), also
// when no control has the focus while the question closes and the pointer
// has left the button.
TEST_F(WizardWindow, ThePortQuestionDoesNotSwallowNext) {
    struct Case {
        int answer;
        bool focusLost;
        const char* port;
    } cases[] = {
        {vbYes, false, "3005"}, {vbNo, false, "3001"}, {vbYes, true, "3005"}, {vbNo, true, "3001"}};
    for (const Case& c : cases) {
        auto handler = std::make_shared<QuestionAtPress>();
        handler->answers = {c.answer};
        // The handler is shared by the whole process, so each round puts in a fresh one and sets
        // the headless one back at its end.
        setMessageBoxHandler(handler);
        auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{}, nullptr);
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        child<QRadioButton>(*w, "optEnterdataManually")->click();
        w->ShowFrame(14);
        QLineEdit* port = child<QLineEdit>(*w, "txtSocketPort");
        port->setFocus();
        port->selectAll();
        // Differs from the 3001 the box held on arrival, so leaving it must raise the question.
        QTest::keyClicks(port, "3005");
        auto* next = child<QPushButton>(*w, "cmdNext");
        if (c.focusLost)
            handler->atQuestion = [&] {
                // Clears the focus and takes the pointer off the button, so neither can be what
                // moves the page on afterwards.
                if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
                QCursor::setPos(w->mapToGlobal(QPoint(-200, -200)));
            };
        const int before = w->currentPage();
        // Just the press is sent. It takes the focus from the port box, and that raises the
        // question before the button could see a release.
        QTest::mousePress(next, Qt::LeftButton);  // the release goes to the question
        EXPECT_EQ(handler->asked, 1) << c.answer << c.focusLost;
        // The move may come in a later turn of the event loop, after the question has closed, so
        // the page is polled rather than read at once.
        ASSERT_TRUE(lumi::test::eventually([&] { return w->currentPage() != before; }))
            << c.answer << " " << c.focusLost;
        const int after = w->currentPage();
        // The button got no release, so it has to be set free by other means or it would stay
        // drawn as pressed.
        EXPECT_FALSE(next->isDown());
        EXPECT_EQ(w->fields().socketPort, c.port);
        // Once: a later turn of the event loop moves nothing.
        QTest::qWait(50);
        EXPECT_EQ(w->currentPage(), after);
        w->reject();
        setMessageBoxHandler(std::make_shared<HeadlessMessageBoxes>());
    }
}

// A port confirmed with Yes is the port in force: Back to its page and on
// again asks nothing and keeps it; a later change answered No puts back the
// confirmed port, not the default.
TEST_F(WizardWindow, AConfirmedPortIsNotAskedAgain) {
    ScopedScriptedMessageBoxes boxes;
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{}, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    child<QRadioButton>(*w, "optLanConnect")->click();  // Back from identifying leads here
    w->ShowFrame(14);
    QLineEdit* port = child<QLineEdit>(*w, "txtSocketPort");
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "3174");
    // Queued before Alt+N, since the question comes up while that key is being handled.
    boxes->answer(vbYes);
    const int page = w->currentPage();
    QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return w->currentPage() != page; }));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(w->fields().socketPort, "3174");
    // Two rounds, because each arrival on the page takes note of the port anew and the confirmed
    // one has to survive that more than once.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(lumi::test::eventually([&] { return w->currentPage() == page; }));
        port->setFocus();  // Back gives the page's first control; the user goes to the port
        QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
        ASSERT_TRUE(lumi::test::eventually([&] { return w->currentPage() != page; }));
        // The boxes are not cleared in this test, so the count stays at the one question of the
        // first time.
        EXPECT_EQ(boxes->shown().size(), 1u) << round;
        EXPECT_EQ(w->fields().socketPort, "3174") << round;
        EXPECT_EQ(port->text(), "3174") << round;
    }
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return w->currentPage() == page; }));
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "3175");
    // 3175 is a real change and is asked about, which makes two questions in all. The No brings
    // back 3174, the port held on arrival.
    boxes->answer(vbNo);
    QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return w->currentPage() != page; }));
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(w->fields().socketPort, "3174");
    w->reject();
}

TEST_F(WizardWindow, AltKeysPressNextAndBack) {
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{}, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    child<QRadioButton>(*w, "optEnterdataManually")->click();
    // A button's key presses it the way a click shows: a moment later.
    QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return (w->currentPage()) == (1); }))
        << "w->currentPage() == 1";
    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(lumi::test::eventually([&] { return (w->currentPage()) == (0); }))
        << "w->currentPage() == 0";
    w->reject();
}

// Return in a Qt dialog normally presses the default button. On page 0 Finish is disabled, so the
// key must neither close the wizard nor turn the page, and Back is closed on the first page.
TEST_F(WizardWindow, EnterOnlyPressesAnEnabledFinish) {
    auto w = std::make_unique<dlgDisplayWizard>(std::vector<std::string>{}, nullptr);
    w->show();
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->currentPage(), 0);
    EXPECT_FALSE(child<QPushButton>(*w, "cmdPrev")->isEnabled());
    w->reject();
}

// ---- Finish with the scheduler database ------------------------------------------------

enum class Engine { SQLite, PostgreSQL };

// Runs the same Finish against both database engines, so that a statement which suits just one of
// them is found.
class WizardScheduler : public WizardWindow, public ::testing::WithParamInterface<Engine> {};

TEST_P(WizardScheduler, FinishRegistersTheDisplay) {
    std::string location;
    std::unique_ptr<lumi::test::ScratchDatabase> scratch;
    if (GetParam() == Engine::PostgreSQL) {
        // A schema of its own: other tests use the server at the same time.
        scratch = std::make_unique<lumi::test::ScratchDatabase>(lumi::test::DbEngine::PostgreSQL);
        // Without a server just this variant is skipped, and the SQLite one still runs.
        if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
        location = scratch->location();
    } else {
        location = (lumi::test::makeTempDir("wizarddb") / "admin.db").string();
    }
    SetRegValue("LumicueLite", "Database", "AdminLocation", location);
    // The apostrophe would break a statement put together by pasting text. The random tail keeps
    // the name apart from rows of other runs.
    const std::string name = "O'Hare 7|" + std::to_string(std::random_device{}() % 100000);
    {
        // The inner block closes this connection before the wizard opens its own. A row of the
        // same name is already there, so Finish has to replace its content and not fail or add a
        // second one.
        SchedulerDatabase db;
        ASSERT_TRUE(db.open(location).ok());
        SchedulerDisplayRecord old;
        old.name = name;
        old.displayType = "3";
        ASSERT_TRUE(db.registerDisplay(old, false).ok());
    }
    ScopedScriptedMessageBoxes boxes;
    // An empty name leaves the proposed one selected, and the keys sent next replace it.
    auto w = walkManualPath("");
    QTest::keyClicks(child<QLineEdit>(*w, "txtNameOfDisplay"), QString::fromStdString("O'Hare 7"));
    // The bar is filtered out when typed: set the rest as code would.
    w->fields().name = name;
    // Setting a field in code does not change the window by itself. sync brings the controls in
    // line before Finish is pressed.
    w->sync();
    QCheckBox* scheduler = child<QCheckBox>(*w, "chkPCScheduler");
    ASSERT_TRUE(scheduler->isVisibleTo(w.get()));
    scheduler->click();
    child<QPushButton>(*w, "cmdFinish")->click();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_FALSE(w->Cancelled());

    SchedulerDatabase db;
    ASSERT_TRUE(db.open(location).ok());
    auto row = db.display(name);
    ASSERT_TRUE(row.ok()) << row.status().text();
    ASSERT_TRUE(row->has_value());
    EXPECT_EQ((*row)->displayId, name);
    EXPECT_EQ((*row)->displayWidth, 160);
    EXPECT_EQ((*row)->displayAddress, "4");
    EXPECT_EQ((*row)->enabled, "Enabled");
    auto users = db.userDisplays(wizard::kSchedulerUser);
    ASSERT_TRUE(users.ok());
    // Counts the rows of this display for the scheduler user. Registering a display that was
    // already there must not link it twice.
    int count = 0;
    for (const UserDisplayRow& u : *users) count += u.displayId == name;
    EXPECT_EQ(count, 1);
    (void)db.deleteDisplay(name);
}

INSTANTIATE_TEST_SUITE_P(Engines, WizardScheduler,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) {
                             return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

// The row must carry the name as the display file stores it, "12#" for a typed "12". Otherwise the
// scheduler and the last display would name two different displays.
TEST_F(WizardWindow, SchedulerRowCarriesTheStoredName) {
    const std::string location = (lumi::test::makeTempDir("wizarddb") / "admin.db").string();
    {
        // Opened and closed again within the block, so that the file exists by the time the wizard
        // looks for it.
        SchedulerDatabase made;  // the configured database is there
        ASSERT_TRUE(made.open(location).ok());
    }
    SetRegValue("LumicueLite", "Database", "AdminLocation", location);
    ScopedScriptedMessageBoxes boxes;
    auto w = walkManualPath("12");
    child<QCheckBox>(*w, "chkPCScheduler")->click();
    child<QPushButton>(*w, "cmdFinish")->click();
    EXPECT_TRUE(boxes->shown().empty());
    SchedulerDatabase db;
    ASSERT_TRUE(db.open(location).ok());
    auto rows = db.displays();
    ASSERT_TRUE(rows.ok());
    // Exactly one row, which rules out a second one under the name as typed.
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().displayId, "12#");
    EXPECT_EQ(GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", ""), "12#");
}

// One rule for the suite: with no database configured the default one is
// made where every component looks; a configured one that is missing is an
// error and is never made.
TEST_F(WizardWindow, SchedulerDatabaseMissingIsMadeOnlyWhenItIsTheDefault) {
    const std::string missing = (lumi::test::makeTempDir("wizarddb") / "admin.db").string();
    // The location is configured but there is no file at it, as after a lost drive or a mistyped
    // path.
    SetRegValue("LumicueLite", "Database", "AdminLocation", missing);
    {
        ScopedScriptedMessageBoxes boxes;
        auto w = walkManualPath("Gate");
        child<QCheckBox>(*w, "chkPCScheduler")->click();
        child<QPushButton>(*w, "cmdFinish")->click();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].title, "Open OLEDB");
        // The message has to name the missing path, so that the user can tell which setting to
        // look at.
        EXPECT_NE(boxes->shown()[0].prompt.find(missing), std::string::npos);
        EXPECT_FALSE(fs::exists(missing)) << "a configured database is never made";
    }
    // An empty location counts as none configured, which brings the default database into force.
    SetRegValue("LumicueLite", "Database", "AdminLocation", "");
    const fs::path admin = DatabaseLocation::defaultLocation();
    // Removed first, so that finding the row later proves this Finish made the file.
    fs::remove(admin);
    {
        ScopedScriptedMessageBoxes boxes;
        // Uses another name than above, so the rule of unique names cannot be what stops this
        // Finish.
        auto w = walkManualPath("Door");
        QCheckBox* scheduler = child<QCheckBox>(*w, "chkPCScheduler");
        ASSERT_TRUE(scheduler->isVisibleTo(w.get())) << "the default database serves";
        scheduler->click();
        child<QPushButton>(*w, "cmdFinish")->click();
        EXPECT_TRUE(boxes->shown().empty());
    }
    SchedulerDatabase db;
    // Opens by way of the shared rule rather than a path, and the next check confirms that it ends
    // up at the default location.
    ASSERT_TRUE(db.openShared().ok());
    EXPECT_EQ(db.describeLocation(), admin.string());
    auto row = db.display("Door");
    ASSERT_TRUE(row.ok());
    EXPECT_TRUE(row->has_value());
    // Closed before the file is removed, so that no open connection still holds it.
    db.close();
    fs::remove(admin);
}

TEST_F(WizardWindow, WrapperReportsCancel) {
    clsFrm_Disp_Wiz wrapper;
    // Show(1) does not return until the wizard closes, so the click on Cancel is queued ahead of
    // it.
    QTimer::singleShot(0, [] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->findChild<QPushButton*>("cmdCancelButton"), nullptr);
        w->findChild<QPushButton*>("cmdCancelButton")->click();
    });
    wrapper.Show(1);
    EXPECT_TRUE(wrapper.IsCancelled());
    wrapper.Show(0);  // usable only modally: shown and closed at once
    // The result belongs to the latest Show, so the cancel before it does not linger.
    EXPECT_FALSE(wrapper.IsCancelled());
    EXPECT_FALSE(fs::exists(wizard::test::displayFile()));
}

// A scheduler that cannot be reached is reported in one box, but it does not undo the Finish: the
// wizard closes as accepted and the answers are remembered.
TEST_F(WizardWindow, SchedulerThatDoesNotOpenShowsItsText) {
    // Nothing is expected to listen on this local port, so the attempt fails without a real
    // server, and the timeout keeps the wait short.
    SetRegValue("LumicueLite", "Database", "AdminLocation",
                "postgresql://nobody@127.0.0.1:1/none?connect_timeout=1");
    ScopedScriptedMessageBoxes boxes;
    auto w = walkManualPath("Hall");
    child<QCheckBox>(*w, "chkPCScheduler")->click();
    child<QPushButton>(*w, "cmdFinish")->click();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Open OLEDB");
    EXPECT_FALSE(boxes->shown()[0].prompt.empty());
    EXPECT_FALSE(w->Cancelled());  // the display stays saved
    EXPECT_EQ(wizard::test::wizardAnswer("ManualRetrieve"), "True");
}

// ---- a picture of every page ------------------------------------------------------------

TEST_F(WizardWindow, EveryPageDraws) {
    // Saved where LUMI_SCREENSHOT_DIR names, else in a temporary folder.
    const QString folder = lumi::test::screenshotFolder();
    const fs::path out =
        folder.isEmpty() ? lumi::test::makeTempDir("wizardshots") : fs::path(folder.toStdString());
    // Makes the folder when the one named does not exist yet. One that is already there is no
    // error.
    fs::create_directories(out);
    auto w = std::make_unique<dlgDisplayWizard>(
        std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}, nullptr);
    w->show();
    // Turns on the answers that bring out extra controls, so that the pictures show them as well.
    // sync is needed because the fields are set in code.
    w->fields().lightSensor(true);
    w->fields().tempProbe(true);
    w->sync();
    // Goes by page number and not by Next, because no single set of answers leads through all the
    // pages.
    for (int page = 0; page < wizard::kPageCount; ++page) {
        w->ShowFrame(page);
        // Lets the pending layout and paint events run, so the picture shows the finished page.
        QApplication::processEvents();
        const QImage shot = w->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(
            (out / ("wizard-page" + std::to_string(page) + ".png")).string())));
    }
    dlgAddMultipleIDs ids;
    ids.load("3,12,150");
    // Shown without a modal loop, so the test can go on and take the picture itself.
    ids.show();
    QApplication::processEvents();
    EXPECT_TRUE(
        ids.grab().save(QString::fromStdString((out / "wizard-addMultipleIDs.png").string())));
    w->reject();
}

}  // namespace
}  // namespace lumi
