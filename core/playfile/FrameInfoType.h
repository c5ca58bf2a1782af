#pragma once

// One frame of a playfile, fields in their declared order. `Lines` holds the
// frame's lines 1..n at indices 0..n-1; an empty vector is a frame without a
// line array (the state of a cleared record). Flags marked 1/0 are stored as
// integers, not Booleans.

#include <cstdint>
#include <string>
#include <vector>

#include "core/playfile/LineInfoType.h"

namespace lumi {

// Frame kinds as the editors, counters and views read FrameType.
enum NEW_FRAME_TYPES : int16_t {
    NEW_FRAME_BLANK = 0,
    NEW_FRAME_GRAPHIC = 1,
    NEW_FRAME_TEXT = 2,
    NEW_FRAME_GRAPHICTEXT = 3,
    NEW_FRAME_CMD = 4,
};

struct FrameInfoType {
    std::string PicturefileName;
    std::string commandfile;
    std::vector<LineInfoType> Lines;
    int16_t FrameType = 0;
    int16_t FontWidth = 0;  // not stored in the playfile text file
    int16_t FontHeight = 0;
    int16_t PrefixCode = 0;
    double DelayTime = 0;  // milliseconds
    int16_t SuffixCode = 0;
    std::string FrameName;
    int16_t PictureFileDisplay = 0;  // 0 stretched, 1 cropped
    int16_t PictureFileType = 0;     // 1 movie, 0 still picture (as stored)
    int16_t TotalDisplayFramesUsedForThisFrame = 0;
    int16_t RowHeightForGrid = 0;     // twips
    int16_t SendCommandFileAsIs = 0;  // 1/0
    int16_t OverlayFrame = 0;         // 1/0 (-1 after a legacy import)
    int16_t AVIFrames = 0;
    int16_t FastScroll = 0;  // 1/0
    std::string AudioFile;
    std::string FrameReservedString1;
    std::string FrameReservedString2;
    std::string FrameReservedString3;
    std::string FrameReservedString4;
    int32_t WinBackColor = 0;
    int32_t FixedNumberOfLines = 0;
    int32_t FrameReservedLong1 = 0;
    int32_t FrameReservedLong2 = 0;
    int32_t FrameReservedLong3 = 0;

    bool operator==(const FrameInfoType&) const = default;
};

}  // namespace lumi
