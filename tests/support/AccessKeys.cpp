/*
 * Reads the "&" letters out of a window's menus and controls and turns conflicts into lines of
 * text for a test to print. One check treats each menu as a key space of its own and wants a key
 * on every shown entry; the other puts the menu bar and the shown controls into one space, where a
 * missing key is no fault. The window is only read, never changed.
 */
#include "tests/support/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>
#include <map>

namespace lumi::test {
namespace {

// The map is new for each call, so two menus may use the same letter. The first entry keeps a key
// and later ones are reported against it: "&Open" then "&Other" in a menu named File gives "File >
// &Other: key of &Open".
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
    // findChildren() returns descendants only, so a window that is itself a menu has to be checked
    // separately.
    if (const auto* own = qobject_cast<const QMenu*>(&window))  // a tray's menu
        check(own->objectName(), own->actions(), faults);
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        check(QStringLiteral("menu bar"), bar->actions(), faults);
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        // Qt's own pop-ups (the month menu of a calendar) are not ours to name.
        bool qtOwn = false;
        // Climbs the whole parent chain, because the menu may sit several levels below the
        // calendar.
        for (const QObject* p = menu->parent(); p && !qtOwn; p = p->parent())
            qtOwn = p->inherits("QCalendarWidget");
        if (qtOwn) continue;
        const QString name = menu->title().isEmpty() ? menu->objectName() : menu->title();
        check(name, menu->actions(), faults);
    }
    return faults;
}

std::vector<std::string> accessKeyClashes(const QWidget& window) {
    std::vector<std::string> faults;
    std::map<QString, QString> seen;  // key -> first text
    // Texts without a key are passed over. With "&Save" taken first, "&Stop" gives the line
    // "alt+s: &Save, &Stop".
    auto take = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty()) return;
        auto [it, fresh] = seen.emplace(key.toString().toLower(), text);
        if (!fresh)
            faults.push_back(
                (it->first + QStringLiteral(": ") + it->second + QStringLiteral(", ") + text)
                    .toStdString());
    };
    // isVisibleTo() asks whether the widget would show once the window does, so the check also
    // works on a window that is not on screen.
    auto shown = [&](const QWidget* w) { return w == &window || w->isVisibleTo(&window); };
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        if (shown(bar))
            for (const QAction* a : bar->actions())
                if (a->isVisible() && !a->isSeparator()) take(a->text());
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Children that are windows themselves, such as dialogs, have Alt keys of their own. This
        // also means that the window passed in must be top-level, or all its children are skipped.
        if (!shown(w) || w->window() != &window) continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            take(b->text());
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            take(g->title());
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i)) take(bar->tabText(i));
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            // In rich text an "&" may begin an entity: "&amp;" would be read as the key Alt+A.
            if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) continue;
            // A label's "&" works as a key only through its buddy, so without one the text is
            // reported and takes no place in the map.
            if (l->buddy())
                take(l->text());
            else if (!QKeySequence::mnemonic(l->text()).isEmpty())
                faults.push_back(l->text().toStdString() + ": no buddy");
        }
    }
    return faults;
}

std::string defaultButtonOf(const QWidget& window) {
    std::string names;
    for (const QPushButton* b : window.findChildren<QPushButton*>()) {
        // A default button inside a child dialog answers Enter there, not in this window, so it is
        // left out.
        if (b->window() != &window || !b->isDefault() || !b->isVisibleTo(&window)) continue;
        if (!names.empty()) names += ", ";
        names += b->objectName().toStdString();
    }
    return names;
}

}  // namespace lumi::test
