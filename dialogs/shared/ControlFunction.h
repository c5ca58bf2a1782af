#pragma once

// Display-ID texts and the controls that edit them, and the character filter
// of scroll text.
//
// A display-ID text holds a display's node addresses: empty, one address
// ("5") or several joined by commas with no blanks ("3,4,7").

#include <cstdint>
#include <string>

#include "core/controldata/ControlInterfaces.h"

namespace lumi {

// The ID chooser: entry 0 reads "Use Multiple ID's", entry n (1 to 254) is
// the address n. Only the selected index is used here.
class IIdChooser {
  public:
    virtual ~IIdChooser() = default;
    virtual int ListCount() const = 0;
    virtual int ListIndex() const = 0;
    virtual void ListIndex(int index) = 0;
};

// A chooser kept in memory (tests, scratch).
class IdChooserData : public IIdChooser {
  public:
    explicit IdChooserData(int count = 255) : count_(count) {}
    int ListCount() const override { return count_; }
    int ListIndex() const override { return index_; }
    void ListIndex(int index) override { index_ = index; }

  private:
    int count_;
    int index_ = -1;
};

// Fills the ID list (and the chooser when given) from a display-ID text: a
// single address selects its chooser entry and leaves the list empty; a
// list of addresses fills the list and selects entry 0. A chooser entry that
// does not exist is reported and not selected.
void SetMultipleIDsFromString(const std::string& theIDString, IListBox& theBox,
                              IIdChooser* theCombo);

// The display-ID text: SingleIDNumber in digits when it is not 0, else the
// list's entries joined by ",".
std::string PutIDInfoIntoString(const IListBox& theBox, int16_t SingleIDNumber);

// True when the text's first character can be shown in scroll text: codes
// 32 (space) to 126. False for the empty text.
bool IsValidCharacter(const std::string& text);

// Deletes every character IsValidCharacter rejects from the box (keeping the
// colours of the others) and returns the box's RTF afterwards.
std::string StripInvalidCharacters(IRichTextBox& box);

}  // namespace lumi
