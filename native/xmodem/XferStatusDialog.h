#pragma once

// The XMODEM sender's status window "Status for Transfer" and its about box,
// and the one call that gives them to every sender of the process.

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "native/xmodem/XferStatus.h"

namespace lumi {

class XferStatusDialog : public QDialog, public IXferStatusView {
    Q_OBJECT
public:
    explicit XferStatusDialog(QWidget* parent = nullptr);

    bool run(bool modal, const std::function<bool()>& transfer, const std::function<void()>& cancel) override;
    void show(const XferStatusSnapshot& s) override;

private:
    std::function<void()> cancel_;
    QLabel* spinner_ = nullptr;
    QTimer spin_;
    int spinStep_ = 0;
};

// Installs the Qt windows for every XMODEM sender of the process.
void installXferWizardDialogs();

}  // namespace lumi
