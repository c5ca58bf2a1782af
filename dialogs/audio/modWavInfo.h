#pragma once

#include <string>

namespace lumi {

// Starts playing a WAV file in the background and returns at once. A file
// that cannot be played, or a computer without sound output, plays nothing.
// A new call ends the sound the previous one started.
void PlayWaveFile(const std::string& fileName);

}  // namespace lumi
