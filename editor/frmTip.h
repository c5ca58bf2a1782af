#pragma once

// "Tip of the Day" over TipOfDay.

#include <QDialog>

#include "editor/TipOfDay.h"

class QCheckBox;
class QLabel;

namespace lumi::editor {

class frmTip : public QDialog {
    Q_OBJECT

  public:
    explicit frmTip(QWidget* parent = nullptr);

    // The window's load; false when it is not to show.
    [[nodiscard]] bool load(bool doNotUseReg);
    const TipOfDay& logic() const { return tip_; }

  private:
    void DisplayCurrentTip();

    TipOfDay tip_;
    QLabel* lblTipText_ = nullptr;
    QCheckBox* chkLoadTipsAtStartup_ = nullptr;
};

}  // namespace lumi::editor
