#pragma once

// The rich-text box of the frame text window: shows a RichTextBoxData with
// its colours and alignments, gives the user's edits and selection back, and
// keeps the number of lines: keys, pastes and cuts that would add or remove a
// line break are refused or lose their breaks, so that a write-back never
// shifts the frame's lines.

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
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    // True when the selection may be replaced without removing a line break.
    bool replaceAllowed();
    // Any other change that altered the number of lines is taken back.
    void keepLineCount();

    FrameTextModel* model_;
    int blocks_ = 0;  // the paragraphs the box showed when loaded
    bool undoing_ = false;
};

}  // namespace lumi
