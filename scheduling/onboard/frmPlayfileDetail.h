#pragma once

// "Playfile Detail": a playfile's frame report, read-only, and OK.

#include <QDialog>
#include <string>

class QTextEdit;

namespace lumi::onboard {

class frmPlayfileDetail : public QDialog {
    Q_OBJECT

  public:
    explicit frmPlayfileDetail(QWidget* parent = nullptr);
    void setReport(const std::string& text);

  private:
    QTextEdit* rtxtDetails_;
};

}  // namespace lumi::onboard
