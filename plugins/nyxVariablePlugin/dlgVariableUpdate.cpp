/*
 * Shows the progress of a variable update and lets the user cancel, retry, save the report or
 * close. The work is done by a VariableUpdateRun, which this dialog feeds with the variables,
 * displays and delays before it opens modally. Once the window is shown, the run is told to act,
 * and two timers keep calling it for scheduled updates and retries. The run answers with signals:
 * one makes the dialog re-read the whole state into its controls, the other adds report text to a
 * hidden text box. Whether closing is allowed also comes from the run, by way of the Close
 * button's enabled state.
 */
#include "plugins/nyxVariablePlugin/dlgVariableUpdate.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

dlgVariableUpdate::dlgVariableUpdate(const VariableEdition& edition, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      nyxDispTrans1_(std::make_unique<nyxDispTrans>()),
      oleVarGrab_(std::make_unique<WorkbookLinkHolder>()) {
    setObjectName(QStringLiteral("dlgVariableUpdate"));
    setWindowTitle(QStringLiteral("Variable Update Delay"));
    nyxDispTrans1_->setObjectName(QStringLiteral("nyxDispTrans1"));
    nyxPluginMaster1_ = new nyxPluginMaster(this);
    nyxPluginMaster1_->setObjectName(QStringLiteral("nyxPluginMaster1"));
    nyxPluginMaster1_->hide();
    // Takes the transmitter, the plug-in master and the link holder as plain pointers or
    // references, so all three must exist before this line and as long as the run uses them.
    run_ = std::make_unique<VariableUpdateRun>(edition, *nyxDispTrans1_, nyxPluginMaster1_,
                                               oleVarGrab_.get());

    lstvDisplayStatus_ = new QTreeWidget(this);
    lstvDisplayStatus_->setObjectName(QStringLiteral("lstvDisplayStatus"));
    plugins::setUpStatusView(lstvDisplayStatus_, run_->rows());
    lstvDisplayStatus_->setColumnWidth(0, 170);
    lstvDisplayStatus_->setColumnWidth(1, 90);
    lstvDisplayStatus_->setColumnWidth(2, 200);
    // Mouse presses on an item view arrive at its viewport, so a filter on the tree widget itself
    // would not see them.
    lstvDisplayStatus_->viewport()->installEventFilter(this);
    // Called by the run's row table with the row to redraw, so the list follows the table without
    // the run knowing the widget. The destructor takes it off again.
    run_->rows().changed = [this](int r) {
        plugins::showStatusRows(lstvDisplayStatus_, run_->rows(), r);
    };

    cmdClose_ = button(this, "cmdClose", "Close");
    cmdSaveToFile_ = button(this, "cmdSaveToFile", "Save To File");
    cmdCancelAll_ = button(this, "cmdCancelAll", "Cancel All");
    cmdCancel_ = button(this, "cmdCancel", "Cancel");
    cmdRetry_ = button(this, "cmdRetry", "Retry Failed Locations");
    cmdStopRetry_ = button(this, "cmdStopRetry", "Stop Retry");
    cmdDetails_ = button(this, "cmdDetails", "<< Hide Details");
    lblRetry_ = new QLabel(this);
    lblRetry_->setObjectName(QStringLiteral("lblRetry"));
    rtxtUpdateReport_ = new QTextEdit(this);
    rtxtUpdateReport_->setObjectName(QStringLiteral("rtxtUpdateReport"));
    rtxtUpdateReport_->setReadOnly(true);
    // Never put into a layout: it gathers the report out of sight, while saving reads the run's
    // own report.
    rtxtUpdateReport_->hide();

    details_ = new QWidget(this);
    lblTransmitionstatus_ = new QLabel(QStringLiteral("Idle"), details_);
    lblTransmitionstatus_->setObjectName(QStringLiteral("lblTransmitionstatus"));
    prgTransmitionStatus_ = new QProgressBar(details_);
    prgTransmitionStatus_->setObjectName(QStringLiteral("prgTransmitionStatus"));
    prgTransmitionStatus_->setRange(0, 100);
    auto* detailsLayout = new QVBoxLayout(details_);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(lblTransmitionstatus_);
    detailsLayout->addWidget(prgTransmitionStatus_);

    auto* buttons = new QVBoxLayout;
    for (auto* b : {cmdClose_, cmdSaveToFile_, cmdCancelAll_, cmdCancel_, cmdRetry_, cmdStopRetry_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdDetails_);
    auto* top = new QHBoxLayout;
    top->addWidget(lstvDisplayStatus_, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblRetry_);
    layout->addWidget(details_);
    // Ties the window to the size its contents need, so it shrinks and grows when the details are
    // hidden or shown. The list needs its own fixed size below for the same reason.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lstvDisplayStatus_->setFixedSize(560, 200);

    // Neither timer is started here. Ticks come every 10 seconds for the schedule and every second
    // for retries, but only while refresh() finds the run asking for them.
    TimerSched_ = new QTimer(this);
    TimerSched_->setObjectName(QStringLiteral("TimerSched"));
    TimerSched_->setInterval(10000);
    timerRetry_ = new QTimer(this);
    timerRetry_->setObjectName(QStringLiteral("timerRetry"));
    timerRetry_->setInterval(1000);

    connect(TimerSched_, &QTimer::timeout, this,
            [this] { trappedVoid("TimerSched_Timer", [this] { run_->SchedTick(); }); });
    connect(timerRetry_, &QTimer::timeout, this,
            [this] { trappedVoid("timerRetry_Timer", [this] { run_->RetryTick(); }); });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    closeOneWay(this);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { run_->Cancel(); });
    connect(cmdCancelAll_, &QPushButton::clicked, this, [this] { run_->CancelAll(); });
    connect(cmdRetry_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdRetry_Click", [this] { run_->RetryFailedLocations(); }); });
    connect(cmdStopRetry_, &QPushButton::clicked, this, [this] { run_->StopRetry(); });
    connect(cmdDetails_, &QPushButton::clicked, this, [this] { showDetails(!detailsShown_); });
    connect(cmdSaveToFile_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdSaveToFile_Click", [this] { saveToFile(); }); });
    connect(run_.get(), &VariableUpdateRun::changed, this, &dlgVariableUpdate::refresh);
    connect(
        run_.get(), &VariableUpdateRun::appended, this,
        [this](const plugins::RichReport::Run& r) { plugins::appendRun(rtxtUpdateReport_, r); });
    cmdSaveToFile_->setEnabled(false);
    // Brings buttons, labels and timers in line with the run's first state, since no change has
    // been signalled yet.
    refresh();
}

// The callback holds this dialog and its list, so it is removed before the members go, and a late
// row change cannot reach a half-destroyed window.
dlgVariableUpdate::~dlgVariableUpdate() { run_->rows().changed = nullptr; }

// Hands the public fields to the run, so the caller must fill them before calling one of the Send
// methods. Mode and pending rows are set before exec(), because showing the window is what starts
// the action. Returns only when the dialog has closed.
void dlgVariableUpdate::start(VariableUpdateRun::Mode mode) {
    run_->cVarSPColl = cVarSPColl;
    run_->strDisplays = strDisplays;
    run_->strDelay = strDelay;
    run_->setMode(mode);
    run_->setPending();
    exec();
}

void dlgVariableUpdate::SendAllVarInfo() { start(VariableUpdateRun::AllInfo); }
void dlgVariableUpdate::SendVarData() { start(VariableUpdateRun::DataOnly); }
void dlgVariableUpdate::SendVarAttributes() { start(VariableUpdateRun::AttributesOnly); }

void dlgVariableUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Put off to the event loop so that the show event completes before the run begins. The save
    // button is then set once more from the state the run left.
    QTimer::singleShot(0, this, [this] {
        trappedVoid("Form_Activate", [this] { run_->HandleAction(); });
        cmdSaveToFile_->setEnabled(run_->saveEnabled());
    });
}

// Copies the run's state into the controls and keeps none of its own, so it can be called at any
// time and as often as wanted.
void dlgVariableUpdate::refresh() {
    const auto& r = *run_;
    lblTransmitionstatus_->setText(toQString(r.statusText()));
    // QProgressBar ignores a value outside its range, which would leave the old one standing.
    // Clamped, 130 shows as 100 and -1 as 0.
    prgTransmitionStatus_->setValue(std::clamp(r.progress(), 0, 100));
    cmdClose_->setEnabled(r.closeEnabled());
    cmdCancel_->setEnabled(r.cancelEnabled());
    cmdCancelAll_->setEnabled(r.cancelEnabled());
    cmdSaveToFile_->setEnabled(r.saveEnabled());
    cmdRetry_->setVisible(r.retryVisible());
    cmdStopRetry_->setVisible(r.stopRetryVisible());
    lblRetry_->setVisible(r.retryLabelVisible());
    lblRetry_->setText(toQString(r.retryLabel()));
    // Started only when idle: start() on a running QTimer begins the interval anew, so frequent
    // changes could keep putting off the tick.
    if (r.schedTimerOn() && !TimerSched_->isActive()) TimerSched_->start();
    if (!r.schedTimerOn()) TimerSched_->stop();
    if (r.retryTimerOn() && !timerRetry_->isActive()) timerRetry_->start();
    if (!r.retryTimerOn()) timerRetry_->stop();
}

// Hiding the panel lets the layout shrink the window. The caption names what the next click will
// do.
void dlgVariableUpdate::showDetails(bool show) {
    detailsShown_ = show;
    details_->setVisible(show);
    cmdDetails_->setText(show ? QStringLiteral("<< Hide Details")
                              : QStringLiteral(">> Show Details"));
}

void dlgVariableUpdate::saveToFile() {
    plugins::ReportSaveRequest request;
    request.fileNamePrefix = "Var Log ";
    request.filter = "Log Files (*.doc)|*.doc";
    request.title = "Choose where to save log file - This File is viewable in WordPad!";
    request.askOverwrite = true;
    (void)plugins::SaveReportToFile(this, run_->report(), request);
}

// Replaces the list's own handling of mouse presses. While Close is disabled a press is swallowed,
// so the selection stays put. Otherwise the row under the pointer becomes current, and a press on
// empty space changes nothing. Other events go to QDialog.
bool dlgVariableUpdate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstvDisplayStatus_->viewport() && event->type() == QEvent::MouseButtonPress) {
        if (!cmdClose_->isEnabled()) return true;
        const auto* press = static_cast<QMouseEvent*>(event);
        const int row = plugins::statusRowAt(lstvDisplayStatus_, press->position().toPoint());
        if (row >= 0) lstvDisplayStatus_->setCurrentItem(lstvDisplayStatus_->topLevelItem(row));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Refuses while the run keeps Close disabled, which also covers the title bar's close button. With
// updates still scheduled the user is asked first, and any answer but Yes keeps the window open.
void dlgVariableUpdate::closeEvent(QCloseEvent* event) {
    if (!cmdClose_->isEnabled()) {
        event->ignore();
        return;
    }
    if (run_->schedTimerOn()) {
        const int answer = MsgBox(
            "Variables will not be updated if Variable Plug-In is closed.\r\nAre you sure you want "
            "to close this Plug-In and terminate this process?",
            vbYesNo | vbQuestion, "Confirm Cancel");
        if (answer != vbYes) {
            event->ignore();
            return;
        }
    }
    // The retry ends before the timers are stopped: should the run signal a change here, refresh()
    // could start a timer again, and the stops below still have the last word.
    run_->StopRetry();
    TimerSched_->stop();
    timerRetry_->stop();
    QDialog::closeEvent(event);
}

}  // namespace lumi
