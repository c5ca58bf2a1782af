#pragma once

// The counter inserter "Counter Command Inserter": puts the label of the
// chosen counter ("CR01".."CR16") at the caret of the frame editor's current
// line, as often as "Insert Counter" is pressed.

#include <QDialog>
#include <QPointer>

class QComboBox;

namespace lumi {

class dlgCNTRInserter : public QDialog {
    Q_OBJECT

  public:
    explicit dlgCNTRInserter(QWidget* parent = nullptr);
    // Keeps the frame editor for the window's life and shows it modally.
    void ShowMe(QObject* fMyFrm);

  private:
    void cmdInsertCNTR_Click();
    QComboBox* cmbCNTRInfo_;
    QPointer<QObject> editor_;
};

}  // namespace lumi
