#pragma once

// The multimedia control of the audio editor bound to its wave-audio device:
// one sound held in memory, opened from and saved to WAV files, recorded and
// played through a SoundDevice, with positions in milliseconds.
//
// Commands (any letter case): "Open" opens FileName (a missing file opens an
// empty sound for recording, a damaged one fails), "Close", "Save" writes the
// sound to FileName atomically, "Play" plays from Position to the end,
// "Pause", "Stop", "Seek" moves Position to To, "Prev" and "Next" move it to
// the start and the end, "Record" records from From (RecordMode 0 inserts,
// 1 overwrites) until "Stop". Every command sets Error (0 when it worked).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/audio/SoundDevice.h"
#include "dialogs/audio/WavFile.h"

namespace lumi {

class WaveAudioControl {
  public:
    // The device's states as Mode reports them.
    enum ModeValue : int32_t {
        ModeNotOpen = 524,
        ModeStopped = 525,
        ModePlaying = 526,
        ModeRecording = 527,
        ModeSeeking = 528,
        ModePaused = 529,
    };
    // Error codes.
    enum ErrorCode : int32_t {
        ErrNone = 0,
        ErrNotOpen = 257,
        ErrNoDevice = 258,
        ErrBadFile = 259,
        ErrNotSaved = 260,
        ErrFormatInUse = 261,
        ErrBadFormat = 262,
        ErrUnknownCommand = 263,
    };

    explicit WaveAudioControl(std::shared_ptr<SoundDevice> device);
    ~WaveAudioControl();
    WaveAudioControl(const WaveAudioControl&) = delete;
    WaveAudioControl& operator=(const WaveAudioControl&) = delete;

    const std::string& FileName() const { return fileName_; }
    void FileName(std::string name) { fileName_ = std::move(name); }
    int32_t From() const { return from_; }
    void From(int32_t ms) { from_ = ms; }
    int32_t To() const { return to_; }
    void To(int32_t ms) { to_ = ms; }
    int32_t RecordMode() const { return recordMode_; }
    void RecordMode(int32_t mode) { recordMode_ = mode; }
    int32_t TimeFormat() const { return timeFormat_; }
    void TimeFormat(int32_t format) { timeFormat_ = format; }  // only 0 (milliseconds)

    int32_t Length() const;
    int32_t Position() const;
    int32_t Mode() const;
    bool isOpen() const { return open_; }

    void Command(const std::string& command);
    int32_t Error() const { return error_; }
    // A readable text for the last failure ("" when the last command worked).
    const std::string& ErrorMessage() const { return errorMessage_; }

    // Gives the open sound a format; refused while it holds sound.
    int32_t setFormat(const WavFormat& format);
    // Cuts [from, to) milliseconds out of the sound (either order; clamped
    // to the sound). 0 when done.
    int32_t deleteRange(int32_t from, int32_t to);
    static std::string errorString(int32_t code);

    // Takes what the device has captured so far (a timer calls it while recording).
    void poll();

    const WavSound& sound() const { return sound_; }
    SoundDevice& device() { return *device_; }

    // Events.
    std::function<void()> onPlayCompleted;  // playback reached the end
    std::function<void(int32_t)> onStopCompleted;

  private:
    void fail(int32_t code, std::string text = {});
    void open();
    void close();
    void save();
    void play();
    void pause();
    void stop();
    void record();
    void finishRecording();
    void playbackFinished();
    int32_t clampMs(int64_t ms) const;

    std::shared_ptr<SoundDevice> device_;
    std::string fileName_;
    int32_t from_ = 0;
    int32_t to_ = 0;
    int32_t recordMode_ = 0;
    int32_t timeFormat_ = 0;
    bool open_ = false;
    WavSound sound_;
    int32_t mode_ = ModeNotOpen;
    int64_t position_ = 0;  // ms, while not playing or recording
    int64_t playStart_ = 0;
    int64_t recordAt_ = 0;
    std::string recorded_;
    int32_t error_ = 0;
    std::string errorMessage_;
};

}  // namespace lumi
