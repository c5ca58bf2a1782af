#pragma once

// RIFF WAVE files: reading with the audio editor's numbered failure texts,
// writing, and the sample levels the waveform shows.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumi {

// The wave format record of a "fmt " chunk.
struct WavFormat {
    uint16_t formatTag = 1;  // 1 = PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 22050;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
    std::string extra;  // bytes after the 16-byte record, kept as read

    bool operator==(const WavFormat&) const = default;
};

// New recordings: PCM, one channel, 22050 samples per second, 8 bits.
WavFormat recordingFormat();

// A sound: its format and the bytes of its "data" chunk (whole blocks).
struct WavSound {
    WavFormat format;
    std::string data;

    // Milliseconds of sound; 0 for an unusable format.
    int64_t lengthMs() const;
    size_t frames() const;
    // The byte offset of a time, on a block boundary, clamped to the data.
    size_t byteAt(int64_t ms) const;
    int64_t msAt(size_t bytes) const;
    // The first channel's sample of a frame as 0..255 (silence 128): 8-bit
    // samples as they are, 16-bit samples by their high byte.
    int level(size_t frame) const;
};

// The outcome of reading a file. `error` is 0 when `sound` holds the file,
// else 1 to 9 with `message` the text to show ("2. mmioDescend failed", ...).
// A file that does not exist gives error 0 with `exists` false.
struct WavReadResult {
    bool exists = true;
    int error = 0;
    std::string message;
    WavSound sound;
    bool ok() const { return exists && error == 0; }
};

// Reads a WAV file (either separator; any letter case).
WavReadResult readWavFile(const std::string& fileName);
// Parses the bytes of a WAV file. Chunk sizes are bounded by the bytes.
WavReadResult parseWav(std::string_view bytes);

// The bytes of a WAV file holding the sound: RIFF, "fmt ", "data".
std::string wavFileBytes(const WavSound& sound);

// True when the format is PCM with 8 or 16 bits, at least one channel, a
// rate and a block alignment that fit one another.
bool isPlayableFormat(const WavFormat& format);

}  // namespace lumi
