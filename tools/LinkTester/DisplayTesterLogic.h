#pragma once

// Test panel 1: the diagnostic, text, graphic, font and default-message
// commands and the read-back buttons, by the names of the window's controls.

#include <optional>

#include "tools/LinkTester/PanelLogic.h"

namespace lumi::linktester {

class DisplayTesterLogic : public PanelLogic {
    Q_OBJECT
  public:
    DisplayTesterLogic(nyxDispTrans& control, PanelModel& model, QObject* parent = nullptr);

    // The "..." button's file chooser: returns the chosen path, or nullopt.
    using FileChooser = std::function<std::optional<std::string>()>;
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  private:
    void initialModel();
    void addDiagButtons();
    void addTextButtons();
    void addReadBackButtons();
    void setTime();
    void setBrightnessSchedule();

    FileChooser chooser_;
    std::string lastFile_;  // the file dialog's previous file name
};

}  // namespace lumi::linktester
