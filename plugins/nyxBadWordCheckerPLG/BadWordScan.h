#pragma once

// The scans that put the word list to work: every text line of a playfile,
// or a single text.

#include <cstdint>
#include <functional>
#include <string>

namespace lumi {

class FrameInfoClass;
class clsBadWordLibrary;

struct StripHooks {
    std::function<void(const std::string&)> status;  // "Scanning Frame: 3  Line: 2"
    std::function<void(int16_t frame)> setDirty;     // a frame whose text changed
    std::function<void()> idle;                      // after each word of each line
};

// Replaces the listed words in every line of the text frames (types 2 and 3)
// of the playfile, in place. Only a line in which a word was replaced is
// written back (colours kept) and its frame reported to setDirty; the
// playfile is then marked changed. The current frame is kept. Returns the
// number of words replaced.
int StripWords(FrameInfoClass& playfile, const clsBadWordLibrary& words, const StripHooks& hooks);

// The text with every listed word replaced; `hits` counts them when given.
std::string StripCMDWords(const std::string& text, const clsBadWordLibrary& words,
                          const std::function<void()>& idle = {}, int* hits = nullptr);

}  // namespace lumi
