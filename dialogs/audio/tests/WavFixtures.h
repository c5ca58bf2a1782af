/*
 * Builds sounds and raw RIFF pieces for the audio tests. The small helpers nest: le16 and le32
 * make the numbers, fmtBody and chunk the parts, and riff wraps them into a file. Sizes and format
 * fields can be set inconsistently to make damaged files.
 */
#pragma once

// WAV files made by the tests.

#include <cstdint>
#include <string>

#include "dialogs/audio/WavFile.h"

namespace lumi::test {

// Derives the dependent fields: 16-bit stereo gives a blockAlign of 4 and 88200 bytes per second.
inline WavFormat pcmFormat(int bits, int channels, uint32_t rate = 22050) {
    WavFormat f;
    f.channels = static_cast<uint16_t>(channels);
    f.bitsPerSample = static_cast<uint16_t>(bits);
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// `frames` frames of 8-bit mono at 22050 Hz, every sample `value`.
inline WavSound flat8(size_t frames, unsigned char value = 128) {
    return WavSound{pcmFormat(8, 1), std::string(frames, static_cast<char>(value))};
}

// 8-bit mono of the given milliseconds (22050 Hz), a rising ramp.
inline WavSound ramp8(int64_t ms) {
    WavSound s{pcmFormat(8, 1), {}};
    // Rounds down to whole frames, so 1 ms gives 22.
    const size_t frames = static_cast<size_t>(ms * 22050 / 1000);
    for (size_t i = 0; i < frames; ++i) s.data += static_cast<char>(i % 256);
    return s;
}

inline std::string le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string le16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Writes `declared` as it is and adds no padding, which lets a test claim more bytes than follow.
inline std::string chunk(const std::string& id, const std::string& body, uint32_t declared) {
    return id + le32(declared) + body;
}
// RIFF chunks start at even offsets, so an odd body gets a zero byte that the size leaves out:
// "abc" declares 3 and takes 12 bytes with its header.
inline std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, static_cast<uint32_t>(body.size())) +
           (body.size() % 2 ? std::string(1, '\0') : "");
}
inline std::string fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align,
                           uint16_t bits) {
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}
// The size counts "WAVE" and the chunks, but not the 8 bytes before it.
inline std::string riff(const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

}  // namespace lumi::test
