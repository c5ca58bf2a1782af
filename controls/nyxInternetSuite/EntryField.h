#pragma once

// The single-line field the entry controls are built from: a QLineEdit whose
// owner filters keys, reacts to focus and to mouse presses, and that can be
// given a text by code without counting as typing.

#include <QLineEdit>
#include <functional>

namespace lumi {

class EntryField : public QLineEdit {
    Q_OBJECT
  public:
    explicit EntryField(const QString& objectName, QWidget* parent = nullptr);

    // Called for every key press before the field sees it; true consumes the key.
    std::function<bool(QKeyEvent*)> onKey;
    // Called for a left mouse press with the caret position it lands on and
    // the press's x offset from the field's left edge.
    std::function<void(int caret, int x)> onPress;
    // Selects the whole text whenever the field gets the focus.
    void setSelectOnFocus(bool on) { selectOnFocus_ = on; }
    // What the user types or pastes keeps to the field's width (and, with
    // `digitsOnly`, to the digits 0 to 9): of a pasted text only the allowed
    // characters that fit go in. A text assigned by code is taken whole.
    void setInputLimit(int width, bool digitsOnly);

    // The caret as the controls count it: the start of the selection when
    // there is one, else the cursor position.
    int caret() const;
    // Replaces the text by code: the caret ends at position 0 and
    // assigning() is true while textChanged runs.
    void assign(const QString& text);
    bool assigning() const { return assigning_; }

  signals:
    void focused();
    void unfocused();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    bool selectOnFocus_ = false;
    bool assigning_ = false;
    QString lastText_;
};

// A read-only separator piece ("(", ".", ":"): centred, no border, never
// takes the focus; presses go to onPress.
EntryField* makeSeparator(const QString& objectName, const QString& text, QWidget* parent);

}  // namespace lumi
