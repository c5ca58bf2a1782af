/*
 * Stands in for the sound hardware so that a test can decide what the device has, what it captures
 * and when playback ends. Bytes given to feed() wait in `pending` until the code under test takes
 * them. Playback stores its bytes in `played` and lasts until stopPlayback() or finishPlayback().
 * No thread or clock runs here, so nothing advances between calls.
 */
#pragma once

// A sound device for tests: captured bytes are fed by the test, playback is
// recorded and finished by the test, the mixer is a table.

#include <map>
#include <utility>

#include "dialogs/audio/SoundDevice.h"

namespace lumi::test {

class FakeSoundDevice : public SoundDevice {
  public:
    // Returned by both hasInput() and startCapture(). Set it to false and a capture is refused,
    // though the format and `capturing` are still recorded.
    bool input = true;
    bool output = true;
    bool mixer = true;
    int caps = 0;
    bool capturing = false;
    bool playing = false;
    WavFormat lastFormat;
    std::string played;       // bytes handed to the last playback
    int64_t playedSoFar = 0;  // what playedBytes reports
    std::string pending;      // captured, not yet taken

    struct Control {
        MixerBounds bounds;
        int32_t value = 0;
    };
    std::map<std::pair<MixerLine, MixerControlType>, Control> controls;
    // Counts the sets that reached an existing control; a set on an absent one returns false and
    // leaves the count alone.
    int mixerSets = 0;

    void feed(const std::string& bytes) { pending += bytes; }
    // The state is brought up to date before the callback, which may therefore query the device or
    // start another sound. stopPlayback() does not invoke the callback.
    void finishPlayback() {
        playing = false;
        playedSoFar = static_cast<int64_t>(played.size());
        if (playbackFinished) playbackFinished();
    }
    void addControl(MixerLine line, MixerControlType type, int32_t min, int32_t max,
                    int32_t value) {
        controls[{line, type}] = {{min, max}, value};
    }

    bool hasInput() const override { return input; }
    bool hasOutput() const override { return output; }
    int outputCapabilities(const WavFormat&) const override { return caps; }
    bool startCapture(const WavFormat& format) override {
        lastFormat = format;
        capturing = true;
        return input;
    }
    // Hands over the waiting bytes and leaves `pending` empty, so no byte is delivered twice.
    std::string takeCaptured() override { return std::exchange(pending, {}); }
    void stopCapture() override { capturing = false; }
    bool startPlayback(const WavFormat& format, std::string pcm) override {
        lastFormat = format;
        played = std::move(pcm);
        playedSoFar = 0;
        playing = true;
        return output;
    }
    void stopPlayback() override { playing = false; }
    int64_t playedBytes() const override { return playedSoFar; }
    bool hasMixer() const override { return mixer; }
    std::optional<MixerBounds> mixerControl(MixerLine line, MixerControlType type) const override {
        auto it = controls.find({line, type});
        if (it == controls.end()) return std::nullopt;
        return it->second.bounds;
    }
    std::optional<int32_t> mixerValue(MixerLine line, MixerControlType type) const override {
        auto it = controls.find({line, type});
        if (it == controls.end()) return std::nullopt;
        return it->second.value;
    }
    bool setMixerValue(MixerLine line, MixerControlType type, int32_t value) override {
        auto it = controls.find({line, type});
        if (it == controls.end()) return false;
        ++mixerSets;
        // The value is stored as given, without clamping to the control's bounds.
        it->second.value = value;
        return true;
    }
};

}  // namespace lumi::test
