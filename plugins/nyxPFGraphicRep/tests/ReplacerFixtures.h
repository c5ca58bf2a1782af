#pragma once

// Pictures, movies and playfiles for the replacer's tests.

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

// A still picture filled with one grey level.
inline std::string makePicture(const std::filesystem::path& file, int grey, int w = 64,
                               int h = 16) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(grey, grey, grey));
    img.save(QString::fromStdString(file.string()), "BMP");
    return file.string();
}

// A movie of `frames` frames made by ffmpeg; "" on failure.
inline std::string makeAvi(const std::filesystem::path& dir, const std::string& name, int frames) {
    std::string raw;
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < 8 * 6; ++p) raw += std::string{static_cast<char>(10 * f), 0, 0};
    writeBytes(dir / (name + ".rgb"), raw);
    const std::string out = (dir / (name + ".avi")).string();
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 8x6 -r 10 "
        "-i '" +
        (dir / (name + ".rgb")).string() + "' -c:v rawvideo -pix_fmt bgr24 '" + out + "'";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}

// A playfile of graphic frames (type 1) naming `pictures`, entry effect
// 9999 where `photo` says so, written to `file`.
inline void writeGraphicPlayfile(const std::filesystem::path& file,
                                 const std::vector<std::string>& pictures,
                                 const std::vector<bool>& photo = {}) {
    FrameInfoClass p;
    p.TotalFrames(static_cast<int16_t>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        p.CurrentFrame(static_cast<int16_t>(i + 1));
        p.FrameType(1);
        p.PicturefileName(pictures[i]);
        p.DelayTime(2000);
        if (i < photo.size() && photo[i]) p.PrefixCode(9999);
    }
    (void)p.WritePlayfileToDisk(file.string());
}

}  // namespace lumi::test
