/*
 * Maps line bits to mixer components and keeps the range found for each, so that later gets and
 * sets only check a bit and talk to the device. The constructor fills the table and both masks;
 * nothing changes them afterwards.
 */
#include "dialogs/audio/clsVolume.h"

#include <bit>

#include "platform/MessageBox.h"

namespace lumi {

clsVolume::clsVolume(std::shared_ptr<SoundDevice> device) : device_(std::move(device)) {
    if (!device_->hasMixer()) {
        MsgBox("No mixer found!", vbOKOnly, "");
        return;
    }
    findLine(Wave, MixerLine::Speakers);
    findLine(Mic, MixerLine::Microphone);
    findLine(WavIn, MixerLine::WaveOut);
    if (!findLine(LineIn, MixerLine::Line)) findLine(LineIn, MixerLine::Auxiliary);
    findLine(CD, MixerLine::CompactDisc);
    findLine(MIDI, MixerLine::Synthesizer);
}

// Expects exactly one bit set: LineIn = 8 has three trailing zeros and gives index 3. Zero would
// give 32, far outside the six lines.
size_t clsVolume::indexOf(int32_t bit) {
    return static_cast<size_t>(std::countr_zero(static_cast<uint32_t>(bit)));
}

// Mute is looked up only after a volume control was found, so a line with mute alone stays
// unavailable.
bool clsVolume::findLine(int32_t bit, MixerLine component) {
    auto bounds = device_->mixerControl(component, MixerControlType::Volume);
    if (!bounds) return false;
    Line& l = lines_[indexOf(bit)];
    l = {component, bounds->minimum, bounds->maximum};
    lVolumeLines_ |= bit;
    if (device_->mixerControl(component, MixerControlType::Mute)) lMuteLines_ |= bit;
    return true;
}

int32_t clsVolume::volume(int32_t bit) const {
    if (!HasVolumeControl(bit)) return 0;
    return device_->mixerValue(line(bit).component, MixerControlType::Volume).value_or(0);
}

// Clamps to the stored range: with 0 to 65535, a value of -5 is written as 0.
void clsVolume::volume(int32_t bit, int32_t value) {
    if (!HasVolumeControl(bit)) return;
    const Line& l = line(bit);
    if (value < l.min) value = l.min;
    if (value > l.max) value = l.max;
    (void)device_->setMixerValue(l.component, MixerControlType::Volume, value);
}

int32_t clsVolume::mute(int32_t bit) const {
    if (!HasMuteControl(bit)) return 0;
    return device_->mixerValue(line(bit).component, MixerControlType::Mute).value_or(0);
}

void clsVolume::mute(int32_t bit, int32_t value) {
    if (!HasMuteControl(bit)) return;
    (void)device_->setMixerValue(line(bit).component, MixerControlType::Mute, value);
}

}  // namespace lumi
