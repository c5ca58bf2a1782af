#include "editor/MovieThumbnail.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/movie/MovieReader.h"

namespace lumi::editor {

namespace {

// The source dot shown at each of `to` places of a picture `from` dots long
// (the middle of each place, nearest dot).
std::vector<int> picks(int from, int64_t to) {
    std::vector<int> out(static_cast<size_t>(to));
    for (int64_t i = 0; i < to; ++i)
        out[static_cast<size_t>(i)] = static_cast<int>((2 * i + 1) * from / (2 * to));
    return out;
}

}  // namespace

bool MakeMovieThumbnail(const std::string& movie, const std::string& bitmap, int factor, int w,
                        int h) {
    MovieReader reader;
    if (!reader.open(movie) || reader.width() <= 0 || reader.height() <= 0) return false;
    // The enlarged picture's size, fitted into the cell keeping its proportions
    // as QSize::scaled does; the frame is sampled straight to that size.
    const int64_t f = std::max(factor, 1);
    int64_t outW = reader.width() * f;
    int64_t outH = reader.height() * f;
    if (w > 0 && h > 0 && (outW > w || outH > h)) {
        const int64_t byHeight = int64_t{h} * outW / outH;
        if (byHeight <= w) {
            outW = byHeight;
            outH = h;
        } else {
            outH = int64_t{w} * outH / outW;
            outW = w;
        }
    }
    outW = std::max<int64_t>(outW, 1);
    outH = std::max<int64_t>(outH, 1);
    if (outW * outH > MovieReader::kMaxFramePixels) return false;
    MovieFrame frame;
    if (!reader.readSampledFrame(0, picks(reader.width(), outW), picks(reader.height(), outH),
                                 frame))
        return false;
    QImage out(frame.width, frame.height, QImage::Format_RGB888);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(out.scanLine(y), frame.rgb.data() + static_cast<size_t>(y) * frame.width * 3,
                    static_cast<size_t>(frame.width) * 3);
    return out.save(QString::fromStdString(bitmap), "BMP");
}

}  // namespace lumi::editor
