#pragma once

// The command-file model: a display command file (*.CMD, at most 32,767 bytes
// of Windows-1252 display command bytes, no header) read into an ordered list
// of frames, each holding one display command, text or bitmap reference.
// Callers inspect and edit the items in place and write the string back.
//
// A string read and written back without edits comes back byte for byte:
// bytes that no item takes (stray control codes, commands with an unreadable
// parameter, a text run whose closing never comes) are kept with the frames
// and written where they stood. Exceptions: a "Support" bitmap that is
// missing is renamed into the folder the string was read from, and a
// scrolling text is rewritten while the administrator restricts scrolling.
//
// Failures never throw: they return false and leave a readable reason in
// LastError(). Frames are positioned 1..TotalFrames().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "messagemaker/translator/clsMMFrameInfo.h"

namespace lumi {

class clsMMFrames {
  public:
    // Adds `cFrame` at position iINdex (the frames from there on move up one),
    // or at the end when iINdex is 0 or less, or beyond the last position.
    // False (nothing added) for a null frame or a full list of 32,767 frames.
    bool Add(std::shared_ptr<clsMMFrameInfo> cFrame, int32_t iINdex = -1);
    // Removes the frame at 1..TotalFrames; any other index does nothing.
    void Remove(int16_t iINdex);
    // Removes every frame (and the bytes kept with them).
    void Clear();
    int16_t TotalFrames() const { return static_cast<int16_t>(m_frames.size()); }
    // The frame at 1..TotalFrames (shared); null for any other index.
    std::shared_ptr<clsMMFrameInfo> GetFrame(int16_t iINdex) const;

    // Appends the items of the command string `sDataInfo`. `sPath` is the
    // folder the string came from: missing bitmaps named "...Support..." are
    // looked for there. False when the text is longer than 32,767 bytes
    // (nothing changes) or a position field holds a number beyond a 16-bit
    // integer (the frames read before it stay).
    [[nodiscard]] bool ParseString(const std::string& sDataInfo,
                                   const std::string& sPath = std::string());

    // The command string of all frames.
    std::string WriteToString() const;

    // Reads the whole file as bytes, clears the list and parses it (the
    // file's folder as the bitmap folder). Windows-style names are accepted.
    // False when the file cannot be read or is larger than 32,767 bytes (the
    // list stays as it was), or when parsing fails (the frames read stay).
    bool LoadFromFile(const std::string& sFileName);

    // Replaces the file whole with WriteToString (temporary file and rename).
    // False when it cannot be written or a frame lacks its flagged item.
    bool WriteToFile(const std::string& sFileName);

    // True when a command frame selects the 24x24 or the 24x32 font.
    bool DoesNeedBigFonts() const;

    // Accepts an entry-effect code and changes nothing.
    void SetPrefix(int16_t iPrefix);

    // Why the last failing call failed; empty after a call that succeeded.
    const std::string& LastError() const { return m_lastError; }

  private:
    class Parser;

    bool fail(const std::string& reason);

    std::vector<std::shared_ptr<clsMMFrameInfo>> m_frames;
    // Bytes after the last frame that no item took.
    std::string m_keptAfter;
    bool m_openScroll = false;
    std::string m_lastError;
};

}  // namespace lumi
