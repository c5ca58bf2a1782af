#pragma once

// Fixtures of the frame editor tests: a display list of one display, a
// playfile of a few frames, and custom font files.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

// One display of the given size and type, positioned on it.
inline std::unique_ptr<DisplayDatabaseClass> makeDisplay(int16_t height, int16_t width,
                                                         int16_t type = 0,
                                                         const std::string& colors = "True") {
    auto d = std::make_unique<DisplayDatabaseClass>();
    const int16_t n = d->AddNewDisplay("Lobby");
    d->CurrentDisplayNumber(n);
    d->DisplayHeight(height);
    d->DisplayWidth(width);
    d->DisplayType(std::to_string(type));
    d->ColorsSupported(colors);
    return d;
}

// Rich text of a red line.
inline std::string redLine(const std::string& text) {
    RichText rich;
    rich.text = text;
    rich.colors.assign(text.size(), 255);
    rich.alignments.push_back(RtfAlign::Left);
    return writeRtf(rich);
}

// A playfile of two text frames, frame 1 holding one red line of `text`.
inline std::unique_ptr<FrameInfoClass> oneLinePlayfile(const std::string& text) {
    auto p = std::make_unique<FrameInfoClass>();
    p->TotalFrames(2);
    p->CurrentFrame(1);
    p->FrameType(2);
    p->TotalLinesAllowed(1);
    p->CurrentLineNumber(1);
    p->CurrentLineText(redLine(text));
    return p;
}

// A custom font file: N characters "A".., W x H dots (header of the format).
inline std::string customFontBytes(int w, int h, int count = 2) {
    std::string file;
    file += static_cast<char>(count >> 8);
    file += static_cast<char>(count & 0xFF);
    file += static_cast<char>(w);
    file += static_cast<char>(h);
    for (int i = 0; i < count; ++i) file += static_cast<char>('A' + i);
    const int strips = (w + 7) / 8;
    for (int i = 0; i < count; ++i) {
        std::string rec(static_cast<size_t>(1 + strips * h), '\0');
        rec[0] = static_cast<char>(w);
        file += rec;
    }
    return file;
}

// A movie of `frames` frames of 8 x 6 dots made by ffmpeg; "" on failure.
inline std::string makeMovie(int frames) {
    const auto dir = makeTempDir("movie");
    std::string raw;
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < 8 * 6; ++p) raw += std::string{static_cast<char>(40 * f), 0, 0};
    writeBytes(dir / "frames.rgb", raw);
    const std::string out = (dir / "clip.avi").string();
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 8x6 -r 10 "
        "-i '" +
        (dir / "frames.rgb").string() + "' -c:v rawvideo -pix_fmt bgr24 '" + out + "'";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

}  // namespace lumi::test
