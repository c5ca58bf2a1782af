#pragma once

// Puts the display command at the front of a command text into words and
// fills a command item with its code, parameters, labels and type tags.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumi {

class clsMMCmdInfo;

// Describes the command heading `sCmd` into `cmd` and removes the characters
// it takes from the front of `sCmd`. `textSize` (an MM_TEXT_SIZE value) is
// changed only by a font selection. Returns the description: empty when the
// text is empty, does not begin with a command, or is too short for it (then
// nothing is taken and the item's command string and description stay). A
// known command with an unreadable parameter (font, date, inverse image) is
// taken with an empty description. Never throws.
std::string DescribeDisplayCommand(std::string& sCmd, clsMMCmdInfo& cmd, int16_t& textSize);

// The same on a view: the text is left alone and `taken` receives the number
// of characters the command takes (0 when none).
std::string DescribeDisplayCommandAt(std::string_view text, clsMMCmdInfo& cmd, int16_t& textSize,
                                     size_t& taken);

// How many background-colour commands (code 24) may nest inside each other;
// a deeper one is left for the next command.
inline constexpr int kMaxNestedColours = 32;

}  // namespace lumi
