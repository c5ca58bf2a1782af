#pragma once

// "Schedule Preview @ Point in time": the playfiles a display plays at the
// chosen moment, over PreviewAtPoint. The caller sets the members and shows
// it modally.

#include <QDialog>
#include <memory>
#include <string>

class QComboBox;
class QDateTimeEdit;
class QListWidget;
class QPushButton;

namespace lumi {
class DisplayDatabaseClass;
}

namespace lumi::onboard {

class clsScheduleAccess;
class PreviewAtPoint;

class dlgPreviewAtPoint : public QDialog {
    Q_OBJECT

  public:
    explicit dlgPreviewAtPoint(QWidget* parent = nullptr);
    ~dlgPreviewAtPoint() override;

    clsScheduleAccess* obCurrSched = nullptr;
    DisplayDatabaseClass* obDisplays = nullptr;
    std::string sDisplayToSelect;

    PreviewAtPoint* model() { return model_.get(); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void load();
    void refresh();
    void cmdPreview_Click();

    std::unique_ptr<PreviewAtPoint> model_;
    bool syncing_ = false;
    QComboBox* cmbDisplayList_;
    QDateTimeEdit* dtPreviewTime_;
    QListWidget* lstPlayfiles_;
    QPushButton* cmdPreview_;
};

}  // namespace lumi::onboard
