/*
 * Keeps an editable play order in memory together with the list rows that mirror it, row r
 * standing for entry r. Inserting and deleting build a fresh order and leave the row to select in
 * iSelectAfterRefresh_; the rows are stale until RefreshPlayOrderList rebuilds them, so the menu
 * and drop handlers that alter the order end with that call. Add and edit go through the entry
 * dialog, while paste and drop read transfer text and insert its records one by one. Edits raise
 * the changed flag, which stays up until the owner lowers it through Changed(false).
 */
#include "plugins/nyxFileManagement/PlayOrderEditor.h"

#include <cmath>

#include "converter/classPlayOrderList.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/shared/modSignCodes.h"
#include "platform/MessageBox.h"

namespace lumi {

namespace {

PlayOrderEntry entryOf(const classPLAY_ORDER& order, std::int16_t i) {
    return {order.FileName(i), order.delay(i), order.prefix(i), order.suffix(i)};
}

void put(classPLAY_ORDER& order, std::int16_t i, const PlayOrderEntry& e) {
    order.FileName(i, e.FileName);
    order.delay(i, e.delay);
    order.prefix(i, e.prefix);
    order.suffix(i, e.suffix);
}

// Seconds from the entry dialog to milliseconds, a half to the even neighbour.
std::int32_t millisecondsOf(double seconds) {
    // Relies on the default rounding mode: 1.5 s gives 1500, while 2.5 ms gives 2 and 3.5 ms gives
    // 4.
    return static_cast<std::int32_t>(std::nearbyint(seconds * 1000.0));
}

}  // namespace

PlayOrderRow MakePlayOrderRow(const std::string& name, std::int32_t delay, std::int16_t prefix,
                              std::int16_t suffix) {
    return {name, FileKindOf(name), std::to_string(delay) + "ms", EntryEffectName(prefix),
            ExitEffectName(suffix)};
}

PlayOrderEditor::PlayOrderEditor() { oPlayOrder_.num_entries(0); }

// Rebuilds the rows and drops the selection, but leaves the changed flag alone, because
// RefreshPlayOrderList comes through here with unsent edits.
void PlayOrderEditor::setOrder(const classPLAY_ORDER& order) {
    oPlayOrder_ = order;
    rows_.clear();
    for (std::int16_t i = 1; i <= oPlayOrder_.num_entries(); ++i)
        rows_.push_back(MakePlayOrderRow(oPlayOrder_.FileName(i), oPlayOrder_.delay(i),
                                         oPlayOrder_.prefix(i), oPlayOrder_.suffix(i)));
    selected_ = 0;
}

std::vector<PlayOrderEntry> PlayOrderEditor::entries() const {
    std::vector<PlayOrderEntry> all;
    for (std::int16_t i = 1; i <= oPlayOrder_.num_entries(); ++i)
        all.push_back(entryOf(oPlayOrder_, i));
    return all;
}

void PlayOrderEditor::clearList() {
    rows_.clear();
    selected_ = 0;
}

std::string PlayOrderEditor::MakePlayOrderClipText(std::int16_t index,
                                                   const classPLAY_ORDER* record) const {
    // Index 0 counts as an index into the order and gives an empty text; a negative index turns to
    // the record, which may be null.
    if (index >= 0) {
        if (index < 1 || index > oPlayOrder_.num_entries()) return {};
        return PlayOrderEntryText(entryOf(oPlayOrder_, index));
    }
    if (record && record->num_entries() >= 1) return PlayOrderEntryText(entryOf(*record, 1));
    return {};
}

// Builds a new order with the entry at p and passes p back clamped to 1..c. With m set, entry s is
// left out of the copy and the count stays the same; otherwise it grows by one. Inserting X at 2
// into A, B, C gives A, X, B, C; moving A (s = 1) to 3 gives B, C, A.
void PlayOrderEditor::InsertPlayOrderEntry(const PlayOrderEntry& entry, std::int16_t& p, bool& m,
                                           std::int16_t s) {
    bPlayOrderChanged_ = true;
    // Without a drag from the play-order list there is no source entry to take out, so a requested
    // move becomes a plain insert.
    if (iDragSourceIndex_ < 1) m = false;
    const std::int16_t n = oPlayOrder_.num_entries();
    const auto c = static_cast<std::int16_t>(m ? n : n + 1);
    classPLAY_ORDER next;
    next.num_entries(c);
    if (p < 2) p = 1;
    // An insert lands before the row at p, so pointing at the last row is ambiguous: with three
    // rows and p = 3, c is 4 and the answer decides between 3 and 4.
    if (p == c - 1 && MsgBox("Do you want to add this entry to the end of the list?", vbYesNo,
                             "Add to End of list?") == vbYes)
        p = c;
    if (p >= c) p = c;
    std::int16_t j = 1;
    for (std::int16_t i = 1; i <= c; ++i) {
        if (i == p) {
            put(next, i, entry);
            continue;
        }
        // j walks the old entries and i the new ones; stepping over s keeps the moved entry from
        // appearing twice.
        if (m && j == s) ++j;
        if (j <= n) put(next, i, entryOf(oPlayOrder_, j));
        ++j;
    }
    iSelectAfterRefresh_ = p;
    oPlayOrder_ = next;
}

void PlayOrderEditor::DeletePlayOrderEntry(std::int16_t k) {
    bPlayOrderChanged_ = true;
    const std::int16_t n = oPlayOrder_.num_entries();
    classPLAY_ORDER next;
    next.num_entries(static_cast<std::int16_t>(n > 0 ? n - 1 : 0));
    std::int16_t to = 1;
    // The test on the target index keeps writes within the shorter order even when k matches no
    // entry.
    for (std::int16_t i = 1; i <= n; ++i)
        if (i != k && to <= next.num_entries()) put(next, to++, entryOf(oPlayOrder_, i));
    // The entry that moves up into place k is selected next; after deleting the last one, the
    // refresh lowers k to the new last row.
    iSelectAfterRefresh_ = k;
    oPlayOrder_ = next;
}

void PlayOrderEditor::PastePlayOrderText(const std::string& text, std::int16_t& p, bool m) {
    for (const PlayOrderRecord& r : ReadPlayOrderText(text)) {
        // Records ahead of a bad one have been inserted by now and stay.
        if (r.bad) return;
        // A record of fewer than four fields inserts nothing.
        if (!r.entry) continue;
        InsertPlayOrderEntry(*r.entry, p, m, iDragSourceIndex_);
    }
}

void PlayOrderEditor::RefreshPlayOrderList() {
    // Worked out before setOrder clears the selection. A row left by an insert or delete wins over
    // the current one, and row 1 is the fallback.
    int r = selected_ > 0 ? selected_ : 1;
    if (iSelectAfterRefresh_ > 0) {
        r = iSelectAfterRefresh_;
        iSelectAfterRefresh_ = 0;
    }
    // A copy is passed because setOrder assigns its argument to oPlayOrder_ itself.
    setOrder(classPLAY_ORDER(oPlayOrder_));
    if (!rows_.empty()) selected_ = std::min(r, static_cast<int>(rows_.size()));
}

void PlayOrderEditor::AddNewPlayOrderEntry(std::int16_t& position, const std::string& fileName) {
    PlayOrderEntryEdit edit;
    edit.sFName = fileName;
    edit.SignType = signType_;
    // With no dialog set, bCancelled keeps its default of true and nothing is inserted.
    if (entryDialog_) entryDialog_(edit);
    if (!edit.bCancelled) {
        const PlayOrderEntry entry{edit.sFName, millisecondsOf(edit.lDelay),
                                   PrefixCodeForEffect(static_cast<std::int16_t>(edit.lPrefix)),
                                   SuffixCodeForEffect(static_cast<std::int16_t>(edit.lSuffix))};
        bool move = false;
        InsertPlayOrderEntry(entry, position, move, -1);
    }
    RefreshPlayOrderList();
}

void PlayOrderEditor::EditPlayOrderEntry(std::int16_t k) {
    if (k < 1 || k > oPlayOrder_.num_entries()) return;
    PlayOrderEntryEdit edit;
    edit.sFName = oPlayOrder_.FileName(k);
    // The same fields carry display codes and milliseconds in, but list codes and seconds out,
    // hence the conversions after the dialog.
    edit.lDelay = oPlayOrder_.delay(k);
    edit.lPrefix = oPlayOrder_.prefix(k);
    edit.lSuffix = oPlayOrder_.suffix(k);
    edit.SignType = signType_;
    if (entryDialog_) entryDialog_(edit);
    if (!edit.bCancelled) {
        bPlayOrderChanged_ = true;
        put(oPlayOrder_, k,
            {edit.sFName, millisecondsOf(edit.lDelay),
             PrefixCodeForEffect(static_cast<std::int16_t>(edit.lPrefix)),
             SuffixCodeForEffect(static_cast<std::int16_t>(edit.lSuffix))});
    }
    RefreshPlayOrderList();
}

void PlayOrderEditor::mnuPlayOrderAdd_Click() {
    auto position = static_cast<std::int16_t>(selected_ > 0 ? selected_ : 1);
    AddNewPlayOrderEntry(position, "");
}

void PlayOrderEditor::mnuPlayOrderEdit_Click() {
    if (selected_ > 0) EditPlayOrderEntry(static_cast<std::int16_t>(selected_));
}

void PlayOrderEditor::mnuPlayOrderDelete_Click() {
    if (selected_ > 0) DeletePlayOrderEntry(static_cast<std::int16_t>(selected_));
    RefreshPlayOrderList();
}

void PlayOrderEditor::mnuPlayOrderClear_Click() {
    oPlayOrder_.num_entries(0);
    bPlayOrderChanged_ = true;
    RefreshPlayOrderList();
}

std::string PlayOrderEditor::mnuPlayOrderCopy_Click() const {
    return selected_ > 0 ? MakePlayOrderClipText(static_cast<std::int16_t>(selected_), nullptr)
                         : std::string();
}

void PlayOrderEditor::mnuPlayOrderPaste_Click(const std::string& clipboardText) {
    if (IsPlayOrderText(clipboardText)) {
        // With no selection the last row is the target, which makes the insert ask about the end
        // of the list; an empty list gives 0, which the insert raises to 1.
        auto position =
            static_cast<std::int16_t>(selected_ > 0 ? selected_ : static_cast<int>(rows_.size()));
        if (position > 0) select(position);
        PastePlayOrderText(clipboardText, position, false);
    }
    RefreshPlayOrderList();
}

std::string PlayOrderEditor::StartDragFromDirectory(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    // Marks a source outside the play order, so the drop inserts even though it may ask for a
    // move.
    iDragSourceIndex_ = -1;
    std::vector<PlayOrderEntry> entries;
    for (const std::string& name : names) entries.push_back({name, 1000, 0, 0});
    bDragging_ = true;
    return PlayOrderText(entries);
}

std::string PlayOrderEditor::StartDragFromPlayOrder() {
    if (selected_ < 1) return {};
    const std::string text = MakePlayOrderClipText(static_cast<std::int16_t>(selected_), nullptr);
    iDragSourceIndex_ = static_cast<std::int16_t>(selected_);
    bDragging_ = true;
    return text;
}

void PlayOrderEditor::DropOnPlayOrder(const std::string& text, int rowUnder, bool shift) {
    if (!bDragging_) return;
    // A row outside the list means one past the end; a move, whose count doesn't grow, caps that
    // to the last place.
    auto position = static_cast<std::int16_t>(
        rowUnder >= 1 && rowUnder <= static_cast<int>(rows_.size()) ? rowUnder : rows_.size() + 1);
    if (rowUnder >= 1) select(rowUnder);
    // Shift copies the entry; without it, one dragged from this list is moved.
    PastePlayOrderText(text, position, !shift);
    bDragging_ = false;
    RefreshPlayOrderList();
}

}  // namespace lumi
