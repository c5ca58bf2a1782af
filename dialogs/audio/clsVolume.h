#pragma once

// The mixer's volume and mute controls of six lines: Wave (speakers), Mic,
// WavIn (wave output source), LineIn (line, else auxiliary), CD and MIDI.
// Found once at creation; every get and set talks to the mixer at once. A
// line whose control was not found reads 0 and ignores sets.

#include <array>
#include <cstdint>
#include <memory>

#include "dialogs/audio/SoundDevice.h"

namespace lumi {

class clsVolume {
  public:
    // Line bits of lVolumeLines and lMuteLines.
    enum LineBit : int32_t { Wave = 1, Mic = 2, WavIn = 4, LineIn = 8, CD = 16, MIDI = 32 };

    // Shows "No mixer found!" when the device has no mixer.
    explicit clsVolume(std::shared_ptr<SoundDevice> device);

    int32_t MinWaveVolume() const { return line(Wave).min; }
    int32_t MaxWaveVolume() const { return line(Wave).max; }
    int32_t MinMicVolume() const { return line(Mic).min; }
    int32_t MaxMicVolume() const { return line(Mic).max; }
    int32_t MinWavInVolume() const { return line(WavIn).min; }
    int32_t MaxWavInVolume() const { return line(WavIn).max; }
    int32_t MinLineInVolume() const { return line(LineIn).min; }
    int32_t MaxLineInVolume() const { return line(LineIn).max; }
    int32_t MinCDVolume() const { return line(CD).min; }
    int32_t MaxCDVolume() const { return line(CD).max; }
    int32_t MinMidVolume() const { return line(MIDI).min; }
    int32_t MaxMidVolume() const { return line(MIDI).max; }

    int32_t WaveVolume() const { return volume(Wave); }
    void WaveVolume(int32_t v) { volume(Wave, v); }
    int32_t MicroVolume() const { return volume(Mic); }
    void MicroVolume(int32_t v) { volume(Mic, v); }
    int32_t WaveInVolume() const { return volume(WavIn); }
    void WaveInVolume(int32_t v) { volume(WavIn, v); }
    int32_t LineInVolume() const { return volume(LineIn); }
    void LineInVolume(int32_t v) { volume(LineIn, v); }
    int32_t CD_Volume() const { return volume(CD); }
    void CD_Volume(int32_t v) { volume(CD, v); }
    int32_t MIDIVolume() const { return volume(MIDI); }
    void MIDIVolume(int32_t v) { volume(MIDI, v); }

    int32_t WaveMute() const { return mute(Wave); }
    void WaveMute(int32_t v) { mute(Wave, v); }
    int32_t MicroMute() const { return mute(Mic); }
    void MicroMute(int32_t v) { mute(Mic, v); }
    int32_t WaveInMute() const { return mute(WavIn); }
    void WaveInMute(int32_t v) { mute(WavIn, v); }
    int32_t LineInMute() const { return mute(LineIn); }
    void LineInMute(int32_t v) { mute(LineIn, v); }
    int32_t CD_Mute() const { return mute(CD); }
    void CD_Mute(int32_t v) { mute(CD, v); }
    int32_t MIDIMute() const { return mute(MIDI); }
    void MIDIMute(int32_t v) { mute(MIDI, v); }

    bool HasVolumeControl(int32_t lineBit) const { return (lVolumeLines_ & lineBit) != 0; }
    bool HasMuteControl(int32_t lineBit) const { return (lMuteLines_ & lineBit) != 0; }

  private:
    struct Line {
        MixerLine component = MixerLine::Speakers;
        int32_t min = 0;
        int32_t max = 0;
    };
    static size_t indexOf(int32_t bit);
    const Line& line(int32_t bit) const { return lines_[indexOf(bit)]; }
    bool findLine(int32_t bit, MixerLine component);
    int32_t volume(int32_t bit) const;
    void volume(int32_t bit, int32_t value);
    int32_t mute(int32_t bit) const;
    void mute(int32_t bit, int32_t value);

    std::shared_ptr<SoundDevice> device_;
    std::array<Line, 6> lines_{};
    int32_t lVolumeLines_ = 0;
    int32_t lMuteLines_ = 0;
};

}  // namespace lumi
