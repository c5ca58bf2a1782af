/*
 * Puts a window around the update logic: it starts the work once shown, paints the logic's state
 * and refuses to close while a send runs. Each public send method stores its action through run
 * and enters exec; showing the window then queues Activate. During the work the logic calls
 * refresh through its changed callback. The enabled state of the Close button, set in refresh, is
 * the one lock that closing, Esc and mouse presses on the list test.
 */
#include "plugins/nyxCounterPlugin/dlgCounterUpdate.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

namespace {

QFrame* line(QWidget* parent, const char* name) {
    auto* l = named(new QFrame(parent), name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

}  // namespace

// The transmission control is initialised before logic_, which takes a reference to it; the member
// order in the class must keep it that way.
dlgCounterUpdate::dlgCounterUpdate(QWidget* parent)
    : QDialog(parent), nyxDispTrans1_(this), logic_(nyxDispTrans1_) {
    setObjectName(QStringLiteral("dlgCounterUpdate"));
    nyxDispTrans1_.setObjectName(QStringLiteral("nyxDispTrans1"));
    setWindowTitle(QStringLiteral("Counter Update"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    lstvDisplayStatus_ = named(new QTreeWidget(this), "lstvDisplayStatus");
    plugins::setUpStatusView(lstvDisplayStatus_, logic_.rows());
    lstvDisplayStatus_->setColumnWidth(0, 220);
    lstvDisplayStatus_->setMinimumSize(420, 174);
    // Mouse presses in a tree widget arrive at its viewport, so the filter has to sit there and
    // not on the widget itself.
    lstvDisplayStatus_->viewport()->installEventFilter(this);
    root->addWidget(lstvDisplayStatus_);
    auto* buttons = new QHBoxLayout;
    cmdDetails_ = named(new QPushButton(QStringLiteral("<< Details"), this), "cmdDetails");
    cmdClose_ = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    buttons->addWidget(cmdDetails_);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    root->addLayout(buttons);
    root->addWidget(line(this, "lnTop"));
    lblTransmitionstatus_ = named(new QLabel(QStringLiteral("Idle"), this), "lblTransmitionstatus");
    prgTransmitionStatus_ = named(new QProgressBar(this), "prgTransmitionStatus");
    prgTransmitionStatus_->setTextVisible(false);
    root->addWidget(lblTransmitionstatus_);
    root->addWidget(prgTransmitionStatus_);
    root->addWidget(line(this, "lnBottom"));
    root->setSizeConstraint(QLayout::SetFixedSize);
    mnuPopup_ = named(new QMenu(QStringLiteral("Popup"), this), "mnuPopup");
    QAction* retransmit = mnuPopup_->addAction(QStringLiteral("&ReTransmit"));
    retransmit->setObjectName(QStringLiteral("mnuPopupReTransmit"));
    // Without a current row the index is -1, which ReTransmit ignores. The closing refresh
    // repaints from the logic's state.
    connect(retransmit, &QAction::triggered, this, [this] {
        runHandler(
            "dlgCounterUpdate.mnuPopupReTransmit_Click",
            [this] { logic_.ReTransmit(lstvDisplayStatus_->currentIndex().row()); },
            [this] { refresh(); });
    });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cmdDetails_, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
    logic_.changed = [this] { refresh(); };
    // Compact: the caption and the bar stay hidden until "<< Details".
    for (QWidget* w : std::initializer_list<QWidget*>{lblTransmitionstatus_, prgTransmitionStatus_,
                                                      findNamed<QFrame>(this, "lnBottom")})
        w->setVisible(false);
    refresh();
}

// Detaches the callback before the members are destroyed, so logic_ cannot call refresh on a
// window that is going away.
dlgCounterUpdate::~dlgCounterUpdate() { logic_.changed = nullptr; }

// The action must be stored before exec, because the show event inside exec leads to Activate.
void dlgCounterUpdate::run(CounterUpdate::Action action, clsCounterInfo& settings) {
    logic_.SetPending(action, settings);
    exec();
}

void dlgCounterUpdate::SendCounterAttributes(clsCounterInfo& settings) {
    run(CounterUpdate::Control, settings);
}
void dlgCounterUpdate::SendCounterData(clsCounterInfo& settings) {
    run(CounterUpdate::Define, settings);
}
void dlgCounterUpdate::SendAllCounterInfo(clsCounterInfo& settings) {
    run(CounterUpdate::DefineAndControl, settings);
}

// The zero timer lets the show event finish and starts the pass from the event loop. The window
// can be shown again without harm, since Activate finds no pending action the second time.
void dlgCounterUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        runHandler(
            "dlgCounterUpdate.Form_Activate", [this] { logic_.Activate(); }, [this] { refresh(); });
    });
}

void dlgCounterUpdate::refresh() {
    const auto& rows = logic_.rows();
    // A changed row count redraws the whole list; otherwise the rows are updated one by one by
    // index.
    if (lstvDisplayStatus_->topLevelItemCount() != rows.size()) {
        plugins::showStatusRows(lstvDisplayStatus_, rows);
    } else {
        for (int i = 0; i < rows.size(); ++i) plugins::showStatusRows(lstvDisplayStatus_, rows, i);
    }
    lblTransmitionstatus_->setText(toQString(logic_.caption()));
    // The range comes before the value, because QProgressBar ignores a value outside its current
    // range: going from 3 to 10 displays, a value of 5 would be lost.
    prgTransmitionStatus_->setRange(0, logic_.progressMax());
    prgTransmitionStatus_->setValue(logic_.progressValue());
    cmdClose_->setEnabled(logic_.closeEnabled());
}

void dlgCounterUpdate::cmdDetails_Click() {
    // Flips the flag first, then shows or hides the caption, the bar and the lower line to match;
    // the fixed-size layout resizes the window to fit.
    detailsHidden_ = !detailsHidden_;
    for (QWidget* w : std::initializer_list<QWidget*>{lblTransmitionstatus_, prgTransmitionStatus_,
                                                      findNamed<QFrame>(this, "lnBottom")})
        w->setVisible(!detailsHidden_);
}

void dlgCounterUpdate::closeEvent(QCloseEvent* event) {
    if (!cmdClose_->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// QDialog sends Esc here without a close event, so the lock has to be tested here as well as in
// closeEvent.
void dlgCounterUpdate::reject() {
    if (cmdClose_->isEnabled()) QDialog::reject();
}

bool dlgCounterUpdate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstvDisplayStatus_->viewport() && event->type() == QEvent::MouseButtonPress) {
        if (!cmdClose_->isEnabled()) return true;  // ignored while sending
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event position is relative to the viewport, the same widget the filter watches. A
        // press on empty space gives a negative row and clears the current item, so a resend from
        // the menu then has no target.
        const int row = plugins::statusRowAt(lstvDisplayStatus_, mouse->position().toPoint());
        if (row >= 0)
            lstvDisplayStatus_->setCurrentItem(lstvDisplayStatus_->topLevelItem(row));
        else
            lstvDisplayStatus_->setCurrentItem(nullptr);
        if (mouse->button() == Qt::RightButton) mnuPopup_->popup(mouse->globalPosition().toPoint());
        // The press is consumed, so the tree's own selection handling does not run after the
        // current item has been set here.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumi
