#pragma once

// "Tester Choice": the start window; each button opens a fresh test panel
// modally.

#include <QDialog>
#include <functional>

namespace lumi::linktester {

class PanelWindow;

class dlgTestChoice : public QDialog {
    Q_OBJECT
  public:
    explicit dlgTestChoice(QWidget* parent = nullptr);
    // Called with each panel before it is shown (tests).
    void setPanelHook(std::function<void(PanelWindow&)> hook) { hook_ = std::move(hook); }

  private:
    void showPanel(PanelWindow& panel);
    std::function<void(PanelWindow&)> hook_;
};

}  // namespace lumi::linktester
