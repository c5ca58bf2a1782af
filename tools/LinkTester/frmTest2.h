#pragma once

// Test panel 2, "nyxTestOptions PArt 2": scheduled messages, play orders,
// the directory, variables, cells and counters.

#include <initializer_list>
#include <utility>

#include "tools/LinkTester/PanelWindow.h"
#include "tools/LinkTester/Test2Logic.h"

class QGroupBox;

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
    // A read group: number box, read button and result labels.
    QGroupBox* readBox(const char* numberCaption, const char* numberBox, const char* readButton,
                       const char* readCaption, std::initializer_list<const char*> results);
    // A write group: number box, text box and buttons (name, caption).
    QGroupBox* writeBox(const char* numberCaption, const char* numberBox, const char* textBox,
                        std::initializer_list<std::pair<const char*, const char*>> buttons);
};

}  // namespace lumi::linktester
