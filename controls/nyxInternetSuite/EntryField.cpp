#include "controls/nyxInternetSuite/EntryField.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>
#include <algorithm>

namespace lumi {
namespace {

// Keeps what the user puts in (typed, pasted or dropped) to the field's
// characters and width: the new characters are those between the unchanged
// start and end of the text; of them only the allowed ones stay, as many as
// the width has room for. Nothing that fits refuses the change.
class InputLimit : public QValidator {
  public:
    InputLimit(int width, bool digitsOnly, const QString& lastText, const EntryField& field)
        : QValidator(const_cast<EntryField*>(&field)),
          width_(width),
          digitsOnly_(digitsOnly),
          last_(lastText),
          field_(field) {}

    State validate(QString& text, int& pos) const override {
        if (field_.assigning()) return Acceptable;
        // The caret stands behind what went in: the unchanged start lies
        // before it and the unchanged end after it.
        const QString& before = last_;
        const int size = static_cast<int>(text.size()), old = static_cast<int>(before.size());
        int head = 0;
        while (head < pos && head < old && text[head] == before[head]) ++head;
        int tail = 0;
        while (tail < size - pos && tail < old - head &&
               text[size - 1 - tail] == before[old - 1 - tail])
            ++tail;
        QString added = text.mid(head, size - head - tail);
        if (digitsOnly_)
            added.removeIf([](QChar c) { return !(c.unicode() < 128 && c.isDigit()); });
        const int room = std::max(0, width_ - (head + tail));
        added.truncate(room);
        const QString kept = text.left(head) + added + text.right(tail);
        if (kept == before && kept != text) return Invalid;
        text = kept;
        pos = head + static_cast<int>(added.size());
        return Acceptable;
    }

  private:
    int width_;
    bool digitsOnly_;
    const QString& last_;
    const EntryField& field_;
};

}  // namespace

EntryField::EntryField(const QString& objectName, QWidget* parent) : QLineEdit(parent) {
    setObjectName(objectName);
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
}

void EntryField::setInputLimit(int width, bool digitsOnly) {
    lastText_ = text();
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { lastText_ = t; });
    setValidator(new InputLimit(width, digitsOnly, lastText_, *this));
}

int EntryField::caret() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void EntryField::assign(const QString& text) {
    const bool outer = assigning_;
    assigning_ = true;
    setText(text);
    setCursorPosition(0);
    assigning_ = outer;
}

void EntryField::keyPressEvent(QKeyEvent* e) {
    if (onKey && onKey(e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void EntryField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (selectOnFocus_) selectAll();
    emit focused();
}

void EntryField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    emit unfocused();
}

void EntryField::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    if (onPress && e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        onPress(cursorPositionAt(p), p.x());
    }
}

EntryField* makeSeparator(const QString& objectName, const QString& text, QWidget* parent) {
    auto* f = new EntryField(objectName, parent);
    f->setText(text);
    f->setReadOnly(true);
    f->setAlignment(Qt::AlignCenter);
    f->setFocusPolicy(Qt::NoFocus);
    f->setCursor(Qt::ArrowCursor);
    return f;
}

}  // namespace lumi
