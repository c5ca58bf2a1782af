#pragma once

// The playfile document's two small windows: the listing preview and the
// quick delay for the selected frames.

#include <QDialog>

class QComboBox;

namespace lumi {
class FrameInfoClass;
class SettingsInfoClass;
}  // namespace lumi

namespace lumi::editor {

// The listing preview: "Print" or "Close".
class dlgPrintPreviewWindow : public QDialog {
  public:
    bool DoPrint = false;
    dlgPrintPreviewWindow(FrameInfoClass& playfile, QWidget* parent);
};

// One delay for the selected frames. Escape, the close box and Cancel all
// leave it cancelled.
class dlgQuickDelay : public QDialog {
  public:
    bool bCancelled = false;
    QComboBox* cmbDelayTime;
    dlgQuickDelay(const SettingsInfoClass& settings, QWidget* parent);
    ~dlgQuickDelay() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const SettingsInfoClass& settings_;
    bool checking_ = false;
};

}  // namespace lumi::editor
