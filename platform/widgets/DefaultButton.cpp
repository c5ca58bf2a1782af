/*
 * Switches off Qt's default-button behaviour for the push buttons a window has at the time of the
 * call, and gives them one shared event filter, owned by the window, that turns Enter into a
 * click.
 */
#include "platform/widgets/DefaultButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace lumi {
namespace {

// Enter on a focused push button presses it.
class FocusedButtonEnter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter or
        // Shift+Enter passes on untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    }
};

}  // namespace

void noDefaultButton(QWidget* window) {
    auto* filter = new FocusedButtonEnter(window);
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setDefault(false);
        b->setAutoDefault(false);
        b->installEventFilter(filter);
    }
}

}  // namespace lumi
