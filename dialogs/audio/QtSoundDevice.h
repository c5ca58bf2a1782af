#pragma once

// The sound hardware through Qt Multimedia: the default input and output
// devices. The mixer has two lines: the speakers (QAudioSink volume) and the
// microphone (QAudioSource volume), each with volume 0 to 65535 and mute.

#include <QBuffer>
#include <QObject>
#include <memory>

#include "dialogs/audio/SoundDevice.h"

class QAudioSink;
class QAudioSource;
class QIODevice;

namespace lumi {

class QtSoundDevice : public QObject, public SoundDevice {
    Q_OBJECT
  public:
    QtSoundDevice();
    ~QtSoundDevice() override;

    bool hasInput() const override;
    bool hasOutput() const override;
    int outputCapabilities(const WavFormat& format) const override;

    bool startCapture(const WavFormat& format) override;
    std::string takeCaptured() override;
    void stopCapture() override;

    bool startPlayback(const WavFormat& format, std::string pcm) override;
    void stopPlayback() override;
    int64_t playedBytes() const override;

    bool hasMixer() const override;
    std::optional<MixerBounds> mixerControl(MixerLine line, MixerControlType type) const override;
    std::optional<int32_t> mixerValue(MixerLine line, MixerControlType type) const override;
    bool setMixerValue(MixerLine line, MixerControlType type, int32_t value) override;

  private:
    struct Level {
        int32_t volume = 65535;
        bool mute = false;
    };
    Level* levelOf(MixerLine line);
    const Level* levelOf(MixerLine line) const;
    void applyLevels();

    std::unique_ptr<QAudioSource> source_;
    QIODevice* captureIo_ = nullptr;
    std::string captured_;
    std::unique_ptr<QAudioSink> sink_;
    QBuffer playBuffer_;
    QByteArray playBytes_;
    int playBytesPerSec_ = 0;
    Level speakers_;
    Level microphone_;
};

}  // namespace lumi
