#include "platform/widgets/WindowKit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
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

}  // namespace lumi
