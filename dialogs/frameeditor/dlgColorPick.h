#pragma once

// The display colour picker: seven coloured boxes (red, magenta, yellow,
// green, blue, cyan, white); the chosen box is raised. Colours are the
// system's (red in the low byte).

#include <QDialog>
#include <cstdint>
#include <memory>

class QPushButton;

namespace lumi {

class dlgColorPick : public QDialog {
    Q_OBJECT
  public:
    explicit dlgColorPick(QWidget* parent = nullptr);

    // Marks the box of sOldColor and shows the window modally; the colour of
    // the chosen box after OK, else sOldColor.
    uint32_t GetColor(uint32_t sOldColor);
    // GetColor without showing (the caller shows the window).
    void Prepare(uint32_t sOldColor);
    uint32_t result() const { return result_; }
    int chosenIndex() const { return chosen_; }
    void SelectColorBox(int index);
    QPushButton* box(int index) const { return boxes_[index]; }

    static constexpr int kBoxes = 7;
    static uint32_t boxColour(int index);

  private:
    void ok();
    QPushButton* boxes_[kBoxes] = {};
    uint32_t result_ = 0;
    int chosen_ = 0;
};

// The picker as a class of the library; one window kept between calls.
class clsFrm_Color_Picker {
  public:
    clsFrm_Color_Picker();
    ~clsFrm_Color_Picker();
    uint32_t GetColor(uint32_t sOldColor);
    dlgColorPick& window();

  private:
    std::unique_ptr<dlgColorPick> window_;
};

}  // namespace lumi
