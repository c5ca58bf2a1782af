#pragma once

// The master schedule without a window: the display chooser and its status
// texts, the view and author filters, the grid's rows (header row 0, ten
// columns), the popup's enabling, the status changes, deletion and edit of
// the selected entries, and the refresh check of the window's timer.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"

namespace lumi::pcsched {

class clsHeaderType;

inline constexpr int kGridColumns = 10;
using GridRow = std::array<std::string, kGridColumns>;

// The entry's status word (first matching rule), "now" on the local clock.
std::string statusWord(const ScheduledEntry& e, DbTime now);
// The chosen display's status text from its SignList row.
std::string displayStatusText(bool instantMessage, const std::string& dmStatus,
                              const std::string& message);
// The flat index of grid column col - 1 of `row`.
int32_t faIndex(int16_t row, int16_t col, int16_t columns = kGridColumns);

struct PopupState {
    bool deleteEnabled = false;
    bool editEnabled = false;
    bool editActive = false;  // the Edit item's tag "Active"
    bool cancelEnabled = false;
    bool activateEnabled = false;
};
// The popup items for the status words of the selected rows (row 0 the header).
PopupState popupFor(const std::vector<std::pair<int, std::string>>& rowsAndStatus);

class MasterScheduleModel {
  public:
    static constexpr const char* kAllDisplays = "<All Displays>";

    // The edit of one entry: playfile, display, header, recurrence code text.
    using Editor = std::function<void(const std::string&, const std::string&, clsHeaderType&,
                                      const std::string&)>;

    MasterScheduleModel();
    ~MasterScheduleModel();

    // Opens the database and lists the user's displays; false (shown) when
    // loading failed: the chooser stays disabled and the status "Load Error".
    bool Load();
    bool loaded() const { return loaded_; }

    const std::vector<std::string>& chooser() const { return chooser_; }
    int chosen() const { return chosen_; }
    std::string statusBoxText() const;
    void chooseDisplay(int index);  // fills the grid once loaded

    void setView(ScheduleView v);
    ScheduleView view() const { return view_; }
    void showAllUsers();    // and fill
    void onlyLocalUsers();  // the grid changes at its next fill
    bool allUsers() const { return showAllUsers_; }
    void closing() { showAllUsers_ = false; }

    // Refills the grid (emptied first); false when the query failed (shown).
    bool FillGrid();
    const std::vector<GridRow>& rows() const { return rows_; }  // [0] header
    bool displayColumnShown() const { return chosen_ == 0; }

    PopupState popup(int row, int rowSel) const;
    // Re-activates ("") or cancels ("Canceled") the selected entries.
    void ChangeStatus(const std::string& strStatus, int row, int rowSel);
    void DeleteSchedule(int row, int rowSel);
    // Edit: with the tag "Active" asks to cancel first; else edits the current
    // row through the editor. True when the editor ran (the window then
    // checks again after 500 ms).
    bool mnuEdit_Click(bool activeTag, int row, int rowSel);
    void setEditor(Editor e) { editor_ = std::move(e); }

    // The refresh timer: interval for the next tick, and the tick itself
    // (true when the grid was refilled).
    int timerInterval() const { return interval_; }
    void checkSoon() { interval_ = 500; }
    bool timerTick();

    // Horizontal scrolling: the hidden column, "Display" and "ID" move as one
    // block. Given the grid's first visible column after a scroll, the column
    // it should start at; the window then reports where it did start.
    int scrollTarget(int leftCol) const;
    void scrolledTo(int leftCol) { lastLeftCol_ = leftCol; }
    int lastLeftCol() const { return lastLeftCol_; }

  private:
    std::vector<std::int64_t> selectedIds(int row, int rowSel) const;
    std::vector<std::string> selectedDisplays(int row, int rowSel) const;
    std::optional<std::string> chosenDisplay() const;

    std::unique_ptr<SchedulerDatabase> db_;
    bool loaded_ = false;
    std::vector<std::string> chooser_;
    std::vector<std::string> statusTexts_;
    int chosen_ = 0;
    ScheduleView view_ = ScheduleView::AnyStatus;
    bool showAllUsers_ = false;
    std::vector<GridRow> rows_;
    Editor editor_;
    int interval_ = 5000;
    int lastLeftCol_ = 0;
};

}  // namespace lumi::pcsched
