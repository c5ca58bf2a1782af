/*
 * Offers the sixteen counters in a list and inserts the chosen one's label into an editor object
 * through a late-bound call by name. ShowMe stores the editor and runs the window modally; each
 * press of the insert button then reads the list and makes one call, leaving the window open. The
 * info button opens the counter settings window on top.
 */
#include "plugins/nyxCounterPlugin/dlgCNTRInserter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxCounterPlugin/CounterLabels.h"
#include "plugins/nyxCounterPlugin/dlgCounters.h"

namespace lumi {

dlgCNTRInserter::dlgCNTRInserter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgCNTRInserter"));
    setWindowTitle(QStringLiteral("Counter Command Inserter"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* grid = new QGridLayout(this);
    cmbCNTRInfo_ = named(new QComboBox(this), "cmbCNTRInfo");
    // The counter number is kept as item data, so the insert handler does not depend on the list
    // position or the caption: position 0 carries 1.
    for (int n = 1; n <= 16; ++n)
        cmbCNTRInfo_->addItem(QStringLiteral("Counter %1 of 16").arg(n), n);
    cmbCNTRInfo_->setCurrentIndex(0);
    cmbCNTRInfo_->setMinimumWidth(220);
    grid->addWidget(cmbCNTRInfo_, 0, 0, 1, 2);
    auto* insert = named(new QPushButton(QStringLiteral("Insert Counter"), this), "cmdInsertCNTR");
    auto* info = named(new QPushButton(QStringLiteral("Counter Info"), this), "cmdCounterInfo");
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "OKButton");
    grid->addWidget(insert, 1, 0);
    grid->addWidget(info, 1, 1);
    grid->addWidget(close, 2, 1);
    connect(insert, &QPushButton::clicked, this, [this] {
        runHandler("dlgCNTRInserter.cmdInsertCNTR_Click", [this] { cmdInsertCNTR_Click(); });
    });
    connect(info, &QPushButton::clicked, this, [this] {
        runHandler("dlgCNTRInserter.cmdCounterInfo_Click", [this] {
            // A fresh window for each press, modal over this one and destroyed when it closes.
            dlgCounters window(this);
            window.exec();
        });
    });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void dlgCNTRInserter::ShowMe(QObject* fMyFrm) {
    editor_ = fMyFrm;
    exec();
}

void dlgCNTRInserter::cmdInsertCNTR_Click() {
    // The QPointer turns null when the editor is destroyed, so a press after that, or before
    // ShowMe has set an editor, does nothing.
    if (!editor_) return;
    const int counter = cmbCNTRInfo_->currentData().toInt();
    QVariantList args{toQString(CounterLabelKey(counter))};
    (void)com::CallByName(editor_, u"addtexttocurrentline", args);
}

}  // namespace lumi
