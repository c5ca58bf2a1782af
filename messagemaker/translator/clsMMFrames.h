#pragma once

// The command-file model: a display command file (*.CMD) read into an ordered
// list of frames, each holding one display command, text or bitmap reference.

#include <string>

namespace lumi {

class clsMMFrames {
public:
    // Reads the whole file as bytes and parses it into a fresh list. False
    // (no message) when the file cannot be read, is larger than 32,767 bytes
    // or is damaged; an unreadable or oversized file leaves the list as it was.
    bool LoadFromFile(const std::string& sFileName);

    // True when a command frame selects the 24x24 or the 24x32 font.
    bool DoesNeedBigFonts();
};

}  // namespace lumi
