#pragma once

// The playfile text file (LQ3) as bytes: a frame count line, then per frame 27
// quoted fields and per line 17 quoted fields, one field a line, CR LF line
// ends, a double quote inside a text stored as the byte 0x01. Numbers are
// written with a '.' decimal point and read with '.' or ','.
//
// Pure conversions with no file or path handling; the reader never reads
// outside its input and rejects damaged input with a readable reason.

#include <string>
#include <string_view>
#include <vector>

#include "core/playfile/FrameInfoType.h"

namespace lumi {

class PlayfileTextFile {
  public:
    struct ReadResult {
        bool ok = false;
        std::vector<FrameInfoType> frames;  // 1..N at 0..N-1 when ok
        std::string error;                  // why not ok, with the file line
    };

    // Reads the frames of a playfile. The effect code 2001 reads as 2000;
    // everything else is taken as stored. Whatever follows the last frame is
    // ignored.
    [[nodiscard]] static ReadResult read(std::string_view bytes);

    // The whole file for these frames. A frame without lines is written with
    // one empty line. A delay whose text the reader would refuse (NaN, an
    // infinity, a number next to the largest double) throws VbError(6) naming
    // the frame; nothing is written.
    static std::string write(const std::vector<FrameInfoType>& frames);

    // Appends one field line: quote, text (double quotes as 0x01), quote, CR LF.
    static void appendField(std::string& out, std::string_view text);
};

}  // namespace lumi
