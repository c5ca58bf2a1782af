/*
 * Runs one firmware job inside a modal window and shows its progress. ProcessOptions() opens the
 * window, the first show event starts the job from the event loop, and the job's changed hook
 * refreshes the labels. Cancelling only asks the job to stop; the window closes after the job
 * routine has returned and done_ is set. The caller must fill in the job's fields through job()
 * before calling ProcessOptions().
 */
#include "plugins/nyxFirmwarePlugin/dlgHandleSignOption.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

// The transmission control is made first because the job is built on a reference to it. It is also
// declared before the job, so it is destroyed after it.
dlgHandleSignOption::dlgHandleSignOption(QWidget* parent)
    : QDialog(parent), nyxDispTrans1_(std::make_unique<nyxDispTrans>()) {
    setObjectName(QStringLiteral("dlgHandleSignOption"));
    setWindowTitle(QString());
    FindXPort_ = named(new nyxLANBoxFinder2(this), "FindXPort");
    FindXPort_->hide();
    FirmwareJob::Services services;
    services.probeDeviceServer = [this](const std::string& ip, int host) {
        // Collects the text of a reply through the connection below. With several replies the last
        // one wins, and with none the job gets an empty string.
        std::string response;
        auto link =
            connect(FindXPort_, &nyxLANBoxFinder2::FoundMSS485, this,
                    [&](const QString&, const QString& text) { response = fromQString(text); });
        FindXPort_->ConnectTimeout(1000);
        std::string base = ip;
        FindXPort_->FindLANBoxes(base, static_cast<int16_t>(host), static_cast<int16_t>(host));
        // The handler writes to a local by reference, so it must be disconnected before this
        // function returns.
        disconnect(link);
        return response;
    };
    job_ = std::make_unique<FirmwareJob>(*nyxDispTrans1_, services);
    job_->changed = [this] { refresh(); };

    lblDisplayName_ = named(new QLabel, "lblDisplayName");
    lblID_ = named(new QLabel, "lblID");
    lblStatus_ = named(new QLabel, "lblStatus");
    lblStatus_->setMinimumWidth(360);
    lblStatus_->setWordWrap(true);
    auto* cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Display:"), lblDisplayName_);
    form->addRow(QStringLiteral("Display ID:"), lblID_);
    form->addRow(QStringLiteral("Status:"), lblStatus_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
    // Escape and the close box cancel the job as the button does; only the job ends the window.
    closeOneWay(
        this,
        [this] {
            // True lets the window close. While the job runs, the request goes to the job instead
            // and the window stays open.
            if (done_) return true;
            job_->cmdCancel_Click();
            return false;
        },
        cmdCancel);
}

// Defined here, where the full type of nyxDispTrans is known; the header only declares it, and
// unique_ptr can't delete an incomplete type.
dlgHandleSignOption::~dlgHandleSignOption() = default;

// The dialog's own result code says nothing about the job, because accept() is called however it
// ended. The answer is taken from the job, and a cancelled one counts as failed.
bool dlgHandleSignOption::ProcessOptions() {
    exec();
    return !job_->bCancelled && job_->Succeeded();
}

void dlgHandleSignOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, [this] {
        runHandler("dlgHandleSignOption.HandleSignOptionRoutine",
                   [this] { job_->HandleSignOptionRoutine(); });
        // Set before accept() so that a close event sent from then on is no longer ignored.
        done_ = true;
        accept();
    });
}

void dlgHandleSignOption::closeEvent(QCloseEvent* event) {
    // Only the job ends the window.
    if (!done_) event->ignore();
}

void dlgHandleSignOption::refresh() {
    lblDisplayName_->setText(toQString(job_->lblDisplayName()));
    lblID_->setText(toQString(job_->lblID()));
    lblStatus_->setText(toQString(job_->LastStatus()));
}

}  // namespace lumi
