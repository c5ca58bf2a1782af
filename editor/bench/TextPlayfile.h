// A playfile of centred one-line text frames, as the editor benchmarks open
// and draw it.
#pragma once

#include <cstdint>
#include <string>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"

namespace lumi::bench {

inline FrameInfoClass textPlayfile(int count) {
    FrameInfoClass p;
    p.TotalFrames(static_cast<int16_t>(count));
    for (int n = 1; n <= count; ++n) {
        p.CurrentFrame(static_cast<int16_t>(n));
        p.FrameType(2);
        p.DelayTime(2000);
        p.CurrentLineNumber(1);
        RichText r;
        r.text = "FRAME " + std::to_string(n);
        r.colors.assign(r.text.size(), 255);
        r.alignments.assign(1, RtfAlign::Center);
        p.CurrentLineText(writeRtf(r));
    }
    return p;
}

}  // namespace lumi::bench
