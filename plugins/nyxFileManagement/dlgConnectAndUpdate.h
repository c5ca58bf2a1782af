#pragma once

// "Connect and Update": the progress dialog over one ConnectAndUpdate
// exchange. The action starts when the dialog is first shown; success hides
// the dialog, failure leaves it with its text and "Close".

#include <QDialog>

#include "plugins/nyxFileManagement/ConnectAndUpdate.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumi {

class dlgConnectAndUpdate : public QDialog {
  public:
    explicit dlgConnectAndUpdate(ConnectAndUpdate& job, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void refresh();

    ConnectAndUpdate& job_;
    bool activated_ = false;
    QLabel *lblStatus_, *lblFileDetails_, *lblPacketDetails_, *lblErrorCount_,
        *lblConnectionStatus_;
    QProgressBar* prgDataRetrieval_;
    QPushButton* cmdCancel_;
};

}  // namespace lumi
