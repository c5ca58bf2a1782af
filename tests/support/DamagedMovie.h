#pragma once

// Damage for movies that ffmpeg wrote: one frame's bytes overwritten so that
// its decoder refuses it, the file's layout kept.

#include <cstdint>
#include <string>

namespace lumi::test {

// Zeroes the data of video frame `index` (0 = first) of the AVI file held in
// `avi`. False when the file holds no such frame.
inline bool damageMovieFrame(std::string& avi, int index) {
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(avi[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(avi[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(avi[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(avi[at + 3])) << 24;
    };
    size_t at = avi.find("movi");
    if (at == std::string::npos) return false;
    at += 4;
    int seen = 0;
    while (at + 8 <= avi.size()) {
        const std::string tag = avi.substr(at, 4);
        const size_t size = le32(at + 4);
        if (at + 8 + size > avi.size()) return false;
        if (tag == "00dc" || tag == "00db") {
            if (seen++ == index) {
                avi.replace(at + 8, size, size, '\0');
                return true;
            }
        }
        if (tag == "LIST") {
            at += 12;  // a list of chunks: its chunks follow
            continue;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace lumi::test
