// Feeds arbitrary bytes to the WAV reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogs/audio/WavFile.h"

// Parses the input as a WAV file and, when that succeeds, reads the level of every 97th frame and
// serializes the sound, discarding both results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumi::WavReadResult r =
        lumi::parseWav(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.ok()) {
        const size_t frames = r.sound.frames();
        for (size_t i = 0; i < frames; i += 97) (void)r.sound.level(i);
        (void)lumi::wavFileBytes(r.sound);
    }
    return 0;
}
