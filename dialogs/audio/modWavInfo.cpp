#include "dialogs/audio/modWavInfo.h"

#include <memory>

#include "dialogs/audio/SoundDevice.h"
#include "dialogs/audio/WavFile.h"

namespace lumi {
namespace {
// The device of the sound now playing, kept until the next call and never
// destroyed: a sound may still play while the program ends.
std::shared_ptr<SoundDevice>& player() {
    static auto* device = new std::shared_ptr<SoundDevice>();
    return *device;
}
}  // namespace

void PlayWaveFile(const std::string& fileName) {
    auto& device = player();
    if (device) device->stopPlayback();
    WavReadResult r = readWavFile(fileName);
    if (!r.ok()) return;
    if (!device) device = makeSoundDevice();
    if (!device->hasOutput()) return;
    (void)device->startPlayback(r.sound.format, std::move(r.sound.data));
}

}  // namespace lumi
