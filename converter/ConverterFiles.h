#pragma once

// File helpers of the converter: stored paths (either separator, any letter
// case) found on this machine, file time stamps and the program folder.

#include <optional>
#include <string>

#include "converter/classPlayOrderList.h"

namespace lumi::conv {

// The local file a stored path names, or nullopt when none exists.
std::optional<std::string> existingFile(const std::string& stored);
// The file's modification time; nullopt when it does not exist.
std::optional<TimeStamp> fileTimeStamp(const std::string& stored);
// The file's time, or the present time when it does not exist.
TimeStamp fileTimeOrNow(const std::string& stored);
// The program folder, ending in a separator.
std::string programFolder();
// The existing file's short (8.3) name; the short form of the bare name when
// the file does not exist.
std::string shortFileName(const std::string& stored);
// The runtime's Format with "0#", "00#", "0000#": at least `width` digits
// after rounding (halves to even).
std::string formatDigits(double value, int width);
// The characters of an extended font's index file: 16-bit codes, high byte
// first. Empty when the file cannot be read.
std::u32string readIndexFile(const std::string& stored);
// True when the byte is a path separator.
inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace lumi::conv
