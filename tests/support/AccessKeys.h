#pragma once

// Menus a user reaches by keys: every entry of a menu bar and of each menu a
// window owns (its pop-ups too; the window may itself be a menu, a tray's)
// has an access key ("&") of its own in that menu.

#include <string>
#include <vector>

class QWidget;

namespace lumi::test {

// One line per fault, "menu > entry: why"; empty when every menu bar title
// and every entry (separators and hidden entries aside) has a key no other entry of its menu has.
std::vector<std::string> accessKeyFaults(const QWidget& window);

// The keys Alt reaches in a window as it stands: the menu bar's titles and
// the shown buttons, tabs, group boxes and labels with a buddy. One line per
// fault, "key: first, second" for two that share a key and "text: no buddy"
// for a label whose "&" shows as itself; empty when there is none.
std::vector<std::string> accessKeyClashes(const QWidget& window);

// The object name of the shown button Enter presses in a window when the
// focused control leaves Enter to it (names joined by ", " if more than one);
// empty when there is none.
std::string defaultButtonOf(const QWidget& window);

}  // namespace lumi::test
