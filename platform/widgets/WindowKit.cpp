#include "platform/widgets/WindowKit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace lumi {

void giveAccessibleName(QObject* object, const QString& name) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->accessibleName().isEmpty()) return;
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) ||
        qobject_cast<QGroupBox*>(widget))
        return;
    widget->setAccessibleName(name);
}

void setEnabledKeepingFocus(QWidget& widget, bool enabled) {
    // Per widget disabled: the control that had the focus in its window, and in
    // each window it owns that is open (a dialog on it, which Qt disables too).
    using Kept = QList<QPointer<QWidget>>;
    static QHash<QWidget*, Kept> focusBefore;
    if (!enabled) {
        if (!widget.isEnabled()) return;  // disabled already: its controls are kept
        Kept kept;
        QWidget* f = widget.window()->focusWidget();
        if (f && (f == &widget || widget.isAncestorOf(f))) kept.append(f);
        for (QWidget* w : widget.findChildren<QWidget*>())
            if (w->isWindow() && w->isVisible() && w->focusWidget()) kept.append(w->focusWidget());
        focusBefore.insert(&widget, kept);
        widget.setEnabled(false);
        return;
    }
    const Kept kept = focusBefore.take(&widget);
    widget.setEnabled(true);
    for (const QPointer<QWidget>& f : kept)
        if (f && f->isVisible() && f->isEnabled()) f->setFocus(Qt::OtherFocusReason);
}

bool focusFirstControl(QWidget* area) {
    if (!area) return false;
    const QWidget* window = area->window();
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window))
            continue;
        w->setFocus(Qt::TabFocusReason);
        // As Tab leaves it: a line's text selected.
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
        return true;
    }
    return false;
}

}  // namespace lumi
