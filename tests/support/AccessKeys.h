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

}  // namespace lumi::test
