#pragma once

// The schedule window without its widgets: the display chooser, the entry
// rows of the store, the selected row, which buttons and popup items are
// enabled, and the commands that act on the store. The window shows this
// state and forwards the user's gestures.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {
class DisplayDatabaseClass;
}

namespace lumi::onboard {

class clsScheduleAccess;
class clsOnBoardSettings;

class ScheduleWindowModel {
  public:
    static constexpr const char* kAllDisplays = "View All Display Information";

    ScheduleWindowModel(clsScheduleAccess& store, DisplayDatabaseClass& displays,
                        clsOnBoardSettings& settings);

    // Loading: the chooser's entries (all displays, then the RZ4 displays in
    // list order), the first chosen; then the display named (any letter
    // case) when there is one; then the rows.
    void load(const std::string& sDisplay);
    void FillDisplayList();
    void SelectDisplayByName(const std::string& name);

    // The chooser.
    const std::vector<std::string>& chooserEntries() const { return chooser_; }
    int chosenEntry() const { return chosen_; }  // 0 = all displays, -1 none
    void chooseEntry(int index);                 // and refills
    // Empty for all displays; the display's name otherwise.
    std::string GetSelectedDisplay();

    // Activation: points the store at the chosen database; false (after the
    // "Database Not Chosen" message) when none is chosen or the file is gone.
    bool activate();

    void RefreshScheduleList();
    using Row = std::array<std::string, 9>;
    const std::vector<Row>& rows() const { return rows_; }
    int selectedRow() const { return selectedRow_; }  // 1-based; 0 none
    bool editEnabled() const { return selectedRow_ > 0; }
    bool removeEnabled() const { return selectedRow_ > 0; }
    bool uploadCFEnabled() const { return chosen_ > 0; }
    bool noEntriesShown() const { return rows_.empty(); }

    // Mouse: a click stores the row; a right click on no row (0) takes the
    // last row when there is one.
    void clickRow(int row);
    void rightClickRow(int row);
    // Popup items that need a row.
    bool rowItemsEnabled() const { return selectedRow_ > 0; }

    // Commands on the selected row (nothing without one).
    void CancelEntry();
    // Asks first; refills either way.
    void DeleteEntry();

    // Who an upload goes to: names joined by ","; empty stops the upload.
    // `ask` is the multi-display chooser, used with all displays chosen and
    // several in the chooser.
    template <class Ask>
    std::string uploadDisplayNames(Ask&& ask) {
        const int displays = static_cast<int>(chooser_.size()) - 1;
        if (displays <= 0) return {};
        if (displays == 1) return chooser_[1];
        if (chosen_ > 0) return chooser_[static_cast<size_t>(chosen_)];
        return ask();
    }
    // The display an upload to a card goes to; empty when all are chosen.
    std::string cardDisplayName() const {
        return chosen_ > 0 ? chooser_[static_cast<size_t>(chosen_)] : std::string();
    }

    // The selected entry's playfile and target, empty without a row.
    std::string selectedPlayfile() const;
    std::string selectedTarget() const;

    // When the settings name another database than the store has: moves the
    // store there and refills; true when it did.
    bool followSettings();

    clsScheduleAccess& store() { return store_; }
    DisplayDatabaseClass& displays() { return displays_; }

  private:
    clsScheduleAccess& store_;
    DisplayDatabaseClass& displays_;
    clsOnBoardSettings& settings_;
    std::vector<std::string> chooser_;
    int chosen_ = -1;
    int16_t iSelectedEntry_ = 0;
    int selectedRow_ = 0;
    std::vector<Row> rows_;
};

}  // namespace lumi::onboard
