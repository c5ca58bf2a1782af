#pragma once

// Test panel 1, "nyx Display Tester": diagnostic, text, graphic, font and
// default-message commands and the read-back reports.

#include "tools/LinkTester/DisplayTesterLogic.h"
#include "tools/LinkTester/PanelWindow.h"

namespace lumi::linktester {

class frmDisplayTester : public PanelWindow {
    Q_OBJECT
  public:
    explicit frmDisplayTester(QWidget* parent = nullptr);
    DisplayTesterLogic& tester() { return static_cast<DisplayTesterLogic&>(logic()); }

  private:
    QWidget* timePage();
    QWidget* signTypePage();
    QWidget* brightnessPage();
    QWidget* misc1Page();
    QWidget* statsPage();
    QWidget* textPage();
    QWidget* graphicPage();
    QWidget* fontPage();
    QWidget* defMsgPage();
};

}  // namespace lumi::linktester
