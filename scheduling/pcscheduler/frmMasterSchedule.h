#pragma once

// "Master Schedule View", thin over MasterScheduleModel.

#include <QDialog>

#include "scheduling/pcscheduler/MasterScheduleModel.h"

class QAction;
class QComboBox;
class QMenu;
class QTableWidget;
class QTimer;

namespace lumi::pcsched {

class frmMasterSchedule : public QDialog {
    Q_OBJECT

  public:
    explicit frmMasterSchedule(QWidget* parent = nullptr);
    ~frmMasterSchedule() override;

    MasterScheduleModel& model() { return model_; }
    QTimer* timer() const { return timer_; }
    // The popup's state for the current selection (what a right click shows).
    PopupState popupState() const;
    QMenu* popupMenu() const { return popup_; }
    // The grid's first visible column: 0 while scrolled fully left.
    int leftCol() const;

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void refresh();
    std::pair<int, int> selection() const;  // current row, selection end row
    void showPopup(const QPoint& at);
    void tick();
    void scrolled();
    void setLeftCol(int col);

    MasterScheduleModel model_;
    QComboBox* cmbActiveDisplay_ = nullptr;
    QComboBox* cbxDisplayStatus_ = nullptr;
    QTableWidget* MSFlexGrid1_ = nullptr;
    QTimer* timer_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* views_[3] = {};
    QAction* mnuEdit_ = nullptr;
    bool editActive_ = false;
    bool scrolling_ = false;
};

}  // namespace lumi::pcsched
