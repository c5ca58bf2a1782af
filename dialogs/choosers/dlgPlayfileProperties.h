#pragma once

// The playfile properties window "Properties" and its public class
// clsFrm_PFile_Props. The window only reads the playfile and the display
// list; every activation rebuilds the eight labels.

#include <QDialog>
#include <array>
#include <memory>

class QLabel;

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;

class dlgPlayfileProperties : public QDialog {
    Q_OBJECT
  public:
    explicit dlgPlayfileProperties(QWidget* parent = nullptr);
    FrameInfoClass* PropFrameInfo = nullptr;
    DisplayDatabaseClass* dDispInfo = nullptr;
    void CalculateNumbers();

  protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    std::array<QLabel*, 8> labels_{};
};

class clsFrm_PFile_Props {
  public:
    clsFrm_PFile_Props();
    ~clsFrm_PFile_Props();
    // The display list positioned on the display to estimate for; not owned.
    DisplayDatabaseClass* dDispInfo = nullptr;
    // The playfile shown; held by reference, not owned.
    void PropFrameInfo(FrameInfoClass* playfile);
    FrameInfoClass* PropFrameInfo();
    void Show(int16_t mode);
    dlgPlayfileProperties* window() const { return window_.get(); }

  private:
    dlgPlayfileProperties& ensureWindow();
    std::unique_ptr<dlgPlayfileProperties> window_;
};

}  // namespace lumi
