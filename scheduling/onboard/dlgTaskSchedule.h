#pragma once

// "Task Schedule": one entry of the on-board schedule, edited over
// TaskEditor. The caller sets the public members, calls load() (or lets the
// first showing do it), may preset the strobe box and shows it modally.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "scheduling/onboard/TaskEditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;

namespace lumi {
class DisplayDatabaseClass;
}

namespace lumi::onboard {

class dlgTaskSchedule : public QDialog {
    Q_OBJECT

  public:
    explicit dlgTaskSchedule(QWidget* parent = nullptr);
    ~dlgTaskSchedule() override;

    // The display list the destination chooser offers; read from the
    // display file when not given.
    DisplayDatabaseClass* obDisplays = nullptr;

    TaskEditor& editor() { return editor_; }
    // Loads once (the editor's inputs must be set).
    void load();
    void presetStrobe(bool on);
    void showPriority() { priorityShown_ = true; }

    void PrintTask();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void done(int result) override;

  private:
    void build();
    void connectControls();
    void refresh();
    void edited(const std::function<void(TaskScheduleRules&)>& change);
    void finish();
    void showTab(int tab);
    DisplayDatabaseClass& displays();

    TaskEditor editor_;
    std::unique_ptr<DisplayDatabaseClass> ownDisplays_;
    bool loaded_ = false;
    bool closing_ = false;
    bool unloaded_ = false;
    bool syncing_ = false;
    bool priorityShown_ = false;

    QTabWidget* sstabTaskHolder_;
    QAction* mnuViewTaskInformation_;
    QAction* mnuViewDetails_;
    QToolBar* tbOptions_;
    QLineEdit* txtPlayfileName_;
    QTreeWidget* lstvDestination_;
    QDateTimeEdit* clocStartime_;
    QDateTimeEdit* ClocEndTime_;
    QDateEdit* StartDateBox_;
    QDateEdit* StopDateBox_;
    std::array<QRadioButton*, 4> options_{};
    QStackedWidget* pages_;
    std::array<QCheckBox*, 7> chkWeekly_{};
    QCheckBox* chkEveryday_;
    QComboBox* cmbMonthlyDay_;
    QLabel* lblMonthlydayEnding_;
    QComboBox* cmbYearlyDay_;
    QLabel* lblYearlyMonthday_;
    QComboBox* cmbYearlyMonth_;
    QLabel* lblYearlyMonth_;
    QGroupBox* frmPriority_;
    QComboBox* cbPriority_;
    QGroupBox* fraStrobe_;
    QCheckBox* chkStrobe_;
    QTextEdit* rtxtDetails_;
};

}  // namespace lumi::onboard
