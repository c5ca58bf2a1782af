/*
 * Looks up and changes control values by name. The three lookups use find, so asking for an
 * unknown name adds nothing to the maps and gives an empty text or -1.
 */
#include "tools/LinkTester/PanelModel.h"

#include <algorithm>

namespace lumi::linktester {

std::string PanelModel::textOf(const std::string& name) const {
    auto it = text.find(name);
    return it == text.end() ? std::string() : it->second;
}

int PanelModel::positionOf(const std::string& name) const {
    auto it = pick.find(name);
    return it == pick.end() ? -1 : it->second;
}

std::string PanelModel::entryOf(const std::string& name) const {
    const int p = positionOf(name);
    auto it = entries.find(name);
    // A position can outlive a shortened list: position 3 with three entries gives an empty text
    // instead of reading past the end.
    if (p < 0 || it == entries.end() || p >= static_cast<int>(it->second.size())) return {};
    return it->second[static_cast<std::size_t>(p)];
}

void PanelModel::setCaption(const std::string& name, const std::string& value) {
    caption[name] = value;
    if (changed) changed();
}

bool PanelModel::pickEntry(const std::string& name, const std::string& entry) {
    const auto& list = entries[name];
    // The first of several equal entries wins, and a miss leaves the earlier pick unchanged.
    auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end()) return false;
    pick[name] = static_cast<int>(it - list.begin());
    return true;
}

}  // namespace lumi::linktester
