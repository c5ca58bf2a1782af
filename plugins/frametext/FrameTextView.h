#pragma once

// The rich-text box of the frame text window: shows a RichTextBoxData with
// its colours and alignments, gives the user's edits and selection back, and
// refuses the keys the frame text model's key filter refuses.

#include <QTextEdit>

#include "plugins/frametext/FrameTextModel.h"

namespace lumi {

class FrameTextView : public QTextEdit {
  public:
    explicit FrameTextView(FrameTextModel& model, QWidget* parent = nullptr);

    // Shows the model's box (text, colours, alignments, selection).
    void showModel();
    // Copies the shown text and selection into the model's box.
    void readIntoModel();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    FrameTextModel* model_;
};

}  // namespace lumi
