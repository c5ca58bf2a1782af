#pragma once

// The grid's thumbnail of a movie frame: the movie's first picture, enlarged
// by the panel size and fitted to the Frame Info cell, written as a bitmap.

#include <string>

namespace lumi::editor {

// Reads the first picture of `movie`, enlarges it `factor` times (each dot
// a factor x factor square), shrinks it keeping its proportions when it is
// larger than w x h pixels, and writes it to `bitmap` as a BMP file. The
// picture is sampled to that size while it is converted: no full-size or
// enlarged copy of the frame is made. False
// (and `bitmap` untouched) when the movie cannot be read or the file written.
[[nodiscard]] bool MakeMovieThumbnail(const std::string& movie, const std::string& bitmap,
                                      int factor, int w, int h);

}  // namespace lumi::editor
