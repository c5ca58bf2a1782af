#pragma once

// Test panel 2, "nyxTestOptions PArt 2": scheduled messages, play orders,
// the directory, variables, cells and counters.

#include "tools/LinkTester/PanelWindow.h"
#include "tools/LinkTester/Test2Logic.h"

namespace lumi::linktester {

class frmTest2 : public PanelWindow {
    Q_OBJECT
  public:
    explicit frmTest2(QWidget* parent = nullptr);

  private:
    QWidget* schedulePage();
    QWidget* playPage();
    QWidget* dirPage();
    QWidget* variablePage();
    QWidget* cellPage();
    QWidget* counterPage();
};

}  // namespace lumi::linktester
