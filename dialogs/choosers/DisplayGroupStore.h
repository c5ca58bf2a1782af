#pragma once

// The saved display groups ("Pre-Defined Multiple Locations") in the
// registry of "Lumicue3": section "MultipleLocationName" holds one value per
// group (name = group name, data = member count), section
// "MultipleLocationData" one value per member (name = group name + "-" + i,
// i = 1..count, data = display name). The registry compares value names
// without regard to letter case; display names in the data are compared
// exactly. Shared by the multi-display chooser and the display list commands.

#include <string>
#include <vector>

namespace lumi {

struct DisplayGroup {
    std::string name;
    std::string count;  // the stored count text, as the list shows it
};

enum class GroupRenameResult {
    Unchanged,  // same name (letter case included), or an empty new name
    InUse,      // another group has that name
    Renamed,
};

class DisplayGroupStore {
  public:
    // Every group in stored order.
    static std::vector<DisplayGroup> groups();
    // The stored count of a group; 0 when absent or not a number.
    static int count(const std::string& group);
    // Members 1..count; a missing entry reads as the empty text.
    static std::vector<std::string> members(const std::string& group);

    // Writes `members` as the group's entries 1..n and n as its count, then
    // deletes entries n+1..oldCount.
    static void save(const std::string& group, const std::vector<std::string>& members,
                     int oldCount);
    // Deletes the group's entries and its count.
    static void remove(const std::string& group);
    // Moves every entry to the new name (each old entry deleted before the new
    // one is written). An empty new name is refused: it would address the
    // section's default value.
    static GroupRenameResult rename(const std::string& oldName, const std::string& newName);

    // Display list commands: every member entry holding `oldDisplay` gets
    // `newDisplay`.
    static void renameMember(const std::string& oldDisplay, const std::string& newDisplay);
    // Removes `display` from every group, renumbering the later members;
    // a group left without members is removed.
    static void removeMember(const std::string& display);
};

}  // namespace lumi
