#pragma once

// The multiple-display chooser without its window: the display rows the mode
// admits with their ticks, the saved groups with theirs, the selection line,
// OK's result and the stored recent selection ("Recent" of
// "LumicueLite"/"Display", names joined by the character of code 255).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/choosers/DisplayColumns.h"
#include "dialogs/choosers/DisplayGroupStore.h"

namespace lumi {

class DisplayDatabaseClass;

// Designed widths of the display list's columns, in twips.
const std::array<int, kDisplayColumns>& multiColumnTwips();

enum class MultiMode { All = 1, NoGroup = 2, RZ4Only = 3, NoGroupNoRZ4 = 4 };

struct MultiDisplayRow {
    DisplayRowTexts texts;
    bool ticked = false;
};

struct GroupRow {
    DisplayGroup group;
    bool ticked = false;
};

class MultiDisplayChooser {
  public:
    // `list`: the lent display list, or null to load the display file.
    // `startDisplays`: names separated by the character of code 255.
    MultiDisplayChooser(std::shared_ptr<DisplayDatabaseClass> list, std::string startDisplays);

    // Fills the groups and the rows the flags admit, ticks the start names.
    void LoadDisplayList(bool bRZ4Only, bool bNORZ4);
    // Removes the rows whose node address is a group or broadcast address.
    void RemoveGroupAddresses();
    void LoadPreDefinedLocations();

    const std::vector<MultiDisplayRow>& rows() const { return rows_; }
    const std::vector<GroupRow>& groups() const { return groups_; }
    std::string selectionLine() const;

    // A display row ticked or unticked by hand.
    void tickDisplay(std::size_t row, bool ticked);
    // A group row ticked or unticked by hand: the display ticks become the
    // union of the ticked groups' members.
    void tickGroup(std::size_t row, bool ticked);
    void SelectAll(bool ticked);
    void UpdateGroupChecks();

    // The save-as-group button. `askName` shows the naming window and
    // returns (name, old count); an empty name saves nothing.
    void SaveGroup(const std::function<std::pair<std::string, int>()>& askName);
    // "Delete" on the selected group rows, after the question.
    void DeleteGroups(const std::vector<std::size_t>& selected);
    // End of a group label edit; false when the row is to show the old name.
    bool RenameGroup(std::size_t row, const std::string& newName);

    // OK: the result, or nullopt when the window stays open (nothing ticked).
    std::optional<std::string> OK();

    // Whether a node address text is a group or broadcast address.
    static bool IsGroupAddress(const std::string& ids);

  private:
    std::vector<std::string> tickedNames() const;

    std::shared_ptr<DisplayDatabaseClass> list_;
    std::string startDisplays_;
    std::vector<MultiDisplayRow> rows_;
    std::vector<GroupRow> groups_;
};

}  // namespace lumi
