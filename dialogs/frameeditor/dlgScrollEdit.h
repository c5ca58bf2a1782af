#pragma once

// The scroll editor: one scrolling line's rich text in a large box, a colour
// per character, read and written through the suite's RTF codec. Enter adds
// no line break; Delete and Backspace keep plain-text snapshots for Ctrl+Z;
// "&Change Color" (Ctrl+H) colours the selection from the colour picker.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Rtf.h"

class QTextEdit;

namespace lumi {

class dlgScrollEdit : public QDialog {
    Q_OBJECT
  public:
    explicit dlgScrollEdit(QWidget* parent = nullptr);

    void SetText(const std::string& sRTF);
    std::string GetText() const { return result_; }
    void SetMaxLength(int16_t iLength) { maxLength_ = iLength; }
    QTextEdit* box() const { return box_; }

    // The box's content as the codec's rich text.
    RichText richText() const;
    void ChangeColor();
    // Replaces the colour choice (tests); the picker by default.
    std::function<uint32_t(uint32_t offered)> chooseColour;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  public:
    // Cancel, Esc and the close box: the result is the starting text.
    void reject() override;

  private:
    void ok();
    void keepMaxLength();

    QTextEdit* box_ = nullptr;
    std::string start_;
    std::string result_;
    std::vector<std::string> undo_{std::string()};
    int16_t maxLength_ = 0;
};

// The scroll editor as a class of the library; the window is kept, so
// GetText answers after it has closed.
class clsFrm_Scroll_Editor {
  public:
    clsFrm_Scroll_Editor();
    ~clsFrm_Scroll_Editor();
    void SetText(const std::string& sRTF) { window().SetText(sRTF); }
    std::string GetText() { return window().GetText(); }
    void Show(int16_t iMode);
    void SetMaxLength(int16_t iLength) { window().SetMaxLength(iLength); }
    dlgScrollEdit& window();

  private:
    std::unique_ptr<dlgScrollEdit> window_;
};

}  // namespace lumi
