/*
 * Lists the variables of one edition in a combo box, to put a chosen variable's key into a frame
 * editor or to show its present value. The constructor fills the box from a read-only store and
 * hangs the overall variable number on each item. Both button actions take that number back from
 * the current item, so the visible caption is never parsed.
 */
#include "plugins/nyxVariablePlugin/dlgVarCmdInserter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"

namespace lumi {

dlgVarCmdInserter::dlgVarCmdInserter(const VariableEdition& edition, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      links_(std::make_unique<WorkbookLinkHolder>()) {
    setObjectName(QStringLiteral("dlgVarCmdInserter"));
    setWindowTitle(QStringLiteral("Variable Selector"));
    cmbVars_ = new QComboBox(this);
    cmbVars_->setObjectName(QStringLiteral("cmbVars"));
    cmbVars_->setMinimumWidth(260);
    auto* cmdInsert = new QPushButton(QStringLiteral("Insert Into Playfile"), this);
    cmdInsert->setObjectName(QStringLiteral("cmdInsert"));
    auto* cmdValue = new QPushButton(QStringLiteral("Current Value"), this);
    cmdValue->setObjectName(QStringLiteral("cmdCurrentValue"));
    auto* cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdInsert);
    buttons->addWidget(cmdValue);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbVars_);
    layout->addLayout(buttons);
    connect(cmdInsert, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdInsert_Click", [this] { insert(); }); });
    connect(cmdValue, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdCurrentValue_Click", [this] { currentValue(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    // A failed load is reported but the dialog still opens. The store may then be null, or the box
    // may hold just the names read before the failure, which is why the button actions check
    // before they act.
    try {
        store_ = std::make_unique<clsVariableAccess>(edition, clsVariableAccess::ReadOnly);
        for (int16_t n = 1; n <= edition.capacity(); ++n) {
            const bool text = edition.isText(n);
            // Cells are shown with their own count from 1, while the item data keeps the overall
            // number. With 100 text variables, the cell at n = 101 reads "Cell Var1" but still
            // carries 101.
            const int shown = text ? n : n - edition.textVariables;
            cmbVars_->addItem(toQString((text ? "Text Var" : "Cell Var") + std::to_string(shown) +
                                        ": " + store_->VariableName(n)),
                              n);
        }
        cmbVars_->setCurrentIndex(0);
    } catch (const std::exception& e) {
        MsgBox(std::string("Error Loading Variables ") + e.what(), vbCritical);
    }
}

// Defined here because the header only forward-declares WorkbookLinkHolder, and unique_ptr needs
// the full type to delete it.
dlgVarCmdInserter::~dlgVarCmdInserter() = default;

// Does nothing until the caller has set fFrm and an item is selected. The key is built from the
// overall number, not from the one in the caption.
void dlgVarCmdInserter::insert() {
    if (!fFrm || cmbVars_->currentIndex() < 0) return;
    const auto n = static_cast<int16_t>(cmbVars_->currentData().toInt());
    QVariantList args{toQString(VariableLabelKey(n))};
    (void)com::CallByName(fFrm, u"addtexttocurrentline", args);
}

void dlgVarCmdInserter::currentValue() {
    if (!store_ || cmbVars_->currentIndex() < 0) return;
    const auto n = static_cast<int16_t>(cmbVars_->currentData().toInt());
    const std::string value = store_->GetDisplayableData(n, links_.get());
    // Asked after the value was fetched through the same holder, and only for a variable with a
    // link, so an unlinked one is shown without a note.
    const std::string why =
        store_->VariableOLELink(n).empty() ? std::string() : links_->LastError();
    MsgBox(why.empty() ? value : value + "\n\n(The linked cell cannot be read: " + why + ")");
}

}  // namespace lumi
