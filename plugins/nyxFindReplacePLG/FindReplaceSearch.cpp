/*
 * Finds and replaces text across the frames of a playfile, keeping its place between calls so that
 * the next search goes on from the last match. FindReplace walks from the current frame to the
 * last one, then wraps to frame 1 until it is back where the search began, and finish reports the
 * outcome. The start frame, the current frame and the position hold that place; a start frame of 0
 * means that no search is under way. Past search texts and the dialog layout are kept in the
 * registry.
 */
#include "plugins/nyxFindReplacePLG/FindReplaceSearch.h"

#include <algorithm>
#include <string_view>

#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "plugins/frametext/FrameTextModel.h"

namespace lumi {
namespace {

constexpr int kHistory = 10;

}  // namespace

// These characters bound a word in a whole-word search. The full stop is not among them, so END is
// not a whole word in END.5.
bool isWordDelimiter(char c) {
    static constexpr std::string_view kDelimiters = ",()<>[]\\|:;=/*-+ \r\n\t'";
    return kDelimiters.find(c) != std::string_view::npos;
}

// Only the address is kept, so the frame model must outlive this object.
FindReplaceSearch::FindReplaceSearch(FrameTextModel& frames) : frames_(&frames) {}

void FindReplaceSearch::Load() {
    frames_->Load();
    obSettings_ = clsFindSettings{};
    obSettings_.GetSettings();
}

void FindReplaceSearch::Activate() {
    // Set-up happens on the first activation only; later ones keep the search place and the typed
    // texts.
    if (activated_) return;
    activated_ = true;
    // The stored value is the button caption, which names the action on offer: Less means that the
    // dialog is expanded. Without a stored value it opens collapsed.
    setLayout(GetRegValue(kApp, kSection, "More", "More") == "Less");
    LoadFindReplCombo();
    StartFindReplace();
}

void FindReplaceSearch::Deactivate() { SetRegValue(kApp, kSection, "More", moreCaption_); }

void FindReplaceSearch::setLayout(bool expanded) {
    expanded_ = expanded;
    moreCaption_ = expanded ? "Less" : "More";
}

void FindReplaceSearch::cmdMore_Click() { setLayout(moreCaption_ == "More"); }

// A start frame of 0 makes the next visit record where the search begins.
void FindReplaceSearch::StartFindReplace() {
    iCurFrameLine_ = frames_->SelectedFrame();
    iStartFrameLine_ = 0;
    bHasFound_ = false;
}

void FindReplaceSearch::cmdFindNext_Click() {
    SaveFindReplCombo();
    FindReplace(false);
}

void FindReplaceSearch::cmdReplaceAll_Click() {
    SaveFindReplCombo();
    FindReplace(true);
}

void FindReplaceSearch::replaceSelection(const std::string& replacement) {
    // A line break put into a line would shift the frame's following lines.
    std::string with;
    // A carriage return is dropped and a line feed becomes a space, so a CRLF pair leaves one
    // space.
    for (const char c : replacement)
        if (c != '\r') with += c == '\n' ? ' ' : c;
    RichTextBoxData& box = frames_->txtLineText();
    const std::string selected = box.SelText();
    // Moves the position on by the growth, so that a replacement containing the search text is not
    // matched again. Replacing A with AAA at position 4 gives 6, and the next search starts at 7,
    // behind the new text.
    if (selected.size() < with.size())
        iPosition_ = static_cast<int16_t>(iPosition_ + (with.size() - selected.size()));
    box.SelText(with);
}

void FindReplaceSearch::cmdReplace_Click() {
    // Acts on the selection left by an earlier find; with nothing selected this is a plain find.
    // The frame is saved before searching on, since the search may switch to another frame.
    if (frames_->txtLineText().SelLength() > 0) {
        replaceSelection(cbReplace);
        frames_->SaveCurrentFrame();
    }
    SaveFindReplCombo();
    FindReplace(false);
}

// Positions count from 1 and 0 means no match. For whole words, AT in CAT AT is first hit at index
// 1, refused because C precedes it, then hit at index 4 after the space, which returns 5.
int16_t FindReplaceSearch::nextMatch(const std::string& text, int16_t from,
                                     const std::string& find) const {
    // An empty search text would match everywhere and keep the loop in FindReplace running.
    if (find.empty() || from < 1) return 0;
    // Hits in the upper-case copy are used as positions in the original text, so toUpper must not
    // change the length.
    const std::string haystack = chkMatchCase ? text : toUpper(text);
    const std::string needle = chkMatchCase ? find : toUpper(find);
    size_t at = static_cast<size_t>(from - 1);
    while (at <= haystack.size()) {
        const size_t hit = haystack.find(needle, at);
        if (hit == std::string::npos) return 0;
        const size_t end = hit + needle.size();
        const bool counts =
            !chkWholeWords || ((hit == 0 || isWordDelimiter(haystack[hit - 1])) &&
                               (end >= haystack.size() || isWordDelimiter(haystack[end])));
        if (counts) return static_cast<int16_t>(hit + 1);
        // Steps one character on, not past the whole hit, so that an overlapping candidate is
        // still tried.
        at = hit + 1;
    }
    return 0;
}

// Returns the number of replacements, which is 0 for a plain find. Replace All ignores the current
// place and starts at frame 1.
int FindReplaceSearch::FindReplace(bool bReplaceAll) {
    const std::string F = cbFind;
    const std::string R = cbReplace;
    int count = 0;
    FrameInfoClass& pf = frames_->playfile();
    RichTextBoxData& box = frames_->txtLineText();
    if (bReplaceAll) {
        iStartFrameLine_ = 0;
        iCurFrameLine_ = 1;
        iPosition_ = 0;
    }
    const int16_t total = pf.TotalFrames();
    // Visits frame i: Stop leaves a match selected, Finish ends the search.
    enum class Visit { Go, Stop, Finish };
    const auto visit = [&](int16_t i) {
        bool changed = false;
        // The first visit records the start frame. Meeting that frame again with position 0 means
        // the walk has come full circle; a position above 0 means a find is still going on inside
        // it.
        if (iStartFrameLine_ == 0) {
            iStartFrameLine_ = iCurFrameLine_;
        } else if (i == iStartFrameLine_ && iPosition_ == 0) {
            return Visit::Finish;
        }
        frames_->ChangeToFrame(i);
        do {
            // The position drops to 0 once the frame has no further match, so the next frame is
            // searched from its first character.
            iPosition_ = nextMatch(box.Text(), static_cast<int16_t>(iPosition_ + 1), F);
            if (iPosition_ > 0) {
                box.SelStart(iPosition_ - 1);
                box.SelLength(static_cast<int>(F.size()));
                iCurFrameLine_ = i;
                bHasFound_ = true;
                if (!bReplaceAll) return Visit::Stop;
                if (box.SelLength() > 0) {
                    replaceSelection(R);
                    ++count;
                    changed = true;
                }
            }
        } while (iPosition_ > 0);
        // Saves once after all replacements in this frame, before the walk loads another one.
        if (changed) frames_->SaveCurrentFrame();
        return Visit::Go;
    };
    // The current frame can be 0 when none is selected, while frames count from 1.
    for (int16_t i = std::max<int16_t>(iCurFrameLine_, 1); i <= total; ++i) {
        const Visit v = visit(i);
        if (v == Visit::Stop) return count;
        if (v == Visit::Finish) {
            finish(bReplaceAll, count);
            iCurFrameLine_ = i;
            return count;
        }
    }
    // Copied because visit changes iCurFrameLine_ on a match. With four frames and a start at 3,
    // pass one visits 3 and 4, pass two visits 1 and 2 and ends on meeting 3.
    const int16_t passTwoEnd = iCurFrameLine_;
    for (int16_t i = 1; i <= passTwoEnd && i <= total; ++i) {
        const Visit v = visit(i);
        if (v == Visit::Stop) return count;
        if (v == Visit::Finish) {
            finish(bReplaceAll, count);
            iCurFrameLine_ = i;
            return count;
        }
    }
    // Pass two ended without meeting the start frame.
    const int16_t keepStart = iStartFrameLine_;
    // finish zeroes the start frame, so it is put back afterwards.
    const int16_t keepCur = iCurFrameLine_;
    finish(bReplaceAll, count);
    iStartFrameLine_ = keepStart;
    iCurFrameLine_ = keepCur;
    return count;
}

// bHasFound_ carries over from earlier calls, so a search that did stop at matches does not end
// with the not-found message. Clearing the place makes the next call a new search.
void FindReplaceSearch::finish(bool replaceAll, int count) {
    std::string message;
    if (replaceAll) {
        message = "Lumicue has completed its search of the playfile and has made " +
                  std::to_string(count) + " replacements";
    } else if (bHasFound_) {
        message = "Lumicue has finished searching the playfile.";
    } else {
        message = "Lumicue has finished searching the playfile. The search item was not found.";
    }
    MsgBox(message, vbExclamation | vbOKOnly, kTitle);
    iStartFrameLine_ = 0;
    iPosition_ = 0;
    bHasFound_ = false;
}

void FindReplaceSearch::SaveFindReplCombo() {
    const auto store = [](const std::string& prefix, const std::string& text,
                          const std::vector<std::string>& list) {
        const std::string old = GetRegValue(kApp, kSection, prefix + "1", "");
        // Repeating the newest text leaves the history as it is; an older one is added again at
        // the top.
        if (text == old) return;
        std::vector<std::pair<std::string, std::string>> values;
        values.emplace_back(prefix + "1", text);
        std::string prev = old;
        // Shifts the old texts down by one slot: with A and B stored, a new C is written as C, A,
        // B.
        for (size_t j = 1; j <= list.size(); ++j) {
            values.emplace_back(prefix + std::to_string(j + 1), prev);
            prev = j < list.size() ? list[j] : std::string();
        }
        SetRegValues(kApp, kSection, values);
    };
    store("Find", cbFind, findList_);
    if (!cbReplace.empty()) store("Replace", cbReplace, replaceList_);
    // Reloading the lists clears both input fields, so the typed texts are held here and put back.
    const std::string find = cbFind;
    const std::string replace = cbReplace;
    LoadFindReplCombo();
    cbFind = find;
    cbReplace = replace;
}

void FindReplaceSearch::LoadFindReplCombo() {
    const auto load = [](const std::string& prefix, std::vector<std::string>& list) {
        list.clear();
        for (int j = 1; j <= kHistory; ++j) {
            // A slot without a value reads as empty and is skipped, so the list has no gaps.
            std::string value = GetRegValue(kApp, kSection, prefix + std::to_string(j), "");
            if (!value.empty()) list.push_back(std::move(value));
        }
    };
    load("Find", findList_);
    load("Replace", replaceList_);
    cbFind.clear();
    cbReplace.clear();
}

}  // namespace lumi
