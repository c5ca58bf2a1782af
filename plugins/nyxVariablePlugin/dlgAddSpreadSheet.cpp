/*
 * Collects two file names in a modal window, then writes the built-in workbook to disk and points
 * every variable of the store at a cell in it. The window only gathers and checks input: its
 * Create button hides it, which ends exec(), and AutoConfigureSpreadSheet then reads the boxes and
 * passes both paths to ConfigureSpreadsheet. That function needs no window, reports failure
 * through its result and error text, and touches the store only once the workbook is on disk. The
 * links are set in the store's records; nothing here calls SaveVariables.
 */
#include "plugins/nyxVariablePlugin/dlgAddSpreadSheet.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/OneWayClose.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"

namespace lumi {

// An empty result stands for a resource that cannot be opened. ConfigureSpreadsheet relies on this
// to stop before it writes anything.
std::string VariablesTemplate() {
    QFile resource(QStringLiteral(":/nyxVariablePlugin/Variables.xlsx"));
    if (!resource.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = resource.readAll();
    // The length is passed explicitly because an .xlsx file is binary and may hold zero bytes,
    // which would cut short a string built from the pointer alone.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool ConfigureSpreadsheet(clsVariableAccess& store, const std::string& variableFile,
                          const std::string& workbook, std::string* error) {
    const std::string bytes = VariablesTemplate();
    if (bytes.empty()) {
        if (error) *error = "the spreadsheet template is missing";
        return false;
    }
    // The reason goes to a local string first because `error` may be null.
    std::string why;
    if (!saveFileAtomically(toLocalPath(workbook), bytes, &why)) {
        if (error) *error = why;
        return false;
    }
    // Loading has to come before the loop: it fills the records from variableFile, so links set
    // earlier would be lost.
    store.LoadVariables(variableFile);
    // The row is n + 1, so row 1 of the sheet is never linked: variable 1 gets R2C2 and variable
    // 10 gets R11C2.
    for (std::int16_t n = 1; n <= store.edition().capacity(); ++n)
        store.VariableOLELink(n, CellLinkText({workbook, "Variables", n + 1, 2}));
    return true;
}

dlgAddSpreadSheet::dlgAddSpreadSheet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("dlgAddSpreadSheet"));
    setWindowTitle(QStringLiteral("Auto Configure Spreadsheet"));

    auto* fraVarFile = new QGroupBox(QStringLiteral("Variable File"), this);
    auto* lblVar = new QLabel(
        QStringLiteral("Please choose where you would like to have the variable file created."),
        fraVarFile);
    lblVar->setWordWrap(true);
    txtVarFile_ = new QLineEdit(fraVarFile);
    txtVarFile_->setObjectName(QStringLiteral("txtVarFile"));
    // This path can come only from Browse, while the spreadsheet box below also accepts typed
    // text.
    txtVarFile_->setReadOnly(true);
    auto* cmdBrowseVar = new QPushButton(QStringLiteral("Browse..."), fraVarFile);
    cmdBrowseVar->setObjectName(QStringLiteral("cmdBrowseVarFile"));
    auto* varLayout = new QGridLayout(fraVarFile);
    varLayout->addWidget(lblVar, 0, 0, 1, 2);
    varLayout->addWidget(txtVarFile_, 1, 0);
    varLayout->addWidget(cmdBrowseVar, 1, 1);

    auto* fraSheet = new QGroupBox(QStringLiteral("Excel Spread Sheet"), this);
    auto* lblSheet = new QLabel(QStringLiteral("Choose where to have your spreadsheet placed. The "
                                               "spreadsheet MUST NOT be moved after its creation!"),
                                fraSheet);
    lblSheet->setWordWrap(true);
    txtSpreadSheet_ = new QLineEdit(fraSheet);
    txtSpreadSheet_->setObjectName(QStringLiteral("txtSpreadSheet"));
    auto* cmdBrowseSheet = new QPushButton(QStringLiteral("Browse..."), fraSheet);
    cmdBrowseSheet->setObjectName(QStringLiteral("cmdBrowseSpreadSheet"));
    auto* sheetLayout = new QGridLayout(fraSheet);
    sheetLayout->addWidget(lblSheet, 0, 0, 1, 2);
    sheetLayout->addWidget(txtSpreadSheet_, 1, 0);
    sheetLayout->addWidget(cmdBrowseSheet, 1, 1);

    auto* cmdCreate = new QPushButton(QStringLiteral("Create"), this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdCreate->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraVarFile);
    layout->addWidget(fraSheet);
    layout->addLayout(buttons);
    setFixedWidth(420);

    connect(cmdBrowseVar, &QPushButton::clicked, this, [this] {
        browse(txtVarFile_, "Choose name for new configuration!",
               "Variable Configuration File(*.vls)|*.vls");
    });
    connect(cmdBrowseSheet, &QPushButton::clicked, this, [this] {
        browse(txtSpreadSheet_, "Choose where to store file!",
               "Excel Spreadsheet Auto Configuration(*.xlsx)|*.xlsx");
    });
    connect(cmdCreate, &QPushButton::clicked, this, [this] { create(); });
    // The flag set here is what AutoConfigureSpreadSheet tests after exec() returns, so it must be
    // set before the window goes away.
    closeOneWay(
        this,
        [this] {
            cancelled_ = true;
            return true;
        },
        cmdCancel);
}

// A dismissed file dialog gives no path, and the box then keeps its earlier text.
void dlgAddSpreadSheet::browse(QLineEdit* box, const char* title, const char* filter) {
    FileDialogRequest r;
    r.save = true;
    r.title = title;
    r.filter = filter;
    r.initialDir = clsVariableAccess::libraryFolder();
    if (auto path = ShowFileDialog(this, r); path && !path->empty()) box->setText(toQString(*path));
}

// Checks only that both boxes are filled; the paths themselves are first tried in
// ConfigureSpreadsheet. With a box empty the window stays open for another attempt.
void dlgAddSpreadSheet::create() {
    if (txtVarFile_->text().isEmpty()) {
        MsgBox("You must choose a filename for your Variable File!", vbOKOnly | vbInformation,
               "Choose Filename");
        return;
    }
    if (txtSpreadSheet_->text().isEmpty()) {
        MsgBox("You must choose a filename for your Excel spreadsheet!", vbOKOnly | vbInformation,
               "ChooseSpreadSheet");
        return;
    }
    // Hiding a modal dialog ends its exec() loop, so control goes back to AutoConfigureSpreadSheet
    // with cancelled_ still false.
    hide();
}

void dlgAddSpreadSheet::AutoConfigureSpreadSheet(clsVariableAccess& CVars) {
    // The same window object can be shown again; without this reset an earlier Cancel would end
    // the next run too.
    cancelled_ = false;
    exec();
    if (cancelled_) return;
    // The boxes can still be read here because hiding the window does not destroy its widgets.
    const std::string varFile = fromQString(txtVarFile_->text());
    const std::string workbook = fromQString(txtSpreadSheet_->text());
    if (varFile.empty() || workbook.empty()) return;  // closed from the title bar
    std::string error;
    // Cancelled() stays false after this message, since it tells only how the window was closed.
    if (!ConfigureSpreadsheet(CVars, varFile, workbook, &error))
        MsgBox("The spreadsheet could not be written: " + error, vbOKOnly | vbExclamation,
               "Auto Configure Spreadsheet");
}

}  // namespace lumi
