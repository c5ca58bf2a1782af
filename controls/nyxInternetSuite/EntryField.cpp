#include "controls/nyxInternetSuite/EntryField.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lumi {

EntryField::EntryField(const QString& objectName, QWidget* parent) : QLineEdit(parent) {
    setObjectName(objectName);
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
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
