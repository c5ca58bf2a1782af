#pragma once

// The windows of other libraries that the schedule editor opens, each behind
// one replaceable function: the open-playfile dialog, the multi-display
// chooser, the about box and the printer dialog. Tests install theirs.

#include <functional>
#include <optional>
#include <string>

class QPrinter;
class QWidget;

namespace lumi {
class DisplayDatabaseClass;
}

namespace lumi::pcsched {

struct EditorSeams {
    // The open-playfile dialog: the chosen playfile, nullopt when cancelled.
    std::function<std::optional<std::string>(QWidget* owner)> openPlayfile;
    // The multi-display chooser over `list`, `startList` preselected (names
    // separated by character 255): the chosen names joined by ",", empty
    // when cancelled or none chosen.
    std::function<std::string(QWidget* owner, DisplayDatabaseClass& list,
                              const std::string& startList)>
        chooseDisplays;
    // The about box, modal.
    std::function<void(QWidget* owner)> about;
    // The printer dialog: false when cancelled.
    std::function<bool(QWidget* owner, QPrinter& printer)> choosePrinter;
};

// The seams in use; a function left empty takes the default.
EditorSeams& seams();

std::optional<std::string> openPlayfile(QWidget* owner);
std::string chooseDisplays(QWidget* owner, DisplayDatabaseClass& list,
                           const std::string& startList);
void showAbout(QWidget* owner);
bool choosePrinter(QWidget* owner, QPrinter& printer);

}  // namespace lumi::pcsched
