/*
 * Shows a running transfer in a Qt dialog and lets the user cancel it. run() starts the transfer
 * from a timer inside the dialog's own event loop, so sender and window share one thread. The
 * sender calls back into show() with fresh figures, and a cancel reaches it through the callback
 * kept in cancel_. Object names alone tie the value labels to show().
 */
#include "native/xmodem/XferStatusDialog.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"

namespace lumi {

namespace {

class QtXferUi : public IXferWizardUi {
  public:
    // The window has no parent; the caller owns it and destroys it after the transfer.
    std::unique_ptr<IXferStatusView> createStatusView() override {
        return std::make_unique<XferStatusDialog>();
    }
    void aboutBox() override {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About XferWizard Control"),
                        QStringLiteral("XferWizard Control, Version 1.0"), QMessageBox::Ok);
        box.exec();
    }
};

}  // namespace

XferStatusDialog::XferStatusDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Status for Transfer"));
    setObjectName(QStringLiteral("XferStatusDialog"));
    auto* grid = new QGridLayout(this);
    // Puts a caption in one cell and its value in the next. The object name must match the one
    // show() looks up, or that field silently stays empty.
    auto add = [&](int row, int col, const char* caption, const char* name) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setMinimumWidth(70);
        grid->addWidget(label, row, col);
        grid->addWidget(value, row, col + 1);
        return value;
    };
    auto* file = add(0, 0, "File Name:", "lblFileName");
    // The label already holds a cell of its own, so it is taken out before it is added again
    // across five columns for long names.
    grid->removeWidget(file);
    grid->addWidget(file, 0, 1, 1, 5);
    add(1, 0, "Packet:", "lblPacket");
    add(1, 2, "of", "lblPacketOf");
    add(2, 0, "Error Checking:", "lblErrorChecking");
    add(3, 0, "Last Error:", "lblLastError");
    add(4, 0, "Retries:", "lblRetries");
    add(4, 2, "Total Retries", "lblTotalRetries");
    add(5, 0, "Bytes Sent:", "lblBytesSent");
    add(5, 2, "of", "lblBytesOf");
    add(6, 0, "Avg. BPS", "lblAvgBps");
    add(6, 2, "Byte Delay:", "lblByteDelay");
    add(7, 0, "Time Elapsed:", "lblElapsed");
    add(7, 2, "Est. Time Remaining", "lblRemaining");

    spinner_ = new QLabel(this);
    spinner_->setObjectName(QStringLiteral("aniTransfer"));
    spinner_->setAlignment(Qt::AlignCenter);
    spinner_->setMinimumWidth(40);
    grid->addWidget(spinner_, 1, 4, 3, 2);
    // A full turn takes four steps of 250 ms, one second. It moves only while events are
    // processed, so a stalled spinner means the thread is blocked.
    connect(&spin_, &QTimer::timeout, this, [this] {
        static const char* frames[] = {"|", "/", "-", "\\"};
        spinner_->setText(QString::fromLatin1(frames[spinStep_++ % 4]));
    });
    spin_.start(250);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(cancel, 8, 4, 1, 2);
    // While the transfer runs, Escape and the close box cancel it as the button does.
    closeOneWay(
        this,
        [this] {
            // cancel_ is set only during run(). Then this asks the transfer to stop and answers
            // false, and the window goes away later, when run() calls done().
            if (!cancel_) return true;
            cancel_();
            return false;
        },
        cancel);
}

void XferStatusDialog::show(const XferStatusSnapshot& s) {
    const XferStatusTexts t = xferStatusTexts(s);
    auto set = [this](const char* objectName, const std::string& text) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(objectName)))
            l->setText(toQString(text));
    };
    set("lblFileName", t.fileName);
    set("lblPacket", t.packet);
    set("lblPacketOf", t.packetOf);
    set("lblErrorChecking", t.errorChecking);
    set("lblLastError", t.lastError);
    set("lblRetries", t.retries);
    set("lblTotalRetries", t.totalRetries);
    set("lblBytesSent", t.bytesSent);
    set("lblBytesOf", t.bytesOf);
    set("lblAvgBps", t.avgBps);
    set("lblElapsed", t.elapsed);
    set("lblRemaining", t.remaining);
    set("lblByteDelay", t.byteDelay);
}

bool XferStatusDialog::run(bool modal, const std::function<bool()>& transfer,
                           const std::function<void()>& cancel) {
    cancel_ = cancel;
    bool result = false;
    // Fires once the loop started below is running. Capturing locals by reference works because
    // run() stays in that loop until done() ends it.
    QTimer::singleShot(50, this, [&] {
        result = transfer();
        done(result ? Accepted : Rejected);
    });
    if (modal) {
        exec();
    } else {
        QEventLoop loop;
        // done() emits finished, which ends the modeless loop just as it ends exec().
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        // Qualified because show(snapshot) hides the inherited show().
        QDialog::show();
        loop.exec();
    }
    // Drops the callback, so a later close is no longer taken as a cancel.
    cancel_ = nullptr;
    return result;
}

// Call before the first transfer that should have a window; the sender looks up the installed
// object at the start of a call.
void installXferWizardDialogs() { setXferWizardUi(std::make_shared<QtXferUi>()); }

}  // namespace lumi
