/*
 * Shows the replacer window and the window that sends the result to displays. In dlgReplacer, user
 * actions go to the model, and refresh then redraws the widgets from its state. The send button
 * lends the model's two playfiles to a modal dlgReplaceTransfer, which asks for display names and
 * updates them one after another. That run works inside the event handler and calls doEvents to
 * keep painting, so clicks can arrive in the middle of it. The disabled Close button therefore
 * doubles as the sign that a run is active.
 */
#include "plugins/nyxPFGraphicRep/dlgReplacer.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "platform/MessageBox.h"
#include "platform/Wait.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/StatusIcons.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxPFGraphicRep/ReplaceTransfer.h"
#include "plugins/shared/PluginShared.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::graphicrep {

// ---------------------------------------------------------------- transfer

dlgReplaceTransfer::dlgReplaceTransfer(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgReplaceTransfer");
    setWindowTitle("Display File Replacement");
    lstvDisplayStatus_ = named(new QTreeWidget, "lstvDisplayStatus");
    lstvDisplayStatus_->setHeaderLabels({"Display Name", "Update Status"});
    lstvDisplayStatus_->setRootIsDecorated(false);
    lstvDisplayStatus_->header()->setSectionResizeMode(QHeaderView::Stretch);
    cmdClose_ = named(new QPushButton("Close"), "cmdClose");
    cmdDetails_ = named(new QPushButton("<< Details"), "cmdDetails");
    lblTransmitionstatus_ = named(new QLabel("Idle"), "lblTransmitionstatus");
    prgTransmitionStatus_ = named(new QProgressBar, "prgTransmitionStatus");
    prgTransmitionStatus_->setRange(0, 100);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lstvDisplayStatus_, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(cmdClose_);
    b->addWidget(cmdDetails_);
    l->addLayout(b);
    lower_ = new QWidget;
    auto* ll = new QVBoxLayout(lower_);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(lblTransmitionstatus_);
    ll->addWidget(prgTransmitionStatus_);
    l->addWidget(lower_);
    lower_->hide();  // the window starts collapsed
    resize(420, 260);
    lstvDisplayStatus_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without the Close button check, a click delivered by doEvents could start a second run
    // inside the first. The row under the mouse is made current because ReTransmit works on the
    // current item. Dismissing the menu returns null, which matches no action.
    connect(lstvDisplayStatus_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                if (!cmdClose_->isEnabled()) return;  // a run is going on
                QTreeWidgetItem* item = lstvDisplayStatus_->itemAt(at);
                if (!item) return;
                lstvDisplayStatus_->setCurrentItem(item);
                QMenu popup(this);
                popup.setObjectName("mnuPopup");
                QAction* again = popup.addAction("ReTransmit");
                again->setObjectName("mnuPopupReTransmit");
                if (popup.exec(lstvDisplayStatus_->viewport()->mapToGlobal(at)) == again)
                    runHandler("dlgReplaceTransfer.mnuPopupReTransmit_Click",
                               [this] { ReTransmit(); });
            });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdDetails_, &QPushButton::clicked, this,
            [this] { lower_->setVisible(!lower_->isVisible()); });
    closeOneWay(this);
}

dlgReplaceTransfer::~dlgReplaceTransfer() = default;

// FrameFile and OrigFile must be set before this call, since update fails for every name while
// either is null. The flag makes showEvent start the run; a plain show() leaves it at 0 and starts
// nothing.
void dlgReplaceTransfer::DoReplace() {
    pendingMode_ = 1;
    exec();
}

void dlgReplaceTransfer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (pendingMode_ == 1) {
        // Cleared before the run is queued, so that a later show event does not start another one.
        pendingMode_ = 0;
        // Queued rather than called directly: the show event can finish first, and the chooser and
        // the long run begin from the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                runHandler("dlgReplaceTransfer.Form_Activate", [this] {
                    // Blocks closing while the chooser is open too; Run enables the button again,
                    // even when the answer is empty.
                    cmdClose_->setEnabled(false);
                    clsGetMultipleDisplays chooser;
                    Run(chooser.GetMultipleDisplays());
                });
            },
            Qt::QueuedConnection);
    }
}

// A close event arrives accepted, so leaving it alone lets the window close. During a run it has
// to be refused, because update still uses this window's widgets and playfile pointers.
void dlgReplaceTransfer::closeEvent(QCloseEvent* event) {
    if (!cmdClose_->isEnabled()) event->ignore();  // a run is going on
}

// "Not Updated" is black whatever `good` says; otherwise `good` picks green or red, so a row being
// updated is already green. "Done" borrows the icon named "Updated".
void dlgReplaceTransfer::setRow(int row, const std::string& status, bool good) {
    QTreeWidgetItem* item = lstvDisplayStatus_->topLevelItem(row);
    if (!item) return;
    item->setText(1, toQString(status));
    const QColor color = status == "Not Updated" ? Qt::black
                         : good                  ? QColor(0, 255, 0)
                                                 : QColor(255, 0, 0);
    item->setForeground(0, color);
    item->setForeground(1, color);
    item->setIcon(0, statusIcon(status == "Done" ? "Updated" : status));
    // QProgressBar ignores values outside its range, so the row number is capped: row 0 sets 1,
    // and row 120 sets 100 instead of 121.
    prgTransmitionStatus_->setValue(std::min(row + 1, prgTransmitionStatus_->maximum()));
    doEvents();  // the run keeps its window painting
}

// Reads the displays from disk again for each name, so a run depends on what was last saved there
// and not on a list held in memory. An unknown name gives a negative index and returns false,
// which the callers show as FAILED.
bool dlgReplaceTransfer::update(const std::string& name) {
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    const int16_t n = displays.FindDisplayByName(name);
    if (n < 0 || !FrameFile || !OrigFile) return false;
    displays.CurrentDisplayNumber(n);
    // The control and the converter are declared before the transfer that is built on them, so
    // they are destroyed after it.
    nyxDispTrans control;
    classPFConstructor converter;
    connect(&converter, &classPFConstructor::CurrentFile, this, [this](const QString& file) {
        lblTransmitionstatus_->setText("Processing " + file);
        doEvents();
    });
    connect(&converter, &classPFConstructor::myProgress, this, [this](int value) {
        prgTransmitionStatus_->setValue(value);
        doEvents();
    });
    ReplaceTransfer transfer(control, converter, *FrameFile, *OrigFile);
    transfer.onStatus = [this](const std::string& text) {
        lblTransmitionstatus_->setText(toQString(text));
        doEvents();
    };
    return transfer.UpdateDisplay(displays);
}

// Lists every name as "Not Updated" before the first update starts, then works down the rows; a
// failure marks its row and the run goes on. An empty string leaves the existing rows alone.
void dlgReplaceTransfer::Run(const std::string& names) {
    cmdClose_->setEnabled(false);
    if (!names.empty()) {
        lstvDisplayStatus_->clear();
        size_t from = 0;
        for (;;) {
            // For "Player,Nowhere" the comma is at 6: the first pass takes 6 characters and moves
            // to 7, the second finds no comma, takes the rest and stops. Names are not trimmed,
            // and an empty piece still gets a row.
            const size_t comma = names.find(',', from);
            const std::string name =
                names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            auto* item = new QTreeWidgetItem(QStringList{toQString(name), "Not Updated"});
            item->setData(0, Qt::UserRole, toQString(name));
            lstvDisplayStatus_->addTopLevelItem(item);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        for (int row = 0; row < lstvDisplayStatus_->topLevelItemCount(); ++row) {
            const std::string name = fromQString(
                lstvDisplayStatus_->topLevelItem(row)->data(0, Qt::UserRole).toString());
            setRow(row, "Updating", true);
            const bool ok = update(name);
            setRow(row, ok ? "Done" : "FAILED", ok);
        }
    }
    cmdClose_->setEnabled(true);
}

// Repeats the update for the current row only and leaves the other results standing. With no
// current row, or an empty name, it just enables Close again.
void dlgReplaceTransfer::ReTransmit() {
    cmdClose_->setEnabled(false);
    if (QTreeWidgetItem* item = lstvDisplayStatus_->currentItem()) {
        const std::string name = fromQString(item->data(0, Qt::UserRole).toString());
        const int row = lstvDisplayStatus_->indexOfTopLevelItem(item);
        if (!name.empty()) {
            setRow(row, "Updating", true);
            const bool ok = update(name);
            setRow(row, ok ? "Done" : "FAILED", ok);
        }
    }
    cmdClose_->setEnabled(true);
}

// ---------------------------------------------------------------- replacer

dlgReplacer::dlgReplacer(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgReplacer");
    setWindowTitle("Playfile Graphic Replacer");
    auto* bar = new QMenuBar(this);
    QAction* about = bar->addAction("&About");
    about->setObjectName("mnuAbout");
    connect(about, &QAction::triggered, this, [this] {
        plugins::ShowLibraryAbout("Graphic Frame Replacer",
                                  "To replace graphic files on a display!", this);
    });
    auto list = [](const char* name) {
        auto* l = named(new QListWidget, name);
        l->setViewMode(QListView::IconMode);
        l->setFlow(QListView::TopToBottom);
        l->setWrapping(false);
        l->setIconSize(QSize(96, 48));
        l->setMinimumHeight(220);
        return l;
    };
    leadPlayfileGraphics_ = list("leadPlayfileGraphics");
    leadRevisedGraphics_ = list("leadRevisedGraphics");
    lblCurrentPlayfile_ = named(new QLabel("Current Playfile"), "lblCurrentPlayfile");
    lblRevisedPlayfile_ = named(new QLabel("Revised Playfile"), "lblRevisedPlayfile");
    cmdLoadPlayfile_ = named(new QPushButton("Load Playfile"), "cmdLoadPlayfile");
    cmdChangeRevert_ = named(new QPushButton("Change"), "cmdChangeRevert");
    cmdSendChanges_ = named(new QPushButton("Send Changes To Displays"), "cmdSendChanges");
    OKButton_ = named(new QPushButton("Done"), "OKButton");
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(bar);
    l->addWidget(cmdLoadPlayfile_, 0, Qt::AlignLeft);
    auto* grid = new QGridLayout;
    grid->addWidget(lblCurrentPlayfile_, 0, 0);
    grid->addWidget(lblRevisedPlayfile_, 0, 1);
    grid->addWidget(leadPlayfileGraphics_, 1, 0);
    grid->addWidget(leadRevisedGraphics_, 1, 1);
    l->addLayout(grid, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(cmdChangeRevert_);
    b->addWidget(cmdSendChanges_);
    b->addStretch();
    b->addWidget(OKButton_);
    l->addLayout(b);
    resize(560, 380);
    // Both stay disabled until refresh takes their state from the model.
    cmdChangeRevert_->setEnabled(false);
    cmdSendChanges_->setEnabled(false);

    connect(cmdLoadPlayfile_, &QPushButton::clicked, this, [this] {
        runHandler(
            "dlgReplacer.cmdLoadPlayfile_Click", [this] { LoadPlayfile(); }, [this] { refresh(); });
    });
    // Connects either list to the same model position, so moving in one moves the other on the
    // next refresh. Rows count from 0 and positions from 1; row -1, no selection, becomes position
    // 0.
    auto inStep = [this](QListWidget* list) {
        connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
            // refresh clears and refills the lists, which emits this same signal. Without the
            // guard, the -1 sent by clearing would overwrite the model's position.
            if (refreshing_) return;
            runHandler(
                "dlgReplacer.ItemChanged", [&] { model_.SetCurrent(row + 1); },
                [this] { refresh(); });
        });
    };
    inStep(leadPlayfileGraphics_);
    inStep(leadRevisedGraphics_);
    connect(cmdChangeRevert_, &QPushButton::clicked, this, [this] {
        runHandler(
            "dlgReplacer.cmdChangeRevert_Click", [this] { ChangeRevert(); }, [this] { refresh(); });
    });
    connect(cmdSendChanges_, &QPushButton::clicked, this, [this] {
        runHandler("dlgReplacer.cmdSendChanges_Click", [this] {
            // The dialog borrows pointers into the model. They hold for the whole run because the
            // dialog is modal, so no other playfile can be loaded from this window meanwhile.
            dlgReplaceTransfer transfer(this);
            transfer.FrameFile = &model_.revisedPlayfile();
            transfer.OrigFile = &model_.originalPlayfile();
            transfer.DoReplace();
        });
    });
    // accept follows the question whatever the answer, so the window closes after a "No" as well.
    connect(OKButton_, &QPushButton::clicked, this, [this] {
        runHandler("dlgReplacer.OKButton_Click", [this] { saveQuestion(); });
        accept();
    });
    closeOneWay(this);
}

dlgReplacer::~dlgReplacer() = default;

void dlgReplacer::saveQuestion() {
    if (!model_.NeedsSaveQuestion()) return;
    if (MsgBox("Would you like to save the revisions to your playfile?", vbYesNo, "Save File?") ==
        vbYes)
        (void)model_.SaveRevised();
}

// The question comes first because a successful load replaces the revised copy and clears the
// changed flag. An empty path from the chooser makes the model return at once and keep the current
// playfile.
void dlgReplacer::LoadPlayfile() {
    saveQuestion();
    clsFrm_New_Open_PFile chooser;
    chooser.JustShowOpen(true);
    chooser.Show(1);
    (void)model_.LoadPlayfile(chooser.OpenFile());
}

// A file is asked for only while the button reads "Change". A cancelled dialog becomes an empty
// string, which leaves the picture as it is; for "Revert" the model ignores the argument and takes
// the original's file name.
void dlgReplacer::ChangeRevert() {
    std::string chosen;
    if (model_.ChangeWantsFile()) {
        FileDialogRequest r;
        chosen = ShowFileDialog(this, r).value_or(std::string());
    }
    model_.ChangeRevert(chosen);
}

void dlgReplacer::closeEvent(QCloseEvent* event) {
    runHandler("dlgReplacer.Form_Close", [this] { saveQuestion(); });
    QDialog::closeEvent(event);
}

// Rebuilds both lists from the model on each call instead of patching single items. The rows are
// selected after the filling, since clearing drops the selection, and position 0 becomes row -1,
// which selects nothing.
void dlgReplacer::refresh() {
    refreshing_ = true;
    const ReplacerState& s = model_.state();
    // Thumbnails are fitted into 96 x 48 with their proportions kept: the 48 x 32 movie
    // placeholder grows by 1.5 to 72 x 48. Clearing a list deletes its items, so no pointer to one
    // may be kept across a refresh.
    auto fillList = [](QListWidget* w, const std::vector<GraphicItem>& items) {
        w->clear();
        for (const auto& item : items)
            w->addItem(new QListWidgetItem(
                QIcon(QPixmap::fromImage(item.bitmap.scaled(96, 48, Qt::KeepAspectRatio))),
                toQString(item.text)));
    };
    fillList(leadPlayfileGraphics_, model_.originalItems());
    fillList(leadRevisedGraphics_, model_.revisedItems());
    leadPlayfileGraphics_->setCurrentRow(s.position - 1);
    leadRevisedGraphics_->setCurrentRow(s.position - 1);
    lblCurrentPlayfile_->setText(toQString(s.currentLabel));
    lblRevisedPlayfile_->setText(toQString(s.revisedLabel));
    cmdChangeRevert_->setText(toQString(s.changeCaption));
    cmdChangeRevert_->setEnabled(s.changeEnabled);
    cmdSendChanges_->setEnabled(s.sendEnabled);
    setWindowTitle(toQString(s.caption));
    refreshing_ = false;
}

}  // namespace lumi::graphicrep
