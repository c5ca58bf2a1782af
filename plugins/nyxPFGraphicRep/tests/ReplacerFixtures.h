#pragma once

// Pictures, movies and playfiles for the replacer's tests.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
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
