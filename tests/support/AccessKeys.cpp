#include "tests/support/AccessKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <map>

namespace lumi::test {
namespace {

void check(const QString& menuName, const QList<QAction*>& actions,
           std::vector<std::string>& faults) {
    std::map<QString, QString> seen;  // key -> first entry
    for (const QAction* a : actions) {
        // A hidden entry (one kept for its shortcut) is not reached from the menu.
        if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
        const QString entry = a->text();
        const QKeySequence key = QKeySequence::mnemonic(entry);
        const std::string where = (menuName + QStringLiteral(" > ") + entry).toStdString();
        if (key.isEmpty()) {
            faults.push_back(where + ": no access key");
            continue;
        }
        const QString k = key.toString().toLower();
        auto [it, fresh] = seen.emplace(k, entry);
        if (!fresh) faults.push_back(where + ": key of " + it->second.toStdString());
    }
}

}  // namespace

std::vector<std::string> accessKeyFaults(const QWidget& window) {
    std::vector<std::string> faults;
    if (const auto* own = qobject_cast<const QMenu*>(&window))  // a tray's menu
        check(own->objectName(), own->actions(), faults);
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        check(QStringLiteral("menu bar"), bar->actions(), faults);
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        // Qt's own pop-ups (the month menu of a calendar) are not ours to name.
        bool qtOwn = false;
        for (const QObject* p = menu->parent(); p && !qtOwn; p = p->parent())
            qtOwn = p->inherits("QCalendarWidget");
        if (qtOwn) continue;
        const QString name = menu->title().isEmpty() ? menu->objectName() : menu->title();
        check(name, menu->actions(), faults);
    }
    return faults;
}

}  // namespace lumi::test
