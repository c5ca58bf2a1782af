#pragma once

// "Variable Update Delay Setup": the displays an update reaches, each now or
// after a delay.

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumi {

// The choices of both delay boxes: text and minutes ("in 2 h. " keeps its blank).
const std::vector<std::pair<std::string, int>>& DelayChoices();

class dlgUpdateDelay : public QDialog {
    Q_OBJECT

  public:
    // `chooseDisplays` answers display names joined by ","; by default the
    // multi-display chooser.
    explicit dlgUpdateDelay(QWidget* parent = nullptr,
                            std::function<std::string()> chooseDisplays = {});

    // Outputs, read after the dialog closed.
    std::string strDisplays;
    std::string strDelays;
    bool bCancel = false;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fill();
    void apply(QTreeWidgetItem* row, int choice);
    void placeBox();
    void startUpdate();

    std::function<std::string()> choose_;
    QTreeWidget* lstvDisplayStatus_ = nullptr;
    QComboBox* cbDelay_ = nullptr;
    QComboBox* cbDelayAll_ = nullptr;
    QTreeWidgetItem* placedOn_ = nullptr;
};

}  // namespace lumi
