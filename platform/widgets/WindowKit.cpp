#include "platform/widgets/WindowKit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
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
    // The control that had the focus, per widget disabled.
    static QHash<QWidget*, QPointer<QWidget>> focusBefore;
    if (!enabled) {
        if (!widget.isEnabled()) return;  // disabled already: its control is kept
        QWidget* f = widget.window()->focusWidget();
        if (f && (f == &widget || widget.isAncestorOf(f)))
            focusBefore.insert(&widget, f);
        else
            focusBefore.remove(&widget);
        widget.setEnabled(false);
        return;
    }
    const QPointer<QWidget> f = focusBefore.take(&widget);
    widget.setEnabled(true);
    if (f && f->isVisible() && f->isEnabled() && (f == &widget || widget.isAncestorOf(f)))
        f->setFocus(Qt::OtherFocusReason);
}

}  // namespace lumi
