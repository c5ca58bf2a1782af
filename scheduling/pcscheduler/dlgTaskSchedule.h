#pragma once

// "Task Schedule": the schedule entry dialog, thin over TaskScheduleModel.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtText.h"
#include "scheduling/pcscheduler/TaskScheduleModel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTextDocument;
class QTabWidget;
class QTextEdit;
class QTimeEdit;
class QTreeWidget;
class QWidget;

namespace lumi::pcsched {

class clsHeaderType;
class clsPlayfileSavedInfo;

class dlgTaskSchedule : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* obTaskItem READ taskItemObject WRITE taskItemObject)
    Q_PROPERTY(QObject* obTaskSchedule READ taskScheduleObject WRITE taskScheduleObject)
    Q_PROPERTY(bool m_bCancelled MEMBER m_bCancelled)
    Q_PROPERTY(QObject* PlayfileHeader READ playfileHeaderObject WRITE playfileHeaderObject)

  public:
    explicit dlgTaskSchedule(bool dailyOptionOld, QWidget* parent = nullptr);
    ~dlgTaskSchedule() override;

    // Set before load().
    clsPlayfileSavedInfo* obTaskItem = nullptr;
    clsHeaderType* obTaskSchedule = nullptr;
    bool m_bCancelled = true;
    // The header the dialog edits: obTaskSchedule once loaded.
    clsHeaderType* PlayfileHeader = nullptr;

    // The members above as objects, for callers by name.
    QObject* taskItemObject() const;
    void taskItemObject(QObject* o);
    QObject* taskScheduleObject() const;
    void taskScheduleObject(QObject* o);
    QObject* playfileHeaderObject() const;
    void playfileHeaderObject(QObject* o);

    // The opening sequence: item, header times and code.
    void load();
    void presetPlayfile(const std::string& path);
    void presetDestination(const std::string& display);  // one item, no splitting
    Q_INVOKABLE void SetCurrentDisplays(const std::string& sDisplays);
    Q_INVOKABLE void SetCode(int16_t iCode);
    const std::vector<std::string>& destinations() const { return model_.destinations(); }
    const TaskScheduleModel& model() const { return model_; }
    bool deleted() const { return deleted_; }
    // What printing puts on paper: the details text on the details tab, else
    // the overview of playfile and destinations.
    void composePrintout(QTextDocument& doc) const;

  protected:
    void closeEvent(QCloseEvent* e) override;
    // The mouse over the window's background puts the focus into the playfile box.
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    void build();
    void refresh();
    void save();
    void deleteTask();
    void choosePlayfile();
    void chooseDestination();
    void print();
    void showPage(int page);
    bool fillDetails();

    TaskScheduleModel model_;
    bool deleted_ = false;
    bool refreshing_ = false;
    bool closingQuietly_ = false;
    std::unique_ptr<clsPlayfileSavedInfo> ownItem_;

    QTabWidget* sstabTaskHolder_ = nullptr;
    QLineEdit* txtPlayfileName_ = nullptr;
    QTreeWidget* lstvDestination_ = nullptr;
    QTimeEdit* clocStartime_ = nullptr;
    QTimeEdit* ClocEndTime_ = nullptr;
    QDateEdit* StartDateBox_ = nullptr;
    QDateEdit* StopDateBox_ = nullptr;
    QRadioButton* options_[5] = {};
    QStackedWidget* SSTab1_ = nullptr;
    QLabel* lblContinuousMsg_[3] = {};
    QRadioButton* Option2_ = nullptr;
    QRadioButton* Option3_ = nullptr;
    QCheckBox* chkWeekly_[7] = {};
    QCheckBox* chkEveryday_ = nullptr;
    QComboBox* cmbMonthlyDay_ = nullptr;
    QLabel* lblMonthlydayEnding_ = nullptr;
    QComboBox* cmbYearlyDay_ = nullptr;
    QLabel* lblYearlyMonthday_ = nullptr;
    QComboBox* cmbYearlyMonth_ = nullptr;
    QLabel* lblYearlyMonth_ = nullptr;
    QTextEdit* rtxtDetails_ = nullptr;
    QAction* high_ = nullptr;
    QAction* low_ = nullptr;
    QAction* viewInfo_ = nullptr;
    QAction* viewDetails_ = nullptr;
};

}  // namespace lumi::pcsched
