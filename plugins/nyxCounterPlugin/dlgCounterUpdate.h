#pragma once

// The counter update window "Counter Update" over CounterUpdate: the status
// list, Close, "<< Details" with the caption and progress bar, and the
// pop-up "ReTransmit". It hosts its own transmission control.

#include <QDialog>
#include <memory>

#include "plugins/nyxCounterPlugin/CounterUpdate.h"
#include "transmission/control/nyxDispTrans.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace lumi {

class dlgCounterUpdate : public QDialog {
    Q_OBJECT

  public:
    explicit dlgCounterUpdate(QWidget* parent = nullptr);
    ~dlgCounterUpdate() override;

    // Each shows the window modally and returns when it closes.
    void SendCounterAttributes(clsCounterInfo& settings);
    void SendCounterData(clsCounterInfo& settings);
    void SendAllCounterInfo(clsCounterInfo& settings);

    CounterUpdate& logic() { return logic_; }
    bool detailsHidden() const { return detailsHidden_; }

    void reject() override;  // Esc: refused while sending

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run(CounterUpdate::Action action, clsCounterInfo& settings);
    void refresh();
    void cmdDetails_Click();

    nyxDispTrans nyxDispTrans1_;
    CounterUpdate logic_;
    bool detailsHidden_ = true;
    QTreeWidget* lstvDisplayStatus_;
    QPushButton *cmdClose_, *cmdDetails_;
    QLabel* lblTransmitionstatus_;
    QProgressBar* prgTransmitionStatus_;
    QMenu* mnuPopup_;
};

}  // namespace lumi
