#pragma once

// The file manager's local play order and its editing: insert, move,
// delete, clear, add and edit through the entry dialog, copy and paste of
// transfer text, drags out of the two lists and drops on the play-order
// list. Nothing reaches the display here; Changed() says the local order
// differs from the one last read or sent. Rows and entries count from 1.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/nyxFileManagement/PlayOrderText.h"
#include "transmission/protocol/classPLAY_ORDER.h"

namespace lumi {

// A row of the play-order list.
struct PlayOrderRow {
    std::string FileName;
    std::string icon;       // FileKindOf
    std::string delay;      // "1000ms"
    std::string appear;     // EntryEffectName
    std::string disappear;  // ExitEffectName
    bool operator==(const PlayOrderRow&) const = default;
};
PlayOrderRow MakePlayOrderRow(const std::string& name, std::int32_t delay, std::int16_t prefix,
                              std::int16_t suffix);

// What the play-order entry dialog takes and gives.
struct PlayOrderEntryEdit {
    std::string sFName;
    double lDelay = 0;  // in: milliseconds; out: seconds
    std::int32_t lPrefix = 0;
    std::int32_t lSuffix = 0;
    bool bCancelled = true;
    std::int16_t SignType = 0;
};
using EntryDialogRunner = std::function<void(PlayOrderEntryEdit&)>;

class PlayOrderEditor {
  public:
    PlayOrderEditor();

    const classPLAY_ORDER& order() const { return oPlayOrder_; }
    // A new order read from the display; the list is rebuilt.
    void setOrder(const classPLAY_ORDER& order);
    std::vector<PlayOrderEntry> entries() const;
    bool Changed() const { return bPlayOrderChanged_; }
    void Changed(bool v) { bPlayOrderChanged_ = v; }
    std::int16_t DragSourceIndex() const { return iDragSourceIndex_; }
    bool Dragging() const { return bDragging_; }

    const std::vector<PlayOrderRow>& rows() const { return rows_; }
    // The selected row, 0 when none.
    int selected() const { return selected_; }
    void select(int row) {
        selected_ = row >= 1 && row <= static_cast<int>(rows_.size()) ? row : 0;
    }
    // Empties the list and the order (Disconnect).
    void clearList();

    // The display type code given to the entry dialog.
    void SignType(std::int16_t v) { signType_ = v; }
    void setEntryDialog(EntryDialogRunner runner) { entryDialog_ = std::move(runner); }

    // ---- the operations ------------------------------------------------------
    // Entry `index` of the order (index 0 or more), else entry 1 of `record`.
    std::string MakePlayOrderClipText(std::int16_t index, const classPLAY_ORDER* record) const;
    void InsertPlayOrderEntry(const PlayOrderEntry& entry, std::int16_t& position, bool& move,
                              std::int16_t skip);
    void DeletePlayOrderEntry(std::int16_t index);
    void PastePlayOrderText(const std::string& text, std::int16_t& position, bool move);
    void RefreshPlayOrderList();
    void AddNewPlayOrderEntry(std::int16_t& position, const std::string& fileName);
    void EditPlayOrderEntry(std::int16_t index);

    // ---- the menu ----------------------------------------------------------------
    void mnuPlayOrderAdd_Click();
    void mnuPlayOrderEdit_Click();
    void mnuPlayOrderDelete_Click();
    void mnuPlayOrderClear_Click();
    // The transfer text for the clipboard; empty when no row is selected.
    std::string mnuPlayOrderCopy_Click() const;
    std::string mnuPlayOrderCut_Click() const { return mnuPlayOrderCopy_Click(); }
    void mnuPlayOrderPaste_Click(const std::string& clipboardText);

    // ---- drag and drop ---------------------------------------------------------
    // The transfer text offered; empty (and nothing starts) without a file.
    std::string StartDragFromDirectory(const std::vector<std::string>& selectedNames);
    std::string StartDragFromPlayOrder();
    // A drop on row `rowUnder` (0: below the rows); ignored unless a drag of
    // the window's own is under way.
    void DropOnPlayOrder(const std::string& text, int rowUnder, bool shift);
    void EndDrag() { bDragging_ = false; }

  private:
    classPLAY_ORDER oPlayOrder_;
    std::vector<PlayOrderRow> rows_;
    int selected_ = 0;
    bool bPlayOrderChanged_ = false;
    bool bDragging_ = false;
    std::int16_t iDragSourceIndex_ = -1;
    std::int16_t iSelectAfterRefresh_ = 0;
    std::int16_t signType_ = 0;
    EntryDialogRunner entryDialog_;
};

}  // namespace lumi
