#pragma once

// What both test panel windows share: their transmission control and logic,
// widgets named after the logic's controls, copying between widgets and the
// panel model around every press, the status area and the close handling.

#include <QDialog>
#include <initializer_list>
#include <memory>
#include <string>

#include "tools/LinkTester/PanelLogic.h"
#include "tools/LinkTester/PanelModel.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lumi::linktester {

class PanelWindow : public QDialog {
    Q_OBJECT
  public:
    ~PanelWindow() override;
    nyxDispTrans& control() { return *control_; }
    PanelLogic& logic() { return *logic_; }
    PanelModel& model() { return model_; }
    // Copies the widgets into the model, runs the button and shows the model.
    void run(const std::string& button);

  protected:
    explicit PanelWindow(QWidget* parent);
    // Takes the panel's logic, made over control() and model().
    void setLogic(std::unique_ptr<PanelLogic> logic);
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool mayClose();

    // Widgets named `name`, filled from the model; buttons run their handler.
    QPushButton* button(const std::string& name, const std::string& caption);
    QLineEdit* edit(const std::string& name, const char* mask = nullptr);
    QComboBox* combo(const std::string& name, bool editable = false);
    QLabel* label(const std::string& name, const std::string& caption = {});
    // The sunken status line `lblStatus`.
    QLabel* statusLabel(int minimumWidth);
    struct Pair {
        const char *labelName, *caption, *editName;
    };
    // Labels with their entry boxes, two pairs to a row.
    QGridLayout* pairs(std::initializer_list<Pair> items);
    // A page inside an outer tab: one inner tab control holding `page`.
    QWidget* innerPage(QTabWidget* outer, const std::string& outerTitle,
                       const std::string& innerName, const std::string& innerTitle, QWidget* page);

    void toModel();
    void fromModel();

  private:
    std::unique_ptr<nyxDispTrans> control_;
    PanelModel model_;
    std::unique_ptr<PanelLogic> logic_;
};

}  // namespace lumi::linktester
