/*
 * Keeps the ticks of display rows and saved groups in step while several displays are picked, then
 * turns the ticked rows into one comma-separated result. LoadDisplayList fills both lists and has
 * to run first. After that, ticks travel from rows to groups through UpdateGroupChecks and from
 * groups to rows through tickGroup. Saving or deleting a group goes to DisplayGroupStore, followed
 * by a reload that drops the group ticks and a recount that sets them again. Rows and group
 * members are matched by display name, the first text of a row.
 */
#include "dialogs/choosers/MultiDisplayChooser.h"

#include <climits>
#include <functional>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace lumi {
namespace {
constexpr char kSeparator = static_cast<char>(255);

}  // namespace

const std::array<int, kDisplayColumns>& multiColumnTwips() {
    static const std::array<int, kDisplayColumns> twips{3200, 2000, 900, 850, 2000, 2000, 800};
    return twips;
}

MultiDisplayChooser::MultiDisplayChooser(std::shared_ptr<DisplayDatabaseClass> list,
                                         std::string startDisplays)
    : list_(std::move(list)), startDisplays_(std::move(startDisplays)) {
    // Tests the member, because the parameter has been moved from and is null by now.
    if (!list_) {
        list_ = std::make_shared<DisplayDatabaseClass>();
        (void)list_->RetrieveAllDisplayInfoFromDisk();  // a missing file: no displays
    }
}

// The limit itself is still a single display: 200 gives false, 201 gives true.
bool MultiDisplayChooser::IsGroupAddress(const std::string& ids) {
    return leadingNumber(ids) > 200;
}

// Rebuilds the group rows with their ticks off, so a caller that wants ticks matching the rows has
// to run UpdateGroupChecks afterwards.
void MultiDisplayChooser::LoadPreDefinedLocations() {
    groups_.clear();
    for (DisplayGroup& g : DisplayGroupStore::groups()) groups_.push_back({std::move(g), false});
}

// The two flags exclude opposite halves of the list, so setting both admits no row. Start names
// given to the constructor take precedence over the stored selection.
void MultiDisplayChooser::LoadDisplayList(bool bRZ4Only, bool bNORZ4) {
    std::string source = startDisplays_.empty()
                             ? GetRegValue("LumicueLite", "Display", "Recent", "")
                             : startDisplays_;
    std::vector<std::string> start;
    // On the last name `at` is npos and substr cuts at the end of the text. An empty source still
    // yields one empty name, which the tick test below ignores.
    for (std::size_t from = 0;;) {
        const std::size_t at = source.find(kSeparator, from);
        start.push_back(source.substr(from, at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    LoadPreDefinedLocations();
    rows_.clear();
    // Display numbers start at 1, and the current display has to be set before its type and texts
    // are read.
    for (int16_t n = 1; n <= list_->TotalDisplays(); ++n) {
        list_->CurrentDisplayNumber(n);
        const long long type = leadingNumber(list_->DisplayType());
        // A number too large for int16_t is replaced by 0, since the cast would otherwise wrap it
        // into some other type, for example 40000 into -25536.
        const bool rz4 = IsSignRZ4(static_cast<int16_t>(type > SHRT_MAX ? 0 : type));
        if ((bRZ4Only && !rz4) || (bNORZ4 && rz4)) continue;
        MultiDisplayRow row;
        row.texts = displayRowTexts(*list_, false);
        for (const std::string& name : start)
            if (!name.empty() && iequals(name, row.texts[0])) row.ticked = true;
        rows_.push_back(std::move(row));
    }
}

void MultiDisplayChooser::RemoveGroupAddresses() {
    // Runs from the last row to the first, so that erasing a row moves only rows already looked
    // at.
    for (std::size_t i = rows_.size(); i-- > 0;)
        if (IsGroupAddress(rows_[i].texts[6])) rows_.erase(rows_.begin() + static_cast<long>(i));
}

std::string MultiDisplayChooser::selectionLine() const {
    std::size_t ticked = 0;
    for (const auto& r : rows_) ticked += r.ticked ? 1 : 0;
    // Tested before the comparison with the row count, so that an empty list reports no selection
    // instead of "All".
    if (ticked == 0) return "You do not have any displays selected!";
    if (ticked == rows_.size()) return "All of the display(s) are selected";
    if (ticked == 1) return "You have one display selected";
    return "You have " + std::to_string(ticked) + " displays selected";
}

void MultiDisplayChooser::tickDisplay(std::size_t row, bool ticked) {
    if (row >= rows_.size()) return;
    rows_[row].ticked = ticked;
    UpdateGroupChecks();
}

void MultiDisplayChooser::tickGroup(std::size_t row, bool ticked) {
    if (row >= groups_.size()) return;
    groups_[row].ticked = ticked;
    // Ticks set by hand are dropped first; the rows are then rebuilt from the ticked groups alone.
    // A display shared by two groups therefore stays ticked when only one of them is unticked.
    for (auto& r : rows_) r.ticked = false;
    for (const GroupRow& g : groups_) {
        if (!g.ticked) continue;
        for (const std::string& member : DisplayGroupStore::members(g.group.name))
            for (auto& r : rows_)
                if (r.texts[0] == member) r.ticked = true;
    }
}

void MultiDisplayChooser::SelectAll(bool ticked) {
    for (auto& r : rows_) r.ticked = ticked;
    for (auto& g : groups_) g.ticked = ticked;
}

// A group is ticked unless one of its members has an unticked row. Members without a row, such as
// those the flags left out, do not hold the tick back.
void MultiDisplayChooser::UpdateGroupChecks() {
    for (GroupRow& g : groups_) {
        bool all = true;
        for (const std::string& member : DisplayGroupStore::members(g.group.name))
            for (const auto& r : rows_)
                if (r.texts[0] == member && !r.ticked) all = false;
        g.ticked = all;
    }
}

std::vector<std::string> MultiDisplayChooser::tickedNames() const {
    std::vector<std::string> names;
    for (const auto& r : rows_)
        if (r.ticked) names.push_back(r.texts[0]);
    return names;
}

// The name is asked for only once something is ticked, and the member names are collected before
// that question.
void MultiDisplayChooser::SaveGroup(const std::function<std::pair<std::string, int>()>& askName) {
    const std::vector<std::string> members = tickedNames();
    if (members.empty()) {
        MsgBox("You do not have any displays selected!", vbExclamation, "");
        return;
    }
    const auto [name, oldCount] = askName();
    if (name.empty()) return;
    DisplayGroupStore::save(name, members, oldCount);
    LoadPreDefinedLocations();
    UpdateGroupChecks();
}

void MultiDisplayChooser::DeleteGroups(const std::vector<std::size_t>& selected) {
    if (MsgBox("Are you sure you want to delete selected Pre-Defined Multiple Display?\r\n"
               "(Displays will not be deleted)",
               vbYesNo + vbCritical, "Pre-Defined Multiple Location") != vbYes)
        return;
    // The indexes refer to groups_ as shown, so it is reloaded only after the last removal;
    // reloading inside the loop would shift the remaining indexes.
    for (std::size_t i : selected)
        if (i < groups_.size()) DisplayGroupStore::remove(groups_[i].group.name);
    LoadPreDefinedLocations();
    UpdateGroupChecks();
}

bool MultiDisplayChooser::RenameGroup(std::size_t row, const std::string& newName) {
    if (row >= groups_.size()) return false;
    switch (DisplayGroupStore::rename(groups_[row].group.name, newName)) {
        case GroupRenameResult::Renamed:
            // The shown name changes only after the store has accepted it. Without a reload the
            // row keeps its place and tick.
            groups_[row].group.name = newName;
            return true;
        case GroupRenameResult::InUse:
            MsgBox("Name is already in use!", vbExclamation,
                   "Pre-Defined Multiple Location Rename Error");
            return false;
        case GroupRenameResult::Unchanged:
            return false;
    }
    return false;
}

std::optional<std::string> MultiDisplayChooser::OK() {
    const std::vector<std::string> names = tickedNames();
    std::string result, recent;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            result += ',';
            recent += kSeparator;
        }
        result += names[i];
        recent += names[i];
    }
    // Stored before the empty check, so pressing OK with nothing ticked also empties the
    // remembered selection.
    SetRegValue("LumicueLite", "Display", "Recent", recent);
    if (result.empty()) {
        MsgBox("You must select a Display for Transmission!", vbInformation, "Multiple Transmit");
        return std::nullopt;
    }
    return result;
}

}  // namespace lumi
