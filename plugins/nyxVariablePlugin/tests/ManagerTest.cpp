// The Variable Manager: its show, store and undo rules, pasting a link, the
// update without prompts, and its small windows (editor, View All, settings).

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/VariableDialogs.h"
#include "plugins/nyxVariablePlugin/VariableManager.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/dlgVariables.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Drives the manager's store, tabs and Qt windows with key strokes and clicks, then compares
// widgets, stored strings and registry values with fixed expectations. The fixture gives each test
// deleted registry keys and a fresh temporary folder that serves as both library and data folder.
// Several tests fill a store first, open a window on it, act on widgets found by object name and
// read the result back. Message boxes land in a list, and a handler for a window that a call opens
// is registered before that call.
constexpr const char* kApp = "Lumicue3";
constexpr const char* kSection = "VariablePlugin";

// Takes the row counted from 1, as in a cell name, and always writes to column B. The assertions
// return only from this helper, so a caller goes on after a failure here.
void writeWorkbook(const fs::path& file, int row, const std::string& text) {
    lxw_workbook* book = workbook_new(file.c_str());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Variables");
    // The library counts rows and columns from 0: row 22 becomes index 21, and column index 1 is
    // B, so the text lands in B22.
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1), 1, text.c_str(), nullptr);
    // Closing is what writes the file to disk, so nothing can read the workbook before this
    // succeeds.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Shared start for the tests below. The scripted message boxes are a member, so they are in place
// before SetUp runs and collect what a whole test shows.
class Manager : public testing::Test {
  protected:
    // Deletes both registry keys so that settings written by one test cannot change the defaults
    // another one expects.
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\LumicueLite");
        folder = test::makeTempDir("manager");
        clsVariableAccess::setLibraryFolder(folder.string());
        // Reads back the library folder set on the line before, so these two calls must keep their
        // order.
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }
    fs::path folder;
    ScopedScriptedMessageBoxes boxes;
};

// Passes stored strings through Show and Store. A value outside its list is shown as a default or
// a limit, and storing the view then replaces the bad string: colour "9" is shown as 7 and comes
// back as "7".
TEST_F(Manager, ShowingChoosesListEntriesAndStoringWritesTheirNumbers) {
    struct Case {
        int16_t n;
        const char* color;
        const char* blink;
        const char* maxLength;
        int shownColor, shownBlink, shownMax;
    };
    // Variables 1 to 20 are text and 21 to 180 are cell variables, so a length of "300" shows as
    // 250 for number 1 but as 58 for number 21. Empty and non-numeric strings fall back to 7, 2
    // and the longest length. "2.5" gives colour 7, so it is not cut to 2.
    const Case cases[] = {
        {1, "9", "0", "300", 7, 2, 250},  {2, "3", "1", "12", 3, 1, 12},
        {3, "", "x", "", 7, 2, 250},      {21, "1", "2", "300", 1, 2, 58},
        {22, "2.5", "2", "40", 7, 2, 40},
    };
    clsVariableAccess store;
    VariableTab text(store, false), cell(store, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        store.VariableColor(c.n, c.color);
        store.VariableBlink(c.n, c.blink);
        store.VariableMaxLength(c.n, c.maxLength);
        // The edition decides which tab owns a number; the limits expected in the table hold only
        // for the matching tab.
        VariableTab& tab = store.edition().isText(c.n) ? text : cell;
        const VariableFields f = tab.Show(c.n, nullptr);
        EXPECT_EQ(f.color, c.shownColor);
        EXPECT_EQ(f.blink, c.shownBlink);
        EXPECT_EQ(f.maxLength, c.shownMax);
        tab.Store(f);
        EXPECT_EQ(store.VariableColor(c.n), std::to_string(c.shownColor));
        EXPECT_EQ(store.VariableBlink(c.n), std::to_string(c.shownBlink));
        EXPECT_EQ(store.VariableMaxLength(c.n), std::to_string(c.shownMax));
    }
    EXPECT_EQ(text.entries().front().first, "Text Var: 1 of 20");
    EXPECT_EQ(cell.entries().back().first, "Cell Var: 160 of 160");
    // The second part of an entry is the overall number: cell variable 160 follows the 20 text
    // variables and so is 180.
    EXPECT_EQ(cell.entries().back().second, 180);
}

TEST_F(Manager, TheCustomerCellTabShowsMappedTextAndKeepsItAsTyped) {
    // The customer font's index maps \xFC onto \x81; \x81 itself is not in it.
    const fs::path fonts = fs::path(toLocalPath(GetAppPath())) / "Extended";
    fs::create_directories(fonts);
    // The length of 4 is given because the data starts with a zero byte; without it the string
    // would end there and the index would be empty.
    std::ofstream(fonts / "6X8L.IDX", std::ios::binary) << std::string("\x00\xE9\x00\xFC", 4);
    std::ofstream(fonts / "6X8L.CFF", std::ios::binary) << "font";
    clsVariableAccess store(VariableEdition::xjq());
    VariableTab cell(store, true);
    const int16_t n = 257;
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" and
    // "e" are hex digits.
    store.VariableData(n,
                       "\xFC"
                       "ber");
    VariableFields f = cell.Show(n, nullptr);
    EXPECT_EQ(f.data,
              "\x81"
              "ber");
    cell.Store(f);  // unchanged view: kept as typed
    EXPECT_EQ(store.VariableData(n),
              "\xFC"
              "ber");
    f = cell.Show(n, nullptr);
    f.data = "new";
    // Here the data differs from what Show returned, so the typed text replaces the stored text
    // instead of being ignored.
    cell.Store(f);
    EXPECT_EQ(store.VariableData(n), "new");
    // The general edition's cell tab shows the text as stored.
    clsVariableAccess general;
    VariableTab generalCell(general, true);
    general.VariableData(21, "\xFC");
    EXPECT_EQ(generalCell.Show(21, nullptr).data, "\xFC");
}

// The undo rules of the data box as the user meets them: every key that
// changes the text keeps the text before it, a repeat of the newest kept text
// is not kept twice, and Undo gives the kept texts back newest first.
TEST_F(Manager, EveryMenuEntryHasItsOwnAccessKey) {
    dlgVariables w(VariableEdition::general());
    dlgViewAllVar all;
    // The casts give both windows one pointer type, which the braced list needs to be looped over.
    for (const QWidget* window : {static_cast<QWidget*>(&w), static_cast<QWidget*>(&all)}) {
        const auto faults = lumi::test::accessKeyFaults(*window);
        EXPECT_TRUE(faults.empty())
            << window->objectName().toStdString() << ": " << ::testing::PrintToString(faults);
    }
}

// Walks the stack through "", "a", "ab", "a", "ac". The text "a" is kept twice because only the
// newest entry is compared, and "ab" lies between the two.
TEST_F(Manager, UndoStackSkipsRepeatsAndPopsNewestFirst) {
    dlgVariables w(VariableEdition::general());
    w.show();
    auto* data = findNamed<QLineEdit>(&w, "txtDataText");
    auto* undo = findNamed<QAction>(&w, "mnuUndo");
    data->setText(QString());
    data->setFocus();
    QTest::keyClicks(data, QStringLiteral("ab"));  // keeps "" and "a"
    QTest::keyClick(data, Qt::Key_Backspace);      // keeps "ab"
    QTest::keyClicks(data, QStringLiteral("c"));   // keeps "a"
    QTest::keyClick(data, Qt::Key_Delete);         // at the end: keeps "ac"
    QTest::keyClick(data, Qt::Key_Delete);         // "ac" again: not kept twice
    ASSERT_EQ(data->text(), QStringLiteral("ac"));
    // The first undo gives "ac", which the box already shows, because the Delete at the end of the
    // text kept it without changing anything.
    for (const char* back : {"ac", "a", "ab", "a", ""}) {
        ASSERT_TRUE(undo->isEnabled()) << back;
        undo->trigger();
        EXPECT_EQ(data->text(), QString::fromLatin1(back));
    }
    EXPECT_FALSE(undo->isEnabled());
}

// Covers the conversion between three text boxes and one number of seconds, then how settings load
// when the registry value is out of range or absent.
TEST_F(Manager, RetryIntervalBoxesAndSettings) {
    struct Case {
        const char *h, *m, *s;
        long interval;
        int hours, minutes, seconds;
    };
    // Text that does not start with a number counts as 0, and "2a" counts as 2: 7200 + 1800 + 59 =
    // 9059. Minutes and seconds above 59 are accepted and carried: 99 * 60 + 99 = 6039, which
    // splits into 1:40:39.
    const Case cases[] = {
        {"1", "0", "0", 3600, 1, 0, 0},     {"25", "0", "0", 90000, 1, 0, 0},
        {"", "x", "5", 5, 0, 0, 5},         {"2a", "30", "59", 9059, 2, 30, 59},
        {"0", "99", "99", 6039, 1, 40, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        EXPECT_EQ(RetryIntervalOf(c.h, c.m, c.s), c.interval);
        // The way back does not always give the typed values. Whole days drop out of the hours, so
        // 90000 seconds, typed as 25 hours, come back as 1 hour.
        const RetryParts p = RetryPartsOf(c.interval);
        EXPECT_EQ(p.hours, c.hours);
        EXPECT_EQ(p.minutes, c.minutes);
        EXPECT_EQ(p.seconds, c.seconds);
    }
    // Values above and below the valid range both load as 2.
    SetRegValue(kApp, kSection, "PromptForDisplay", "7");
    EXPECT_EQ(VariableSettings::Load().promptForDisplay, 2);
    SetRegValue(kApp, kSection, "PromptForDisplay", "-1");
    EXPECT_EQ(VariableSettings::Load().promptForDisplay, 2);
    // A freshly constructed object supplies the expected display choice, to be compared with a
    // load after the key is deleted.
    const VariableSettings defaults;
    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
    const VariableSettings loaded = VariableSettings::Load();
    EXPECT_EQ(loaded.retryInterval, 3600);
    EXPECT_FALSE(loaded.promptForDelay);
    EXPECT_TRUE(loaded.promptForVariable);
    EXPECT_EQ(loaded.promptForDisplay, defaults.promptForDisplay);
}

// Setting 0 takes the last opened display, 1 the stored recent selection, and 2 asks the callback.
// An unknown value such as 5 behaves like 2.
TEST_F(Manager, DisplaysWithoutThePromptFollowTheSetting) {
    SetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "Front");
    // The stored list is separated by \xFF and comes back separated by commas. The literals are
    // split because "B" and "C" would otherwise be read as part of the hex escape.
    SetRegValue("LumicueLite", "Display", "Recent",
                "A\xFF"
                "B\xFF"
                "C");
    struct Case {
        const char* setting;
        const char* displays;
    };
    const Case cases[] = {{"0", "Front"}, {"1", "A,B,C"}, {"2", "Chosen"}, {"5", "Chosen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        SetRegValue(kApp, kSection, "PromptForDisplay", c.setting);
        EXPECT_EQ(DisplaysWithoutPrompt([] { return std::string("Chosen"); }), c.displays);
    }
    // One "0" is made for each display, so both lists have the same length; an empty display list
    // gives an empty delay list.
    EXPECT_EQ(NowDelays("A,B,C"), "0,0,0");
    EXPECT_EQ(NowDelays("A"), "0");
    EXPECT_EQ(NowDelays(""), "");
}

// A pasted cell name is turned into row and column numbers, B22 into R22C2, but only when the
// workbook exists on disk.
TEST_F(Manager, PastingALinkNeedsASavedWorkbook) {
    const fs::path book = folder / "live.xlsx";
    writeWorkbook(book, 22, "x");
    std::string message;
    EXPECT_EQ(PastedLink(book.string() + "!Variables!B22", &message),
              book.string() + "!Variables!R22C2");
    EXPECT_TRUE(message.empty());
    // Text that is no link is refused silently; only a link to a missing file sets the message.
    // That case comes last because all the calls share one message string.
    EXPECT_EQ(PastedLink("just text", &message), "");
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(PastedLink((folder / "unsaved.xlsx").string() + "!Variables!B2", &message), "");
    EXPECT_EQ(message, "Please save the file that contains the link you are trying to paste.");

    // A spreadsheet program's "Link" format: application, file URL, range.
    QMimeData mime;
    // The fields are separated by zero bytes, so the lengths are given by hand: 7 + 1 + 7 = 15 for
    // the first part and 1 + 15 + 2 = 18 for the last. They must change together with the text.
    mime.setData(QStringLiteral("application/x-openoffice-link;windows_formatname=\"Link\""),
                 QByteArray("soffice\0file://", 15) + book.string().c_str() +
                     QByteArray("\0Variables.$B$22\0\0", 18));
    // Plain text is offered as well, so the result shows that the link format wins. The result
    // keeps the B22 form without dollar signs; PastedLink does the conversion to numbers.
    mime.setText(QStringLiteral("x"));
    EXPECT_EQ(ClipboardLinkText(&mime), book.string() + "!Variables!B22");
}

// One long session in a single window: undo, length limit, link, cell tab and "Done". Later steps
// depend on the variable selected and on the values left by earlier ones.
TEST_F(Manager, WindowEditsLinksUndoAndLengths) {
    const fs::path book = folder / "live.xlsx";
    writeWorkbook(book, 3, "From the workbook");
    {
        clsVariableAccess store;
        store.VariableName(2, "Price");
        store.VariableData(2, "abcdef");
        store.VariableColor(1, "9");
    }
    dlgVariables w(VariableEdition::general());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Variable Manager - varinfo.vls"));
    auto* list = findNamed<QComboBox>(&w, "cmbTextVars");
    auto* data = findNamed<QLineEdit>(&w, "txtDataText");
    auto* link = findNamed<QLineEdit>(&w, "txtLinkText");
    auto* button = findNamed<QPushButton>(&w, "cmdLinkText");
    // The stored colour "9" is not in the list, so the box shows entry 7, White.
    EXPECT_EQ(findNamed<QComboBox>(&w, "cmbColorText")->currentText(), QStringLiteral("White"));
    EXPECT_EQ(list->count(), 20);

    // Undo: two typed characters push "" then "a".
    data->setText(QString());
    data->setFocus();
    QTest::keyClicks(data, QStringLiteral("ab"));
    EXPECT_EQ(data->text(), QStringLiteral("ab"));
    auto* undo = findNamed<QAction>(&w, "mnuUndo");
    undo->trigger();
    EXPECT_EQ(data->text(), QStringLiteral("a"));
    QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier);  // the menu's Undo
    EXPECT_EQ(data->text(), QString());
    // An undo does not itself add to the stack, so two undos use up the two kept texts.
    EXPECT_FALSE(undo->isEnabled());
    // Cut through the keyboard can be undone.
    QTest::keyClicks(data, QStringLiteral("xy"));
    data->selectAll();
    QTest::keyClick(data, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("xy"));
    EXPECT_EQ(data->text(), QString());
    undo->trigger();
    EXPECT_EQ(data->text(), QStringLiteral("xy"));
    // Empties the box before the list moves on, because leaving a variable stores what its fields
    // show.
    data->setText(QString());

    // A maximum length of 3 cuts the shown data at once.
    list->setCurrentIndex(1);
    EXPECT_EQ(findNamed<QLineEdit>(&w, "txtNameText")->text(), QStringLiteral("Price"));
    // Entries start at length 1, so index 2 means 3. The shorter text also reaches the store at
    // once, without another variable being selected.
    findNamed<QComboBox>(&w, "cmbMaxLengthText")->setCurrentIndex(2);
    EXPECT_EQ(data->text(), QStringLiteral("abc"));
    EXPECT_EQ(w.cVarInfo->VariableData(2), "abc");

    // Paste a link to B3: the value comes through it and the box is disabled.
    QApplication::clipboard()->setText(toQString(book.string() + "!Variables!B3"));
    // The same button pastes while no link is set and clears once there is one; its caption tells
    // which.
    button->click();
    EXPECT_EQ(link->text(), toQString(book.string() + "!Variables!R3C2"));
    EXPECT_EQ(button->text(), QStringLiteral("Clear"));
    EXPECT_FALSE(data->isEnabled());
    EXPECT_EQ(data->text(), QStringLiteral("Fro"));  // cut to the length of 3
    test::saveScreenshot(w, "dlgVariables");
    // "Clear" enables the box; the next store removes the link.
    button->click();
    EXPECT_TRUE(link->text().isEmpty());
    EXPECT_TRUE(data->isEnabled());
    // The window and the store differ on purpose here: the link leaves the store only when the
    // list selects another variable and variable 2 is stored.
    EXPECT_EQ(w.cVarInfo->VariableOLELink(2), book.string() + "!Variables!R3C2");
    list->setCurrentIndex(0);
    EXPECT_EQ(w.cVarInfo->VariableOLELink(2), "");

    // A link to a workbook that was never saved.
    QApplication::clipboard()->setText(
        toQString((folder / "none.xlsx").string() + "!Variables!B3"));
    button->click();
    // The list collects boxes from the start of the test, so a count of 1 also shows that the
    // earlier steps raised none.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "OLE Link Paste Error");
    EXPECT_TRUE(link->text().isEmpty());

    // The cell tab.
    findNamed<QTabWidget>(&w, "tabVars")->setCurrentIndex(1);
    EXPECT_EQ(findNamed<QComboBox>(&w, "cmbCellVars")->currentText(),
              QStringLiteral("Cell Var: 1 of 160"));
    // The cell tab offers lengths 1 to 58, the limit for cell variables.
    EXPECT_EQ(findNamed<QComboBox>(&w, "cmbMaxLengthCell")->count(), 58);
    test::saveScreenshot(w, "dlgVariables-cell");

    // "Done" stores, saves and writes the options.
    findNamed<QRadioButton>(&w, "optData")->setChecked(true);
    findNamed<QPushButton>(&w, "cmdDone")->click();
    EXPECT_EQ(GetRegValue(kApp, kSection, "UpdateData", ""), "True");
    EXPECT_EQ(GetRegValue(kApp, kSection, "UpdateAll", ""), "False");
    // A second, read-only store reads the saved state, so the values do not come from the window's
    // own copy. Variable 1 has its colour "9" replaced by "7" through being shown and stored.
    clsVariableAccess reread(VariableEdition::general(), clsVariableAccess::ReadOnly);
    EXPECT_EQ(reread.VariableMaxLength(2), "3");
    EXPECT_EQ(reread.VariableColor(1), "7");
}

// "New Configuration" names a file that does not exist yet: a save dialog,
// as an open dialog refuses such a name.
TEST_F(Manager, NewConfigurationTakesANewName) {
    const std::string fresh = (folder / "fresh.vls").string();
    std::vector<FileDialogRequest> asked;
    // Stands in for the real file dialog and records each request, so the test can tell a save
    // dialog from an open one. An empty result stands for a cancelled dialog.
    setFileChooser([&](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        asked.push_back(r);
        if (!r.save && !fs::exists(fresh)) return std::nullopt;  // the open dialog's rule
        return fresh;
    });
    {
        dlgVariables w(VariableEdition::general());
        w.show();
        findNamed<QAction>(&w, "mnuNew")->trigger();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].save);
        EXPECT_EQ(asked[0].title, "Choose name for new configuration!");
        EXPECT_EQ(asked[0].filter, "Variable Configuration File(*.vls)|*.vls");
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(boxes->shown().empty()) << boxes->shown().front().prompt;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Variable Manager - fresh.vls"));
        // Loading stays an open dialog.
        findNamed<QAction>(&w, "mnuLoad")->trigger();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_FALSE(asked[1].save);
    }
    // The chooser holds references to local variables of this test, so it must be removed before
    // they go out of scope.
    setFileChooser({});
    EXPECT_TRUE(fs::exists(fresh));
}

// With setting 1 the displays come from the recent selection, which SetUp has deleted. The
// variables are still asked for, but with no display to send to the update stops without a
// message.
TEST_F(Manager, UpdateWithAnEmptyLastSelectionEndsQuietly) {
    SetRegValue(kApp, kSection, "PromptForDisplay", "1");
    dlgVariables w(VariableEdition::general());
    bool chooserShown = false;
    test::whenShown("dlgChooseVars", [&](QWidget* d) {
        chooserShown = true;
        findNamed<QLineEdit>(d, "txtVarRange")->setText(QStringLiteral("1-3"));
        findNamed<QPushButton>(d, "cmdSelectRange")->click();
        findNamed<QPushButton>(d, "cmdOK")->click();
    });
    findNamed<QPushButton>(&w, "cmdUpdate")->click();
    EXPECT_TRUE(chooserShown);
    EXPECT_TRUE(boxes->shown().empty());
    // The range "1-3" is kept as single numbers, and it is kept even though nothing was sent.
    EXPECT_EQ(GetRegValue(kApp, "VariablePlugin", "LastUsed", ""), "1;2;3");
}

// Checks the editor window on its own first, then the wrapper class that opens it and hands the
// text back.
TEST_F(Manager, EditorColoursLimitsAndKeepsOneLine) {
    dlgVarEdit editor;
    editor.SetText("Hello");
    auto* box = findNamed<QTextEdit>(&editor, "rtbVar");
    QTextCursor c(box->document());
    // A cursor's format is that of the character before it, so positions 1 to 5 cover the five
    // letters of "Hello".
    for (int i = 1; i <= 5; ++i) {
        c.setPosition(i);
        EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
        EXPECT_EQ(c.charFormat().font().family(), QStringLiteral("Terminal"));
        EXPECT_EQ(c.charFormat().font().pointSize(), 14);
    }
    editor.SetMaxLength(10);
    editor.show();
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("123456"));
    // Return adds no line, and of the six digits only five fit: 5 + 5 = 10, so the "6" is dropped.
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Hello12345"));
    test::saveScreenshot(editor, "dlgVarEdit");
    findNamed<QPushButton>(&editor, "cmdCancel")->click();
    // Cancel discards the typed digits; the text passed to SetText is returned.
    EXPECT_EQ(editor.GetText(), "Hello");

    clsFrm_Var_Editor cls;
    cls.SetText("ab");
    test::whenShown("dlgVarEdit", [](QWidget* d) {
        QTest::keyClicks(findNamed<QTextEdit>(d, "rtbVar"), QStringLiteral("X"));
        findNamed<QPushButton>(d, "cmdOK")->click();
    });
    cls.Show(1);
    // The cursor starts before the existing text, so the typed "X" comes first.
    EXPECT_EQ(cls.GetText(), "Xab");
}

// Opens the window twice: first to change and write the settings, then to see how the written
// interval is shown and that Cancel writes nothing.
TEST_F(Manager, SettingsWindowWritesAndShowsTheInterval) {
    SetRegValue(kApp, kSection, "PromptForDisplay", "7");
    {
        frmVariableSettings w;
        EXPECT_TRUE(findNamed<QRadioButton>(&w, "optDisplay2")->isChecked());
        EXPECT_TRUE(findNamed<QRadioButton>(&w, "optNoDelay")->isChecked());
        EXPECT_TRUE(findNamed<QRadioButton>(&w, "optPromptVars")->isChecked());
        EXPECT_EQ(findNamed<QLineEdit>(&w, "txtHours")->text(), QStringLiteral("1"));
        findNamed<QLineEdit>(&w, "txtHours")->setText(QStringLiteral("25"));
        findNamed<QLineEdit>(&w, "txtMinutes")->setText(QStringLiteral("0"));
        findNamed<QLineEdit>(&w, "txtSeconds")->setText(QStringLiteral("0"));
        findNamed<QRadioButton>(&w, "optDelay")->setChecked(true);
        findNamed<QRadioButton>(&w, "optDisplay1")->setChecked(true);
        test::saveScreenshot(w, "frmVariableSettings");
        findNamed<QPushButton>(&w, "cmdOK")->click();
    }
    // The full 25 hours are written, 25 * 3600 = 90000, although the reopened window shows 1 hour
    // and 0 minutes.
    EXPECT_EQ(GetRegValue(kApp, kSection, "RetryInterval", ""), "90000");
    // These flags are written in capitals, unlike the "True" and "False" of the manager's update
    // options.
    EXPECT_EQ(GetRegValue(kApp, kSection, "PromptForDelay", ""), "TRUE");
    EXPECT_EQ(GetRegValue(kApp, kSection, "PromptForVariable", ""), "TRUE");
    EXPECT_EQ(GetRegValue(kApp, kSection, "PromptForDisplay", ""), "1");
    frmVariableSettings again;
    EXPECT_EQ(findNamed<QLineEdit>(&again, "txtHours")->text(), QStringLiteral("1"));
    EXPECT_EQ(findNamed<QLineEdit>(&again, "txtMinutes")->text(), QStringLiteral("0"));
    findNamed<QLineEdit>(&again, "txtHours")->setText(QStringLiteral("3"));
    findNamed<QPushButton>(&again, "cmdCancel")->click();
    // Three hours would have been written as 10800, so the old number shows that Cancel kept the
    // edit out of the registry.
    EXPECT_EQ(GetRegValue(kApp, kSection, "RetryInterval", ""), "90000");
}

TEST_F(Manager, ViewAllListsEveryVariableWithItsText) {
    const fs::path book = folder / "live.xlsx";
    writeWorkbook(book, 2, "Linked");
    clsVariableAccess store;
    store.VariableName(5, "Price");
    store.VariableData(5, "4.99");
    store.VariableOLELink(1, book.string() + "!Variables!R2C2");
    WorkbookLinkHolder holder;
    // Declared after the store and the link holder, so it is destroyed before the objects it
    // points to. Both pointers are set before SetVar fills the list.
    dlgViewAllVar w;
    w.store = &store;
    w.OLEVarGrabber = &holder;
    w.SetVar();
    auto* list = findNamed<QTreeWidget>(&w, "lstvVars");
    ASSERT_EQ(list->topLevelItemCount(), 180);
    // Rows count from 0, so row 0 is variable 1. It was given no data of its own; the text comes
    // from cell B2 through its link.
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Linked"));
    EXPECT_EQ(list->topLevelItem(4)->text(1), QStringLiteral("Price"));
    EXPECT_EQ(list->topLevelItem(4)->text(2), QStringLiteral("4.99"));
    EXPECT_EQ(list->topLevelItem(179)->text(0), QStringLiteral("180"));
    test::saveScreenshot(w, "dlgViewAllVar");
}

TEST_F(Manager, StartPluginOpensTheManagerThroughTheHost) {
    QString title;
    // The title is copied inside the handler, while the window is open, and the click on "Done"
    // lets the host call return.
    test::whenShown("dlgVariables", [&](QWidget* d) {
        title = d->windowTitle();
        findNamed<QPushButton>(d, "cmdDone")->click();
    });
    nyxPluginMaster host;
    host.ExecuteMainStart("nyxXJQVariablePlugin.nyxXJQVariables");
    // Only the fixed start of the title is compared, so the test does not depend on the
    // configuration file's name.
    EXPECT_TRUE(title.startsWith(QStringLiteral("Variable Manager - ")));
}

}  // namespace
