#pragma once

// The sound hardware as the audio editor needs it: capture and playback of
// PCM bytes and the mixer's volume and mute controls. QtSoundDevice is the
// real one; tests use a fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/audio/WavFile.h"

namespace lumi {

// Mixer lines by their component type.
enum class MixerLine : uint32_t {
    Speakers = 4,
    Line = 4098,
    Microphone = 4099,
    Synthesizer = 4100,
    CompactDisc = 4101,
    WaveOut = 4104,
    Auxiliary = 4105,
};

enum class MixerControlType : uint32_t { Volume = 0x50030001u, Mute = 0x20010002u };

struct MixerBounds {
    int32_t minimum = 0;
    int32_t maximum = 0;
};

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;

    virtual bool hasInput() const = 0;
    virtual bool hasOutput() const = 0;
    // 0 when the output device can play the format, else an error code.
    virtual int outputCapabilities(const WavFormat& format) const = 0;

    // Capture: bytes in `format` collect until takeCaptured takes them.
    virtual bool startCapture(const WavFormat& format) = 0;
    virtual std::string takeCaptured() = 0;
    virtual void stopCapture() = 0;

    // Playback of `pcm` in `format`; playbackFinished runs when it has all
    // been played (not after stopPlayback).
    virtual bool startPlayback(const WavFormat& format, std::string pcm) = 0;
    virtual void stopPlayback() = 0;
    virtual int64_t playedBytes() const = 0;
    std::function<void()> playbackFinished;

    // The mixer: false when there is none; a control the line lacks is nullopt.
    virtual bool hasMixer() const = 0;
    virtual std::optional<MixerBounds> mixerControl(MixerLine line,
                                                    MixerControlType type) const = 0;
    virtual std::optional<int32_t> mixerValue(MixerLine line, MixerControlType type) const = 0;
    virtual bool setMixerValue(MixerLine line, MixerControlType type, int32_t value) = 0;
};

// The device new windows and the sound player use. By default a
// QtSoundDevice; tests install a factory that makes fakes.
using SoundDeviceFactory = std::function<std::shared_ptr<SoundDevice>()>;
void setSoundDeviceFactory(SoundDeviceFactory factory);
std::shared_ptr<SoundDevice> makeSoundDevice();

}  // namespace lumi
