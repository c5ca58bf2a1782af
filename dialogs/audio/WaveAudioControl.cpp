/*
 * Runs text commands against one sound held in memory, moving between the modes not open, stopped,
 * playing, paused and recording. The file is read by open and written by save; recording and
 * deletion change only the copy in memory. While recording, captured bytes wait apart from the
 * sound, and finishRecording merges them in before a command that needs the complete sound. The
 * stored position is valid while stopped or paused; during playback and recording it is worked out
 * from the bytes played or captured.
 */
#include "dialogs/audio/WaveAudioControl.h"

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {

WaveAudioControl::WaveAudioControl(std::shared_ptr<SoundDevice> device)
    : device_(std::move(device)) {
    device_->playbackFinished = [this] { playbackFinished(); };
}

WaveAudioControl::~WaveAudioControl() {
    // The device is shared and may outlive this object, so the callback holding `this` has to go.
    device_->playbackFinished = nullptr;
    device_->stopPlayback();
    device_->stopCapture();
}

int32_t WaveAudioControl::clampMs(int64_t ms) const {
    // Times are 32-bit for callers; INT32_MAX milliseconds is nearly 25 days.
    return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
}

int32_t WaveAudioControl::Length() const {
    if (!open_) return 0;
    if (mode_ != ModeRecording) return clampMs(sound_.lengthMs());
    const int64_t recorded = sound_.msAt(recorded_.size());
    // Mode 0 inserts, so the recording always adds to the length; otherwise it overwrites and adds
    // only what runs past the end. With a 5000 ms sound and 3000 ms recorded at 4000, the results
    // are 8000 and 7000.
    if (recordMode_ == 0) return clampMs(sound_.lengthMs() + recorded);
    return clampMs(std::max(sound_.lengthMs(), recordAt_ + recorded));
}

int32_t WaveAudioControl::Position() const {
    if (!open_) return 0;
    if (mode_ == ModePlaying)
        return clampMs(std::min(sound_.lengthMs(),
                                playStart_ + sound_.msAt(static_cast<size_t>(
                                                 std::max<int64_t>(0, device_->playedBytes())))));
    if (mode_ == ModeRecording) return clampMs(recordAt_ + sound_.msAt(recorded_.size()));
    return clampMs(position_);
}

int32_t WaveAudioControl::Mode() const { return open_ ? mode_ : ModeNotOpen; }

void WaveAudioControl::fail(int32_t code, std::string text) {
    error_ = code;
    errorMessage_ = text.empty() ? errorString(code) : std::move(text);
}

std::string WaveAudioControl::errorString(int32_t code) {
    switch (code) {
        case ErrNone:
            return "The specified command was carried out.";
        case ErrNotOpen:
            return "The device is not open.";
        case ErrNoDevice:
            return "There is no sound device on this computer that can do this.";
        case ErrBadFile:
            return "The file is not a WAV file that can be played.";
        case ErrNotSaved:
            return "The file was not saved.";
        case ErrFormatInUse:
            return "The format cannot be changed while the device holds a sound.";
        case ErrBadFormat:
            return "The sound device does not support this format.";
        case ErrUnknownCommand:
            return "The command is not known to the device.";
        default:
            return "Unknown error " + std::to_string(code) + ".";
    }
}

void WaveAudioControl::Command(const std::string& command) {
    // Cleared for every command, so the error read afterwards belongs to the latest one. Only open
    // and close are accepted while nothing is open.
    error_ = 0;
    errorMessage_.clear();
    const std::string c = toLower(trim(command));
    if (c == "open") return open();
    if (c == "close") return close();
    if (!open_) return fail(ErrNotOpen);
    if (c == "save") return save();
    if (c == "play") return play();
    if (c == "pause") return pause();
    if (c == "stop") return stop();
    if (c == "record") return record();
    if (c == "seek" || c == "prev" || c == "next") {
        if (mode_ == ModePlaying || mode_ == ModePaused) {
            device_->stopPlayback();
            mode_ = ModeStopped;
        }
        if (mode_ == ModeRecording) finishRecording();
        // Worked out after a recording has been merged, so "next" goes to the end of the
        // lengthened sound.
        const int64_t target = c == "prev" ? 0 : c == "next" ? sound_.lengthMs() : to_;
        position_ = std::clamp<int64_t>(target, 0, sound_.lengthMs());
        return;
    }
    fail(ErrUnknownCommand);
}

void WaveAudioControl::open() {
    close();
    WavReadResult r = readWavFile(fileName_);
    // Tested before ok(), which is also false for a missing file. A missing file opens as an empty
    // sound ready for recording, while an unreadable one leaves the control closed.
    if (!r.exists) {
        sound_ = WavSound{recordingFormat(), {}};
    } else if (!r.ok()) {
        return fail(ErrBadFile);
    } else {
        sound_ = std::move(r.sound);
    }
    open_ = true;
    mode_ = ModeStopped;
    position_ = 0;
}

// Discards the sound and any unmerged recording without saving; the device is touched only if
// something was open.
void WaveAudioControl::close() {
    if (open_) {
        device_->stopPlayback();
        device_->stopCapture();
    }
    open_ = false;
    mode_ = ModeNotOpen;
    sound_ = WavSound{};
    recorded_.clear();
    position_ = 0;
}

void WaveAudioControl::save() {
    // Merged first so that the saved file includes the recording in progress.
    if (mode_ == ModeRecording) finishRecording();
    std::string why;
    if (fileName_.empty() ||
        !saveFileAtomically(toLocalPath(fileName_), wavFileBytes(sound_), &why))
        fail(ErrNotSaved, why.empty() ? errorString(ErrNotSaved) : why);
}

void WaveAudioControl::play() {
    if (mode_ == ModeRecording) finishRecording();
    if (mode_ == ModePlaying) return;
    if (!device_->hasOutput()) return fail(ErrNoDevice);
    // byteAt stays within the data, so substr cannot throw. playStart_ is taken from this offset
    // rather than from position_, to match the block where playback really begins.
    const size_t start = sound_.byteAt(position_);
    if (!device_->startPlayback(sound_.format, sound_.data.substr(start)))
        return fail(ErrBadFormat);
    playStart_ = sound_.msAt(start);
    mode_ = ModePlaying;
}

void WaveAudioControl::pause() {
    if (mode_ != ModePlaying) return;
    // Read while the mode is still playing and the device still counts; stopping first would lose
    // the played bytes.
    position_ = Position();
    device_->stopPlayback();
    mode_ = ModePaused;
}

void WaveAudioControl::stop() {
    if (mode_ == ModeRecording) {
        finishRecording();
    } else if (mode_ == ModePlaying || mode_ == ModePaused) {
        // When paused, position_ already holds the right time. The completion callback below runs
        // even if nothing was active, and only after the state is settled.
        if (mode_ == ModePlaying) position_ = Position();
        device_->stopPlayback();
        mode_ = ModeStopped;
    }
    if (onStopCompleted) onStopCompleted(0);
}

void WaveAudioControl::record() {
    if (mode_ == ModeRecording) return;
    if (mode_ == ModePlaying || mode_ == ModePaused) {
        device_->stopPlayback();
        mode_ = ModeStopped;
    }
    if (!device_->hasInput()) return fail(ErrNoDevice);
    if (!device_->startCapture(sound_.format)) return fail(ErrBadFormat);
    // Recording starts at from_, not at the current position. The round trip through bytes limits
    // it to the sound and puts it on a block boundary.
    recordAt_ = sound_.msAt(sound_.byteAt(from_));
    recorded_.clear();
    mode_ = ModeRecording;
}

void WaveAudioControl::poll() {
    // Regular calls keep Length and Position current, since both count only bytes already moved
    // into recorded_.
    if (mode_ == ModeRecording) recorded_ += device_->takeCaptured();
}

// Ends the capture and merges it into the sound. It does not call onStopCompleted; stop does that
// itself.
void WaveAudioControl::finishRecording() {
    recorded_ += device_->takeCaptured();
    device_->stopCapture();
    // Taken a second time because stopping the capture can still collect a last stretch of bytes.
    recorded_ += device_->takeCaptured();
    const size_t align = std::max<size_t>(1, sound_.format.blockAlign);
    // A partial block would shift the samples after it, so it is cut off.
    recorded_.resize(recorded_.size() / align * align);
    const size_t at = sound_.byteAt(recordAt_);
    if (recordMode_ == 0) {
        sound_.data.insert(at, recorded_);
    } else {
        // Overwriting ends at the old end of the sound: 30 bytes recorded at 80 of 100 replace the
        // last 20, and the sound grows to 110.
        const size_t end = std::min(sound_.data.size(), at + recorded_.size());
        sound_.data.replace(at, end - at, recorded_);
    }
    position_ = sound_.msAt(at + recorded_.size());
    recorded_.clear();
    mode_ = ModeStopped;
}

void WaveAudioControl::playbackFinished() {
    // A report that arrives in another mode must not move the position. The mode changes before
    // the callback, so a handler can issue a new command.
    if (mode_ != ModePlaying) return;
    position_ = sound_.lengthMs();
    mode_ = ModeStopped;
    if (onPlayCompleted) onPlayCompleted();
}

int32_t WaveAudioControl::setFormat(const WavFormat& format) {
    error_ = 0;
    errorMessage_.clear();
    if (!open_) {
        fail(ErrNotOpen);
        return error_;
    }
    // Existing samples would be misread under another format, so only an empty sound can change;
    // setting the same format again succeeds.
    if (!sound_.data.empty() && !(format == sound_.format)) {
        fail(ErrFormatInUse);
        return error_;
    }
    if (!isPlayableFormat(format)) {
        fail(ErrBadFormat);
        return error_;
    }
    sound_.format = format;
    return 0;
}

int32_t WaveAudioControl::deleteRange(int32_t from, int32_t to) {
    error_ = 0;
    errorMessage_.clear();
    if (!open_) {
        fail(ErrNotOpen);
        return error_;
    }
    if (mode_ == ModeRecording) finishRecording();
    // The ends may come in either order. At 22050 one-byte frames per second, 2000 and 1000 remove
    // 22050 bytes from offset 22050.
    const size_t a = sound_.byteAt(std::min(from, to));
    const size_t b = sound_.byteAt(std::max(from, to));
    sound_.data.erase(a, b - a);
    // The position is only pulled back to the new end; it does not shift when the removed stretch
    // lies before it.
    position_ = std::min<int64_t>(position_, sound_.lengthMs());
    return 0;
}

}  // namespace lumi
