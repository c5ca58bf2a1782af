#pragma once

// "Serial Port Test Interface": port and rate, Test Port, and the coloured
// report, over SerialPortTester.

#include <QDialog>
#include <memory>

#include "plugins/KVPCommsTest/SerialPortTester.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumi {

class frmSerialControl : public QDialog {
  public:
    // The tester's port and port list; the window's own (Qt SerialPort and
    // the system's ports) when none is given.
    explicit frmSerialControl(std::unique_ptr<SerialPortTester> tester = {},
                              QWidget* parent = nullptr);
    ~frmSerialControl() override;

    const SerialPortTester& tester() const { return *tester_; }

  private:
    void refresh();
    void showReport();

    std::unique_ptr<SerialPortTester> tester_;
    QComboBox* cmbPort_;
    QComboBox* cmbBaudRate_;
    QLineEdit* txtComSet_;
    QPushButton* CmdTest_;
    QPlainTextEdit* txtRec_;
};

}  // namespace lumi
