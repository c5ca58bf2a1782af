#pragma once

// A movie's length for the playfile model. The movie reader (and with it
// FFmpeg) lives in its own library, lumi_movie, loaded from beside this one
// the first time a movie is asked about; programs that never ask never load it.

#include <cstdint>
#include <string>

namespace lumi {

struct MovieLength {
    int32_t frames = 0;  // frames in the movie
    int32_t rate = 0;    // frames per second, rounded halves to even; 0 unknown
};

// False for a missing file, a file that is no movie or has no video stream,
// and when the movie reader cannot be loaded.
[[nodiscard]] bool ReadMovieLength(const std::string& path, MovieLength& out);

}  // namespace lumi
