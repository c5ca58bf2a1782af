/*
 * Builds the modal window around a GroupUpdate and keeps its widgets in step with it. Each of the
 * Send methods stores the pending action and then runs the dialog; showing it queues the logic's
 * activation, and the logic reports back through its changed callback, which refresh turns into
 * rows, caption, report text and enabled buttons. The enabled state of Close doubles as the record
 * of whether the window may go: Escape, the close box and presses on the status list consult it.
 */
#include "plugins/nyxGroupCommandPLG/dlgGroupUpdate.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

// nyxDispTrans1_ is declared before logic_, so it is built before the logic takes it and is
// destroyed after it. Keep that order in the header.
dlgGroupUpdate::dlgGroupUpdate(QWidget* parent)
    : QDialog(parent), nyxDispTrans1_(this), logic_(nyxDispTrans1_) {
    setObjectName(QStringLiteral("dlgGroupUpdate"));
    nyxDispTrans1_.setObjectName(QStringLiteral("nyxDispTrans1"));
    setWindowTitle(QStringLiteral("Group Updater"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    lstvDisplayStatus_ = named(new QTreeWidget(this), "lstvDisplayStatus");
    plugins::setUpStatusView(lstvDisplayStatus_, logic_.rows());
    lstvDisplayStatus_->setColumnWidth(0, 220);
    lstvDisplayStatus_->setMinimumSize(420, 174);
    // An item view receives its mouse presses on the viewport, so a filter on the tree itself
    // would miss them.
    lstvDisplayStatus_->viewport()->installEventFilter(this);
    root->addWidget(lstvDisplayStatus_);
    auto* buttons = new QHBoxLayout;
    cmdDetails_ = named(new QPushButton(QStringLiteral("<< Details"), this), "cmdDetails");
    cmdSaveToFile_ = named(new QPushButton(QStringLiteral("Save To File"), this), "cmdSaveToFile");
    cmdClose_ = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    cmdSaveToFile_->setEnabled(false);
    buttons->addWidget(cmdDetails_);
    buttons->addStretch();
    buttons->addWidget(cmdSaveToFile_);
    buttons->addWidget(cmdClose_);
    root->addLayout(buttons);
    rtxtUpdateReport_ = named(new QTextEdit(this), "rtxtUpdateReport");
    rtxtUpdateReport_->setReadOnly(true);
    rtxtUpdateReport_->setVisible(false);
    auto* top = named(new QFrame(this), "lnTop");
    auto* bottom = named(new QFrame(this), "lnBottom");
    for (QFrame* l : {top, bottom}) {
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
    }
    root->addWidget(top);
    lblTransmitionstatus_ = named(new QLabel(QStringLiteral("Idle"), this), "lblTransmitionstatus");
    prgTransmitionStatus_ = named(new QProgressBar(this), "prgTransmitionStatus");
    prgTransmitionStatus_->setTextVisible(false);
    prgTransmitionStatus_->setValue(0);
    root->addWidget(lblTransmitionstatus_);
    root->addWidget(prgTransmitionStatus_);
    root->addWidget(bottom);
    // Ties the window to the layout's size hint, so it grows and shrinks as the details are shown
    // and hidden, and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblTransmitionstatus_, prgTransmitionStatus_, bottom})
        w->setVisible(false);
    mnuPopup_ = named(new QMenu(QStringLiteral("Popup"), this), "mnuPopup");
    QAction* retransmit = mnuPopup_->addAction(QStringLiteral("&ReTransmit"));
    retransmit->setObjectName(QStringLiteral("mnuPopupReTransmit"));
    connect(retransmit, &QAction::triggered, this, [this] {
        // eventFilter has made the pressed row current before the pop-up opens; a press beside the
        // rows leaves no current item, and the row passed here is then -1.
        runHandler("dlgGroupUpdate.mnuPopupReTransmit_Click",
                   [this] { logic_.ReTransmit(lstvDisplayStatus_->currentIndex().row()); });
    });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cmdDetails_, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
    connect(cmdSaveToFile_, &QPushButton::clicked, this, [this] {
        runHandler("dlgGroupUpdate.cmdSaveToFile_Click", [this] { cmdSaveToFile_Click(); });
    });
    // Connected only now, because refresh writes to the widgets created above. The null run paints
    // the starting state without adding to the report.
    logic_.changed = [this](const plugins::RichReport::Run* run) { refresh(run); };
    refresh(nullptr);
}

// The members are destroyed after this body, so the callback is dropped first and nothing reported
// during teardown can reach refresh.
dlgGroupUpdate::~dlgGroupUpdate() { logic_.changed = nullptr; }

// The action has to be stored before exec, which shows the window and so leads to Activate, and
// returns only once the window has closed.
void dlgGroupUpdate::run(GroupUpdate::Action action) {
    logic_.SetPending(action);
    exec();
}

void dlgGroupUpdate::SendMasterAndGroup() { run(GroupUpdate::MastersAndGroups); }
void dlgGroupUpdate::SendMaster() { run(GroupUpdate::Masters); }
void dlgGroupUpdate::SendGroup() { run(GroupUpdate::Groups); }

// The activation waits for the event loop instead of running inside the show event, so showing can
// finish first. The timer is bound to this and dies with the window.
void dlgGroupUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        runHandler("dlgGroupUpdate.Form_Activate", [this] { logic_.Activate(); });
    });
}

// The list is filled as a whole only when the number of rows differs from the number shown; with
// equal counts each row is passed by its index, and with no rows on either side nothing happens.
void dlgGroupUpdate::refresh(const plugins::RichReport::Run* run) {
    if (run) plugins::appendRun(rtxtUpdateReport_, *run);
    const auto& rows = logic_.rows();
    if (lstvDisplayStatus_->topLevelItemCount() != rows.size()) {
        plugins::showStatusRows(lstvDisplayStatus_, rows);
    } else {
        for (int i = 0; i < rows.size(); ++i) plugins::showStatusRows(lstvDisplayStatus_, rows, i);
    }
    lblTransmitionstatus_->setText(toQString(logic_.caption()));
    cmdClose_->setEnabled(logic_.closeEnabled());
    cmdSaveToFile_->setEnabled(logic_.saveEnabled());
}

// detailsHidden_ starts as true to match the constructor, so the first click shows the caption,
// the bar and the lower line. The line has no field and is found by its object name.
void dlgGroupUpdate::cmdDetails_Click() {
    detailsHidden_ = !detailsHidden_;
    for (QWidget* w : std::initializer_list<QWidget*>{lblTransmitionstatus_, prgTransmitionStatus_,
                                                      findNamed<QFrame>(this, "lnBottom")})
        w->setVisible(!detailsHidden_);
}

void dlgGroupUpdate::cmdSaveToFile_Click() {
    plugins::ReportSaveRequest request;
    request.fileNamePrefix = "Var Log ";
    request.filter = "Log Files (*.doc)|*.doc";
    request.title = "Choose where to save log file - This File is viewable in WordPad!";
    (void)plugins::SaveReportToFile(this, logic_.report(), request);
}

// The Close button calls accept and so does not pass through here; being disabled is what blocks
// it during a pass.
void dlgGroupUpdate::reject() {
    if (cmdClose_->isEnabled()) QDialog::reject();
}

void dlgGroupUpdate::closeEvent(QCloseEvent* event) {
    if (!cmdClose_->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Returning true keeps the press from the tree, so selection is done here alone: the row under the
// pointer becomes current, whichever button was used, and a press beside the rows clears it.
bool dlgGroupUpdate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstvDisplayStatus_->viewport() && event->type() == QEvent::MouseButtonPress) {
        if (!cmdClose_->isEnabled()) return true;  // ignored while sending
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = plugins::statusRowAt(lstvDisplayStatus_, mouse->position().toPoint());
        lstvDisplayStatus_->setCurrentItem(row >= 0 ? lstvDisplayStatus_->topLevelItem(row)
                                                    : nullptr);
        if (mouse->button() == Qt::RightButton) mnuPopup_->popup(mouse->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumi
