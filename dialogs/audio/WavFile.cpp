/*
 * Converts between the bytes of a RIFF WAVE file and a sound in memory, and between times and byte
 * offsets within that sound. Reading locates and loads the file, then walks its chunks for the
 * format and, after it, the data; each failure leaves with its own number and text. Writing lays
 * the same chunks out again, including format bytes beyond the basic record. Offsets are worked
 * out in whole frames, so positions fall on block boundaries.
 */
#include "dialogs/audio/WavFile.h"

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace lumi {
namespace {

// The casts to unsigned char keep bytes above 127 from sign-extending into the higher ones. The
// caller must make sure that four bytes exist at `at`.
uint32_t u32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t u16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 static_cast<unsigned char>(b[at + 1]) << 8);
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

WavReadResult failure(int number, std::string text) {
    WavReadResult r;
    r.error = number;
    r.message = std::to_string(number) + ". " + std::move(text);
    return r;
}

struct Chunk {
    size_t start = 0;      // first byte of its contents
    uint32_t size = 0;     // as declared
    size_t available = 0;  // declared size bounded by the bytes there are
};

// The chunk `id` at or after `from`; chunks are word aligned.
bool findChunk(std::string_view b, size_t from, std::string_view id, Chunk& found) {
    size_t at = from;
    while (at + 8 <= b.size()) {
        const uint32_t size = u32(b, at + 4);
        const size_t start = at + 8;
        if (b.substr(at, 4) == id) {
            // The loop condition guarantees start <= b.size(), so the subtraction cannot wrap. A
            // chunk declared longer than the file is still found; the caller compares size with
            // available.
            found = {start, size, std::min<size_t>(size, b.size() - start)};
            return true;
        }
        // 64 bits hold the sum even for a huge declared size. Odd contents are followed by a pad
        // byte, so 5 bytes starting at 20 lead to 26.
        const uint64_t next = uint64_t{start} + size + (size & 1);
        if (next > b.size()) return false;
        at = static_cast<size_t>(next);
    }
    return false;
}

// Largest file a RIFF size field can describe.
constexpr uintmax_t kMaxRiffFile = 0xFFFFFFFFull + 8;

}  // namespace

WavFormat recordingFormat() { return WavFormat{}; }

// A format that passes has a nonzero blockAlign, which parseWav relies on when it divides. 16-bit
// stereo needs 2 * 2 = 4; avgBytesPerSec is not checked.
bool isPlayableFormat(const WavFormat& f) {
    if (f.formatTag != 1 || (f.bitsPerSample != 8 && f.bitsPerSample != 16)) return false;
    return f.channels > 0 && f.samplesPerSec > 0 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

int64_t WavSound::lengthMs() const { return msAt(data.size()); }

size_t WavSound::frames() const { return format.blockAlign ? data.size() / format.blockAlign : 0; }

size_t WavSound::byteAt(int64_t ms) const {
    if (ms <= 0 || format.blockAlign == 0) return 0;
    // Rounding to frames before bytes keeps a cut from splitting a sample: 10 ms at 22050 frames
    // per second is 220 frames, or 880 bytes in 4-byte blocks.
    const uint64_t frame = static_cast<uint64_t>(ms) * format.samplesPerSec / 1000;
    const uint64_t bytes = frame * format.blockAlign;
    return static_cast<size_t>(
        std::min<uint64_t>(bytes, data.size() / format.blockAlign * format.blockAlign));
}

int64_t WavSound::msAt(size_t bytes) const {
    if (format.blockAlign == 0 || format.samplesPerSec == 0) return 0;
    const uint64_t frame = bytes / format.blockAlign;
    // Rounds down, so a trip through byteAt can lose a millisecond: those 880 bytes come back as
    // 220000 / 22050 = 9.
    return static_cast<int64_t>(frame * 1000 / format.samplesPerSec);
}

int WavSound::level(size_t frame) const {
    const size_t at = frame * format.blockAlign;
    if (at >= data.size()) return 128;
    if (format.bitsPerSample == 16 && at + 1 < data.size()) {
        const auto sample = static_cast<int16_t>(u16(data, at));
        // Moves the signed range to 0..65535 before taking the high byte: -32768 gives 0, 0 gives
        // 128 and 32767 gives 255.
        return (sample + 32768) >> 8;
    }
    return static_cast<unsigned char>(data[at]);
}

WavReadResult parseWav(std::string_view b) {
    Chunk fmt;
    Chunk data;
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return failure(2, "mmioDescend failed");
    if (!findChunk(b, 12, "fmt ", fmt)) return failure(3, "mmioDescend failed");
    if (fmt.available < 1) return failure(4, "mmioRead failed - " + std::to_string(fmt.available));

    WavFormat f;
    if (fmt.available < 16) return failure(5, "waveOutOpen failed");
    f.formatTag = u16(b, fmt.start);
    f.channels = u16(b, fmt.start + 2);
    f.samplesPerSec = u32(b, fmt.start + 4);
    f.avgBytesPerSec = u32(b, fmt.start + 8);
    f.blockAlign = u16(b, fmt.start + 12);
    f.bitsPerSample = u16(b, fmt.start + 14);
    f.extra = std::string(b.substr(fmt.start + 16, fmt.available - 16));
    if (f.formatTag != 1 || (f.bitsPerSample != 8 && f.bitsPerSample != 16))
        return failure(5, "waveOutOpen failed");
    if (fmt.available < fmt.size) return failure(6, "mmioAscend failed");

    // The whole format chunk is known to be present here, so this offset is at most one past the
    // end, where findChunk finds nothing.
    const size_t afterFmt = fmt.start + fmt.size + (fmt.size & 1);
    if (!findChunk(b, afterFmt, "data", data)) return failure(7, "mmioDescend failed");
    if (data.available < 1)
        return failure(8, "mmioRead failed - " + std::to_string(data.available));
    if (!isPlayableFormat(f)) return failure(9, "waveOutOpen failed");

    WavReadResult r;
    r.sound.format = f;
    // A data chunk cut short by the end of the file is accepted with what is there, and a partial
    // last block is dropped: 10 bytes in 4-byte blocks keep 8.
    const size_t whole = data.available / f.blockAlign * f.blockAlign;
    r.sound.data = std::string(b.substr(data.start, whole));
    return r;
}

WavReadResult readWavFile(const std::string& fileName) {
    auto path = findFile(fileName);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        WavReadResult r;
        // error stays 0, which lets the caller tell a missing file, where it may begin a new
        // sound, from a damaged one.
        r.exists = false;
        return r;
    }
    // Checked before loading, so an oversized file is refused without being read into memory.
    const uintmax_t size = std::filesystem::file_size(*path, ec);
    if (ec || size > kMaxRiffFile) return failure(1, "mmioOpen failed");
    auto bytes = loadFile(*path);
    if (!bytes) return failure(1, "mmioOpen failed");
    return parseWav(*bytes);
}

std::string wavFileBytes(const WavSound& sound) {
    const WavFormat& f = sound.format;
    const uint32_t fmtSize = static_cast<uint32_t>(16 + f.extra.size());
    const uint32_t dataSize = static_cast<uint32_t>(sound.data.size());
    std::string out;
    out.reserve(44 + f.extra.size() + sound.data.size() + 2);
    out += "RIFF";
    // Leaves out the 8-byte RIFF header but counts pad bytes, which the chunks' own sizes do not:
    // 16 format bytes and 100 data bytes give 4 + 8 + 16 + 8 + 100 = 136 in a 144-byte file.
    put32(out, 4 + 8 + fmtSize + (fmtSize & 1) + 8 + dataSize + (dataSize & 1));
    out += "WAVE";
    out += "fmt ";
    put32(out, fmtSize);
    put16(out, f.formatTag);
    put16(out, f.channels);
    put32(out, f.samplesPerSec);
    put32(out, f.avgBytesPerSec);
    put16(out, f.blockAlign);
    put16(out, f.bitsPerSample);
    out += f.extra;
    if (fmtSize & 1) out += '\0';
    out += "data";
    put32(out, dataSize);
    out += sound.data;
    if (dataSize & 1) out += '\0';
    return out;
}

}  // namespace lumi
