/*
 * Lets the user tick variables and turns the ticks into a list of variable numbers, remembering
 * the last confirmed choice in the registry. VariableChoice holds the ticks and the selection
 * rules without a window; dlgChooseVars shows them as a checkable list and copies them both ways,
 * fromList before an action and toList after it. The list is filled once, on first show or by
 * GetLastVars, and needs oVars set by then. OK and GetLastVars both end in VariableChoice::build,
 * which also rewrites the registry value.
 */
#include "plugins/nyxVariablePlugin/dlgChooseVars.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "plugins/nyxVariablePlugin/VariableUpdateRun.h"

namespace lumi {

namespace {

constexpr const char* kApp = "Lumicue3";
constexpr const char* kSection = "VariablePlugin";

// Every number typed in a range or stored in "LastUsed" passes through here, so both are read by
// the same rules.
int whole(const std::string& text) { return static_cast<int>(toInt16(Val(text))); }

}  // namespace

// The size given to ticked_ here fixes rows() for good. The edition is kept by reference and must
// outlive this object.
VariableChoice::VariableChoice(const VariableEdition& edition)
    : edition_(edition), ticked_(static_cast<size_t>(edition.capacity()), false) {}

// Assigning the current size changes the values only, so rows() stays the same.
void VariableChoice::all(bool on) { ticked_.assign(ticked_.size(), on); }

// Adds to the ticks already set, as allCells does, so using both one after the other ticks
// everything. Text variables hold the numbers 1 to textVariables and cells follow them.
void VariableChoice::allTexts() {
    for (int n = 1; n <= rows(); ++n)
        if (n <= edition_.textVariables) tick(n, true);
}

void VariableChoice::allCells() {
    for (int n = 1; n <= rows(); ++n)
        if (n > edition_.textVariables) tick(n, true);
}

// With 20 rows, "1,3,5-12" ticks 1, 3 and 5 to 12, "18-" ticks 18 to 20, "0-4" ticks 1 to 4, and
// "12-5" ticks nothing because its loop never starts.
void VariableChoice::range(const std::string& text) {
    all(false);
    for (const std::string& part : SplitText(text, ',')) {
        const size_t dash = part.find('-');
        if (dash == std::string::npos) {
            const int n = whole(part);
            // Numbers outside the table are skipped here because tick() throws for them.
            if (n >= 1 && n <= rows()) tick(n, true);
            continue;
        }
        int start = whole(part.substr(0, dash));
        if (start <= 0) start = 1;
        // A dash at the very end of the part leaves the range open, so it runs to the last row.
        int end = dash + 1 == part.size() ? rows() : whole(part.substr(dash + 1));
        // Both ends are now within the table, or start lies beyond end and the loop does nothing.
        if (end > rows()) end = rows();
        for (int n = start; n <= end; ++n) tick(n, true);
    }
}

std::string VariableChoice::LastUsedSetting() {
    return GetRegValue(kApp, kSection, "LastUsed", "");
}

// The setting is the same for every edition, so it can hold numbers above this edition's capacity;
// the bounds test drops them.
void VariableChoice::lastUsed() {
    const std::string last = LastUsedSetting();
    if (last.empty()) return;
    for (const std::string& item : SplitText(last, ';')) {
        const int n = whole(item);
        if (n >= 1 && n <= rows()) tick(n, true);
    }
}

std::vector<clsVarSetupInfo> VariableChoice::build() {
    std::vector<clsVarSetupInfo> out;
    std::string text;
    for (int n = 1; n <= rows(); ++n) {
        if (!ticked(n)) continue;
        out.push_back({n <= edition_.textVariables, static_cast<int16_t>(n)});
        // Ticks on 1, 3 and 5 build "1;3;5;", and the last semicolon is removed before the text is
        // stored, giving "1;3;5".
        text += std::to_string(n) + ";";
    }
    // Returning here leaves the stored "LastUsed" untouched, so an empty selection does not wipe
    // out the previous one.
    if (text.empty()) {
        MsgBox("You didn't select anything", vbOKOnly | vbCritical, "Selection Error");
        return {};
    }
    text.pop_back();
    SetRegValue(kApp, kSection, "LastUsed", text);
    return out;
}

dlgChooseVars::dlgChooseVars(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("dlgChooseVars"));
    setWindowTitle(QStringLiteral("Variable Update - Choose Variables To Update"));
    lstvVarsToChoose_ = new QTreeWidget(this);
    lstvVarsToChoose_->setObjectName(QStringLiteral("lstvVarsToChoose"));
    lstvVarsToChoose_->setHeaderLabels({QStringLiteral("Var#"), QStringLiteral("Var Name")});
    lstvVarsToChoose_->setRootIsDecorated(false);
    lstvVarsToChoose_->setUniformRowHeights(true);
    lstvVarsToChoose_->setColumnWidth(0, 90);
    lstvVarsToChoose_->setFixedSize(300, 320);

    auto* lblRange = new QLabel(QStringLiteral("Variables Range:"), this);
    txtVarRange_ = new QLineEdit(this);
    txtVarRange_->setObjectName(QStringLiteral("txtVarRange"));
    auto* lblHint = new QLabel(QStringLiteral("Enter variable number and/or variable ranges "
                                              "separated by commas. For example 1,3,5-12"),
                               this);
    lblHint->setWordWrap(true);
    auto make = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* cmdRange = make("cmdSelectRange", "Select Range");
    cmdLastUsed_ = make("cmdSelectLastUsed", "Select Last Used");
    auto* cmdTexts = make("cmdSelectAllTexts", "Select All Texts");
    auto* cmdCells = make("cmdSelectAllCells", "Select All Cells");
    auto* cmdAll = make("cmdSelectAll", "Select All");
    auto* cmdNone = make("cmdUnselectAll", "Unselect All");
    auto* cmdOK = make("cmdOK", "OK");
    auto* cmdCancel = make("cmdCancel", "Cancel");
    cmdOK->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lstvVarsToChoose_, 0, 0, 9, 1);
    int row = 0;
    for (auto* b : {cmdRange, cmdLastUsed_, cmdTexts, cmdCells, cmdAll, cmdNone})
        layout->addWidget(b, row++, 1);
    // After the loop `row` is 6; that empty row takes the spare height and keeps OK and Cancel at
    // the bottom, beside the end of the list.
    layout->setRowStretch(row, 1);
    layout->addWidget(cmdOK, 7, 1);
    layout->addWidget(cmdCancel, 8, 1);
    layout->addWidget(lblRange, 9, 0, 1, 2);
    layout->addWidget(txtVarRange_, 10, 0, 1, 2);
    layout->addWidget(lblHint, 11, 0, 1, 2);

    // Wraps each selection button. The user's clicks on check boxes live only in the list, so they
    // are fetched first; otherwise toList would overwrite them with older ticks.
    auto act = [this](auto&& change) {
        return [this, change] {
            trappedVoid("dlgChooseVars", [&] {
                fromList();
                change();
                toList();
            });
        };
    };
    connect(cmdAll, &QPushButton::clicked, this, act([this] { choice_->all(true); }));
    connect(cmdNone, &QPushButton::clicked, this, act([this] { choice_->all(false); }));
    connect(cmdTexts, &QPushButton::clicked, this, act([this] { choice_->allTexts(); }));
    connect(cmdCells, &QPushButton::clicked, this, act([this] { choice_->allCells(); }));
    connect(cmdLastUsed_, &QPushButton::clicked, this, act([this] { choice_->lastUsed(); }));
    connect(cmdRange, &QPushButton::clicked, this,
            act([this] { choice_->range(fromQString(txtVarRange_->text())); }));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdOK_Click", [&] {
            fromList();
            output_ = choice_->build();
            // An empty result means build has already shown its message, so the window stays open
            // for another try.
            if (!output_.empty()) hide();
        });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        output_.clear();
        hide();
    });
}

// Runs its body once. Later shows keep the rows and ticks as they are, and without oVars it
// returns with choice_ still null.
void dlgChooseVars::fill() {
    if (filled_ || !oVars) return;
    filled_ = true;
    const auto& e = oVars->edition();
    choice_ = std::make_unique<VariableChoice>(e);
    lstvVarsToChoose_->clear();
    // Rows must stay in ascending number order, since toList and fromList take row i as variable i
    // + 1. Cells are shown with their own count: with 100 text variables, variable 101 appears as
    // "1-Cell".
    for (int16_t n = 1; n <= e.capacity(); ++n) {
        const bool text = e.isText(n);
        auto* item = new QTreeWidgetItem(
            {QString::number(text ? n : n - e.textVariables) + (text ? "-Text" : "-Cell"),
             toQString(oVars->VariableName(n))});
        item->setData(0, Qt::UserRole, n);
        item->setCheckState(0, Qt::Unchecked);
        lstvVarsToChoose_->addTopLevelItem(item);
    }
    cmdLastUsed_->setEnabled(!VariableChoice::LastUsedSetting().empty());
    choice_->lastUsed();
    toList();
}

void dlgChooseVars::toList() {
    for (int i = 0; i < lstvVarsToChoose_->topLevelItemCount(); ++i)
        lstvVarsToChoose_->topLevelItem(i)->setCheckState(
            0, choice_->ticked(i + 1) ? Qt::Checked : Qt::Unchecked);
}

void dlgChooseVars::fromList() {
    for (int i = 0; i < lstvVarsToChoose_->topLevelItemCount(); ++i)
        choice_->tick(i + 1, lstvVarsToChoose_->topLevelItem(i)->checkState(0) == Qt::Checked);
}

// Filling waits for the show event because oVars is assigned after the constructor has run.
void dlgChooseVars::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    trappedVoid("Form_Activate", [this] { fill(); });
}

std::vector<clsVarSetupInfo> dlgChooseVars::GetChosenVars() {
    // Only OK fills output_ again, so closing the window in any other way returns an empty list.
    output_.clear();
    exec();
    return output_;
}

// Works without showing the window: the first fill ticks the "LastUsed" numbers and build turns
// them into the result. An error, or oVars not set, gives an empty list.
std::vector<clsVarSetupInfo> dlgChooseVars::GetLastVars() {
    return trapped("GetLastVars", std::vector<clsVarSetupInfo>{}, [this] {
        fill();
        return choice_ ? choice_->build() : std::vector<clsVarSetupInfo>{};
    });
}

}  // namespace lumi
