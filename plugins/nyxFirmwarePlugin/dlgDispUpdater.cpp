/*
 * Shows the displays of one firmware or reset run with their status and drives that run. The
 * constructor loads the model and ties its rows to the tree; the first show event then starts the
 * run from the event loop. The model hands the work to a job runner, by default a modal job window
 * whose outcome is returned to it. Closing follows the model's closeEnabled(), both for the button
 * and for the window's close event.
 */
#include "plugins/nyxFirmwarePlugin/dlgDispUpdater.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxFirmwarePlugin/dlgHandleSignOption.h"

namespace lumi {

DispUpdaterModel::JobOutcome dlgDispUpdater::runJobWindow(const FirmwareRun& run,
                                                          DisplayDatabaseClass& list,
                                                          QWidget* owner) {
    // The window and its job live on this stack frame, so what the caller needs is copied into the
    // outcome before return. The job keeps a plain pointer to the list, which must outlive the
    // call.
    dlgHandleSignOption window(owner);
    FirmwareJob& job = window.job();
    job.sFirmwareFilename = run.sFirmFile;
    job.bJustResetSign = run.bJustReset;
    job.bIsRZ4 = run.bIsRZ4;
    job.bUseExternalApp = run.bUseExternalApp;
    job.dDisp = &list;
    DispUpdaterModel::JobOutcome outcome;
    // This call blocks until the job window has closed. The cancel flag and the last status are
    // final only after it, so they must be read below it.
    outcome.ok = window.ProcessOptions();
    outcome.cancelled = job.bCancelled;
    outcome.last = window.LastStatus();
    return outcome;
}

// An empty runJob is replaced by a runner that opens the real job window over this dialog. A
// runner passed in is used instead of it, so no job window appears.
dlgDispUpdater::dlgDispUpdater(const FirmwareRun& run, DispUpdaterModel::JobRunner runJob,
                               QWidget* parent)
    : QDialog(parent),
      model_(run, runJob ? std::move(runJob)
                         : DispUpdaterModel::JobRunner(
                               [this](const FirmwareRun& r, DisplayDatabaseClass& list) {
                                   return runJobWindow(r, list, this);
                               })) {
    setObjectName(QStringLiteral("dlgDispUpdater"));
    setWindowTitle(QStringLiteral("Display Control"));
    lstvDisplayStatus_ = named(new QTreeWidget, "lstvDisplayStatus");
    cmdClose_ = named(new QPushButton(QStringLiteral("Close")), "cmdClose");
    mnuPopup_ = named(new QMenu(this), "mnuPopup");
    QAction* retry = named(mnuPopup_->addAction(QStringLiteral("&Retry!")), "mnuPopupRetry");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstvDisplayStatus_);
    layout->addWidget(cmdClose_, 0, Qt::AlignRight);
    resize(460, 260);
    // The rows must be loaded before the view is set up from them, and the changed hook comes
    // after both, when the tree is ready to be updated.
    model_.Form_Load();
    plugins::setUpStatusView(lstvDisplayStatus_, model_.rows());
    lstvDisplayStatus_->setColumnWidth(0, 160);
    model_.rows().changed = [this](int row) {
        plugins::showStatusRows(lstvDisplayStatus_, model_.rows(), row);
    };
    plugins::showStatusRows(lstvDisplayStatus_, model_.rows());
    lstvDisplayStatus_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstvDisplayStatus_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // No menu while the model forbids closing, so a retry can't be started from here
                // at that time.
                if (!model_.closeEnabled()) return;
                const int row = plugins::statusRowAt(lstvDisplayStatus_, at);
                // Retry works on the current item, so the clicked row is made current first. A
                // click off the rows gives a negative number and leaves the current row as it was.
                if (row >= 0)
                    lstvDisplayStatus_->setCurrentItem(lstvDisplayStatus_->topLevelItem(row));
                mnuPopup_->popup(lstvDisplayStatus_->viewport()->mapToGlobal(at));
            });
    connect(retry, &QAction::triggered, this, [this] {
        QTreeWidgetItem* item = lstvDisplayStatus_->currentItem();
        if (!item) return;
        const int row = lstvDisplayStatus_->indexOfTopLevelItem(item);
        runHandler(
            "dlgDispUpdater.mnuPopupRetry_Click", [&] { model_.mnuPopupRetry_Click(row); },
            [this] { refresh(); });
    });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
    closeOneWay(this);
}

void dlgDispUpdater::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // A zero timer lets the show event return first, so the run starts from the event loop with
    // the window already shown.
    QTimer::singleShot(0, this, [this] {
        // The button is disabled by hand because refresh() is the handler's closing step and comes
        // too late to cover the run itself.
        cmdClose_->setEnabled(false);
        runHandler(
            "dlgDispUpdater.UpdateAllDisplays", [this] { model_.UpdateAllDisplays(); },
            [this] { refresh(); });
    });
}

void dlgDispUpdater::closeEvent(QCloseEvent* event) {
    if (!model_.closeEnabled()) event->ignore();
}

void dlgDispUpdater::refresh() { cmdClose_->setEnabled(model_.closeEnabled()); }

}  // namespace lumi
