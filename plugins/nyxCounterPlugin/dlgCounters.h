#pragma once

// The counter window "Counter Access Panel": the definitions tab, the control
// tab with its example, and the three send buttons, over CounterPanel. Its
// settings are read when it opens and saved when it closes.

#include <QDialog>
#include <functional>

#include "plugins/nyxCounterPlugin/CounterPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimer;

namespace lumi {

class dlgCounters : public QDialog {
    Q_OBJECT

  public:
    // What a send button runs after the commit: the action (1 definitions and
    // control, 2 definitions, 3 control) with the window's settings. By
    // default the counter update window.
    using Sender = std::function<void(int action, clsCounterInfo& settings)>;
    static Sender& sender();

    explicit dlgCounters(QWidget* parent = nullptr);

    const CounterPanel& panel() const { return panel_; }
    // One tick of the example's blink timer.
    void blinkTick();
    QTimer* blinkTimer() const { return tmrExampleBlink_; }

    void done(int r) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void refresh();
    void send(int action);
    QComboBox* combo(CounterPanel::ListId list) const { return combos_[list]; }

    CounterPanel panel_;
    bool closed_ = false;
    QComboBox* combos_[CounterPanel::kListCount] = {};
    QLineEdit* entries_[CounterPanel::kEntryCount] = {};
    QTabWidget* tabCounterAccess_ = nullptr;
    QCheckBox *chkDEFOverwrite_ = nullptr, *chkCounterDefStop_ = nullptr,
              *chkCTLUseForAll_ = nullptr;
    QLabel *lblDefHelp_ = nullptr, *lblCTLHelp_ = nullptr, *picExample_ = nullptr;
    QLabel *lblCTLExampleColor_ = nullptr, *lblCTLExampleBlink_ = nullptr,
           *lblCTLExampleInverse_ = nullptr;
    QTimer* tmrExampleBlink_ = nullptr;
};

}  // namespace lumi
