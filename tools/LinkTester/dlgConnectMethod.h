#pragma once

// "Connection Method": how to reach the display (modem, network or direct
// serial link) and its node address. A fresh instance per use.

#include <QDialog>
#include <vector>

#include "tools/LinkTester/ConnectMethodLogic.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace lumi {
class nyxIPBox;
}

namespace lumi::linktester {

class dlgConnectMethod : public QDialog {
    Q_OBJECT
  public:
    // `devices` replaces the machine's device list (tests).
    explicit dlgConnectMethod(QWidget* parent = nullptr);
    dlgConnectMethod(const std::vector<std::string>& devices, QWidget* parent);

    // Shows the dialog modally and returns the description of its state.
    classCONNECTION_METHOD GetConnectMethod();
    // The description for the controls as they stand (no modal wait).
    classCONNECTION_METHOD currentMethod() const;

  private:
    void build(const std::vector<std::string>& devices);
    void chooseKind();
    void configureModem();

    bool cancelled_ = false;
    QRadioButton *optModem_, *optNetwork_, *optDirect_;
    QGroupBox *fraModem_, *fraIP_, *fraDirect_;
    QComboBox *cmbModemList_, *cmbModemRate_, *cmbPortList_, *cmbPortBaudRate_;
    QLineEdit *nyxPhoneNum_, *txtDispID_;
    nyxIPBox* nyxIPBox_;
};

}  // namespace lumi::linktester
