/*
 * Turns a comma-separated ID text into list entries or a chooser index and back again, and strips
 * unprintable characters from a rich text box. Entries pass through Val and formatNumber, so the
 * list holds normalised numbers. On the way back a SingleIDNumber of 0 hands over to the list.
 */
#include "dialogs/shared/ControlFunction.h"

#include "platform/Error.h"
#include "platform/Numbers.h"

namespace lumi {
namespace {

std::string pieceValue(const std::string& piece) { return formatNumber(Val(piece)); }

void selectEntry(IIdChooser& chooser, double address) {
    int index = toInt16(address);
    if (index < 0 || index >= chooser.ListCount()) {
        ErrorReport::report("ControlFunction.SetMultipleIDsFromString", 380,
                            "Invalid property value");
        return;
    }
    chooser.ListIndex(index);
}

}  // namespace

void SetMultipleIDsFromString(const std::string& theIDString, IListBox& theBox,
                              IIdChooser* theCombo) {
    trappedVoid("ControlFunction.SetMultipleIDsFromString", [&] {
        std::string text = theIDString;
        // Entry 0 set here stays selected when selectEntry refuses the address.
        if (theCombo) theCombo->ListIndex(text.empty() ? 1 : 0);
        theBox.Clear();
        bool first = true;
        while (!text.empty()) {
            size_t comma = text.find(',');
            if (comma != std::string::npos) {
                // The piece keeps its comma, where Val stops reading; the empty piece in "3,,4"
                // becomes 0.
                theBox.AddItem(pieceValue(text.substr(0, comma + 1)));
                text.erase(0, comma + 1);
            } else if (first) {
                // Only a text without a comma gets here: "5" selects entry 5, while "5," goes to
                // the list.
                if (theCombo) selectEntry(*theCombo, Val(text));
                text.clear();
            } else {
                theBox.AddItem(pieceValue(text));
                text.clear();
            }
            first = false;
        }
        if (theBox.ListCount() >= 1 && theCombo) theCombo->ListIndex(0);
    });
}

std::string PutIDInfoIntoString(const IListBox& theBox, int16_t SingleIDNumber) {
    if (SingleIDNumber != 0) return std::to_string(SingleIDNumber);
    std::string out;
    for (int i = 0; i < theBox.ListCount(); ++i) {
        if (i) out += ',';
        out += theBox.List(i);
    }
    return out;
}

bool IsValidCharacter(const std::string& text) {
    if (text.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    if (c >= 33 && c <= 126) return true;
    return c == 32;
}

std::string StripInvalidCharacters(IRichTextBox& box) {
    const int last = static_cast<int>(box.Text().size()) - 1;
    for (int pos = 0; pos <= last; ++pos) {
        // Deletions shorten the text, so the end computed before the loop can lie past it.
        if (pos > static_cast<int>(box.Text().size()) - 1) break;
        box.SelStart(pos);
        box.SelLength(1);
        if (IsValidCharacter(box.SelText())) continue;
        if (box.SelLength() == 0) {
            box.SelLength(2);
            box.SelText("");
            pos -= 2;
        } else {
            box.SelText("");
            // The next character has moved into the gap; stepping back lets ++pos visit it.
            pos -= 1;
        }
        if (pos < -1) pos = -1;
    }
    return box.TextRTF();
}

}  // namespace lumi
