#pragma once

// The suite's one movie reader (AVI, animated GIF and whatever else the FFmpeg
// libraries read): opens a file's first video stream, tells its frame count and
// rate, and gives any frame as 24-bit RGB or draws it into a canvas.
//
// The converter, the preview, the picture controls and the PC display player
// read movies through it. Failures never throw: they return false/0 and leave a
// readable text in errorText().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace lumi {

// One decoded frame: width x height pixels, 3 bytes each (red, green, blue),
// rows top first without padding.
struct MovieFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Color pixel(int x, int y) const;  // 0 outside the frame
};

class MovieReader {
  public:
    MovieReader();
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Opens the file (a stored path with '\' or any letter case is found) and
    // its first video stream, closing what was open. False with errorText()
    // for a missing file, a file that is no movie, a damaged one or a movie
    // without a video stream.
    [[nodiscard]] bool open(const std::string& path);
    void close();
    bool isOpen() const;

    // Frames in the stream: the frames counted through the file, and never
    // more than its header states; a frame found not to decode at the end of
    // a cut file lowers it. 0 when nothing is open.
    int64_t frameCount() const;
    // Frame rate as a fraction (frames per rateScale() seconds), as the stream
    // states it; 0/0 when unknown or nothing is open.
    int64_t rate() const;
    int64_t rateScale() const;
    // rate() / rateScale() in frames per second; 0 when the scale is 0.
    double framesPerSecond() const;

    // Picture size in pixels; 0 when nothing is open.
    int width() const;
    int height() const;

    // The most pixels a frame may have: as many as a 32-bit picture of 128 MiB
    // holds, the limit of the picture control's image reader. A larger frame
    // is refused before it is decoded.
    static constexpr int64_t kMaxFramePixels = 128LL * 1024 * 1024 / 4;

    // Frame `index` (0 = first). False with errorText() for an index outside
    // 0..frameCount()-1, a frame above kMaxFramePixels or a frame that cannot
    // be decoded; the frames after a damaged one still read, without going
    // through the movie again.
    [[nodiscard]] bool readFrame(int64_t index, MovieFrame& out);
    // The top-left corner of frame `index`, at most `width` x `height` pixels,
    // converted alone: no full-size copy of the frame is made. Fails as
    // readFrame does.
    [[nodiscard]] bool readFrameCorner(int64_t index, int width, int height, MovieFrame& out);
    // Frame `index` sampled at the given source columns and rows (pixel x, y
    // of the result is the frame's pixel columns[x], rows[y]; numbers outside
    // the frame are taken to its edge), converting only the rows named: a
    // nearest-pixel scale to any size without a full-size copy.
    [[nodiscard]] bool readSampledFrame(int64_t index, const std::vector<int>& columns,
                                        const std::vector<int>& rows, MovieFrame& out);
    // Draws frame `index` with its top-left corner at (x, y) of the canvas.
    [[nodiscard]] bool drawFrame(int64_t index, Canvas& canvas, int x = 0, int y = 0);

    // What went wrong last, e.g. "Cannot open movie \"a.avi\": Invalid data
    // found when processing input". Empty after a success.
    const std::string& errorText() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The playfile model's movie facts over one reader per thread.
// Opens the movie (its first video stream) and keeps it for the two below;
// false for a missing file, a file that is no movie or has no video stream.
[[nodiscard]] bool OpenMovieStream(const std::string& sFileName);
// Frames of the movie opened last; 0 when none is open.
int32_t MovieFrameCount();
// Frames per second of the movie opened last, rounded (halves to even):
// 29.97 gives 30, 12.5 gives 12. 0 when unknown or nothing is open.
int32_t MovieFrameRate();

}  // namespace lumi
