#pragma once

// Test panel 2: scheduled messages, play orders and play control, the file
// directory, variables, cells and counters, by the names of the window's
// controls. Control arrays are named "name(i)".

#include "tools/LinkTester/PanelLogic.h"

namespace lumi::linktester {

// The effect lists' entries and their codes.
struct Effect {
    const char* name;
    std::int16_t code;
};
const std::vector<Effect>& effectTable();

class Test2Logic : public PanelLogic {
    Q_OBJECT
  public:
    Test2Logic(nyxDispTrans& control, PanelModel& model, QObject* parent = nullptr);

  private:
    void initialModel();
    void addScheduleAndPlayButtons();
    void addDataButtons();
    void sendPlayOrder();
    void readCounter();
    void defineCounter();
    void controlCounter();
    void setVarAttributes();
};

}  // namespace lumi::linktester
