#include "editor/MovieThumbnail.h"

#include <QImage>
#include <QString>
#include <algorithm>

#include "core/movie/MovieReader.h"

namespace lumi::editor {

bool MakeMovieThumbnail(const std::string& movie, const std::string& bitmap, int factor, int w,
                        int h) {
    MovieReader reader;
    if (!reader.open(movie)) return false;
    MovieFrame frame;
    if (!reader.readFrame(0, frame) || frame.width <= 0 || frame.height <= 0) return false;
    QImage picture(frame.rgb.data(), frame.width, frame.height, frame.width * 3,
                   QImage::Format_RGB888);
    const int f = std::max(factor, 1);
    QImage out = picture.scaled(frame.width * f, frame.height * f, Qt::IgnoreAspectRatio,
                                Qt::FastTransformation);
    if (w > 0 && h > 0 && (out.width() > w || out.height() > h))
        out = out.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return out.save(QString::fromStdString(bitmap), "BMP");
}

}  // namespace lumi::editor
