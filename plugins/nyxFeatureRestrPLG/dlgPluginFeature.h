#pragma once

// The content policy settings window: nine controls over the stored policy,
// OK / Cancel / Apply, Exit and About; closing from the frame is refused.

#include <QDialog>

#include "plugins/nyxFeatureRestrPLG/RestrictionPolicy.h"

class QCheckBox;
class QLineEdit;
class QStatusBar;

namespace lumi {

inline constexpr const char* kFeatureRestrTitle = "nyxFeatureRestrPLG";
inline constexpr const char* kFeatureRestrDescription =
    "This plugin will help you restrict some features.";

class dlgPluginFeature : public QDialog {
  public:
    explicit dlgPluginFeature(QWidget* parent = nullptr);

    // Fills the controls from the stored policy.
    void LoadData();
    // Stores the controls' policy and publishes it; false after any failure.
    [[nodiscard]] bool SaveData();

    // The policy the controls show.
    RestrictionPolicy shown() const;

    // Hiding the window ends its modal display (OK, Cancel, Exit).
    void cmdOK_Click();
    void cmdApply_Click();
    void mnuExit_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Apply and OK say when the published file could not be written.
    bool saveAndReport();

    QCheckBox* chkBlinking_;
    QCheckBox* chkInverse_;
    QCheckBox* chkScrolling_;
    QCheckBox* chkAVI_;
    QCheckBox* chkFixedDelay_;
    QLineEdit* txtFixedDelay_;
    QLineEdit* txtComMsgPercent_;
    QLineEdit* txtPlayPerDay_;
    QLineEdit* txtStoreNum_;
    QStatusBar* sbStatus_;
    bool closing_ = false;
};

}  // namespace lumi
