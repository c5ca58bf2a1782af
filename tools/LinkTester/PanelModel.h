#pragma once

// What a test panel's controls hold, by control name, so that the panel logic
// runs without a window: texts of the entry boxes (a masked entry keeps its
// prompt characters), the picked positions and entries of the drop-down
// lists, the captions of the labels and the lines of the list boxes. The
// window copies its widgets into this model before a press and shows it after.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lumi::linktester {

struct PanelModel {
    std::map<std::string, std::string> text;                    // text boxes
    std::map<std::string, std::vector<std::string>> entries;    // drop-down list entries
    std::map<std::string, int> pick;                            // picked position, -1 none
    std::map<std::string, std::string> caption;                 // labels
    std::map<std::string, std::vector<std::string>> lines;      // list boxes
    std::vector<std::pair<std::string, std::string>> statRows;  // the two-column list

    // Called whenever a caption changes while a command runs.
    std::function<void()> changed;

    std::string textOf(const std::string& name) const;
    int positionOf(const std::string& name) const;
    // The text of the picked entry; empty when none is picked.
    std::string entryOf(const std::string& name) const;
    void setCaption(const std::string& name, const std::string& value);
    // Picks the entry whose text is `entry`; false when there is none.
    bool pickEntry(const std::string& name, const std::string& entry);
};

}  // namespace lumi::linktester
