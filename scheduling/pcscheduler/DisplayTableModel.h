#pragma once

// The engine display table without a window: every SignList row with its
// connection data, sorted by header clicks, and the switch of a display
// between "Enabled" and "Disabled".

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"

namespace lumi::pcsched {

inline constexpr int kDisplayColumns = 11;
using DisplayRow = std::array<std::string, kDisplayColumns>;

// Display type codes 160 to 169 (displays with a schedule of their own).
bool IsSignRZ4(int16_t iSignType);

class DisplayTableModel {
  public:
    // The switch dialog: the display name and whether it shows "Enabled";
    // nullopt when cancelled, else whether "Enabled" was chosen.
    using SwitchDialog = std::function<std::optional<bool>(const std::string&, bool)>;

    DisplayTableModel();
    ~DisplayTableModel();

    // First activation: SaveChanges, then the fill. False when the database
    // cannot be opened (shown).
    bool firstActivation();
    // Reloads the rows; on a failing read the earlier rows stay, with a
    // message. False then.
    bool FillGridWithDatabaseValues();
    const std::vector<DisplayRow>& rows() const { return rows_; }  // [0] header
    static bool rowEnabled(const DisplayRow& r) { return r[10] == "Enabled"; }

    // A header click on `col`: ascending, then alternating on the same column.
    void headerClicked(int col);
    int lastCol() const { return lastCol_; }
    int lastSort() const { return lastSort_; }  // 1 ascending, 2 descending

    // Double-click on `row` (not the header): the on-board question for a
    // disabled RZ4-family display, the switch dialog, the write and a refill.
    void switchDisplay(int row, const SwitchDialog& dialog);
    // Enabled or Disabled; disabling takes the display's entries off display.
    bool UpdateDisplayInfo(const std::string& sDisplayName, bool bEnabled);

  private:
    void sortRows();
    std::unique_ptr<SchedulerDatabase> db_;
    std::vector<DisplayRow> rows_;
    int lastCol_ = -1;
    int lastSort_ = 2;
};

}  // namespace lumi::pcsched
