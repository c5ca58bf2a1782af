#pragma once

// "Display Management Interface - PC-Scheduler": the engine display table,
// thin over DisplayTableModel, with its waiting panel; and the switch dialog
// "Display Management Control - Sign Activation".

#include <QDialog>

#include "scheduling/pcscheduler/DisplayTableModel.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;

namespace lumi::pcsched {

class dlgDisplayEnableDisable : public QDialog {
    Q_OBJECT

  public:
    dlgDisplayEnableDisable(const std::string& name, bool enabled, QWidget* parent = nullptr);
    bool bCancelled = true;
    bool enabledChosen() const;

  private:
    QComboBox* cmbEnableDisable_ = nullptr;
};

// The waiting panel: "Please Wait", a clock face whose hand turns.
class UpdatePanel : public QWidget {
    Q_OBJECT

  public:
    explicit UpdatePanel(QWidget* parent = nullptr);
    void step();  // one degree on
    void clearDrawing();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QImage drawing_;
    int angle_ = 90;
    bool red_ = true;
};

class dlgDisplayManagementInterface : public QDialog {
    Q_OBJECT

  public:
    explicit dlgDisplayManagementInterface(QWidget* parent = nullptr);
    ~dlgDisplayManagementInterface() override;

    DisplayTableModel& model() { return model_; }
    // Replaces the switch dialog (tests).
    void setSwitchDialog(DisplayTableModel::SwitchDialog d) { switchDialog_ = std::move(d); }
    bool showingUpdating() const { return m_bShowingUpdating; }

    // What the first activation runs (public for tests driving it directly).
    void firstActivation();
    // The waiting panel on or off (the grid disabled while it shows).
    void setWaiting(bool on);

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void fill();
    void refresh();
    void layoutWaiting();

    DisplayTableModel model_;
    DisplayTableModel::SwitchDialog switchDialog_;
    QTableWidget* gridDisplays_ = nullptr;
    UpdatePanel* picUpdate_ = nullptr;
    QTimer* tmrProgress_ = nullptr;
    bool m_bShowingUpdating = false;
    bool activated_ = false;
};

}  // namespace lumi::pcsched
