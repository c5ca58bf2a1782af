/*
 * Draws the state of a ConnectAndUpdate job and hands the user's cancel back to it. The job owns
 * all the state: refresh() copies its view into the widgets whenever the job calls changed, and it
 * is also passed to runHandler with each command. Cancelling asks the job and does not close the
 * window, which goes once the view reports itself hidden.
 */
#include "plugins/nyxFileManagement/dlgConnectAndUpdate.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

dlgConnectAndUpdate::dlgConnectAndUpdate(ConnectAndUpdate& job, QWidget* parent)
    : QDialog(parent), job_(job) {
    setObjectName(QStringLiteral("dlgConnectAndUpdate"));
    setWindowTitle(QStringLiteral("Connect and Update"));
    auto* fraDetails = named(new QGroupBox(QStringLiteral("Details")), "fraDetails");
    lblStatus_ = named(new QLabel, "lblStatus");
    lblFileDetails_ = named(new QLabel, "lblFileDetails");
    lblPacketDetails_ = named(new QLabel, "lblPacketDetails");
    lblErrorCount_ = named(new QLabel, "lblErrorCount");
    lblConnectionStatus_ = named(new QLabel, "lblConnectionStatus");
    prgDataRetrieval_ = named(new QProgressBar, "prgDataRetrieval");
    prgDataRetrieval_->setTextVisible(false);
    cmdCancel_ = named(new QPushButton, "cmdCancel");
    for (QLabel* l : {lblStatus_, lblFileDetails_, lblPacketDetails_, lblConnectionStatus_})
        l->setMinimumWidth(380);
    auto* details = new QVBoxLayout(fraDetails);
    details->addWidget(lblStatus_);
    details->addWidget(lblFileDetails_);
    details->addWidget(lblPacketDetails_);
    details->addWidget(lblErrorCount_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblConnectionStatus_);
    layout->addWidget(prgDataRetrieval_);
    layout->addWidget(fraDetails);
    layout->addWidget(cmdCancel_, 0, Qt::AlignRight);
    // The job is held by reference and must outlive the dialog. Assigning here replaces any
    // callback set before.
    job_.changed = [this] { refresh(); };
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        runHandler(
            "dlgConnectAndUpdate.cmdCancel_Click", [this] { job_.cmdCancel_Click(); },
            [this] { refresh(); });
    });
    closeOneWay(this);
    refresh();
}

// A dialog can be shown more than once, so activated_ lets the job start a single time. The zero
// timer lets this event return first, so Activate() runs from the event loop with the window
// already up.
void dlgConnectAndUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, [this] {
        runHandler(
            "dlgConnectAndUpdate.Form_Activate", [this] { job_.Activate(); },
            [this] { refresh(); });
    });
}

void dlgConnectAndUpdate::closeEvent(QCloseEvent* event) {
    // The close box acts as the button does.
    event->ignore();
    runHandler(
        "dlgConnectAndUpdate.cmdCancel_Click", [this] { job_.cmdCancel_Click(); },
        [this] { refresh(); });
}

void dlgConnectAndUpdate::refresh() {
    const ConnectAndUpdate::View& v = job_.view();
    lblStatus_->setText(toQString(v.lblStatus));
    lblFileDetails_->setText(toQString(v.lblFileDetails));
    lblPacketDetails_->setText(toQString(v.lblPacketDetails));
    lblErrorCount_->setText(toQString(v.lblErrorCount));
    lblConnectionStatus_->setText(toQString(v.lblConnectionStatus));
    // The range goes before the value because QProgressBar ignores a value outside its range:
    // moving from 0..100 to 0..500 with value 300 would otherwise lose the 300.
    prgDataRetrieval_->setRange(v.progressMin, v.progressMax);
    prgDataRetrieval_->setValue(v.progress);
    cmdCancel_->setText(toQString(v.cmdCancel));
    // The constructor also calls refresh(), before the dialog is visible, and done() must wait
    // until there is a shown dialog to end.
    if (v.hidden && isVisible()) done(QDialog::Accepted);
}

}  // namespace lumi
