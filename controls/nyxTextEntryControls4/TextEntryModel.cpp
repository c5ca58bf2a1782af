/*
 * Edits one line of styled text held as an RTF string. An insertion or deletion loads the document
 * into the scratch buffer edit_, changes it there and writes it back with store(), so an edit is
 * refused simply by not storing it. SelStart and SelLength live outside the document and have to
 * be applied to the buffer again after each load. Inserting, deleting and cutting leave the
 * refresh to the caller, while the setters and the command key colouring ask for it themselves.
 */
#include "controls/nyxTextEntryControls4/TextEntryModel.h"

#include <algorithm>
#include <cctype>

#include "core/commands/clsCommandInterface.h"
#include "platform/MessageBox.h"

namespace lumi {
namespace {

// The largest caret position SelStart holds.
constexpr int kMaxCaret = 32767;

std::string lower(std::string s) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    // Bytes map one to one, so a position in the result is also a position in the source.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

RtfAlign toAlign(int16_t value) {
    switch (value) {
        case 1:
            return RtfAlign::Right;
        case 2:
            return RtfAlign::Center;
        default:
            return RtfAlign::Left;
    }
}

}  // namespace

TextEntryModel::TextEntryModel(classFontMaster& fonts) : fonts_(fonts) {}
// Defined here because the header only forward declares clsCommandInterface, and unique_ptr needs
// the full type to delete it.
TextEntryModel::~TextEntryModel() = default;

void TextEntryModel::loadEdit() const { edit_.loadRtf(document_); }

std::string TextEntryModel::ConvertTextInfoIntoNormalString() const {
    // A local buffer is used so that a read leaves the contents and selection of edit_ alone.
    StyledLineBuffer read;
    read.loadRtf(document_);
    return read.text();
}

int32_t TextEntryModel::GetExactTextWidthOfText(const std::string& sText) const {
    return fonts_.TextWidth(sText);
}

int32_t TextEntryModel::GetExactTextWidthOfCurrentText() const {
    return GetExactTextWidthOfText(ConvertTextInfoIntoNormalString());
}

bool TextEntryModel::fits(const std::string& text) const {
    // A text exactly as wide as the display still fits.
    return fonts_.TextWidth(text) <= fonts_.DisplayWidth();
}

bool TextEntryModel::IsDrawableChar(const std::string& ch) const {
    if (ch.empty()) return false;
    const auto code = static_cast<unsigned char>(ch[0]);
    // A width of 0 marks a character the current font cannot show; codes below 32 are refused
    // whatever the font says.
    return code >= 32 && fonts_.LetterWidth(ch) != 0;
}

// Composes the new line in edit_, strips what the font cannot draw, then tests the limits. The
// document and selection change only once the result is accepted, or when the overflow handler
// asks for it.
void TextEntryModel::InsertText(std::string& text, bool isRTF) {
    loadEdit();
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    edit_.select(SelStart, SelLength);
    // Where the text really goes in, and the line's length before.
    int start = edit_.selStart();
    const int before = edit_.length();
    if (isRTF) {
        edit_.replaceSelectionRtf(text);
    } else {
        edit_.setSelectionColor(color);
        edit_.replaceSelection(text, color);
    }
    int p = edit_.selStart();
    // The whole line is swept, not just the insertion. After an erase the next character slides
    // into position i, so i stays put, while start and p move back by one for each character lost
    // in front of them.
    for (int i = 0; i < edit_.length();) {
        if (IsDrawableChar(edit_.text().substr(static_cast<size_t>(i), 1))) {
            ++i;
            continue;
        }
        edit_.erase(i, 1);
        if (i < start) --start;
        if (i < p) --p;
    }
    edit_.setCaret(p);

    if (!autoLimitLength && maxLength <= 0) {
        // The caret is a 16-bit position: of an insertion that would take the
        // line past it, only what fits in front of it goes in. A line already
        // longer (filled by the program) takes nothing more, and loses nothing.
        const int over = edit_.length() - std::max(kMaxCaret, before);
        // With 32760 characters before and 10 typed at the end, the length is 32770 and over is 3:
        // the last 3 inserted characters go and the caret lands on 32767.
        const int inserted = p - start;
        if (over > 0 && inserted > 0) {
            const int drop = std::min(over, inserted);
            edit_.erase(p - drop, drop);
            p -= drop;
            edit_.setCaret(p);
        }
        store(edit_);
        SelStart = static_cast<int16_t>(std::min(edit_.selStart(), kMaxCaret));
        SelLength = 0;
        return;
    }
    const std::string t = edit_.text();
    // The length is tested on the composed line, so characters replaced by the insertion no longer
    // count.
    const bool tooLong = maxLength != 0 && static_cast<int>(t.size()) > maxLength;
    const bool accepted =
        (!autoLimitLength || fits(t)) && (maxLength == 0 || (maxLength > 0 && !tooLong));
    if (accepted) {
        store(edit_);
        SelStart = static_cast<int16_t>(std::min(edit_.selStart(), kMaxCaret));
        SelLength = 0;
        return;
    }

    // Overflow: how much of the line fits, decided by width alone.
    int cut = 0;
    std::string rest;
    bool atEnd = false;
    // Searches from the full line down for the longest prefix that fits. If 10 of 12 characters
    // fit and the caret is at 12, cut is 10, rest holds the last two and atEnd is true. When only
    // maxLength was exceeded, the first try succeeds and rest is empty.
    for (int k = static_cast<int>(t.size()); k >= 1; --k) {
        if (fits(t.substr(0, static_cast<size_t>(k)))) {
            cut = k;
            rest = t.substr(static_cast<size_t>(k));
            atEnd = k < edit_.selStart();
            break;
        }
    }
    const std::string composed = edit_.rtf();
    bool addFitting = false;
    bool showError = false;
    if (TooMuchTextEnteredOnLine)
        TooMuchTextEnteredOnLine(text, addFitting, rest, showError, atEnd);
    // The handler may have called members that reload edit_, so the composed line is put back.
    edit_.loadRtf(composed);
    if (addFitting) {
        if (cut > 0) {
            // The composed line is stored whole; cut only tells whether at least one character
            // fits.
            document_ = composed;
            SelStart = static_cast<int16_t>(p);
            SelLength = 0;
        }
    } else if (showError) {
        MsgBox("The added text will not fit the display!", vbOKOnly + vbInformation,
               "Overload Error");
    }
}

void TextEntryModel::DeleteForward() {
    if (SelStart >= static_cast<int>(ConvertTextInfoIntoNormalString().size())) return;
    loadEdit();
    edit_.erase(SelStart, SelLength > 0 ? SelLength : 1);
    store(edit_);
    SelLength = 0;
}

void TextEntryModel::DeleteBackward() {
    if (SelLength >= 2) {
        loadEdit();
        edit_.erase(SelStart, SelLength);
        store(edit_);
        SelLength = 0;
    } else if (SelStart > 0) {
        loadEdit();
        edit_.erase(SelStart - 1, 1);
        store(edit_);
        // With the caret at 5, the character at index 4 goes and the caret follows to 4.
        SelStart = static_cast<int16_t>(SelStart - 1);
        SelLength = 0;
    }
}

std::string TextEntryModel::selection(bool isRTF) const {
    loadEdit();
    edit_.select(SelStart, SelLength);
    return isRTF ? edit_.selectedRtf() : edit_.selectedText();
}

Color TextEntryModel::selectionColor() const {
    loadEdit();
    edit_.select(SelStart, SelLength);
    return edit_.selectionColor().value_or(0);
}

void TextEntryModel::setSelectionColor(Color c) {
    loadEdit();
    edit_.select(SelStart, SelLength);
    edit_.setSelectionColor(c);
    // Without a selection no character changes colour, so the document is left as it stands.
    if (SelLength > 0) store(edit_);
    callRedraw();
}

void TextEntryModel::setText(const std::string& text) {
    SelStart = 0;
    SelLength = 0;
    loadEdit();
    edit_.setText(text, color);
    store(edit_);
    callRedraw();
}

void TextEntryModel::setRtf(const std::string& rtf) {
    document_ = rtf;
    // Must follow the assignment, since it reads document_. It also writes the document back in
    // the buffer's own form.
    TakeAlignmentFromRTF();
    callRedraw();
}

std::string TextEntryModel::rtf() {
    loadEdit();
    store(edit_);
    unify(true);
    return document_;
}

void TextEntryModel::setAlignment(int16_t value) {
    // Alignment applies only while the line is limited to the display; otherwise it is forced to
    // left.
    alignment = autoLimitLength ? value : 0;
    loadEdit();
    edit_.setAlignment(toAlign(alignment));
    store(edit_);
    callRedraw();
}

void TextEntryModel::TakeAlignmentFromRTF() {
    StyledLineBuffer read;
    read.loadRtf(document_);
    read.insertionColor = color;
    alignment = static_cast<int16_t>(read.alignment());
    store(read);
}

void TextEntryModel::CutToDisplayWidth() {
    loadEdit();
    const std::string t = edit_.text();
    int keep = static_cast<int>(t.size());
    // Stops at the first prefix that is too wide: with 6 pixels per character and a display of 20,
    // the fourth gives 24, so 3 are kept.
    for (int i = 1; i <= static_cast<int>(t.size()); ++i) {
        if (!fits(t.substr(0, static_cast<size_t>(i)))) {
            keep = i - 1;
            break;
        }
    }
    if (keep == static_cast<int>(t.size())) return;
    edit_.truncate(keep);
    store(edit_);
}

void TextEntryModel::CutToMaxLength() {
    if (maxLength <= 0) return;
    loadEdit();
    if (edit_.length() <= maxLength) return;
    edit_.truncate(maxLength);
    store(edit_);
    SelStart = 0;
    SelLength = 0;
}

void TextEntryModel::UnifyCommandKeyColours() { unify(false); }

// Gives each command key found in the line a single colour, ignoring case. Recolouring happens in
// the same buffer that later finds take their colours from, so the order of the keys matters where
// they overlap.
void TextEntryModel::unify(bool reading) {
    if (!commands_)
        commands_ = std::make_unique<clsCommandInterface>(clsCommandInterface::Mode::ReadOnly);
    StyledLineBuffer read;
    read.loadRtf(document_);
    const std::string hay = lower(read.text());
    const int16_t total = commands_->iTotalCommands();
    for (int16_t n = 1; n <= total; ++n) {
        const std::string key = lower(commands_->sCommandKeyByNum(n));
        // An empty key would match at every position.
        if (key.empty()) continue;
        const int len = static_cast<int>(key.size());
        for (size_t found = hay.find(key); found != std::string::npos;
             found = hay.find(key, found + 1)) {
            const int p0 = static_cast<int>(found);  // zero-based start of the find
            Color c;
            // A key away from the caret takes the colour of its first character. For a key at 4 of
            // length 3, a caret at 4 to 6 counts as inside, and the selection's colour wins, or
            // the caret character's if the selection is mixed.
            if (SelStart < p0 || SelStart >= p0 + len) {
                c = read.colorAt(p0);
            } else {
                read.select(SelStart, SelLength);
                c = read.selectionColor().value_or(read.colorAt(SelStart));
            }
            read.select(p0, len);
            read.setSelectionColor(c);
        }
    }
    read.setAlignment(toAlign(alignment));
    store(read);
    if (reading && redrawWithoutCut)
        redrawWithoutCut();
    else
        callRedraw();
}

}  // namespace lumi
