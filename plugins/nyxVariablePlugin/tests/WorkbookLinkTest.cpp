// Spreadsheet links read from the workbook file itself, and the template.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "plugins/nyxVariablePlugin/dlgVarCmdInserter.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// A workbook with one sheet "Variables"; cells given as (row, column, text).
void writeWorkbook(const fs::path& file,
                   const std::vector<std::tuple<int, int, std::string>>& cells, double number = 0) {
    // Creates the workbook in memory terms only; the finished file is there once workbook_close
    // has succeeded.
    lxw_workbook* book = workbook_new(file.c_str());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Variables");
    // The library counts rows and columns from 0 while links count from 1, so the cell given as
    // (22, 2) is written at (21, 1).
    for (const auto& [row, column, text] : cells)
        worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1),
                               static_cast<lxw_col_t>(column - 1), text.c_str(), nullptr);
    // A number other than 0 goes to row 1, column 4, which a link names as R1C4.
    if (number != 0) worksheet_write_number(sheet, 0, 3, number, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Gives each test an empty temporary folder that serves both for its workbooks and for the stored
// variables.
class WorkbookLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        folder = test::makeTempDir("workbooks");
        clsVariableAccess::setLibraryFolder(folder.string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
    }
    fs::path folder;
};

// A link is file, sheet and cell joined by "!", and ParseCellLink and CellLinkText undo each
// other.
TEST(CellLinks, LinkTextsAndClipboardForms) {
    const auto l = ParseCellLink("C:\\Vars\\live.xls!Variables!R22C2");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->file, "C:\\Vars\\live.xls");
    EXPECT_EQ(l->sheet, "Variables");
    EXPECT_EQ(l->row, 22);
    EXPECT_EQ(l->column, 2);
    EXPECT_EQ(CellLinkText(*l), "C:\\Vars\\live.xls!Variables!R22C2");
    // In turn: nothing, no sheet or cell, no sheet, row 0, a row without its number, and a
    // character left over after the column.
    for (const char* bad : {"", "book.xlsx", "book!R1C1", "b!S!R0C1", "b!S!RC2", "b!S!R2C2x"})
        EXPECT_FALSE(ParseCellLink(bad)) << bad;

    struct Case {
        const char* clip;
        const char* link;
    };
    // Whatever form the clipboard has, the result is the one link form. Line ends, quotes and
    // dollar signs go, a file URL becomes a path (without the slash before a drive letter), and
    // column letters become a number: AB is 1 * 26 + 2 = 28.
    const Case cases[] = {
        {"/data/book.xlsx!Variables!R22C2\r\n", "/data/book.xlsx!Variables!R22C2"},
        {"='file:///data/book.xlsx'#$Variables.B22", "/data/book.xlsx!Variables!R22C2"},
        {"'file:///C:/Vars/live.xlsx'#$'My Sheet'.$AB$3", "C:/Vars/live.xlsx!My Sheet!R3C28"},
        {"/data/book.xlsx!Variables!$B$22", "/data/book.xlsx!Variables!R22C2"},
    };
    for (const auto& c : cases) {
        const auto got = CellLinkFromClipboard(c.clip);
        ASSERT_TRUE(got) << c.clip;
        EXPECT_EQ(CellLinkText(*got), c.link);
    }
    // Plain words and a formula over a range name no cell in a file, so there is no link to make.
    EXPECT_FALSE(CellLinkFromClipboard("hello"));
    EXPECT_FALSE(CellLinkFromClipboard("=SUM(A1:A3)"));
}

// Follows one workbook through its life: read, shared by several variables, saved anew, removed
// and replaced by something else. The displayed text comes from the cell while that can be read
// and otherwise from the store.
TEST_F(WorkbookLinkTest, AVariableTakesItsCellCutToItsMaximumLength) {
    const fs::path book = folder / "live.xlsx";
    const std::string longText(70, 'x');
    writeWorkbook(book, {{22, 2, "Gate " + longText}, {1, 1, "title"}}, 12.5);

    clsVariableAccess store;
    store.VariableData(21, "stored");
    store.VariableOLELink(21, book.string() + "!Variables!R22C2");
    WorkbookLinkHolder holder;
    // The counter runs on across tests in the same process, so only the difference from this
    // starting value means anything.
    const int opens = WorkbookOpens();
    // The cell holds 5 + 70 = 75 characters, and 58 of them come back although the test sets no
    // maximum length itself.
    EXPECT_EQ(store.GetDisplayableData(21, &holder), ("Gate " + longText).substr(0, 58));
    EXPECT_EQ(WorkbookOpens(), opens + 1);

    // Other variables linked into the same workbook, through this holder or
    // another, read it without opening it again.
    store.VariableOLELink(1, book.string() + "!variables!R1C1");
    store.VariableOLELink(2, book.string() + "!Variables!R1C4");
    store.VariableOLELink(3, book.string() + "!Variables!R9C9");
    WorkbookLinkHolder other;
    EXPECT_EQ(store.GetDisplayableData(1, &holder), "title");
    // Read through a second holder, which shows that the opened workbook is shared and does not
    // belong to one holder. The cell is a number and comes back as text.
    EXPECT_EQ(store.GetDisplayableData(2, &other), "12.5");
    EXPECT_EQ(store.GetDisplayableData(3, &holder), "");  // an empty cell
    EXPECT_EQ(WorkbookOpens(), opens + 1);

    // Saving the workbook changes the value.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Written after a short pause so that the new file does not carry the time stamp of the one
    // already read.
    writeWorkbook(book, {{22, 2, "Caf\xc3\xa9 open"}});
    // The workbook stores the accented letter as two UTF-8 bytes; the displayed text has it as the
    // single byte E9.
    EXPECT_EQ(store.GetDisplayableData(21, &holder), "Caf\xe9 open");
    EXPECT_EQ(WorkbookOpens(), opens + 2);

    // No workbook, another sheet, a file that is no workbook: the stored data.
    store.VariableOLELink(4, book.string() + "!Other!R1C1");
    store.VariableData(4, "four");
    EXPECT_EQ(store.GetDisplayableData(4, &holder), "four");
    fs::remove(book);
    // The value read earlier is not kept once the file is gone.
    EXPECT_EQ(store.GetDisplayableData(21, &holder), "stored");
    ASSERT_TRUE(saveFileAtomically(book, "not a workbook"));
    EXPECT_EQ(store.GetDisplayableData(21, &holder), "stored");
}

// Cells read one at a time agree with the workbook read whole, for every kind
// of cell the writer makes, in any order of asking.
TEST_F(WorkbookLinkTest, OneCellAtATimeAgreesWithTheWholeWorkbook) {
    const fs::path book = folder / "many.xlsx";
    {
        lxw_workbook* wb = workbook_new(book.c_str());
        ASSERT_NE(wb, nullptr);
        lxw_worksheet* first = workbook_add_worksheet(wb, "First");
        lxw_worksheet* second = workbook_add_worksheet(wb, "Second");
        // Column 1 has text in every row, column 3 a number in every third and column 4 a boolean
        // in every seventh, so rows differ in which cells they have.
        for (int r = 0; r < 300; ++r) {
            worksheet_write_string(first, static_cast<lxw_row_t>(r), 0,
                                   ("row " + std::to_string(r + 1)).c_str(), nullptr);
            if (r % 3 == 0)
                worksheet_write_number(first, static_cast<lxw_row_t>(r), 2, r * 0.5, nullptr);
            if (r % 7 == 0)
                worksheet_write_boolean(first, static_cast<lxw_row_t>(r), 3, r % 2, nullptr);
        }
        // Zero-based 299 and 27 are row 300, column 28 (AB300): the last row, far to the right of
        // its other cells.
        worksheet_write_string(first, 299, 27, "far \xc3\xa9", nullptr);
        worksheet_write_string(second, 4, 1, "other sheet", nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    std::string error;
    const auto whole = ReadWorkbook(book, &error);
    ASSERT_TRUE(whole) << error;
    // Empties the cache so that the single-cell reads below start from the file and not from an
    // earlier read.
    DropWorkbookCache();
    const int opens = WorkbookOpens();
    // The order makes the reader go from the last row back to the first and between sheets, and
    // ask for one cell twice. Row 301 is past the end, and row 2 column 2 and the second sheet's
    // first cell are empty.
    const std::tuple<const char*, int, int> asked[] = {
        {"First", 300, 28}, {"First", 1, 1},  {"first", 151, 1}, {"First", 1, 3},
        {"First", 8, 4},    {"First", 7, 3},  {"First", 301, 1}, {"First", 2, 2},
        {"Second", 5, 2},   {"Second", 1, 1}, {"First", 300, 28}};
    for (const auto& [sheet, row, column] : asked)
        EXPECT_EQ(ReadWorkbookCell(book, sheet, row, column), whole->cell(sheet, row, column))
            << sheet << " R" << row << "C" << column;
    EXPECT_EQ(ReadWorkbookCell(book, "First", 300, 28), "far \xe9");
    // Row 15 is r = 14, a multiple of 7, and 14 % 2 is 0, hence FALSE.
    EXPECT_EQ(ReadWorkbookCell(book, "First", 15, 4), "FALSE");
    // A missing sheet gives no value at all, unlike an empty cell, which gives an empty text.
    EXPECT_EQ(ReadWorkbookCell(book, "Missing", 1, 1), std::nullopt);
    // All these reads, in whatever order and including the missing sheet, cost a single opening.
    EXPECT_EQ(WorkbookOpens(), opens + 1);
}

TEST_F(WorkbookLinkTest, TheTemplateIsAWorkbookOfVariableRows) {
    QFile resource(QStringLiteral(":/nyxVariablePlugin/Variables.xlsx"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    const fs::path file = folder / "template.xlsx";
    // ReadWorkbook takes a path, so the resource is first copied to a file. The size is passed
    // along because zip data contains zero bytes.
    ASSERT_TRUE(saveFileAtomically(file, std::string(bytes.constData(), bytes.size())));
    std::string error;
    const auto book = ReadWorkbook(file, &error);
    ASSERT_TRUE(book) << error;
    EXPECT_EQ(book->cell("Variables", 1, 1), "This is the variable you want to use!");
    EXPECT_EQ(book->cell("Variables", 1, 2), "Value of Variable!");
    EXPECT_EQ(book->cell("Variables", 2, 1), "Text Var #1");
    // The heading takes row 1, so variable n has row n + 1: 437 is in row 438, and row 439 is the
    // first one after the list.
    EXPECT_EQ(book->cell("Variables", 438, 1), "Text Var #437");
    EXPECT_EQ(book->cell("Variables", 439, 1), "");
    // The value column is empty in the template. This is the cell for variable 21, the one the
    // tests here link to as R22C2.
    EXPECT_EQ(book->cell("Variables", 22, 2), "");
}

// An .xls (BIFF8) workbook as a spreadsheet writer saves it (Python's xlwt),
// read through the link holder like an .xlsx.
TEST_F(WorkbookLinkTest, AnXlsWorkbookIsReadLikeAnXlsx) {
    const fs::path book = folder / "live.xls";
    const fs::path script = folder / "write-xls.py";
    // xlwt counts from 0 too, so write(21, 1) fills R22C2 and write(0, 3) fills R1C4. The doubled
    // backslash hands the escape on to Python, which keeps the script plain ASCII.
    test::writeBytes(script,
                     "import sys, xlwt\n"
                     "book = xlwt.Workbook(encoding='cp1252')\n"
                     "sheet = book.add_sheet('Variables')\n"
                     "sheet.write(0, 0, 'title')\n"
                     "sheet.write(21, 1, 'Caf\\u00e9 open')\n"
                     "sheet.write(0, 3, 12.5)\n"
                     "sheet.write(2, 2, 42)\n"
                     "book.add_sheet('Other').write(0, 0, 'x')\n"
                     "book.save(sys.argv[1])\n");
    // The test needs python3 with xlwt on the machine; without them the command's status is not 0
    // and the test stops here.
    ASSERT_EQ(
        std::system(("/usr/bin/python3 '" + script.string() + "' '" + book.string() + "'").c_str()),
        0)
        << "python3-xlwt writes the workbook";
    std::string error;
    const auto read = ReadWorkbook(book, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->cell("Variables", 1, 1), "title");
    EXPECT_EQ(read->cell("Variables", 1, 4), "12.5");
    // A whole number reads back without a decimal point.
    EXPECT_EQ(read->cell("Variables", 3, 3), "42");
    EXPECT_EQ(read->cell("Other", 1, 1), "x");

    clsVariableAccess store;
    store.VariableData(21, "stored");
    store.VariableOLELink(21, book.string() + "!Variables!R22C2");
    WorkbookLinkHolder holder;
    EXPECT_EQ(store.GetDisplayableData(21, &holder), "Caf\xe9 open");
    store.VariableOLELink(22, book.string() + "!Gone!R1C1");
    store.VariableData(22, "kept");
    // The workbook is readable but has no such sheet, so the stored data is shown, as with an
    // .xlsx.
    EXPECT_EQ(store.GetDisplayableData(22, &holder), "kept");
}

// Damaged .xls files the fuzzer found: FreeXL read outside its buffers on
// the first (a sector table of zeros) and leaked on the second. The first is
// a workbook that cannot be read; the second reads as far as it can, and
// FreeXL's faults stay in the reader's own process.
TEST_F(WorkbookLinkTest, ADamagedXlsIsReadOutsideTheProgram) {
    const fs::path data = test::sourceDir() / "plugins/nyxVariablePlugin/tests/data";
    const fs::path zeroed = folder / "zeroed.xls";
    // Works on copies in the temporary folder, so the test data in the source tree is left alone.
    fs::copy_file(data / "zeroed-sector-table.xls", zeroed);
    std::string error;
    EXPECT_FALSE(ReadWorkbook(zeroed, &error));
    EXPECT_EQ(error, "not a workbook that can be read");
    EXPECT_EQ(ReadWorkbookCell(zeroed, "Variables", 1, 1), std::nullopt);

    const fs::path records = folder / "records.xls";
    fs::copy_file(data / "damaged-records.xls", records);
    const auto read = ReadWorkbook(records, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->cell("Variables", 1, 1), "");
    EXPECT_EQ(read->cell("Other", 1, 1), "");
    clsVariableAccess store;
    store.VariableData(21, "kept");
    store.VariableOLELink(21, records.string() + "!Variables!R22C2");
    WorkbookLinkHolder holder;
    // An empty cell that was read counts as a value and replaces "kept"; only a refused read falls
    // back to the stored data.
    EXPECT_EQ(store.GetDisplayableData(21, &holder), "");
}

// Workbooks made by Python's zipfile, written as a stream so that a part
// that unpacks huge takes no memory here: "sheet" (one row that never ends,
// 64 MB unpacked), "value" (a cell of 1 MB of text) and "strings" (70 MB of
// shared strings before the one a cell names).
void writeCraftedWorkbook(const fs::path& file, const std::string& kind) {
    const fs::path script = file.parent_path() / "craft.py";
    // For "strings" the script writes 3600 * 20 = 72000 texts, and the cell names number 71999,
    // the last one, so a reader has to pass all the others to reach it. Equal bytes repeated
    // compress very well, which keeps the files small on disk.
    test::writeBytes(script, R"(import sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
z.writestr('xl/workbook.xml', '<workbook xmlns:r="r"><sheets><sheet name="Variables" r:id="rId1"/></sheets></workbook>')
z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:
    f.write(b'<worksheet><sheetData>')
    if kind == 'sheet':
        f.write(b'<row r="1"><c r="A1" t="inlineStr"><is><t>')
        for i in range(64):
            f.write(b'x' * (1 << 20))
    elif kind == 'value':
        f.write(b'<row r="1"><c r="A1" t="inlineStr"><is><t>' + b'v' * (1 << 20) + b'</t></is></c></row>')
    else:
        f.write(b'<row r="1"><c r="A1" t="s"><v>71999</v></c></row>')
    f.write(b'</sheetData></worksheet>')
if kind == 'strings':
    with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:
        f.write(b'<sst>')
        for i in range(3600):
            f.write((b'<si><t>' + b'a' * 1000 + b'</t></si>') * 20)
        f.write(b'</sst>')
z.close()
)");
    ASSERT_EQ(
        std::system(
            ("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' " + kind).c_str()),
        0);
}

// Workbooks a link may name that a reader must not take: huge, unpacking
// huge, a device, a pipe, damaged. Each refused with the reason, at once and
// in bounded memory; the variable keeps its stored data.
TEST_F(WorkbookLinkTest, HostileWorkbooksAreRefusedWithTheReasonInBoundedMemory) {
    // Each case is a description, a file and a piece of text that the reason must contain. The
    // general hostile files come from the test support; the ones added here are specific to
    // workbooks.
    auto cases = test::hostileFiles(folder / "hostile", ".xlsx");
    for (const char* kind : {"sheet", "value", "strings"})
        writeCraftedWorkbook(folder / (std::string(kind) + ".xlsx"), kind);
    cases.push_back({"a row unpacking to 64 MB", folder / "sheet.xlsx",
                     "a row of the sheet: more than 16 MB unpacked"});
    // The script writes 1 << 20 characters, which is the 1048576 named in the reason.
    cases.push_back({"a value of 1 MB", folder / "value.xlsx", "1048576 bytes, more than"});
    cases.push_back({"shared strings unpacking to 70 MB", folder / "strings.xlsx",
                     "the shared strings: more than 16 MB unpacked"});
    writeWorkbook(folder / "whole.xlsx", {{1, 1, "title"}});
    const std::string whole = test::readBytes(folder / "whole.xlsx");
    // A zip keeps its directory at the end, so half a file still begins like a workbook but can no
    // longer be opened as one.
    test::writeBytes(folder / "damaged.xlsx", whole.substr(0, whole.size() / 2));
    cases.push_back({"damaged", folder / "damaged.xlsx", "not a workbook that can be read"});
    for (const auto& c : cases) {
        // The bound of 48 MB lies above the 16 MB a part may unpack to and below the 64 and 70 MB
        // of the crafted parts, so unpacking one of those whole would exceed it.
        test::expectRefusedInBounds(c, 48 << 20, [&] {
            // Each attempt starts with an empty cache and a new holder, so the reason returned
            // belongs to this file alone.
            DropWorkbookCache();
            clsVariableAccess store;
            store.VariableData(21, "stored");
            store.VariableOLELink(21, c.file.string() + "!Variables!R1C1");
            WorkbookLinkHolder holder;
            // "taken" stands in for a reason when the cell's value was accepted; it matches none
            // of the reasons listed above, so the case fails.
            if (store.GetDisplayableData(21, &holder) != "stored") return std::string("taken");
            return holder.LastError();
        });
    }

    // The Variable Selector's current value: the stored data, and why the
    // linked cell is not shown.
    clsVariableAccess::setLibraryFolder(folder.string());
    {
        // The block ends this store before the selector is created, which then looks up variable 5
        // for itself.
        clsVariableAccess store;
        store.VariableName(5, "Price");
        store.VariableData(5, "4.99");
        store.VariableOLELink(5, (folder / "value.xlsx").string() + "!Variables!R1C1");
    }
    // Has to exist before the click: it records the message box and answers it, where a real one
    // would wait for a user.
    ScopedScriptedMessageBoxes boxes;
    dlgVarCmdInserter selector(VariableEdition::general());
    // The list counts from 0, so index 4 is variable 5.
    findNamed<QComboBox>(&selector, "cmbVars")->setCurrentIndex(4);
    findNamed<QPushButton>(&selector, "cmdCurrentValue")->click();
    ASSERT_EQ(boxes->shown().size(), 1U);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the prompt begins with the stored price and then the note.
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("4.99\n\n(The linked cell cannot be read: ", 0), 0U)
        << boxes->shown()[0].prompt;
    EXPECT_NE(boxes->shown()[0].prompt.find("1048576 bytes"), std::string::npos);
}

}  // namespace
